// The stocktaking windows as the warehouse keeper uses them: the creation panel, counts
// typed into the grid, confirmation, withdrawal and deletion with their refusals, a bill
// changed on another workstation, the list, and the gain/loss bill in the adjustment window.
#include "BillGrid.h"
#include "BillLines.h"
#include "BillQryModel.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "Fixture.h"
#include "FooterGrid.h"
#include "LookupCombo.h"
#include "Rows.h"
#include "Screenshot.h"
#include "StocktakeStore.h"
#include "WindowDriver.h"
#include "frmBillBal.h"
#include "frmBillProdOut.h"
#include "frmBillQryBal.h"
#include "frmF1Book.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// The day every fixture movement and stocktaking in these tests uses, fixed once at start-up as
// yesterday, so that it differs from the creation panel's default day.
const QDate kDay = QDate::currentDate().addDays(-1);

// Product 7: 100 boxes accepted at 20, 30 adjusted out: book 70. Product 9: 50 confirmed
// by the keeper only, 10 on an adjustment still being edited: book 40.
struct StocktakeFixture : Fixture {
    // Counter that numbers the fixture's movement bills 1 to 4 in the order the constructor adds
    // them.
    int billNo = 0;
    StocktakeFixture() : Fixture(DataSet::Stock)
    {
        move("TBILLIN", 20, 7, 100, 20);
        move("BILLPRODOUT", 10, 7, 30, 0);
        move("TBILLIN", 10, 9, 50, 15);
        move("BILLPRODOUT", 0, 9, 10, 0);
    }
    // Writes one bill of the given kind: a header into the stem's P table and one line into its C
    // table. Both use the same bill number, store 1, biller 1 and 09:00 on kDay.
    void move(const char *stem, int state, int prod, double qty, double price)
    {
        // Pre-increment, so the first movement is bill "1"; each call gets a fresh number.
        const QString no = QString::number(++billNo);
        const QVariant at = Dialect::bindDate(QDateTime(kDay, QTime(9, 0)));
        run(QStringLiteral("INSERT INTO %1P (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, :S, 1)")
                .arg(QString::fromLatin1(stem)),
            {{":NO", no}, {":D", at}, {":S", state}});
        // Only state 20 gets approval fields, and the UPDATE names TBILLINP directly, so this path
        // only suits the "TBILLIN" stem that the constructor pairs with state 20.
        if (state == 20)
            run("UPDATE TBILLINP SET APPSTF = 1, APPDATE = :D WHERE BILLNO = :NO", {{":D", at}, {":NO", no}});
        // Every movement line shares class 10, colour A1 and size S1, so the products differ only
        // by INVID, quantity and price.
        run(QStringLiteral("INSERT INTO %1C (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                           "VALUES (:NO, 1, :P, 10, 'A1', 'S1', :Q, :PR)").arg(QString::fromLatin1(stem)),
            {{":NO", no}, {":P", prod}, {":Q", qty}, {":PR", price}});
    }
    // A store over the fixture's data context, used to act on bills as another workstation would,
    // without going through the window.
    StocktakeStore store() const { return StocktakeStore(dm.context()); }
    // Creates a stocktaking of store 1 for kDay outside the window and returns only its bill
    // number.
    QString createdElsewhere() const { return store().create(StocktakeStore::momentOf(kDay), 1).billNo; }
};

struct BalWindow : StocktakeFixture {
    // The window is created and shown at 1366×700 as part of fixture construction, so every
    // BalWindow test starts with it on screen.
    std::unique_ptr<TfrmBillBal> w = shown(std::make_unique<TfrmBillBal>(), 1366, 700);
    template <typename T>
    T *child(const char *name) const { return ::child<T>(w.get(), name); }
    void click(const char *b) const { ::click(w.get(), b); }
    BillGrid *grid() const { return w->grid(); }
    BillLines *lines() const { return w->lines(); }
    // Scans the bill's lines for the product's INVID and gives -1 if it is absent.
    int rowOf(int prod) const
    {
        for (int r = 0; r < lines()->rowCount(); ++r)
            if (lines()->value(r, "INVID").toInt() == prod)
                return r;
        return -1;
    }
    // Reads the cell's display data rather than the raw field, so the comparisons see the window's
    // formatting, e.g. "70.00" rather than 70.
    QString shownText(int prod, const QString &field) const
    {
        return lines()->index(rowOf(prod), lines()->fieldIndex(field)).data().toString();
    }
    // Through the creation panel: the day, the store, "确   认".
    void create(const QVariant &storeId)
    {
        click("btnNew");
        child<DatePicker>("dtpBalDate")->setDate(kDay);
        // An invalid QVariant leaves the store lookup untouched, which is how the tests create
        // with no store chosen.
        if (storeId.isValid())
            pick(child<LookupCombo>("lkcbStore"), storeId);
        click("btnOK");
    }
    // Every scalar read here is compared as a double, including COUNT(*) results, hence
    // comparisons with 1.0 and 0.0.
    double value(const QString &sql, Sql::Bindings b = {}) const { return scalar(sql, b).toDouble(); }
};

} // namespace

