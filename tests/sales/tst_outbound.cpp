// Outbound confirmation and its undo, the race with a void, and the adjustment bill, on
// both engines.
#include "Fixture.h"

#include "BillGrid.h"
#include "DbError.h"
#include "HouseStyle.h"
#include "LookupCombo.h"
#include "OutboundStore.h"
#include "Screenshot.h"
#include "SellBillStore.h"
#include "StockQueryData.h"
#include "frmBillProdOut.h"
#include "frmSellCfm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include "BillQryModel.h"
#include <QTableView>
#include <QSemaphore>
#include <QThread>
#include <cmath>

namespace {

// Looks up a descendant widget by object name and type, so the tests can reach the window's
// buttons, labels and grids without accessors. Qt's findChild yields null when no child matches.
template <typename T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }

// Builds the confirmation window at a fixed size, shows it, and waits until it is exposed. If
// exposure times out it only warns, and the test carries on with the window as it is. The caller
// owns the window through the returned pointer.
std::unique_ptr<TfrmSellCfm> openCfm()
{
    auto w = std::make_unique<TfrmSellCfm>();
    w->resize(1000, 600);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

// Adds the first quantity of each row in the first group that StockQuery::SellableStock returns
// for the given connection. The tests compare the sum with box counts.
double sellable(const QSqlDatabase &db)
{
    double boxes = 0;
    const auto stores = StockQuery::SellableStock(db, 1);
    for (const StockQuery::StockRow &r : stores[0])
        boxes += r.qty[0];
    return boxes;
}

// A saved sale 1007 of one line in pieces: 12 pieces at 6 per box (2 boxes) at 60 a box.
void storePieceSale(Fixture &f, double discount)
{
    // Header of sale 1007 in state 10. SELLAMT is the 120 gross amount scaled by the discount and
    // rounded: 120 with discount 1.0, 108 with discount 0.9.
    f.run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE, DISCONT, SELLAMT) "
                         "VALUES ('1007', :D, 1, 10, 1, 1, 0, :F, :A)"),
          {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime())}, {QStringLiteral("F"), discount},
           {QStringLiteral("A"), std::round(120 * discount)}});
    // One line kept two ways. In boxes it is QTY 2 at PRICE 60. As shown it is SHOWQTY 12 pieces
    // at SHOWPRICE 10, with P2B 6 pieces per box. Check: 12 / 6 = 2 and 10 × 6 = 60.
    f.run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                         "VALUES ('1007', 1, 1, 10, 'A1', 'S1', 2, 60, 12, '片', 10, 6)"));
}

// Replaces the shown quantity of the first line through the grid's own editor, then commits it
// with Return, as the keeper would. A failing QVERIFY here returns only from this helper; the
// failure is recorded and the calling test goes on.
void typeShownQty(QWidget *w, const QString &text)
{
    BillGrid *lines = child<BillGrid>(w, "wwDBGrid1");
    lines->goTo(0, QStringLiteral("SHOWQTY"));
    auto *ed = qobject_cast<QLineEdit *>(lines->openEditor());
    QVERIFY(ed);
    ed->selectAll();
    QTest::keyClicks(ed, text);
    QTest::keyClick(ed, Qt::Key_Return);
}

} // namespace

