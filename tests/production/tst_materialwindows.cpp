// The material receipt, the material issue and their lists as a storekeeper of
// department 7 uses them: real windows, keys and clicks, the database checked afterwards.
#include "BillGrid.h"
#include "BillLines.h"
#include "Capitals.h"
#include "Dialect.h"
#include "Fixture.h"
#include "FooterGrid.h"
#include "LookupCombo.h"
#include "Screenshot.h"
#include "TestStaff.h"
#include "WindowDriver.h"
#include "frmBillQryStrIn.h"
#include "frmBillStrIn.h"
#include "frmBillStrOut.h"
#include "frmF1Book.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Each test builds its own Material: the Company data set under code "CD", department 8 as a
// second store, two materials with catalogue prices 2.6 and 3, and storekeeper 3 of department 7
// logged in. receiptEntered checks that the windows open on store 7.
struct Material : Fixture {
    Material() : Fixture(DataSet::Company, QStringLiteral("CD"))
    {
        run("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (8, '08', '压制车间')");
        run("INSERT INTO INVENTORY (ID, NUMCODE, NAME, SPEC, UNIT, PRICE) VALUES (1, 'G1', '底釉', '25kg', '包', 2.6), "
            "(2, 'G2', '面釉', '25kg', '包', 3)");
        keeper = TestStaff::add(db.server(), 3, QStringLiteral("003"), QStringLiteral("赵仓管"), QStringLiteral("CD"),
                                QStringLiteral("1"), 7);
        TestStaff::login(dm, keeper, keeper);
    }
    // A saved bill of a store, straight into the tables.
    void bill(const QString &header, const QString &no, int store)
    {
        run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 3, 10, :S)").arg(header),
            {{":NO", no}, {":D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-1))}, {":S", store}});
    }
    TStaff keeper;
};

// Chooses a row of a cell's list by its key, as a pick from the drop-down does.
void chooseCell(BillGrid *g, int row, const QString &field, const QVariant &key)
{
    // Setting the combo's key and pressing Return acts as a pick from the drop-down. processEvents
    // lets the grid take the value before the caller reads or posts the line.
    g->goTo(row, field);
    auto *combo = qobject_cast<LookupCombo *>(g->openEditor());
    // QVERIFY2 returns only from chooseCell. After a failed lookup the calling test goes on, with
    // the failure already recorded.
    QVERIFY2(combo, qPrintable(field));
    combo->setKeyValue(key);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot builds its own Material and window, so no state carries from one test to the next.
class TestMaterialWindows : public QObject
{
    Q_OBJECT
private slots:
    void receiptEntered();
    void badNumbersRefused_data();
    void badNumbersRefused();
    void issueCostedAtAPurchasePrice();
    void stepsThroughTheOwnStore();
    void printedBill();
    void receiptList();
};

void TestMaterialWindows::receiptEntered()
{
    Material f;
    // The window opens at 1366×700. With no receipts stored, insert gives 1001, and the store
    // combo starts at the keeper's department 7.
    auto w = shown(std::make_unique<TfrmBillStrIn>(), 1366, 700);
    w->OpenBill(QString());
    click(w.get(), "btnInsert");
    QCOMPARE(w->billNo(), QStringLiteral("1001"));
    QCOMPARE(child<LookupCombo>(w.get(), "lcDep")->keyValue().toInt(), 7);
    // The two picks are checked below through the stored header: related department 1 lands in
    // SUPID, and handler 2 lands in DELISTF.
    pick(child<LookupCombo>(w.get(), "lcRelDep"), 1);
    pick(child<LookupCombo>(w.get(), "lcHandler"), 2);

    BillGrid *g = w->dbgBill();
    BillLines *l = w->qryChild();
    QVERIFY(g->addLine());
    // Typing the code fills the name, unit and catalogue price into the line before it is posted.
    typeCell(g, 0, "InvNo", "G1");
    // The chosen material brings its catalogue price.
    QCOMPARE(l->value(0, "PRICE").toDouble(), 2.6);
    QCOMPARE(l->value(0, "InvName").toString(), QStringLiteral("底釉"));
    QCOMPARE(l->value(0, "Unit").toString(), QStringLiteral("包"));
    typeCell(g, 0, "QTY", "100");
    typeCell(g, 0, "PRICE", "2.5");
    QVERIFY(g->postLine());
    // Amt is derived when the line posts: 100 × 2.5 = 250.
    QCOMPARE(l->value(0, "Amt").toDouble(), 250.0);
    click(w.get(), "btnOK");
    // OK returns the window to browsing and saves the bill in state 10.
    QVERIFY(w->Browsing);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM BILLSTRINP WHERE BILLNO = '1001'").toInt(), 10);
    // Packs three columns into one number: store 7, supplier 1 and handler 2 give 7 × 100 + 1 × 10
    // + 2 = 712.
    QCOMPARE(f.scalar("SELECT STOREID * 100 + SUPID * 10 + DELISTF FROM BILLSTRINP WHERE BILLNO = '1001'").toInt(), 712);
    QCOMPARE(f.scalar("SELECT QTY * PRICE FROM BILLSTRINC WHERE BILLNO = '1001'").toDouble(), 250.0);
    SaveScreenshot(w.get(), QStringLiteral("material-receipt-%1").arg(TestDatabase::engineName()));
}

void TestMaterialWindows::badNumbersRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // Each row types one bad value into an issue line that already holds G2 and quantity 4. The
    // refusal is read from the fixture's spy.
    QTest::newRow("text") << "QTY" << "ten" << "数量必须是数字！";
    QTest::newRow("negative") << "QTY" << "-5" << "数量不能是负数！";
    QTest::newRow("negative price") << "PRICE" << "-1" << "单价不能是负数！";
    QTest::newRow("NaN") << "PRICE" << "nan" << "单价必须是数字！";
    QTest::newRow("1e30") << "QTY" << "1e30" << "数量数值太大！";
}

void TestMaterialWindows::badNumbersRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Material f;
    auto w = shown(std::make_unique<TfrmBillStrOut>(), 1366, 700);
    w->OpenBill(QString());
    click(w.get(), "btnInsert");
    BillGrid *g = w->dbgBill();
    QVERIFY(g->addLine());
    typeCell(g, 0, "InvNo", "G2");
    typeCell(g, 0, "QTY", "4");
    typeCell(g, 0, field, typed);
    QCOMPARE(f.spy->lastText(), refusal);
    // The bad text does not reach the line. It still posts with quantity 4 and G2's catalogue
    // price 3, giving 4 × 3 = 12.
    QVERIFY(g->postLine());
    QCOMPARE(f.scalar("SELECT QTY * PRICE FROM BILLSTROUTC").toDouble(), 12.0);
}