class TestStocktakeWindow : public QObject
{
    Q_OBJECT
private slots:
    void countConfirmWithdrawDelete();
    void creationPanel();
    void badCells_data();
    void badCells();
    void changedOnAnotherWorkstation();
    void listOpensBill();
    void gainLossBillReadOnly();
};

void TestStocktakeWindow::countConfirmWithdrawDelete()
{
    BalWindow f;
    QVERIFY(!f.child<QWidget>("pnlBaldate")->isVisible());
    f.click("btnNew");
    QVERIFY(f.child<QWidget>("pnlBaldate")->isVisible());
    // The panel opens on today, and create() later sets kDay, which is yesterday, so the default
    // and the chosen day can be told apart.
    QCOMPARE(f.child<DatePicker>("dtpBalDate")->date(), QDate::currentDate());
    f.click("btnCancel");
    f.create(1);
    QVERIFY(!f.child<QWidget>("pnlBaldate")->isVisible());
    const QString no = f.w->billNo();
    // The first stocktaking bill number expected on a fresh data set.
    QCOMPARE(no, QStringLiteral("1001"));
    QCOMPARE(f.spy->lastText(), QStringLiteral("已生成盘点单1001，共2项。"));
    QCOMPARE(f.child<QDateTimeEdit>("dtpBillDate")->dateTime(), StocktakeStore::momentOf(kDay));
    QCOMPARE(f.child<QLineEdit>("edBiller")->text(), QStringLiteral("仓管员"));
    QCOMPARE(f.child<LookupCombo>("lcStore")->currentText(), QStringLiteral("成品一仓"));
    // The book quantity is derived as 100 accepted minus 30 adjusted out, giving 70. The price
    // comes from the acceptance line at 20.
    QCOMPARE(f.shownText(7, "COMQTY"), QStringLiteral("70.00"));
    QCOMPARE(f.shownText(7, "PRICE"), QStringLiteral("20.00"));
    // Product 9 is 50 − 10 = 40, so the adjustment still being edited (state 0) is subtracted as
    // well.
    QCOMPARE(f.shownText(9, "COMQTY"), QStringLiteral("40.00"));
    QCOMPARE(f.shownText(9, "ProdClsNm"), QStringLiteral("优等"));
    QCOMPARE(f.shownText(9, "ShowUnit"), QStringLiteral("箱"));

    // 65 counted of 70; product 9 never counted.
    typeCell(f.grid(), f.rowOf(7), "ACTQTY", "65");
    // The typed count reaches TBILLBALC only once the line is posted.
    f.grid()->postLine();
    QCOMPARE(f.value("SELECT ACTQTY FROM TBILLBALC WHERE INVID = 7"), 65.0);
    // The gain is 65 − 70 = −5, and its amount is −5 × 20 = −100.
    QCOMPARE(f.shownText(7, "GainQty"), QStringLiteral("-5.00"));
    QCOMPARE(f.shownText(7, "GAINAMT"), QStringLiteral("-100.00"));
    // An uncounted product gains 0 − 40 = −40.
    QCOMPARE(f.shownText(9, "GainQty"), QStringLiteral("-40.00"));
    // The footers sum the lines: the book totals are 70 + 40 = 110 and the gains −5 + −40 = −45.
    // The price column shows a label instead of a sum.
    QCOMPARE(f.grid()->footerText(f.lines()->fieldIndex("COMQTY")), QStringLiteral("110"));
    QCOMPARE(f.grid()->footerText(f.lines()->fieldIndex("GainQty")), QStringLiteral("-45"));
    QCOMPARE(f.grid()->footerText(f.lines()->fieldIndex("PRICE")), QStringLiteral("合计："));
    SaveScreenshot(f.w.get(), QStringLiteral("stocktake-open"));

    f.click("btnCfm");
    QCOMPARE(f.w->billState(), 10);
    // After confirming, the header carries the number of the gain/loss bill, which the message and
    // description must quote.
    const QString m = f.scalar("SELECT BILLPRODNO FROM TBILLBALP").toString().trimmed();
    QCOMPARE(f.spy->lastText(), QStringLiteral("盘点单已确认，盈亏单单号：") + m);
    QCOMPARE(f.child<QLineEdit>("edtCfmer")->text(), QStringLiteral("仓管员"));
    QCOMPARE(f.child<QLineEdit>("edDspt")->text(), QStringLiteral("该盘点单对应盈亏单单号：") + m);
    QVERIFY(f.lines()->isReadOnly());
    QCOMPARE(f.child<QLineEdit>("edBillNo")->palette().color(QPalette::Text), QColor(Qt::blue));
    // The stock now shows what was counted.
    QCOMPARE(f.value("SELECT FIRSTQTY FROM PRODSTOCK WHERE PRODID = 7 AND STOREID = 1"), 65.0);
    // Product 9 was never counted, and no stock row is written for it in store 1.
    QCOMPARE(f.value("SELECT COUNT(*) FROM PRODSTOCK WHERE PRODID = 9 AND STOREID = 1"), 0.0);
    SaveScreenshot(f.w.get(), QStringLiteral("stocktake-confirmed"));
    // Printing fills a spreadsheet child of the window with one row per bill line, two here.
    f.click("btnPrint");
    auto *book = f.w->findChild<TfrmF1Book *>();
    QVERIFY(book && book->isFilled());
    QCOMPARE(book->SheetTitle, QStringLiteral("打印单号为：1001 的盘点单"));
    QCOMPARE(book->BottomLine, QStringLiteral("制表：仓管员"));
    QCOMPARE(book->Rows->rowCount(), 2);
    book->close();

    // Confirmed: no deletion until withdrawn.
    f.spy->answer(mrOk);
    // The answer is set to OK, yet the confirmed bill is still refused, and its header stays.
    f.click("btnDel");
    QCOMPARE(f.spy->lastText(), StocktakeStore::kNotOpenDelete);
    QCOMPARE(f.value("SELECT COUNT(*) FROM TBILLBALP"), 1.0);
    // Cancelling the withdrawal prompt keeps the bill confirmed, and the next click with OK
    // withdraws it.
    f.spy->answer(mrCancel);
    f.click("btnUnCfm");
    QCOMPARE(f.w->billState(), 10);
    f.spy->answer(mrOk);
    f.click("btnUnCfm");
    QCOMPARE(f.w->billState(), 0);
    QCOMPARE(f.child<QLineEdit>("edDspt")->text(), QStringLiteral("盘点单被取消，原对应盈亏单单号：") + m);
    // Withdrawal puts product 7's stock back to its book quantity of 70.
    QCOMPARE(f.value("SELECT FIRSTQTY FROM PRODSTOCK WHERE PRODID = 7 AND STOREID = 1"), 70.0);
    f.spy->answer(mrOk);
    f.click("btnDel");
    QCOMPARE(f.value("SELECT COUNT(*) FROM TBILLBALP"), 0.0);
    QCOMPARE(f.value("SELECT COUNT(*) FROM TBILLBALC"), 0.0);
    // After deletion the window holds no bill and no lines.
    QVERIFY(f.w->billNo().isEmpty());
    QCOMPARE(f.lines()->rowCount(), 0);
}

