// The sales bill, sales line and order bill queries driven as the clerk and the cashier
// use them: conditions, the return to the current bill, printing, footers, the
// received-amount correction and the entry into the accounts.


#include "Fixture.h"
#include "FooterGrid.h"
#include "Screenshot.h"
#include "TestStaff.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// A sales list window at the size the clerk gives it.
template <typename W>
std::unique_ptr<W> open()
{
    // Builds a W and passes it to `shown` at 1100 × 600. The caller owns the returned window.
    return shown(std::make_unique<W>(), 1100, 600);
}

#include "DatePicker.h"
#include "LookupCombo.h"
#include "Rows.h"
#include "SellAccountStore.h"
#include "frmBillQryOrd.h"
#include "frmBillQrySell.h"
#include "frmBillQrySell2.h"
#include "frmF1Book.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTimer>

namespace {

// Fetches every remaining page first, so rows past the first read are counted. Numbers are trimmed
// before they are compared.
QStringList billNos(TfrmPrtBillQry *w)
{
    QStringList out;
    w->qryBill->fetchAll();
    for (int r = 0; r < w->qryBill->rowCount(); ++r)
        out << w->qryBill->value(r, QStringLiteral("BILLNO")).toString().trimmed();
    return out;
}

// -1 when the bill is not in the result. Each call fetches the whole result again.
int rowOf(TfrmPrtBillQry *w, const QString &billNo)
{
    return billNos(w).indexOf(billNo);
}

// Returns a marker text when the query has no such field, so the comparison fails visibly instead
// of reading column -1.
QString footer(TfrmPrtBillQry *w, const char *field)
{
    const int c = w->qryBill->fieldIndex(QString::fromLatin1(field));
    return c < 0 ? QStringLiteral("<no column>") : w->dbgBill->footerText(c);
}

} // namespace

// Qt Test runs these slots in declaration order. The `_data` slots supply rows for the slot of the
// same name.
class TestSalesQry : public QObject
{
    Q_OBJECT
private slots:
    void everyConditionBoxIsDeclared();
    void noRowsBeforeFirstRunThenOneMonth();
    void statePairs_data();
    void statePairs();
    void conditionsBindTheirOwnValues();
    void returnsToCurrentBillAfterRerun();
    void openHandsBillNumberToOpener();
    void printedConditionLineSaysDepartment();
    void sortEntries();
    void footersOnlyForRoleC();
    void receivedAmount_data();
    void receivedAmount();
    void receivedAmountRefusals_data();
    void receivedAmountRefusals();
    void receivedAmountSwitchFollowsRow();
    void enterAndWithdrawAccounts();
    void lineQueryF2RefusesMonthClosedBill();
    void accountsNeedFinanceOrManager_data();
    void accountsNeedFinanceOrManager();
    void totalsFollowEveryOpening();
    void highlightingAndScreenshot();
};

void TestSalesQry::everyConditionBoxIsDeclared()
{
    // A box on screen that the statement does not read would be a condition that
    // silently restricts nothing.
    Fixture f(DataSet::SalesList);
    // The sales bill list, the sales line list and the order list share TfrmPrtBillQry, so one
    // check covers all three.
    const std::unique_ptr<TfrmPrtBillQry> windows[] = {open<TfrmBillQrySell>(), open<TfrmBillQrySell2>(),
                                                       open<TfrmBillQryOrd>()};
    for (const auto &w : windows) {
        const auto boxes = w->gbBottom->findChildren<QCheckBox *>();
        // Without any boxes the inner loop would prove nothing.
        QVERIFY(!boxes.isEmpty());
        // Hidden boxes are skipped; only a box the user can see must be read by the statement.
        for (const QCheckBox *box : boxes)
            if (box->isVisibleTo(w.get()))
                QVERIFY2(w->declaredConditions().declares(box), qPrintable(w->objectName() + u'.' + box->objectName()));
    }
}

void TestSalesQry::noRowsBeforeFirstRunThenOneMonth()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 0});
    f.addSell({.no = "1002", .daysAgo = 20});
    f.addSell({.no = "1003", .daysAgo = 40});
    // A sale with no lines, which the bill list leaves out.
    f.addSell({.no = "1004", .daysAgo = 1, .lines = {}});
    auto w = open<TfrmBillQrySell>();
    // No query runs on opening; the grid stays empty until the first query.
    QVERIFY(!w->qryBill->isOpen());
    QCOMPARE(w->dbgBill->model()->rowCount(), 0);
    // The default period runs from a month ago to tomorrow. The from-date box is ticked and
    // locked, so the period always applies.
    QCOMPARE(w->dtpFrom->date(), QDate::currentDate().addMonths(-1));
    QCOMPARE(w->dtpTo->date(), QDate::currentDate().addDays(1));
    QVERIFY(w->chkFrom->isChecked() && !w->chkFrom->isEnabled());
    click(w.get(), "btnQuery");
    // 40 days back is outside the month; a bill without lines has nothing receivable.
    QCOMPARE(billNos(w.get()), (QStringList{"1002", "1001"}));
    QVERIFY(f.spy->messages.isEmpty());
}

