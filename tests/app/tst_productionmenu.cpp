// The production functions in the main menu: hidden as delivered to a dealer, shown
// where the company's setting asks for them, except items that open no window; a shown
// item opens its window.
#include "AppOpeners.h"
#include "DataModule.h"
#include "MdiHost.h"
#include "MsgBoxSpy.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmBillSalary.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QTest>
#include <memory>

class TestProductionMenu : public QObject
{
    Q_OBJECT
private slots:
    void settingShowsProductionItems_data();
    void settingShowsProductionItems();
    void salaryButtonsOpenDictionaries_data();
    void salaryButtonsOpenDictionaries();
};

void TestProductionMenu::settingShowsProductionItems_data()
{
    QTest::addColumn<QString>("setting"); // VALUE1 of ProdFunc; "-" leaves the row out
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("shown");
    QTest::newRow("as delivered") << "" << false << false;
    QTest::newRow("installation without the row") << "-" << false << false;
    QTest::newRow("producer") << "1" << false << true;
    QTest::newRow("producer in local mode") << "1" << true << false;
    QTest::newRow("any other value") << "yes" << false << false;
}

void TestProductionMenu::settingShowsProductionItems()
{
    QFETCH(QString, setting);
    QFETCH(bool, local);
    QFETCH(bool, shown);
    TestDatabase db;
    TDM dm;
    dm.setConnections(db.server(), db.local());
    auto spy = MsgBoxSpy::install();
    const TStaff keeper = TestStaff::add(db.server(), 1, "001", "王仓管", "AC", "1", 1);
    if (setting == QLatin1String("-"))
        Sql::run(db.server(), "DELETE FROM SYSPARAM WHERE PRMCODE = 'ProdFunc'");
    else
        Sql::run(db.server(), "UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = 'ProdFunc'", {{":V", setting}});
    TfrmMain win;
    WireOpeners(win);
    dm.LocalMode = local;
    dm.Operator = dm.Cashier = keeper;
    dm.RefreshBaseData();
    win.applyLogin();

    for (const char *name : {"nBillProdIn", "nBillProdCls", "nBillQryProdIn", "N4", "nInventory"})
        QVERIFY2(win.action(QString::fromLatin1(name))->isVisible() == shown, name);
    // Items with no window stay hidden whatever the setting says.
    for (const char *name : {"nBillProdPos", "N28"})
        QVERIFY2(!win.action(QString::fromLatin1(name))->isVisible(), name);
    if (!shown)
        return;
    // The material store and the press readings have their windows.
    for (const char *name : {"nBillStrIn", "nBillStrOut", "nBillQryStrIn", "nBillQryStrOut", "nBillPrsCnt"})
        QVERIFY2(win.action(QString::fromLatin1(name))->isVisible(), name);
    win.action(QStringLiteral("nBillProdCls"))->trigger();
    QVERIFY(MdiHost::FindMDIChild(QStringLiteral("frmBillProdCls")));
    win.action(QStringLiteral("nBillQryProdIn"))->trigger();
    QVERIFY(MdiHost::FindMDIChild(QStringLiteral("frmBillQryProdIn")));
    QCOMPARE(spy->messages.size(), 0);
}

void TestProductionMenu::salaryButtonsOpenDictionaries_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("员工表") << "btnStaff" << "frmStaff";
    QTest::newRow("工种表") << "btnWorkKind" << "frmBscWorkKind";
}

// The pay sheet reaches the master-data dictionaries through the opener the program
// hands in; the dictionary is shown over the sheet, modally.
void TestProductionMenu::salaryButtonsOpenDictionaries()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    TestDatabase db;
    TDM dm;
    dm.setConnections(db.server(), db.local());
    auto spy = MsgBoxSpy::install();
    dm.Operator = dm.Cashier = TestStaff::add(db.server(), 1, "001", "王会计", "AE", "1", 1);
    TfrmMain win;
    WireOpeners(win);
    TfrmBillSalary sheet;
    sheet.show();
    QString opened;
    QWidget *openedParent = nullptr;
    QTimer::singleShot(0, this, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m != &sheet) {
            opened = m->objectName();
            openedParent = m->parentWidget();
            m->close();
        }
    });
    QTest::mouseClick(sheet.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(opened, window);
    QCOMPARE(openedParent, &sheet);
    QCOMPARE(spy->messages.size(), 0);
}

QTEST_MAIN(TestProductionMenu)
#include "tst_productionmenu.moc"