void TestStocktakeWindow::creationPanel()
{
    BalWindow f;
    // "取   消" only closes the panel.
    f.click("btnNew");
    pick(f.child<LookupCombo>("lkcbStore"), 1);
    f.click("btnCancel");
    QVERIFY(!f.child<QWidget>("pnlBaldate")->isVisible());
    QCOMPARE(f.value("SELECT COUNT(*) FROM TBILLBALP"), 0.0);

    // No store: refused, nothing written, the panel stays for the choice.
    f.create(QVariant());
    QCOMPARE(f.spy->lastText(), StocktakeStore::kNoStore);
    QVERIFY(f.child<QWidget>("pnlBaldate")->isVisible());
    QCOMPARE(f.value("SELECT COUNT(*) FROM TBILLBALP"), 0.0);

    // At or before a confirmed stocktaking of the store: refused; another store is free.
    const QString done = f.createdElsewhere();
    QVERIFY(f.store().confirm(done).ok);
    f.create(1);
    QCOMPARE(f.spy->lastText(), StocktakeStore::kLaterConfirmed);
    QVERIFY(f.child<QWidget>("pnlBaldate")->isVisible());
    // By keyboard: Esc gives the panel up; Enter from the day to the store, then creates.
    QTest::keyClick(f.child<DatePicker>("dtpBalDate"), Qt::Key_Escape);
    QVERIFY(!f.child<QWidget>("pnlBaldate")->isVisible());
    f.click("btnNew");
    auto *day = f.child<DatePicker>("dtpBalDate");
    day->setDate(kDay);
    // Enter on the day moves focus to the store lookup instead of creating.
    QTest::keyClick(day, Qt::Key_Return);
    auto *storeBox = f.child<LookupCombo>("lkcbStore");
    QCOMPARE(QApplication::focusWidget(), storeBox);
    pick(storeBox, 2);
    // Store 2 has no movements, so the new bill opens with no lines.
    QTest::keyClick(storeBox, Qt::Key_Return);
    QVERIFY(!f.child<QWidget>("pnlBaldate")->isVisible());
    QCOMPARE(f.child<LookupCombo>("lcStore")->currentText(), QStringLiteral("成品二仓"));
    QCOMPARE(f.lines()->rowCount(), 0);
}