void TestSalesQry::statePairs_data()
{
    // The boxes named in `cleared` are unticked before the query; all the others keep their
    // default tick.
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QStringList>("bills");
    // 1001 state 0, 1002 state 10 on account, 1003 shipped and paid, 1004 shipped and in
    // the accounts.
    QTest::newRow("all six ticked") << QStringList{} << QStringList{"1001", "1002", "1003", "1004"};
    // The boxes work in pairs: chkUndo/chkDone, chkAmt/chkAmt2 and chkAcnt/chkAcnt2. Clearing one
    // leaves only its partner's bills, and clearing both filters nothing, the same as ticking
    // both.
    QTest::newRow("not shipped lists state 0") << QStringList{"chkDone"} << QStringList{"1001", "1002"};
    QTest::newRow("shipped") << QStringList{"chkUndo"} << QStringList{"1003", "1004"};
    QTest::newRow("cleared pair") << QStringList{"chkUndo", "chkDone"} << QStringList{"1001", "1002", "1003", "1004"};
    QTest::newRow("on account") << QStringList{"chkAmt2"} << QStringList{"1002"};
    QTest::newRow("paid") << QStringList{"chkAmt"} << QStringList{"1001", "1003", "1004"};
    QTest::newRow("in accounts") << QStringList{"chkAcnt"} << QStringList{"1004"};
    QTest::newRow("not in accounts, shipped") << QStringList{"chkAcnt2", "chkUndo"} << QStringList{"1003"};
}

void TestSalesQry::statePairs()
{
    QFETCH(QStringList, cleared);
    QFETCH(QStringList, bills);
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 4, .state = 0});
    f.addSell({.no = "1002", .daysAgo = 3, .state = 10, .payState = 1});
    f.addSell({.no = "1003", .daysAgo = 2, .state = 30});
    f.addSell({.no = "1004", .daysAgo = 1, .state = 30, .inAccounts = true});
    // The bill list and the line list must give the same bills for the same boxes.
    for (bool lines : {false, true}) {
        std::unique_ptr<TfrmPrtBillQry> w;
        if (lines)
            w = open<TfrmBillQrySell2>();
        else
            w = open<TfrmBillQrySell>();
        for (const QString &name : cleared)
            child<QCheckBox>(w.get(), name.toLatin1().constData())->setChecked(false);
        click(w.get(), "btnQuery");
        QCOMPARE(billNos(w.get()), bills);
    }
}

void TestSalesQry::conditionsBindTheirOwnValues()
{
    Fixture f(DataSet::SalesList);
    // Clerk and cashier ids are crossed between the bills. 1001 has clerk 2 and cashier 3, and
    // 1002 has clerk 3 and cashier 2. A query that bound one value to both conditions would pick
    // the wrong bill.
    f.addSell({.no = "1001", .cusId = 1, .storeId = 1, .biller = 2, .amter = 3});
    f.addSell({.no = "1002", .cusId = 2, .storeId = 2, .biller = 3, .amter = 2});
    f.addSell({.no = "1003", .dspt = QStringLiteral("破损补发"), .cusId = 2, .biller = 2, .amter = 3});
    auto w = open<TfrmBillQrySell>();
    // Clerk and cashier are compared each with their own choice.
    w->chkStf->setChecked(true);
    w->lcStf->setKeyValue(3);
    w->chkAmter->setChecked(true);
    w->lcAmter->setKeyValue(2);
    click(w.get(), "btnQuery");
    QCOMPARE(billNos(w.get()), QStringList{"1002"});
    w->chkStf->setChecked(false);
    w->chkAmter->setChecked(false);
    // Department 2 matches 1002 and 1003, the two bills of customer 2.
    w->chkDep->setChecked(true);
    w->lcDep->setKeyValue(2);
    click(w.get(), "btnQuery");
    QCOMPARE(billNos(w.get()), (QStringList{"1002", "1003"}));
    // The out-kind 破损 keeps only 1003, whose remark begins with it.
    w->chkOutKind->setChecked(true);
    w->lcOutKind->setKeyValue(QStringLiteral("破损"));
    click(w.get(), "btnQuery");
    QCOMPARE(billNos(w.get()), QStringList{"1003"});
    w->chkDep->setChecked(false);
    w->chkOutKind->setChecked(false);
    w->chkInv->setChecked(true);
    w->lcInv->setKeyValue(2);
    w->chkBillNo->setChecked(true);
    w->edBillNo->setText(QStringLiteral("1002"));
    // Return in the bill number box runs the query without the button.
    QTest::keyClick(w->edBillNo, Qt::Key_Return);
    QCOMPARE(billNos(w.get()), QStringList{"1002"});

    // The line query compares the product, grade, colour and size of the line.
    auto w2 = open<TfrmBillQrySell2>();
    // Every product, grade and colour condition is set to match all three bills. Changing only the
    // colour then empties the result.
    w2->chkInv->setChecked(true);
    w2->lcInv->setKeyValue(1);
    w2->chkColor->setChecked(true);
    w2->edcolor->setText(QStringLiteral("A1"));
    w2->chkProdCls->setChecked(true);
    w2->lcProdCls->setKeyValue(10);
    click(w2.get(), "btnQuery");
    QCOMPARE(billNos(w2.get()), (QStringList{"1001", "1002", "1003"}));
    // The product combo shows the code and the name of the chosen key.
    QCOMPARE(w2->lcInv->currentText(), QStringLiteral("P01 抛光砖 800x800"));
    w2->edcolor->setText(QStringLiteral("B2"));
    click(w2.get(), "btnQuery");
    QVERIFY(billNos(w2.get()).isEmpty());
    QVERIFY(f.spy->messages.isEmpty());
}

