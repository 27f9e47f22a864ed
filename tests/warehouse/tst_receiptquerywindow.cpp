// The receipt lists as finance uses them: which receipts are listed, the blue rows of
// receipts in the accounts, entering a receipt into the accounts and taking it out, and
// opening a receipt from a row.
#include "BillQryModel.h"
#include "DataModule.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "MdiHost.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmBillQryTBillIn.h"
#include "frmBillQryTBillIn2.h"
#include "frmTBillIn.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

namespace {

struct Fixture {
    TestDatabase db;
    TDM dm;
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    QMainWindow main;
    QMdiArea *area = new QMdiArea(&main);

    explicit Fixture(const QString &role)
    {
        dm.setConnections(db.server(), db.local());
        main.setCentralWidget(area);
        main.resize(1300, 700);
        MdiHost::setHost(&main, area);
        main.show();
        run("INSERT INTO PRODUCT (ID, NUMCODE, NAME) VALUES (1, 'P1', '抛光砖')");
        run("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')");
        const QDateTime day = QDateTime::currentDateTime().addSecs(-600);
        for (const auto &[no, state] : {std::pair{"1001", 0}, {"1002", 10}, {"1003", 20}, {"1004", 30}}) {
            run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, SELLAMT, PACKAMT, APPSTF) "
                "VALUES (:NO, :D, 1, :S, 1, 1, 100, 4.2, :A)",
                {{":NO", no}, {":D", Dialect::bindDate(day)}, {":S", state},
                 {":A", state >= 20 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))}});
            run("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:NO, 1, 1, 10, 5, 20)", {{":NO", no}});
        }
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("李财务"), role);
        TestStaff::login(dm, s, s);
    }
    ~Fixture() { area->closeAllSubWindows(); }
    void run(const QString &sql, Sql::Bindings binds = {}) const { Sql::run(db.server(), sql, binds); }
    QVariant scalar(const QString &sql) const { return Sql::scalar(db.server(), sql); }
};

QStringList listed(TfrmPrtBillQry *w)
{
    QStringList out;
    for (int r = 0; r < w->qryBill->rowCount(); ++r)
        out << w->qryBill->value(r, QStringLiteral("BILLNO")).toString().trimmed();
    return out;
}

// The document window at the size an operator gives it.
void enlarge(QWidget *w)
{
    w->parentWidget()->resize(1250, 660);
    QCoreApplication::processEvents();
}

int rowOf(TfrmPrtBillQry *w, const QString &no)
{
    return int(listed(w).indexOf(no));
}

} // namespace

class TestReceiptQueryWindow : public QObject
{
    Q_OBJECT
private slots:
    void receiptListEntersAccounts();
    void lineListOpensReceipt();
};

void TestReceiptQueryWindow::receiptListEntersAccounts()
{
    Fixture f(QStringLiteral("BC"));
    auto *w = TfrmBillQryTBillIn::open();
    QVERIFY(w);
    enlarge(w);
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1001", "1002", "1003"}));
    QCOMPARE(w->qryBill->index(rowOf(w, "1003"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(w->qryBill->index(rowOf(w, "1002"), 0).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::blue));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("CntAmt"))), QStringLiteral("312.60"));

    w->setCurrentRow(rowOf(w, "1001"));
    QTest::mouseClick(w->btnApp, Qt::LeftButton);
    QCOMPARE(f.spy->lastText(), QStringLiteral("单据不是仓管确认状态,不能进行入帐确认！"));

    w->setCurrentRow(rowOf(w, "1002"));
    QTest::mouseClick(w->btnApp, Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP WHERE BILLNO = '1002'").toInt(), 20);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002")); // back on the same receipt
    QCOMPARE(w->qryBill->index(w->currentRow(), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    SaveScreenshot(w, QStringLiteral("receiptquery-%1").arg(TestDatabase::engineName()));

    w->chkAcnt->setChecked(false); // only receipts in the accounts
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1002", "1003"}));
    w->setCurrentRow(rowOf(w, "1002"));
    QTest::mouseClick(w->btnApp2, Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP WHERE BILLNO = '1002'").toInt(), 10);
    QVERIFY(f.scalar("SELECT APPSTF FROM TBILLINP WHERE BILLNO = '1002'").isNull());
    QCOMPARE(listed(w), QStringList({"1003"}));
    QCOMPARE(f.spy->messages.size(), 1);

    // " 打  开" opens the receipt of the row, as a double click does.
    w->setCurrentRow(0);
    QTest::mouseClick(w->btnOpen, Qt::LeftButton);
    auto *bill = qobject_cast<TfrmTBillIn *>(MdiHost::FindMDIChild(QStringLiteral("frmTBillIn")));
    QVERIFY(bill);
    QCOMPARE(bill->billNo(), QStringLiteral("1003"));
}

void TestReceiptQueryWindow::lineListOpensReceipt()
{
    Fixture f(QStringLiteral("A"));
    auto *w = TfrmBillQryTBillIn2::open();
    QVERIFY(w);
    enlarge(w);
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1001", "1002", "1003", "1004"}));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("BILLDATE"))), QStringLiteral("记录数：4"));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("Amt"))), QStringLiteral("400.00"));
    w->chkBill->setChecked(true);
    w->chkApp->setChecked(true);
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1002", "1003"}));
    QCOMPARE(w->qryBill->index(rowOf(w, "1003"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    SaveScreenshot(w, QStringLiteral("receiptlinequery-%1").arg(TestDatabase::engineName()));

    w->setCurrentRow(rowOf(w, "1002"));
    w->dbgBill->setFocus();
    QTest::keyClick(w->dbgBill, Qt::Key_Return);
    auto *bill = qobject_cast<TfrmTBillIn *>(MdiHost::FindMDIChild(QStringLiteral("frmTBillIn")));
    QVERIFY(bill);
    QCOMPARE(bill->billNo(), QStringLiteral("1002"));
    QVERIFY(f.spy->messages.isEmpty());
}

QTEST_MAIN(TestReceiptQueryWindow)
#include "tst_receiptquerywindow.moc"