void TestStocktakeWindow::badCells_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // Each row types one bad value into product 7's count or price, and expects the refusal text
    // shown.
    QTest::newRow("text count") << "ACTQTY" << "abc" << "实点数必须是数字！";
    QTest::newRow("negative count") << "ACTQTY" << "-5" << "实点数不能是负数！";
    QTest::newRow("NaN count") << "ACTQTY" << "nan" << "实点数必须是数字！";
    QTest::newRow("1e30 count") << "ACTQTY" << "1e30" << "实点数数值太大！";
    QTest::newRow("too many digits") << "ACTQTY" << "123456789012345678" << "实点数数值太大！";
    QTest::newRow("text price") << "PRICE" << "x1" << "单价必须是数字！";
    QTest::newRow("negative price") << "PRICE" << "-1" << "单价不能是负数！";
    QTest::newRow("1e30 price") << "PRICE" << "1e30" << "单价数值太大！";
}

void TestStocktakeWindow::badCells()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    BalWindow f;
    f.w->OpenBill(f.createdElsewhere());
    const int row = f.rowOf(7);
    typeCell(f.grid(), row, field, typed);
    QCOMPARE(f.spy->lastText(), refusal);
    // Posting after a refusal must neither drop a line nor write the bad value.
    f.grid()->postLine();
    QCOMPARE(f.lines()->rowCount(), 2);
    // The count stays null and the price keeps the 20 that creation copied in.
    QVERIFY(f.scalar("SELECT ACTQTY FROM TBILLBALC WHERE INVID = 7").isNull());
    QCOMPARE(f.value("SELECT PRICE FROM TBILLBALC WHERE INVID = 7"), 20.0);
}

void TestStocktakeWindow::changedOnAnotherWorkstation()
{
    BalWindow f;
    const QString no = f.createdElsewhere();
    f.w->OpenBill(no);
    // Confirmed behind the window's back, which still shows the bill as open.
    QVERIFY(f.store().confirm(no).ok);
    // The count typed here meets the bill confirmed meanwhile.
    typeCell(f.grid(), f.rowOf(7), "ACTQTY", "60");
    f.grid()->postLine();
    // Gives the event loop 20 ms, so the refusal and the reload of the bill as confirmed are
    // handled before checking.
    QTest::qWait(20);
    QCOMPARE(f.spy->lastText(), QStringLiteral("盘点单已确认，不能修改！"));
    QCOMPARE(f.w->billState(), 10);
    QVERIFY(f.lines()->isReadOnly());
    // The stale edit never reaches the database.
    QVERIFY(f.scalar("SELECT ACTQTY FROM TBILLBALC WHERE INVID = 7").isNull());

    // Withdrawn and deleted elsewhere: confirming here says it is gone.
    QVERIFY(f.store().withdraw(no).ok);
    // Reopened after withdrawal, so the window holds an open bill that is then removed elsewhere.
    f.w->OpenBill(no);
    QVERIFY(f.store().remove(no).ok);
    f.click("btnCfm");
    QCOMPARE(f.spy->lastText(), QStringLiteral("盘点单%1已不存在（已被删除）！").arg(no));
    QVERIFY(f.w->billNo().isEmpty());
    // Confirming a missing bill must create no gain/loss bill.
    QCOMPARE(f.value("SELECT COUNT(*) FROM BILLPRODOUTP WHERE DSPT LIKE '盈亏单%'"), 0.0);
}