void TestSalesQry::returnsToCurrentBillAfterRerun()
{
    Fixture f(DataSet::SalesList);
    // Bills 1001 to 1005 are dated 5 to 1 days back, with 1004 alone under customer 2.
    for (int i = 0; i < 5; ++i)
        f.addSell({.no = QString::number(1001 + i), .daysAgo = 5 - i, .cusId = i == 3 ? 2 : 1});
    // Far enough down that the bill arrives in a later page of rows.
    for (int i = 0; i < 300; ++i)
        f.addSell({.no = QString::number(2001 + i), .daysAgo = 0});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    w->setCurrentRow(rowOf(w.get(), "1004"));
    QCOMPARE(w->currentBillNo(), QStringLiteral("1004"));
    click(w.get(), "btnQuery");
    QCOMPARE(w->currentBillNo(), QStringLiteral("1004"));
    // Bill 2290 is read only after every page is fetched; the re-run must read that far again to
    // keep it current.
    w->qryBill->fetchAll();
    w->setCurrentRow(rowOf(w.get(), "2290"));
    click(w.get(), "btnQuery");
    QCOMPARE(w->currentBillNo(), QStringLiteral("2290"));
    // Gone from the result: the first row is current.
    w->setCurrentRow(rowOf(w.get(), "1003"));
    w->chkDep->setChecked(true);
    w->lcDep->setKeyValue(2);
    click(w.get(), "btnQuery");
    QCOMPARE(w->currentBillNo(), QStringLiteral("1004"));
    QCOMPARE(w->currentRow(), 0);
}

void TestSalesQry::openHandsBillNumberToOpener()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 2});
    f.addSell({.no = "1002", .daysAgo = 1});
    f.addOrder(QStringLiteral("5001"), 1, 10, 50);
    QStringList sells, orders;
    // Static openers that record every bill number handed over, in order.
    TfrmBillQrySell::setBillOpener([&](const QString &no) { sells << no; });
    TfrmBillQryOrd::setBillOpener([&](const QString &no) { orders << no; });

    auto w = open<TfrmBillQrySell>();
    // Before any query there is no current bill, so an empty number is handed over; that is the
    // empty first entry of the joined list.
    click(w.get(), "btnOpen"); // nothing run yet
    click(w.get(), "btnQuery");
    // Row 1 is 1002, the newer of the two sales; Return on the grid opens it.
    w->setCurrentRow(1);
    w->dbgBill->setFocus();
    QTest::keyClick(w->dbgBill, Qt::Key_Return);
    const QRect cell = w->dbgBill->visualRect(w->qryBill->index(0, w->qryBill->fieldIndex(QStringLiteral("BILLNO"))));
    // The grid takes a double click on the cell it saw pressed.
    QTest::mouseClick(w->dbgBill->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->dbgBill->viewport(), Qt::LeftButton, {}, cell.center());
    auto w2 = open<TfrmBillQrySell2>();
    click(w2.get(), "btnQuery");
    // The line list's first row belongs to 1001.
    click(w2.get(), "btnOpen");
    QCOMPARE(sells.join(u','), QStringLiteral(",1002,1001,1001"));

    auto wo = open<TfrmBillQryOrd>();
    click(wo.get(), "btnQuery");
    click(wo.get(), "btnOpen");
    QCOMPARE(orders, QStringList{"5001"});
    // The openers capture locals by reference, so they are cleared before those locals go out of
    // scope.
    TfrmBillQrySell::setBillOpener({});
    TfrmBillQryOrd::setBillOpener({});
}

void TestSalesQry::printedConditionLineSaysDepartment()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .cusId = 2});
    auto w = open<TfrmBillQrySell>();
    w->chkDep->setChecked(true);
    w->lcDep->setKeyValue(2);
    w->chkBillNo->setChecked(true);
    w->edBillNo->setText(QStringLiteral("1001"));
    click(w.get(), "btnQuery");
    const QString period = w->dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("---")
        + w->dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Bill number, period and department, separated by full-width spaces. The department shows the
    // name of customer 2.
    const QString expected = QStringLiteral("单据号：1001　　时间段：") + period + QStringLiteral("　　部门：金辉陶瓷");
    QCOMPARE(w->conditionLine(), expected);

    // The real print button hands title, condition line, printer and rows to the viewer.
    QString title, sub, bottom;
    int rows = -1;
    // The zero-delay timer fires inside the viewer's modal event loop, once the viewer is the
    // active modal widget. If no viewer appears, rows stays -1 and the test fails.
    QTimer::singleShot(0, [&] {
        auto *viewer = qobject_cast<TfrmF1Book *>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        title = viewer->SheetTitle;
        sub = viewer->SubTitle;
        bottom = viewer->BottomLine;
        rows = viewer->Rows ? viewer->Rows->rowCount() : -1;
        // Rejecting the viewer ends its loop, so the print click returns.
        viewer->reject();
    });
    click(w.get(), "btnPrint");
    QCOMPARE(title, QStringLiteral("销售单查询界面"));
    QCOMPARE(sub, expected);
    QCOMPARE(bottom, QStringLiteral("打印人：张会计"));
    QCOMPARE(rows, 1);
}