void TestMaterialWindows::issueCostedAtAPurchasePrice()
{
    Material f;
    f.bill("BILLSTRINP", "1001", 7);
    // The stock of item 1 is 100 at 2.5 and 50 at 2.8, both in one saved receipt of store 7.
    f.run("INSERT INTO BILLSTRINC (BILLNO, SNO, INVID, QTY, PRICE) VALUES ('1001', 1, 1, 100, 2.5), ('1001', 2, 1, 50, 2.8)");
    auto w = shown(std::make_unique<TfrmBillStrOut>(), 1366, 700);
    w->OpenBill(QString());
    click(w.get(), "btnInsert");
    pick(child<LookupCombo>(w.get(), "lcRelDep"), 8);
    BillGrid *g = w->dbgBill();
    BillLines *l = w->qryChild();
    QVERIFY(g->addLine());
    typeCell(g, 0, "InvNo", "G1");
    // Before a price is picked, the line carries the catalogue price 2.6, not a purchase price.
    QCOMPARE(l->value(0, "PRICE").toDouble(), 2.6);
    // Entering the price cell offers what is left at each purchase price.
    g->goTo(0, "PRICE");
    auto *prices = qobject_cast<LookupCombo *>(g->openEditor());
    QVERIFY(prices);
    // The editor's list holds one row per price with stock left, here 2.5 and 2.8.
    QCOMPARE(w->purchasePrices()->rowCount(), 2);
    // The choice is made by key text, and the line then takes 2.8 as its price.
    prices->setKeyValue(QStringLiteral("2.8"));
    QTest::keyClick(prices, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(l->value(0, "PRICE").toDouble(), 2.8);
    typeCell(g, 0, "QTY", "50");
    // The description is also a lookup cell, set by its key text.
    chooseCell(g, 0, "DSPT", QStringLiteral("花釉"));
    QVERIFY(g->postLine());
    click(w.get(), "btnOK");
    // Store 7 and related department 8 give 7 × 10 + 8 = 78. The line costs 50 × 2.8 = 140.
    QCOMPARE(f.scalar("SELECT STOREID * 10 + DEPID FROM BILLSTROUTP WHERE BILLNO = '1001'").toInt(), 78);
    QCOMPARE(f.scalar("SELECT QTY * PRICE FROM BILLSTROUTC").toDouble(), 140.0);
    QCOMPARE(f.scalar("SELECT DSPT FROM BILLSTROUTC").toString().trimmed(), QStringLiteral("花釉"));
    SaveScreenshot(w.get(), QStringLiteral("material-issue-%1").arg(TestDatabase::engineName()));

    // The price fully issued is no longer offered on the next line.
    click(w.get(), "btnModify");
    // With the bill open for change, a second line of G1 lists only 2.5, with all 100 left,
    // because the 50 at 2.8 are now issued.
    QVERIFY(g->addLine());
    typeCell(g, 1, "InvNo", "G1");
    g->goTo(1, "PRICE");
    QVERIFY(g->openEditor());
    QCOMPARE(w->purchasePrices()->rowCount(), 1);
    // Column 0 holds the price, and column 1 holds the quantity left.
    QCOMPARE(w->purchasePrices()->item(0, 0)->text(), QStringLiteral("2.5"));
    QCOMPARE(w->purchasePrices()->item(0, 1)->text(), QStringLiteral("100"));
}

void TestMaterialWindows::stepsThroughTheOwnStore()
{
    Material f;
    // Store 7 holds 999, 1000 and 10000, and store 8 holds 1001. All were saved yesterday.
    for (const auto &[no, store] : {std::pair{"999", 7}, {"1000", 7}, {"1001", 8}, {"10000", 7}})
        f.bill("BILLSTRINP", QString::fromLatin1(no), store);
    auto w = shown(std::make_unique<TfrmBillStrIn>(), 1366, 700);
    w->OpenBill(QString());
    // With no bill shown, "上一张单" opens the store's highest number, by value.
    click(w.get(), "btnPrior");
    QCOMPARE(w->billNo(), QStringLiteral("10000"));
    // Prior from 10000 goes to 1000, the next lower value in store 7.
    click(w.get(), "btnPrior");
    QCOMPARE(w->billNo(), QStringLiteral("1000"));
    click(w.get(), "btnNext");
    QCOMPARE(w->billNo(), QStringLiteral("10000")); // 1001 is store 8's
    click(w.get(), "btnNext");
    // At the highest bill, next stays where it is.
    QCOMPARE(w->billNo(), QStringLiteral("10000"));
    // A new bill is numbered past every store's bills.
    click(w.get(), "btnInsert");
    // 10001 is one past 10000, the highest value stored, where text order would have given 999 +
    // 1.
    QCOMPARE(w->billNo(), QStringLiteral("10001"));
}

void TestMaterialWindows::printedBill()
{
    Material f;
    // The company name set on the data module begins the printed title.
    f.dm.Company.ComName = QStringLiteral("华陶建材");
    f.bill("BILLSTRINP", "1001", 7);
    f.run("UPDATE BILLSTRINP SET SUPID = 1, DELISTF = 2");
    // The amount is 100 × 2.5 + 3 × 1.05 = 250 + 3.15 = 253.15, checked in figures and in
    // capitals.
    f.run("INSERT INTO BILLSTRINC (BILLNO, SNO, INVID, QTY, PRICE) VALUES ('1001', 1, 1, 100, 2.5), ('1001', 2, 2, 3, 1.05)");
    auto w = shown(std::make_unique<TfrmBillStrIn>(), 1366, 700);
    w->OpenBill(QStringLiteral("1001"));
    TfrmF1Book *seen = nullptr;
    QString title, sub, bottom, bottom2;
    // The timer is set before the click, and QVERIFY(seen) right after the click holds only if the
    // timer fired while the click was being handled. The lambda copies the print window's titles
    // and closes that window; if no window exists yet, seen stays null.
    QTimer::singleShot(900, [&] {
        seen = w->findChild<TfrmF1Book *>();
        if (!seen)
            return;
        title = seen->SheetTitle;
        sub = seen->SubTitle;
        bottom = seen->BottomLine;
        bottom2 = seen->BottomLine2;
        SaveScreenshot(seen, QStringLiteral("material-receipt-print-%1").arg(TestDatabase::engineName()));
        seen->close();
    });
    click(w.get(), "btnPrint");
    QVERIFY(seen);
    const QString date = QDateTime::currentDateTime().addDays(-1).toString("yyyy-MM-dd");
    // The department part of the title is checked against the name of department 7 read from the
    // database.
    QCOMPARE(title, QStringLiteral("华陶建材--压制车间物料入仓单").replace("压制车间", f.scalar("SELECT NAME FROM DEPT WHERE ID = 7").toString().trimmed()));
    // The date is yesterday, as bill wrote it. The supplier name comes from the data set's SUPID
    // 1.
    QCOMPARE(sub, QStringLiteral("单据号：1001　　日期:%1　　供应商:佛山一厂").arg(date));
    QCOMPARE(bottom, QStringLiteral("金额合计：253.15　￥") + AmountInCapitals(253.15));
    // The signature line names the logged-in keeper and, as handler, the staff member of DELISTF
    // 2.
    QCOMPARE(bottom2, QStringLiteral("仓管员:赵仓管　　经手人：李四"));
}

void TestMaterialWindows::receiptList()
{
    Material f;
    // Bills are written as 1000, 999, then store 8's 1001, each with one line of item 1, 2 × 1.5.
    for (const auto &[no, store] : {std::pair{"1000", 7}, {"999", 7}, {"1001", 8}}) {
        f.bill("BILLSTRINP", QString::fromLatin1(no), store);
        f.run("INSERT INTO BILLSTRINC (BILLNO, SNO, INVID, QTY, PRICE) VALUES (:NO, 1, 1, 2, 1.5)", {{":NO", QString::fromLatin1(no)}});
    }
    auto w = shown(std::make_unique<TfrmBillQryStrIn>(), 1366, 700);
    // Filtering by department 7 keeps only 999 and 1000.
    w->chkDep->setChecked(true);
    pick(w->lcDep, 7);
    w->btnQueryClick();
    QCOMPARE(w->qryBill->rowCount(), 2);
    // After the query a current row exists, so currentBillNo is not empty.
    QCOMPARE(w->currentBillNo().isEmpty(), false);
    QStringList numbers;
    for (int r = 0; r < 2; ++r)
        numbers << w->qryBill->value(r, "BILLNO").toString().trimmed();
    // The rows come ordered by value, 999 before 1000, although 1000 was written first.
    QCOMPARE(numbers, QStringList({"999", "1000"}));
    QCOMPARE(w->qryBill->value(0, "InvName").toString().trimmed(), QStringLiteral("底釉"));
    // The supplier name is empty because bill writes no SUPID.
    QCOMPARE(w->qryBill->value(0, "SupNm").toString().trimmed(), QString());
    SaveScreenshot(w.get(), QStringLiteral("material-receipt-list-%1").arg(TestDatabase::engineName()));
}

QTEST_MAIN(TestMaterialWindows)
#include "tst_materialwindows.moc"
