#include "HostileFixture.h"

#include "AppOpeners.h"
#include "Sql.h"
#include "TestStaff.h"
#include "frmMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

HostileFixture::HostileFixture()
{
    dm.setConnections(db.server(), db.local());
    TStaff op;
    for (const QSqlDatabase &d : {db.server(), db.local()}) {
        op = TestStaff::add(d, 1, QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("ABCDEFGH"), QStringLiteral("1"), 1);
        TestStaff::add(d, 2, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("BE"), QStringLiteral("2"), 1);
        Sql::run(d, QString::fromUtf8(
                        "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, PIECE2BOX, FIRSTPRICE, SECONDPRICE, "
                        "THIRDPRICE, KG2PIECE) VALUES (1, 'P001', '仿古砖', '600x600', '片', 1, 6, 15, 12, 10, 2), "
                        "(2, 'P002', '抛光砖', '800x800', '箱', 1, 3, 10, 8, 6, 3)"));
        Sql::run(d, QString::fromUtf8("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C001', '散客', 'SK'), "
                                      "(2, 'C002', '陶然建材', 'TRJC')"));
    }
    Sql::run(db.server(), QString::fromUtf8("INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35)"));
    Sql::run(db.local(), QString::fromUtf8("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓'), (2, '02', '成品二仓')"));
    Sql::run(db.server(), QString::fromUtf8("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')"));
    Sql::run(db.server(), QString::fromUtf8("INSERT INTO TRANSPORT (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'T1', '顺达车队', 'SDCD')"));
    Sql::run(db.local(), QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                        "(1, 'LOCALBILLNO_SELL', '0', 0), (2, 'LOCALBILLNO_ORDER', '0', 0)"));
    TestStaff::login(dm, op, op);
    dm.LastCloseDate = QDateTime::currentDateTime().addDays(-40);
    main = std::make_unique<TfrmMain>();
    WireOpeners(*main);
    main->resize(1400, 900);
    main->show();
    main->applyLogin();
    if (!QTest::qWaitForWindowExposed(main.get()))
        qWarning("main window not exposed");
}

HostileFixture::~HostileFixture()
{
    main.reset();
    SetMsgBoxPresenter(nullptr);
}

QWidget *HostileFixture::open(const QString &item)
{
    QAction *a = main->action(item);
    if (!a)
        return nullptr;
    a->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}