void TestSalesQry::sortEntries()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 3, .cusId = 2});
    f.addSell({.no = "1002", .daysAgo = 2, .cusId = 1});
    f.addOrder(QStringLiteral("5001"), 3, 10, 10, 2);
    f.addOrder(QStringLiteral("5002"), 2, 10, 10, 1);
    auto w = open<TfrmBillQrySell>();
    // The grouped bill result has no product to order by.
    QVERIFY(!w->nOrderByInvCode->isVisible());
    // Ordering by department puts 1002 (customer 1) before 1001 (customer 2); ordering by date
    // reverses them.
    w->nOrderByDep->trigger();
    QCOMPARE(billNos(w.get()), (QStringList{"1002", "1001"}));
    w->nOrderByBillDate->trigger();
    QCOMPARE(billNos(w.get()), (QStringList{"1001", "1002"}));

    // The last seconds of the period's last day belong to it.
    f.run("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, ORDERATM) VALUES ('5003', :D, 3, 10, 1, 5)",
          {{"D", Dialect::bindDate(QDateTime(QDate::currentDate().addDays(1), QTime(23, 59, 50)))}});
    auto wo = open<TfrmBillQryOrd>();
    for (QAction *a : {wo->nOrderByDep, wo->nOrderByInvCode, wo->nOrderByBillDate}) {
        a->trigger();
        QCOMPARE(billNos(wo.get()), (QStringList{"5001", "5002", "5003"}));
    }
    auto w2 = open<TfrmBillQrySell2>();
    // In the line list, sorting by product code is offered.
    w2->nOrderByInvCode->trigger();
    QCOMPARE(billNos(w2.get()), (QStringList{"1001", "1002"}));
    QVERIFY(f.spy->messages.isEmpty());
}

void TestSalesQry::footersOnlyForRoleC()
{
    for (const QString &role : {QStringLiteral("C"), QStringLiteral("E")}) {
        // Each role gets its own fixture. Role C sees footers, and role E gets blank ones.
        Fixture f(DataSet::SalesList, role);
        f.addSell({.no = "1001", .sellAmt = 95, .lines = {{2, 30}, {1.5, 20}}});
        f.addSell({.no = "1002", .sellAmt = 100.5, .lines = {{1, 100}}});
        f.addOrder(QStringLiteral("5001"), 1, 10, 50.25);
        f.addOrder(QStringLiteral("5002"), 1, 50, 20);
        auto w = open<TfrmBillQrySell>();
        auto w2 = open<TfrmBillQrySell2>();
        auto wo = open<TfrmBillQryOrd>();
        for (TfrmPrtBillQry *x : std::initializer_list<TfrmPrtBillQry *>{w.get(), w2.get(), wo.get()})
            click(x, "btnQuery");
        if (role == QStringLiteral("C")) {
            QCOMPARE(footer(w.get(), "AMTERNM"), QStringLiteral("记录数：2"));
            QCOMPARE(footer(w.get(), "SELLAMT"), QStringLiteral("195.50"));
            QCOMPARE(footer(w.get(), "YAMT"), QStringLiteral("190.00"));
            QCOMPARE(footer(w.get(), "RAMT"), QStringLiteral("5.50"));
            // Three lines in all, with 2 + 1.5 + 1 = 4.5 boxes.
            QCOMPARE(footer(w2.get(), "InvNm"), QStringLiteral("记录数：3"));
            QCOMPARE(footer(w2.get(), "Amt"), QStringLiteral("190.00"));
            QCOMPARE(footer(w2.get(), "QTY"), QStringLiteral("4.5箱"));
            // The two order amounts: 50.25 + 20 = 70.25.
            QCOMPARE(footer(wo.get(), "ORDERATM"), QStringLiteral("70.25"));
            // No rows: a count of 0 and zero sums.
            w2->chkBillNo->setChecked(true);
            w2->edBillNo->setText(QStringLiteral("9999"));
            click(w2.get(), "btnQuery");
            QCOMPARE(footer(w2.get(), "InvNm"), QStringLiteral("记录数：0"));
            QCOMPARE(footer(w2.get(), "Amt"), QStringLiteral("0.00"));
            QCOMPARE(footer(w2.get(), "QTY"), QStringLiteral("0.00箱"));
        } else {
            QCOMPARE(footer(w.get(), "AMTERNM"), QString());
            QCOMPARE(footer(w2.get(), "Amt"), QString());
            QCOMPARE(footer(wo.get(), "ORDERATM"), QString());
        }
    }
}