void TestStocktakeWindow::listOpensBill()
{
    StocktakeFixture f;
    MdiTestHost host;
    host.main.resize(1366, 768);
    const QString first = f.createdElsewhere();
    QVERIFY(f.store().confirm(first).ok);
    // The second bill is for the day after kDay in store 2, so it sorts first.
    const QString second = f.store().create(StocktakeStore::momentOf(kDay.addDays(1)), 2).billNo;
    TfrmBillQryBal *q = TfrmBillQryBal::open();
    QVERIFY(q);
    QTest::qWait(20);
    BillQryModel *r = q->result();
    QCOMPARE(r->rowCount(), 2);
    // Newest first; the confirmed one in blue.
    QCOMPARE(r->value(0, "BILLNO").toString().trimmed(), second);
    QCOMPARE(r->value(1, "BillStateNm").toString(), QStringLiteral("确认"));
    QCOMPARE(r->value(0, "BillStateNm").toString(), QStringLiteral("编辑"));
    QCOMPARE(r->value(1, "STORENM").toString(), QStringLiteral("成品一仓"));
    // The confirmed row is coloured through the model's foreground role, not only by the grid.
    QCOMPARE(r->data(r->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(q->parentWidget()))
        sub->showMaximized();
    SaveScreenshot(&host.main, QStringLiteral("stocktake-list"));

    auto *grid = child<FooterGrid>(q, "dbgResult");
    // Selecting the first bill's number cell and pressing Enter opens that bill in the stocktaking
    // window as an MDI child, found by its form name.
    grid->setCurrentIndex(r->index(1, r->fieldIndex("BILLNO")));
    QTest::keyClick(grid, Qt::Key_Return);
    auto *bal = qobject_cast<TfrmBillBal *>(MdiHost::FindMDIChild(QStringLiteral("frmBillBal")));
    QVERIFY(bal);
    QCOMPARE(bal->billNo(), first);
    QCOMPARE(bal->billState(), 10);
}

void TestStocktakeWindow::gainLossBillReadOnly()
{
    StocktakeFixture f;
    MdiTestHost host;
    const QString no = f.createdElsewhere();
    // Confirmation reports the gain/loss bill's number in otherNo.
    const Outcome out = f.store().confirm(no);
    QVERIFY(out.ok);
    // Opens the generated bill in the adjustment window, whose title names the source stocktaking.
    TfrmBillProdOut *adj = ShowProdOutBill(out.otherNo);
    QVERIFY(adj);
    QCOMPARE(child<QLabel>(adj, "lbFormTitle")->text(), QStringLiteral("盘点盈亏单（盘点单：%1）").arg(no));
    const QString refusal = QStringLiteral("盘点盈亏单由盘点单%1生成，不允许修改或删除，请在盘点单中取消确认。").arg(no);
    // Both modify and delete give the same refusal, pointing back to withdrawing the stocktaking.
    click(adj, "btnModify");
    QCOMPARE(f.spy->lastText(), refusal);
    // The refused modify leaves the window browsing instead of editing.
    QVERIFY(adj->Browsing);
    // The delete prompt is answered with OK, so only the refusal keeps the bill.
    f.spy->answer(mrOk);
    click(adj, "btnDelete");
    QCOMPARE(f.spy->lastText(), refusal);
    // The gain/loss bill's header is still present after the refused delete.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODOUTP WHERE BILLNO = :NO", {{":NO", out.otherNo}}).toInt(), 1);
}

QTEST_MAIN(TestStocktakeWindow)
#include "tst_stocktakewindow.moc"