// Each private slot is a Qt Test function, run in declaration order. Every test builds its own
// Fixture, so no test sees another's bills or stock.
class TestOutbound : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test function, so every window and screenshot is drawn in the house
    // style.
    void initTestCase() { HouseStyle::apply(*qApp); }

    // The keeper sees, before confirming, the lines that would take their lot below
    // zero on hand: lines of one lot count together; a lot never received is short too.
    void shortLotsShownBeforeConfirming()
    {
        // Outbound data set: 100 boxes of lot A1/S1 on hand for product 1, as the expected marks
        // below show.
        Fixture f(DataSet::Outbound);
        f.run("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
              "VALUES ('1006', :D, 1, 10, 1, 1, 0)", {{":D", Dialect::bindDate(QDateTime::currentDateTime())}});
        f.line("BILLSELLC", "1006", 1, 1, 10, "A1", "S1", 80, 40);
        f.line("BILLSELLC", "1006", 2, 1, 10, "B9", "S1", 1, 40);
        f.line("BILLSELLC", "1006", 3, 1, 10, "A1", "S1", 30, 40);
        f.line("BILLSELLC", "1006", 4, 2, 10, "", "", 5, 40); // nothing of product 2 on the books: not judged
        // Has no WHERE, so it touches every stored line; all of them belong to 1006 here. The
        // shown quantity is made equal to the box quantity, with unit 箱.
        f.run("UPDATE BILLSELLC SET SHOWQTY = QTY, SHOWUNIT = '箱', SHOWPRICE = PRICE, P2B = 4");
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1006")));
        // Gathers the mark of every grid row. Both A1/S1 rows carry the combined 110-box message,
        // and the product-2 row carries an empty mark.
        QStringList marked;
        for (int r = 0; r < w->lines()->rowCount(); ++r)
            marked << w->lines()->mark(r);
        QCOMPARE(marked, QStringList({"批次 A1/S1 实际库存 100 箱，本单出库 110 箱", "批次 B9/S1 实际库存 0 箱，本单出库 1 箱",
                                      "批次 A1/S1 实际库存 100 箱，本单出库 110 箱", ""}));
        // The confirmation question is declined, so the test sees the warning text while the sale
        // stays unshipped.
        f.spy->answer(mrCancel);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        // The question lists each short line with its 1-based row number, then asks for the
        // confirmation itself.
        QCOMPARE(f.spy->lastText(), QStringLiteral("以下行出库后批次实际库存将为负：\n第 1 行：批次 A1/S1 实际库存 100 箱，本单出库 110 箱\n"
                                                   "第 2 行：批次 B9/S1 实际库存 0 箱，本单出库 1 箱\n"
                                                   "第 3 行：批次 A1/S1 实际库存 100 箱，本单出库 110 箱\n要对销售单出库确认吗？"));
        QCOMPARE(f.saleState(QStringLiteral("1006")), 10);
        SaveScreenshot(w.get(), "lots-outbound-short");
    }

    void confirmAndUndo()
    {
        Fixture f(DataSet::Outbound);
        // Sale 1004 is in state 0 (still being edited). Sale 1005 is saved in state 10 and dated
        // three days back. Each holds 15 boxes.
        f.storeSale(QStringLiteral("1004"), 0);
        f.storeSale(QStringLiteral("1005"), 10, QDateTime::currentDateTime().addDays(-3));
        QCOMPARE(f.stock(), 100.0);
        // 100 on hand less the 15 boxes held by saved sale 1005 gives 85. Sale 1004, still in
        // state 0, holds nothing.
        QCOMPARE(sellable(f.db.server()), 85.0); // the saved sale already holds 15 boxes
        auto w = openCfm();
        // Both the state-0 and the state-10 sale are counted in the unshipped list.
        QCOMPARE(child<QLabel>(w.get(), "lbCnt")->text(), QStringLiteral("销售单：2张"));

        // "未发货" lists the bill being edited, but it cannot be shipped.
        QVERIFY(w->selectBill(QStringLiteral("1004")));
        // Sale 1004 is refused before any question is asked. The count below proves that no
        // outbound header was written.
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("销售单不是未发货状态，不能做出库确认！"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP")).toInt(), 0);

        QVERIFY(w->selectBill(QStringLiteral("1005")));
        // The spy answers OK to the confirmation question that the click raises.
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("要对销售单出库确认吗？"));
        // State 30 marks the sale as shipped.
        QCOMPARE(f.saleState(QStringLiteral("1005")), 30);
        QSqlQuery h = Sql::exec(f.db.server(), QStringLiteral("SELECT BILLNO, BILLSELLNO, BILLDATE, DSPT, BILLSTATE, CUSID, STOREID "
                                                              "FROM BILLPRODOUTP"));
        QVERIFY(h.next());
        // The first outbound bill takes number 1001 and points back to sale 1005 through
        // BILLSELLNO.
        QCOMPARE(h.value(0).toString().trimmed(), QStringLiteral("1001"));
        QCOMPARE(h.value(1).toString().trimmed(), QStringLiteral("1005"));
        // The outbound bill keeps the sale's date (three days back), while its remark carries
        // today's date.
        QCOMPARE(Dialect::readDate(h.value(2)).date(), QDate::currentDate().addDays(-3));
        QVERIFY(h.value(3).toString().startsWith(QStringLiteral("正常出库") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QCOMPARE(h.value(4).toInt(), 10);
        // Both sale lines are copied, in boxes.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTC WHERE BILLNO = '1001' AND UNIT = '箱'")).toInt(), 2);
        QCOMPARE(f.stock(), 85.0);
        // Stock fell by 15 while sellable stayed at 85. The 15 boxes moved from the sale's hold to
        // the outbound bill, not counted twice.
        QCOMPARE(sellable(f.db.server()), 85.0); // shipped: counted once, by the outbound bill
        // The list re-ran: the shipped bill left "未发货".
        QCOMPARE(child<QLabel>(w.get(), "lbCnt")->text(), QStringLiteral("销售单：1张"));

        // Switches the list to shipped bills, where 1005 now appears.
        QTest::mouseClick(child<QRadioButton>(w.get(), "rbDone"), Qt::LeftButton);
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnUnCfm"), Qt::LeftButton);
        QCOMPARE(f.saleState(QStringLiteral("1005")), 10);
        // Undo writes a second outbound bill, 1002, rather than deleting 1001. Its first line
        // negates the 10 boxes at price 0.
        QSqlQuery u = Sql::exec(f.db.server(), QStringLiteral("SELECT P.DSPT, C.QTY, C.PRICE FROM BILLPRODOUTP P JOIN BILLPRODOUTC C "
                                                              "ON C.BILLNO = P.BILLNO WHERE P.BILLNO = '1002' ORDER BY C.SNO"));
        QVERIFY(u.next());
        QVERIFY(u.value(0).toString().startsWith(QStringLiteral("正常出库-取消确认")));
        QCOMPARE(u.value(1).toDouble(), -10.0);
        QCOMPARE(u.value(2).toDouble(), 0.0);
        // The negated bill returns the 15 boxes, and the restored state-10 sale holds them again,
        // so sellable stays 85.
        QCOMPARE(f.stock(), 100.0);
        QCOMPARE(sellable(f.db.server()), 85.0);

        // Shipped again and entered into the accounts: the undo is refused.
        OutboundStore(f.dm.context()).confirm(QStringLiteral("1005"), QDateTime::currentDateTime());
        f.run(QStringLiteral("UPDATE BILLSELLP SET INACNTDATE = :D, INACNTER = 1 WHERE BILLNO = '1005'"),
              {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime())}});
        // Re-runs the query so the list reads the accounts stamp just written behind the window's
        // back.
        w->btnQueryClick();
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        QTest::mouseClick(child<QPushButton>(w.get(), "btnUnCfm"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("销售单已进行入帐确认，不能取消出库！"));
        QCOMPARE(f.saleState(QStringLiteral("1005")), 30);
        // Entered bills are drawn green.
        const int row = w->dbgBill()->currentIndex().row();
        QVERIFY(w->billList()->index(row, 0).data(Qt::BackgroundRole).value<QColor>().green() > 200);
        SaveScreenshot(w.get(), QStringLiteral("sellcfm"));
    }

    // A month holds more bills than the list reads at once: the count, the names and the
    // bill kept across a refresh must not depend on how many rows have been read.
    void longListReadAsItScrolls()
    {
        Fixture f(DataSet::Outbound);
        // Forty-four rows more than one page, so a first read cannot hold every bill.
        const int n = BillQryModel::PageSize + 44;
        // Recursive CTE inserting n header-only sales numbered 1001 to 1000+n, each dated a minute
        // ago.
        f.run(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                             "INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
                             "SELECT CAST(1000 + i AS VARCHAR(10)), :D, 1, 10, 1, 1, 0 FROM s").arg(n),
              {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime().addSecs(-60))}});
        f.storeSale(QStringLiteral("2000"), 10); // one with lines, to ship
        auto w = openCfm();
        QLabel *count = child<QLabel>(w.get(), "lbCnt");
        // The count label reports all n+1 bills, although fewer rows have been read so far.
        QCOMPARE(count->text(), QStringLiteral("销售单：%1张").arg(n + 1));
        QVERIFY(w->billList()->rowCount() < n + 1);

        // The oldest bill lies beyond the first page: found, named, and kept by a refresh.
        QVERIFY(w->selectBill(QStringLiteral("1001")));
        const QModelIndex at = w->dbgBill()->currentIndex();
        // The customer name column of a row that was read late must be filled like the others.
        const int customer = w->billList()->fieldIndex(QStringLiteral("CusNm"));
        QCOMPARE(at.siblingAtColumn(customer).data().toString(),
                 f.scalar(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 1")).toString().trimmed());
        // Refresh re-runs the query and must find 1001 again, even though it lies past the first
        // page.
        w->btnQueryClick();
        QCOMPARE(w->currentBillNo(), QStringLiteral("1001"));

        // Shipping one moves the count, whatever was read before.
        QVERIFY(w->selectBill(QStringLiteral("2000")));
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        QCOMPARE(f.saleState(QStringLiteral("2000")), 30);
        // Shipping 2000 drops the unshipped count from n+1 to n.
        QCOMPARE(count->text(), QStringLiteral("销售单：%1张").arg(n));
        QTest::mouseClick(child<QRadioButton>(w.get(), "rbDone"), Qt::LeftButton);
        // The shipped list holds only 2000, and that bill stays current.
        QCOMPARE(count->text(), QStringLiteral("销售单：1张"));
        QCOMPARE(w->currentBillNo(), QStringLiteral("2000"));
    }

    void toDateTakesTheWholeDay()
    {
        Fixture f(DataSet::Outbound);
        // One sale at 23:59:30 today and one five seconds into tomorrow. The list's end date
        // covers all of today and none of tomorrow.
        f.storeSale(QStringLiteral("1005"), 10, QDateTime(QDate::currentDate(), QTime(23, 59, 30)));
        f.storeSale(QStringLiteral("1006"), 10, QDateTime(QDate::currentDate().addDays(1), QTime(0, 0, 5)));
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        QVERIFY(!w->selectBill(QStringLiteral("1006")));
    }

    // A sale dated on or before the last month-end close neither ships nor comes back:
    // its outbound bill would land unstamped in the closed period.
    void closedMonthShipsNothing()
    {
        Fixture f(DataSet::Outbound);
        // The month-end close, set five days back at 18:00.
        const QDateTime close = QDateTime(QDate::currentDate().addDays(-5), QTime(18, 0));
        f.storeSale(QStringLiteral("1005"), 10, close.addDays(-1));
        f.storeSale(QStringLiteral("1006"), 10, close.addDays(-1));
        // One second after the close, so this sale is still open to shipping.
        f.storeSale(QStringLiteral("1007"), 10, close.addSecs(1)); // after the close: ships
        // Sale 1006 is shipped before the close is stamped, so it has an outbound bill whose undo
        // can be tried.
        QVERIFY(OutboundStore(f.dm.context()).confirm(QStringLiteral("1006"), QDateTime::currentDateTime()).ok);
        // Has no WHERE, so the close date is stamped on every TBILLINP row.
        f.run(QStringLiteral("UPDATE TBILLINP SET MONDATE = :D, MONSTF = 1"), {{QStringLiteral("D"), Dialect::bindDate(close)}});
        const QString refusal = QStringLiteral("单据日期不能在上次月结日期") + Dialect::dateText(close) + QStringLiteral("之前.");
        // Outbound headers present before the refused calls; the count must not change.
        const int outBills = f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP")).toInt();

        OutboundStore store(f.dm.context());
        // The refusal queries give the same text as the refused actions below, for both
        // directions.
        QCOMPARE(store.confirmRefusal(QStringLiteral("1005")), refusal);
        QCOMPARE(store.undoRefusal(QStringLiteral("1006")), refusal);
        const Outcome confirm = store.confirm(QStringLiteral("1005"), QDateTime::currentDateTime());
        QVERIFY(!confirm.ok);
        QCOMPARE(confirm.refusal, refusal);
        const Outcome undo = store.undo(QStringLiteral("1006"), QDateTime::currentDateTime());
        QVERIFY(!undo.ok);
        QCOMPARE(undo.refusal, refusal);
        QCOMPARE(f.saleState(QStringLiteral("1005")), 10);
        QCOMPARE(f.saleState(QStringLiteral("1006")), 30);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP")).toInt(), outBills);

        // The window says so before asking.
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        // Exactly one message: the refusal is shown instead of the confirmation question, not
        // after it.
        QCOMPARE(f.spy->messages.size(), 1);
        QCOMPARE(f.spy->lastText(), refusal);
        QVERIFY(store.confirm(QStringLiteral("1007"), QDateTime::currentDateTime()).ok);
    }

    void lineCorrectionsTravelWithTheConfirmation()
    {
        Fixture f(DataSet::Outbound);
        f.storeSale(QStringLiteral("1005"), 10);
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        BillGrid *lines = child<BillGrid>(w.get(), "wwDBGrid1");
        // Changes the colour of the first line in the grid before confirming.
        lines->goTo(0, QStringLiteral("COLORNO"));
        auto *ed = qobject_cast<QLineEdit *>(lines->openEditor());
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("B7"));
        QTest::keyClick(ed, Qt::Key_Return);
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        // Only one sale exists, so SNO 1 alone finds the line. The correction reaches both the
        // outbound copy and the sale line.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COLORNO FROM BILLPRODOUTC WHERE SNO = 1")).toString().trimmed(), QStringLiteral("B7"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COLORNO FROM BILLSELLC WHERE SNO = 1")).toString().trimmed(), QStringLiteral("B7"));
    }

    // The keeper corrects a shown quantity in pieces: the boxes the outbound bill copies
    // and the stock counts follow, and so does the sale's amount (with its discount).
    void shownQuantityCorrectionMovesBoxesAndAmount_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("amount");
        // The line shows 12 pieces at 10. Corrected to 10 pieces it is worth 10 × 10 = 100, or 90
        // after a 0.9 discount.
        QTest::newRow("no discount") << 1.0 << 100.0;
        QTest::newRow("discounted") << 0.9 << 90.0;
    }
    void shownQuantityCorrectionMovesBoxesAndAmount()
    {
        QFETCH(double, discount);
        QFETCH(double, amount);
        Fixture f(DataSet::Outbound);
        storePieceSale(f, discount);
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1007")));
        typeShownQty(w.get(), QStringLiteral("10"));
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        QCOMPARE(f.saleState(QStringLiteral("1007")), 30);
        QCOMPARE(f.scalar(QStringLiteral("SELECT SHOWQTY FROM BILLSELLC WHERE BILLNO = '1007'")).toDouble(), 10.0);
        // 10 pieces at 6 per box is 10/6 boxes, stored as 1.66667. QCOMPARE on doubles is fuzzy,
        // so that rounded value matches.
        QCOMPARE(f.scalar(QStringLiteral("SELECT QTY FROM BILLSELLC WHERE BILLNO = '1007'")).toDouble(), 1.66667);
        QCOMPARE(f.scalar(QStringLiteral("SELECT QTY FROM BILLPRODOUTC")).toDouble(), 1.66667);
        QCOMPARE(f.scalar(QStringLiteral("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1007'")).toDouble(), amount);
        // Stock drops by the same fractional box count, checked to 1e-6.
        QVERIFY(qAbs(f.stock() - (100.0 - 1.66667)) < 1e-6);
    }

    // Shipped by another workstation after the list was read: the correction is refused
    // and neither the line nor the amount moves.
    void correctionOfShippedSaleIsRefused()
    {
        Fixture f(DataSet::Outbound);
        storePieceSale(f, 1.0);
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1007")));
        // Another workstation ships the sale after this window has read it.
        f.run(QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = 30 WHERE BILLNO = '1007'"));
        typeShownQty(w.get(), QStringLiteral("10"));
        // Posting the corrected line fails with the store's refusal text.
        QVERIFY(!child<BillGrid>(w.get(), "wwDBGrid1")->postLine());
        QCOMPARE(f.spy->lastText(), OutboundStore::kNotCorrectable);
        // Shown quantity, boxes and amount all keep their saved values: 12 pieces, 2 boxes, 120.
        QCOMPARE(f.scalar(QStringLiteral("SELECT SHOWQTY FROM BILLSELLC WHERE BILLNO = '1007'")).toDouble(), 12.0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT QTY FROM BILLSELLC WHERE BILLNO = '1007'")).toDouble(), 2.0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1007'")).toDouble(), 120.0);
    }

    void failedConfirmationIsShownAndChangesNothing()
    {
        Fixture f(DataSet::Outbound);
        f.storeSale(QStringLiteral("1005"), 10);
        auto w = openCfm();
        QVERIFY(w->selectBill(QStringLiteral("1005")));
        // With the outbound line table renamed away, writing the confirmation fails partway.
        Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLPRODOUTC RENAME TO BILLPRODOUTC_GONE"));
        f.spy->answer(mrOk);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCfm"), Qt::LeftButton);
        QCOMPARE(f.spy->messages.last().kind, int(mbError));
        // The table name is matched without regard to case, since engines report it differently.
        QVERIFY2(f.spy->lastText().contains(QStringLiteral("billprodoutc"), Qt::CaseInsensitive), qPrintable(f.spy->lastText()));
        // The table gets its name back before the checks, so the state, header count and stock are
        // read against a complete schema.
        Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLPRODOUTC_GONE RENAME TO BILLPRODOUTC"));
        // Sale state, outbound headers and stock are all as before, so the failed confirmation
        // left nothing behind.
        QCOMPARE(f.saleState(QStringLiteral("1005")), 10);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP")).toInt(), 0);
        QCOMPARE(f.stock(), 100.0);
    }

    // A warehouse keeper confirms while a clerk voids the same sale: one of them wins,
    // every time, and the stock shows exactly what the winner wrote.
    void confirmationRacesVoid()
    {
        Fixture f(DataSet::Outbound);
        // The clerk's void runs on the main thread through this store.
        SellBillStore sales(f.dm);
        int confirmed = 0;
        int voided = 0;
        // Fifteen rounds, each on a fresh sale of 15 boxes.
        for (int i = 0; i < 15; ++i) {
            // Apart by ten: a void's negated copy takes the next number.
            const QString no = QString::number(5000 + 10 * i);
            f.storeSale(no, 10);
            Outcome shipped;
            QString threadError;
            QSemaphore ready;
            // The lambda captures locals by reference. That is sound only because t->wait() below
            // returns before any of them leaves scope.
            QThread *t = QThread::create([&] {
                try {
                    // The keeper needs its own connection; a Qt SQL connection must not be shared
                    // across threads.
                    QSqlDatabase own = f.db.openServerConnection(QStringLiteral("keeper"));
                    // Signals that the keeper's connection is open, for the rounds where the clerk
                    // waits for it.
                    ready.release();
                    // A copy of the login context, moved onto the keeper's connection.
                    LoginContext keeper = f.dm.context();
                    keeper.server = own;
                    keeper.serverClock = {}; // the fixture's clock asks the main thread's connection
                    shipped = OutboundStore(keeper).confirm(no, QDateTime::currentDateTime());
                    own.close();
                } catch (const DbError &e) {
                    threadError = e.text();
                }
                // Runs outside the try block, so `own` is already destroyed;
                // QSqlDatabase::removeDatabase expects no live handle to the connection.
                QSqlDatabase::removeDatabase(QStringLiteral("test-keeper"));
            });
            t->start();
            // Every other round the keeper is ready before the clerk starts, so that both
            // orders of arrival are tried.
            if (i % 2)
                ready.acquire();
            const Outcome v = sales.voidBill(BillPlace::Server, no);
            t->wait();
            delete t;
            QVERIFY2(threadError.isEmpty(), qPrintable(threadError));
            // Exactly one of the two succeeds: never both, never neither.
            QVERIFY2(shipped.ok != v.ok, qPrintable(no));
            const int state = f.saleState(no);
            const int outbound = f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP WHERE BILLSELLNO = :N"),
                                          {{QStringLiteral("N"), no}}).toInt();
            // The winner's result alone is stored: state 30 with one outbound bill, or state 60
            // with none. The loser gets its refusal text.
            if (shipped.ok) {
                ++confirmed;
                QCOMPARE(state, 30);
                QCOMPARE(outbound, 1);
                QCOMPARE(v.refusal, QStringLiteral("该单据不是“未发货”状态，不能进行作废!"));
            } else {
                ++voided;
                QCOMPARE(state, 60);
                QCOMPARE(outbound, 0);
                QCOMPARE(shipped.refusal, OutboundStore::kNotUnshipped);
            }
        }
        // Only confirmed sales moved stock, 15 boxes each. For example, 8 confirmations leave 100
        // − 120 = −20.
        QCOMPARE(f.stock(), 100.0 - 15.0 * confirmed);
        qInfo("confirmed %d, voided %d", confirmed, voided);
    }

    void adjustmentBill()
    {
        Fixture f(DataSet::Outbound);
        TfrmBillProdOut w;
        w.resize(1000, 520);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Insert saves a new header at once, which is why DSPT can be read back from the database
        // right away.
        QTest::mouseClick(child<QPushButton>(&w, "btnInsert"), Qt::LeftButton);
        const QString no = child<QLineEdit>(&w, "edBillNo")->text();
        // The first bill number in this data set is 1001, and it cannot be typed over.
        QCOMPARE(no, QStringLiteral("1001"));
        QVERIFY(child<QLineEdit>(&w, "edBillNo")->isReadOnly());
        QCOMPARE(child<QLineEdit>(&w, "edtDspt")->text(), QStringLiteral("破损"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT DSPT FROM BILLPRODOUTP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toString(),
                 QStringLiteral("破损"));
        // Choosing a reason in the lcDep combo copies its text into the remark field.
        auto *reason = child<LookupCombo>(&w, "lcDep");
        reason->setCurrentIndex(reason->findText(QStringLiteral("样板")));
        QCOMPARE(child<QLineEdit>(&w, "edtDspt")->text(), QStringLiteral("样板"));
        child<LookupCombo>(&w, "lcStore")->setKeyValue(1);

        // 8 pieces of a 4-piece box are 2 boxes.
        BillGrid *g = w.dbgBill();
        g->setFocus();
        // Insert on the focused grid adds an empty line, which `type` then fills cell by cell.
        QTest::keyClick(g, Qt::Key_Insert);
        // Types into one cell of the first line. Editable lookups and line edits get typed text
        // plus Return. Fixed lookups pick the entry with that text. Pending events are then
        // processed so the line's derived fields catch up.
        auto type = [&](const QString &field, const QString &text) {
            g->goTo(0, field);
            QWidget *ed = g->openEditor();
            QVERIFY(ed);
            if (auto *c = qobject_cast<LookupCombo *>(ed)) {
                if (c->isEditable()) {
                    c->lineEdit()->selectAll();
                    QTest::keyClicks(c->lineEdit(), text);
                    QTest::keyClick(c->lineEdit(), Qt::Key_Return);
                } else {
                    c->setCurrentIndex(c->findText(text));
                    QTest::keyClick(c, Qt::Key_Return);
                }
            } else if (auto *e = qobject_cast<QLineEdit *>(ed)) {
                e->selectAll();
                QTest::keyClicks(e, text);
                QTest::keyClick(e, Qt::Key_Return);
            }
            QCoreApplication::processEvents();
        };
        type(QStringLiteral("InvNo"), QStringLiteral("P600"));
        // A typed grade beyond what the column holds is refused at the cell, not by the engine.
        const QVariant grade = w.qryChild()->value(0, QStringLiteral("PRODCLS"));
        f.spy->clear();
        // 99999 is too large for the grade column, so the cell refuses it with its own message.
        type(QStringLiteral("ProdClsNm"), QStringLiteral("99999"));
        QVERIFY2(f.spy->lastText().endsWith(QStringLiteral("数值太大！")), qPrintable(f.spy->lastText()));
        QCOMPARE(w.qryChild()->value(0, QStringLiteral("PRODCLS")), grade);
        f.spy->clear();
        // Choosing pieces as the shown unit turns the price into 10 per piece.
        type(QStringLiteral("SHOWUNIT"), QStringLiteral("片"));
        QCOMPARE(w.qryChild()->value(0, QStringLiteral("SHOWPRICE")).toDouble(), 10.0);
        type(QStringLiteral("COLORNO"), QStringLiteral("A1"));
        type(QStringLiteral("SIZENO"), QStringLiteral("S1"));
        // 8 pieces; with 4 pieces per box that is 8 / 4 = 2 boxes, and 10 × 4 = 40 a box.
        type(QStringLiteral("SHOWQTY"), QStringLiteral("8"));
        QVERIFY(g->postLine());
        QCOMPARE(f.scalar(QStringLiteral("SELECT QTY FROM BILLPRODOUTC WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toDouble(), 2.0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT PRICE FROM BILLPRODOUTC WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toDouble(), 40.0);
        // OK saves with no message and leaves the bill in state 10. Stock falls from 100 to 98.
        QTest::mouseClick(child<QPushButton>(&w, "btnOK"), Qt::LeftButton);
        QVERIFY(f.spy->messages.isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLPRODOUTP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 10);
        QCOMPARE(f.scalar(QStringLiteral("SELECT DSPT FROM BILLPRODOUTP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toString(),
                 QStringLiteral("样板"));
        QCOMPARE(f.stock(), 98.0);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbFormTitle"))->text(), QStringLiteral("成本仓库存调整单"));
        SaveScreenshot(&w, QStringLiteral("billprodout"));

        // A closed bill stays as it is.
        f.run(QStringLiteral("UPDATE BILLPRODOUTP SET MONDATE = :D, MONSTF = 1 WHERE BILLNO = :N"),
              {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime())}, {QStringLiteral("N"), no}});
        w.OpenBill(no);
        QTest::mouseClick(child<QPushButton>(&w, "btnModify"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("已经月结的单据不允许修改."));

        // A confirmation's bill is shown under its own title and cannot be changed here.
        // Dated after the close just made, or it could not ship.
        f.storeSale(QStringLiteral("1005"), 10, QDateTime::currentDateTime().addSecs(60));
        // otherNo is the number of the outbound bill the confirmation wrote.
        const QString outNo = OutboundStore(f.dm.context()).confirm(QStringLiteral("1005"), QDateTime::currentDateTime()).otherNo;
        QVERIFY(!outNo.isEmpty());
        w.OpenBill(outNo);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbFormTitle"))->text(), QStringLiteral("成品仓出库单"));
        QTest::mouseClick(child<QPushButton>(&w, "btnModify"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("正常出库的单据，不允许修改，只能开销售单冲单。"));
        QTest::mouseClick(child<QPushButton>(&w, "btnDelete"), Qt::LeftButton);
        QCOMPARE(f.spy->lastText(), QStringLiteral("正常出库的单据，不允许删除，只能开销售单冲单。"));
        // After both refusals the window is still browsing, not editing.
        QVERIFY(w.Browsing);
    }
};

// Creates the application object that the widgets need, then runs every test slot.
QTEST_MAIN(TestOutbound)
#include "tst_outbound.moc"