void TestSalesQry::receivedAmount_data()
{
    QTest::addColumn<double>("sellAmt");
    QTest::addColumn<QString>("dspt");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("newAmt");
    QTest::addColumn<double>("newDiscount");
    QTest::addColumn<QString>("newDspt");
    QTest::addColumn<QString>("message");
    const QString note = QStringLiteral("此单修改了实收金额");
    const QString thirty = QStringLiteral("一二三四五六七八九十一二三四五");  // 30 GBK bytes, 45 in UTF-8
    const QString thirtyOne = thirty + u'x';
    // Text that is not a number changes nothing and shows no message.
    QTest::newRow("not a number") << 1000.0 << QString() << "abc" << 1000.0 << 0.95 << QString() << QString();
    // 1000.001 equals 1000.004 at two decimals, so nothing is written.
    QTest::newRow("same at two decimals") << 1000.004 << QString() << "1000.001" << 1000.004 << 0.95 << QString() << QString();
    // The discount scales with the amount: 0.95 × 900 / 1000 = 0.855. The note is appended to the
    // remark.
    QTest::newRow("scaled, note added") << 1000.0 << QString() << "900" << 900.0 << 0.855 << note << QString();
    QTest::newRow("30-byte remark gets the note") << 1000.0 << thirty << "900" << 900.0 << 0.855 << thirty + note << QString();
    // One byte more than 30 and the remark is left without the note.
    QTest::newRow("31-byte remark does not") << 1000.0 << thirtyOne << "900" << 900.0 << 0.855 << thirtyOne << QString();
    // 0.95 × 800 / 1000 = 0.76. The note is already there, so it is not added twice.
    QTest::newRow("note only once") << 1000.0 << "导入" + note << "800" << 800.0 << 0.76 << "导入" + note << QString();
    // A zero amount cannot be scaled, so the correction is refused.
    QTest::newRow("from zero refused") << 0.0 << QString() << "50" << 0.0 << 0.95 << QString()
                                       << QString::fromUtf8(SellAccountStore::ZeroAmount);
}

void TestSalesQry::receivedAmount()
{
    QFETCH(double, sellAmt);
    QFETCH(QString, dspt);
    QFETCH(QString, typed);
    QFETCH(double, newAmt);
    QFETCH(double, newDiscount);
    QFETCH(QString, newDspt);
    QFETCH(QString, message);
    Fixture f(DataSet::SalesList);
    // A second bill, so that picking the right row matters.
    f.addSell({.no = "1001", .daysAgo = 1});
    f.addSell({.no = "1002", .sellAmt = sellAmt, .discount = 0.95, .dspt = dspt});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    w->setCurrentRow(rowOf(w.get(), "1002"));
    QVERIFY(w->chkRealAmt->isEnabled());
    w->chkRealAmt->setChecked(true);
    w->edtRealAmt->setText(typed);
    click(w.get(), "btnRealAmt");
    // A correction that is accepted, or a no-op, must leave no message; `message` is empty for
    // those rows.
    QCOMPARE(f.spy->lastText(), message);
    QSqlQuery row = Sql::exec(f.db.server(), QStringLiteral("SELECT SELLAMT, DISCONT, DSPT FROM BILLSELLP WHERE BILLNO = '1002'"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toDouble(), newAmt);
    QVERIFY(qAbs(row.value(1).toDouble() - newDiscount) < 1e-9);
    QCOMPARE(row.value(2).toString().trimmed(), newDspt);
    // The list is re-run after the correction, and bill 1002 stays current.
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002"));
}

void TestSalesQry::receivedAmountRefusals_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("monthClosed");
    QTest::addColumn<QString>("message");
    // Role C may not correct the received amount at all.
    QTest::newRow("no cashier role") << "C" << 10 << false << "你没有权限！";
    QTest::newRow("month closed") << "E" << 30 << true << QString::fromUtf8(SellAccountStore::MonthClosed);
}

void TestSalesQry::receivedAmountRefusals()
{
    QFETCH(QString, role);
    QFETCH(int, state);
    QFETCH(bool, monthClosed);
    QFETCH(QString, message);
    Fixture f(DataSet::SalesList, role);
    f.addSell({.no = "1001", .state = state, .monthClosed = monthClosed});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    w->chkRealAmt->setChecked(true);
    w->edtRealAmt->setText(QStringLiteral("80"));
    click(w.get(), "btnRealAmt");
    QCOMPARE(f.spy->lastText(), message);
    // The refusal left the stored amount at 100.
    QCOMPARE(f.scalar("SELECT SELLAMT FROM BILLSELLP").toDouble(), 100.0);
    // A bill still being edited is refused by the store however it is reached.
    f.run("UPDATE BILLSELLP SET BILLSTATE = 0, MONDATE = NULL");
    // The store is called directly, as any window would reach it.
    const SellAccountStore store(f.dm.context());
    QCOMPARE(store.correctRealAmt(QStringLiteral("1001"), QStringLiteral("80")).refusal,
             QString::fromUtf8(SellAccountStore::NotSaved));
    // A row shown before another workstation voided or entered the bill is judged by
    // what is stored now.
    f.run("UPDATE BILLSELLP SET BILLSTATE = 60");
    QCOMPARE(store.correctRealAmt(QStringLiteral("1001"), QStringLiteral("80")).refusal,
             QString::fromUtf8(SellAccountStore::VoidedBill));
    f.run("UPDATE BILLSELLP SET BILLSTATE = 30, INACNTER = 3, INACNTDATE = BILLDATE");
    QCOMPARE(store.correctRealAmt(QStringLiteral("1001"), QStringLiteral("80")).refusal,
             QString::fromUtf8(SellAccountStore::AmountInAccounts));
    QCOMPARE(f.scalar("SELECT SELLAMT FROM BILLSELLP").toDouble(), 100.0);
}

void TestSalesQry::receivedAmountSwitchFollowsRow()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 4, .state = 0});
    f.addSell({.no = "1002", .daysAgo = 3, .state = 10, .sellAmt = 88.5});
    f.addSell({.no = "1003", .daysAgo = 2, .state = 60});
    f.addSell({.no = "1004", .daysAgo = 1, .state = 30, .inAccounts = true});
    auto w = open<TfrmBillQrySell>();
    // Both controls stay disabled before the first query.
    QVERIFY(!w->chkRealAmt->isEnabled() && !w->btnRealAmt->isEnabled());
    click(w.get(), "btnQuery");
    // Only the saved, unshipped, unentered bill (row 1, state 10) can be corrected. Moving to a
    // row always clears the box and disables the edit.
    const QList<bool> expected = {false, true, false, false};
    for (int r = 0; r < 4; ++r) {
        w->setCurrentRow(r);
        QCOMPARE(w->chkRealAmt->isEnabled(), expected[r]);
        QVERIFY(!w->chkRealAmt->isChecked() && !w->edtRealAmt->isEnabled());
    }
    w->setCurrentRow(1);
    // The edit shows the bill's current amount to two decimals.
    QCOMPARE(w->edtRealAmt->text(), QStringLiteral("88.50"));
    w->chkRealAmt->setChecked(true);
    QVERIFY(w->edtRealAmt->isEnabled() && w->btnRealAmt->isEnabled());
    // Enter in the amount box re-runs the query and writes nothing.
    w->edtRealAmt->setText(QStringLiteral("70"));
    QTest::keyClick(w->edtRealAmt, Qt::Key_Return);
    QCOMPARE(f.scalar("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1002'").toDouble(), 88.5);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002"));
}

void TestSalesQry::enterAndWithdrawAccounts()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 5, .state = 10});
    f.addSell({.no = "1002", .daysAgo = 4, .state = 30, .payState = 1});
    f.addSell({.no = "1003", .daysAgo = 3, .state = 30, .monthClosed = true});
    f.addSell({.no = "1004", .daysAgo = 2, .state = 30});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    // Each step selects a bill, presses a button and expects the store's message; success is
    // expected as an empty message.
    struct Step {
        const char *bill;
        const char *button;
        const char *message;
    };
    // 1001 is unshipped, 1002 is on account and 1003 is month-closed. 1004 cannot be withdrawn
    // before it is entered, is entered once, and is refused the second time.
    const Step steps[] = {
        {"1001", "btnInAcnt", SellAccountStore::NotShipped},
        {"1002", "btnInAcnt", SellAccountStore::OnAccount},
        {"1003", "btnInAcnt", SellAccountStore::MonthClosed},
        {"1004", "btnApp2", SellAccountStore::NotInAccounts},
        {"1004", "btnInAcnt", ""},
        {"1004", "btnInAcnt", SellAccountStore::AlreadyInAccounts},
    };
    for (const Step &s : steps) {
        f.spy->clear();
        w->setCurrentRow(rowOf(w.get(), QString::fromLatin1(s.bill)));
        click(w.get(), s.button);
        QCOMPARE(f.spy->lastText(), QString::fromUtf8(s.message));
        QCOMPARE(w->currentBillNo(), QString::fromLatin1(s.bill));
    }
    // Of the four bills, only 1004 was entered.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLSELLP WHERE INACNTDATE IS NOT NULL").toInt(), 1);
    QCOMPARE(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1004'").toInt(), 1);
    const QDateTime at = Dialect::readDate(f.scalar("SELECT INACNTDATE FROM BILLSELLP WHERE BILLNO = '1004'"));
    // The entry time lies within two minutes of now.
    QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTime())) < 120);
    const int row = rowOf(w.get(), "1004");
    // The list shows the entry as a checked flag and as the name of the person who entered it.
    QCOMPARE(w->qryBill->index(row, w->qryBill->fieldIndex(QStringLiteral("InAcntNm"))).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    QCOMPARE(w->qryBill->displayText(row, w->qryBill->fieldIndex(QStringLiteral("INACNTERNM"))), QStringLiteral("张会计"));

    // Withdrawal: month-closed bills stay, others are cleared.
    f.run("UPDATE BILLSELLP SET INACNTER = 3, INACNTDATE = BILLDATE WHERE BILLNO = '1003'");
    // Re-runs so the list shows the entry just written.
    click(w.get(), "btnQuery");
    w->setCurrentRow(rowOf(w.get(), "1003"));
    click(w.get(), "btnApp2");
    QCOMPARE(f.spy->lastText(), QString::fromUtf8(SellAccountStore::MonthClosed));
    f.spy->clear();
    w->setCurrentRow(rowOf(w.get(), "1004"));
    // Withdrawing clears both the date and the person. Month-closed 1003 keeps its entry.
    click(w.get(), "btnApp2");
    QVERIFY(f.spy->messages.isEmpty());
    QVERIFY(f.scalar("SELECT INACNTDATE FROM BILLSELLP WHERE BILLNO = '1004'").isNull());
    QVERIFY(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1004'").isNull());
    QCOMPARE(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1003'").toInt(), 3);
}

void TestSalesQry::lineQueryF2RefusesMonthClosedBill()
{
    Fixture f(DataSet::SalesList);
    f.addSell({.no = "1001", .daysAgo = 2, .state = 30, .monthClosed = true, .lines = {{1, 10}, {2, 20}}});
    f.addSell({.no = "1002", .daysAgo = 1, .state = 30});
    auto w = open<TfrmBillQrySell2>();
    QCOMPARE(w->btnInAcnt->text(), QStringLiteral("入帐确认(F2)"));
    click(w.get(), "btnQuery");
    // 1001 has two lines, so the row after its first line still belongs to it.
    w->setCurrentRow(rowOf(w.get(), "1001") + 1);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1001"));
    // F2 on the line list tries to enter the bill; a month-closed bill is refused.
    QTest::keyClick(w->dbgBill, Qt::Key_F2);
    QCOMPARE(f.spy->lastText(), QStringLiteral("已经月结的单据不允许修改."));
    QVERIFY(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1001'").isNull());

    f.spy->clear();
    w->setCurrentRow(rowOf(w.get(), "1002"));
    QTest::keyClick(w->dbgBill, Qt::Key_F2);
    QVERIFY(f.spy->messages.isEmpty());
    QCOMPARE(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1002'").toInt(), 1);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002"));
    // A second confirmation keeps the first one.
    f.run("UPDATE BILLSELLP SET INACNTER = 3 WHERE BILLNO = '1002'");
    QTest::keyClick(w->dbgBill, Qt::Key_F2);
    QCOMPARE(f.spy->lastText(), QString::fromUtf8(SellAccountStore::AlreadyInAccounts));
    QCOMPARE(f.scalar("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = '1002'").toInt(), 3);
}

void TestSalesQry::accountsNeedFinanceOrManager_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("allowed");
    // Clerk D and sales manager C are refused; finance E and manager B may enter and withdraw.
    QTest::newRow("clerk D") << "D" << false;
    QTest::newRow("sales manager C") << "C" << false;
    QTest::newRow("finance E") << "E" << true;
    QTest::newRow("manager B") << "B" << true;
}

void TestSalesQry::accountsNeedFinanceOrManager()
{
    QFETCH(QString, role);
    QFETCH(bool, allowed);
    Fixture f(DataSet::SalesList, role);
    f.addSell({.no = "1001", .daysAgo = 1, .state = 30});
    f.addSell({.no = "1002", .daysAgo = 1, .state = 30, .inAccounts = true});
    auto w = open<TfrmBillQrySell>();
    auto w2 = open<TfrmBillQrySell2>();
    click(w.get(), "btnQuery");
    click(w2.get(), "btnQuery");
    const QString refused = QStringLiteral("你没有权限！");
    // True when the bill has an enterer recorded.
    auto entered = [&f](const char *no) {
        return !Sql::scalar(f.db.server(), QStringLiteral("SELECT INACNTER FROM BILLSELLP WHERE BILLNO = :NO"),
                            {{"NO", QString::fromLatin1(no)}})
                    .isNull();
    };

    // Withdrawing 1002 clears its entry only when allowed, so `entered` equals !allowed.
    w->setCurrentRow(rowOf(w.get(), "1002"));
    click(w.get(), "btnApp2");
    QCOMPARE(f.spy->lastText() == refused, !allowed);
    QCOMPARE(entered("1002"), !allowed);

    f.spy->clear();
    w->setCurrentRow(rowOf(w.get(), "1001"));
    click(w.get(), "btnInAcnt");
    QCOMPARE(f.spy->lastText() == refused, !allowed);
    QCOMPARE(entered("1001"), allowed);

    // The line list's F2 asks the same.
    f.run("UPDATE BILLSELLP SET INACNTER = NULL, INACNTDATE = NULL");
    f.spy->clear();
    w2->setCurrentRow(rowOf(w2.get(), "1001"));
    QTest::keyClick(w2->dbgBill, Qt::Key_F2);
    QCOMPARE(f.spy->lastText() == refused, !allowed);
    QCOMPARE(entered("1001"), allowed);
}

void TestSalesQry::totalsFollowEveryOpening()
{
    Fixture f(DataSet::SalesList);
    // Bill 1001 has default lines; bill 1002 has one line of 1 × 50.
    f.addSell({.no = "1001", .sellAmt = 100});
    f.addSell({.no = "1002", .sellAmt = 50, .lines = {{1, 50}}});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    QCOMPARE(footer(w.get(), "SELLAMT"), QStringLiteral("150.00"));

    // The corrected amount re-opens the list; the sums follow it.
    w->setCurrentRow(rowOf(w.get(), "1002"));
    w->chkRealAmt->setChecked(true);
    w->edtRealAmt->setText(QStringLiteral("40"));
    // Correcting 1002 to 40 gives SELLAMT 100 + 40 = 140. Its difference is 40 − 50 = −10, and
    // 1001 adds nothing to the RAMT sum.
    click(w.get(), "btnRealAmt");
    QCOMPARE(f.scalar("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1002'").toDouble(), 40.0);
    QCOMPARE(footer(w.get(), "SELLAMT"), QStringLiteral("140.00"));
    QCOMPARE(footer(w.get(), "RAMT"), QStringLiteral("-10.00"));

    // Another operator without the role runs another query: no figures of the last one.
    const TStaff cashier = TestStaff::add(f.db.server(), 9, QStringLiteral("009"), QStringLiteral("赵出纳"), QStringLiteral("E"));
    TestStaff::login(f.dm, cashier, cashier);
    w->chkBillNo->setChecked(true);
    w->edBillNo->setText(QStringLiteral("1001"));
    click(w.get(), "btnQuery");
    QCOMPARE(billNos(w.get()), QStringList{QStringLiteral("1001")});
    for (const char *field : {"AMTERNM", "SELLAMT", "YAMT", "RAMT"})
        QCOMPARE(footer(w.get(), field), QString());
}

void TestSalesQry::highlightingAndScreenshot()
{
    Fixture f(DataSet::SalesList);
    // Bill 1001's lines give 10 × 45.5 + 4 × 30 = 575, the YAMT shown in row 0.
    f.addSell({.no = "1001", .daysAgo = 3, .state = 30, .inAccounts = true, .lines = {{10, 45.5}, {4, 30}}});
    f.addSell({.no = "1002", .daysAgo = 2, .state = 10, .payState = 1, .sellAmt = 260, .cusId = 2, .lines = {{5, 52}}});
    f.addSell({.no = "1003", .daysAgo = 1, .state = 30, .sellAmt = 575, .lines = {{10, 57.5}}});
    f.addSell({.no = "1004", .daysAgo = 0, .state = 0, .payState = 1, .sellAmt = 80, .storeId = 2, .lines = {{2, 40}}});
    auto w = open<TfrmBillQrySell>();
    click(w.get(), "btnQuery");
    // Row 2 is made current, yet its model colours stay unset, so selection adds no colour of its
    // own.
    w->setCurrentRow(2);
    const int col = w->qryBill->fieldIndex(QStringLiteral("CusNm"));
    auto colours = [&](int row) {
        const QModelIndex i = w->qryBill->index(row, col);
        return qMakePair(i.data(Qt::ForegroundRole).value<QColor>(), i.data(Qt::BackgroundRole).value<QColor>());
    };
    // The entered bill draws its text in blue. The on-account bill 1002 gets a background of
    // (233,203,232). Plain 1003 gets neither.
    QCOMPARE(colours(0).first, QColor(Qt::blue));
    QVERIFY(!colours(0).second.isValid());
    QCOMPARE(colours(1).second, QColor(233, 203, 232));
    QVERIFY(!colours(1).first.isValid());
    QVERIFY(!colours(2).first.isValid() && !colours(2).second.isValid());
    // State 30 reads as shipped and state 0 as editing.
    QCOMPARE(w->qryBill->displayText(0, w->qryBill->fieldIndex(QStringLiteral("BillStateNm"))), QStringLiteral("已发货"));
    QCOMPARE(w->qryBill->displayText(3, w->qryBill->fieldIndex(QStringLiteral("BillStateNm"))), QStringLiteral("编辑态"));
    QCOMPARE(w->qryBill->displayText(0, w->qryBill->fieldIndex(QStringLiteral("YAMT"))), QStringLiteral("575.00"));
    QCOMPARE(w->dbgBill->model()->headerData(w->qryBill->fieldIndex(QStringLiteral("RAMT")), Qt::Horizontal).toString(),
             QStringLiteral("差额"));
    // BILLNO is moved to the second visible column.
    QCOMPARE(w->dbgBill->horizontalHeader()->visualIndex(w->qryBill->fieldIndex(QStringLiteral("BILLNO"))), 1);
    SaveScreenshot(w.get(), QStringLiteral("frmBillQrySell"));

    auto w2 = open<TfrmBillQrySell2>();
    click(w2.get(), "btnQuery");
    SaveScreenshot(w2.get(), QStringLiteral("frmBillQrySell2"));
    // The orders are added only now, after the sales windows have run their queries.
    f.addOrder(QStringLiteral("5001"), 2, 10, 500);
    f.addOrder(QStringLiteral("5002"), 1, 20, 300, 2);
    auto wo = open<TfrmBillQryOrd>();
    click(wo.get(), "btnQuery");
    QCOMPARE(wo->qryBill->displayText(1, wo->qryBill->fieldIndex(QStringLiteral("BillStateNm"))), QStringLiteral("已开销售单"));
    SaveScreenshot(wo.get(), QStringLiteral("frmBillQryOrd"));
}

// Creates the application and runs every test slot of TestSalesQry.
QTEST_MAIN(TestSalesQry)
#include "tst_salesqry.moc"
