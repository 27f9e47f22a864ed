// The bill-query base windows through small windows built on them: condition controls,
// the product search key, hiding the conditions, the sort menu and its failure, locating
// a product, the rows handed to the print, and the result model.
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "LookupCombo.h"
#include "MsgBoxSpy.h"
#include "Rows.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmPrtBillQry2.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A bill list: one row per sales bill, the customer condition on CUSID.
class BillList : public TfrmPrtBillQry
{
public:
    // setColumns fixes the grid's column order as date, bill number, amount, and the amount as a
    // number shown with "0.00". The select list in runQuery names them in another order and adds
    // CUSID, which has no entry here; printRowsFollowTheGrid relies on both facts.
    BillList() : TfrmPrtBillQry(QStringLiteral("frmTestBills"))
    {
        setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), BillQryModel::Kind::Date},
                    {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                    {QStringLiteral("SELLAMT"), QStringLiteral("金额"), BillQryModel::Kind::Number, QStringLiteral("0.00")}});
    }
    using TfrmPrtBillQry::sortClause;

protected:
    // The current bill is taken before the result is reopened and goes to openResult as its last
    // argument.
    void runQuery() override
    {
        const int current = rememberBill();
        Conditions c;
        // The customer condition is added only while its box is checked, and it binds lcDep's key
        // to :CUSID. The base query ends in WHERE 1=1 so that each added text can begin with AND.
        if (chkDep->isChecked())
            c.add(QStringLiteral("AND P.CUSID=:CUSID "), QStringLiteral("CUSID"), lcDep->keyValue());
        // The order clause is whatever OrderByClause holds at the time; the Query button and the
        // sort menu entries set it, and sortEntries checks its value.
        openResult(QStringLiteral("SELECT P.SELLAMT, P.BILLNO, P.BILLDATE, P.CUSID FROM BILLSELLP P WHERE 1=1 ") + c.text,
                   c.binds, OrderByClause, current);
    }
};

// A line list over the same bills.
class LineList : public TfrmPrtBillQry2
{
public:
    // The columns come from lineColumns, so the line list shows the base window's line fields such
    // as InvNo, QTY and Amt, which the later tests read.
    LineList() : TfrmPrtBillQry2(QStringLiteral("frmTestLines")) { setColumns(lineColumns()); }
    using TfrmPrtBillQry::sortClause;

protected:
    void runQuery() override
    {
        Conditions c;
        // The product condition compares C.INVID with lcInv's key. That is why productSearchKey
        // expects F3 to leave the product ID as the key, not its code.
        if (chkInv->isChecked())
            c.add(QStringLiteral("AND C.INVID=:INVID "), QStringLiteral("INVID"), lcInv->keyValue());
        // lineSelect fills %1 with the line fields and lineJoins fills %2, placed between the line
        // join and the staff join; the conditions are appended after WHERE 1=1.
        openResult(QStringLiteral("SELECT P.BILLDATE, P.BILLNO, P.CUSID, B.NAME AS BillerNm, %1 FROM BILLSELLP P "
                                  "JOIN BILLSELLC C ON C.BILLNO = P.BILLNO %2 LEFT JOIN STAFF B ON B.ID = P.BILLER WHERE 1=1 ")
                           .arg(lineSelect(), lineJoins())
                       + c.text,
                   c.binds, OrderByClause, rememberBill());
    }
};

// Each test builds its own database, data module and message spy. Members are built in declaration
// order, so the database exists before the data module connects to it and outlives it on
// destruction.
struct Fixture {
    TestDatabase db;
    TDM dm;
    // The spy collects the messages the windows raise; tests read spy->messages to check for
    // errors or their absence.
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();

    Fixture()
    {
        dm.setConnections(db.server(), db.local());
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("C"));
        // Staff 1 is logged in; each inserted bill names biller 1 through the LEFT JOIN on STAFF
        // in the line query.
        TestStaff::login(dm, s, s);
        Sql::run(db.server(), QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) VALUES "
                                             "(1, 'P01', '抛光砖', '800x800', '箱'), (2, 'P02', '仿古砖', '600x600', '箱')"));
        // Bill dates are counted back from today at 09:00. Bill 1001, two days back, therefore
        // sorts before 1002, one day back, in every order that starts with the date.
        const QDateTime now(QDate::currentDate(), QTime(9, 0));
        // 1001 for customer 2 with products 1, 2; 1002 for customer 1 with product 2.
        const struct { const char *no; int cus; int days; QList<int> products; } bills[] = {
            {"1001", 2, 2, {1, 2}}, {"1002", 1, 1, {2}}};
        // Both bills carry the same amount, 120.5, and state 10; only the date, the number and the
        // customer tell them apart.
        for (const auto &b : bills) {
            Sql::run(db.server(), QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT) "
                                                 "VALUES (:NO, :D, 1, 10, :CUS, 120.5)"),
                     {{"NO", QString::fromLatin1(b.no)}, {"D", Dialect::bindDate(now.addDays(-b.days))}, {"CUS", b.cus}});
            // Line numbers restart at 1 for each bill. The line rows are 1001/1 product 1, 1001/2
            // product 2 and 1002/1 product 2, each with quantity 2 at price 10.
            int sno = 0;
            for (int inv : b.products)
                Sql::run(db.server(), QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, QTY, PRICE) VALUES (:NO, :S, :I, 2, 10)"),
                         {{"NO", QString::fromLatin1(b.no)}, {"S", ++sno}, {"I", inv}});
        }
    }

    // WA_DeleteOnClose is switched off so that closing the window never deletes it behind the
    // unique_ptr that owns it. A window that is never exposed only produces a warning; the test
    // still goes on.
    template <typename W>
    std::unique_ptr<W> open() const
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        return w;
    }
};

// fetchAll runs before the loop so that rowCount covers every row of the result. Values are
// trimmed before they are compared with plain strings.
QStringList column(TfrmPrtBillQry *w, const char *field)
{
    QStringList out;
    w->qryBill->fetchAll();
    for (int r = 0; r < w->qryBill->rowCount(); ++r)
        out << w->qryBill->value(r, QString::fromLatin1(field)).toString().trimmed();
    return out;
}

} // namespace

class TestBillQry : public QObject
{
    Q_OBJECT
private slots:
    void conditionControls();
    void productSearchKey();
    void sortEntries_data();
    void sortEntries();
    void orderOnMissingColumnIsReported();
    void locateProduct();
    void printRowsFollowTheGrid();
    void resultModel();
};

// At open every condition control except the period is disabled and the start date has the focus,
// so a clerk can type a period at once.
void TestBillQry::conditionControls()
{
    Fixture f;
    auto w = f.open<BillList>();
    QVERIFY(!w->edBillNo->isEnabled() && !w->lcDep->isEnabled() && !w->lcStf->isEnabled() && !w->lcInv->isEnabled());
    QVERIFY(w->dtpFrom->isEnabled() && w->dtpFrom->hasFocus());
    // Clicking a condition's check box enables its control and moves the focus into it; the bill
    // number and the customer are checked the same way.
    QTest::mouseClick(w->chkBillNo, Qt::LeftButton);
    QVERIFY(w->edBillNo->isEnabled() && w->edBillNo->hasFocus());
    QTest::mouseClick(w->chkDep, Qt::LeftButton);
    QVERIFY(w->lcDep->isEnabled() && w->lcDep->hasFocus());

    // Switching the period off and on keeps the dates that were entered.
    const QDate from(2026, 2, 3), to(2026, 2, 20);
    w->dtpFrom->setDate(from);
    w->dtpTo->setDate(to);
    // The same box switches both dates off and on together. The dates set just before must come
    // back unchanged, so disabling must not reset them.
    QTest::mouseClick(w->chkFrom, Qt::LeftButton);
    QVERIFY(!w->dtpFrom->isEnabled() && !w->dtpTo->isEnabled());
    QTest::mouseClick(w->chkFrom, Qt::LeftButton);
    QVERIFY(w->dtpFrom->isEnabled() && w->dtpFrom->hasFocus());
    QCOMPARE(w->dtpFrom->date(), from);
    QCOMPARE(w->dtpTo->date(), to);

    // The hide button stays down and hides the conditions until clicked again.
    QTest::mouseClick(w->btnHideBottom, Qt::LeftButton);
    QVERIFY(w->btnHideBottom->isChecked() && !w->gbBottom->isVisible());
    QTest::mouseClick(w->btnHideBottom, Qt::LeftButton);
    QVERIFY(!w->btnHideBottom->isChecked() && w->gbBottom->isVisible());
}

// setProductPicker replaces the product chooser for every window. The lambda counts its calls and
// returns product 2 as if it had been picked; the last line puts back an empty picker.
void TestBillQry::productSearchKey()
{
    Fixture f;
    int asked = 0;
    TfrmPrtBillQry::setProductPicker([&](TInventory &out, QWidget *) {
        ++asked;
        out.InvID = 2;
        out.InvNo = QStringLiteral("P02");
        out.InvName = QStringLiteral("仿古砖");
        out.InvStd = QStringLiteral("600x600");
        return true;
    });
    auto w = f.open<LineList>();
    QTest::mouseClick(w->chkInv, Qt::LeftButton);
    // F3 in the product field calls the picker exactly once, as the following check on asked
    // shows.
    QTest::keyClick(w->lcInv, Qt::Key_F3);
    QCOMPARE(asked, 1);
    // The condition compares product IDs, so F3 chooses the product itself.
    QCOMPARE(w->lcInv->keyValue().toInt(), 2);
    // The shown text joins code, name and spec with single spaces.
    QCOMPARE(w->lcInv->currentText(), QStringLiteral("P02 仿古砖 600x600"));
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    // Both bills contain a line with product 2, so both come back, each with InvNo P02.
    QCOMPARE(column(w.get(), "BILLNO"), (QStringList{"1001", "1002"}));
    QCOMPARE(column(w.get(), "InvNo"), (QStringList{"P02", "P02"}));

    auto b = f.open<BillList>();
    // Setting the key directly, without the picker, shows code and name only in the bill window's
    // product field.
    b->lcInv->setKeyValue(1);
    QCOMPARE(b->lcInv->currentText(), QStringLiteral("P01 抛光砖"));
    TfrmPrtBillQry::setProductPicker({});
}

// Each sort entry puts its key first and then the default order of date and bill number. Entries
// other than the customer add CUSID, and the line list ends every clause with SNO; for example,
// customer on lines gives "ORDER BY CUSID, BILLDATE, P.BILLNO, SNO".
void TestBillQry::sortEntries_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("clause");
    QTest::newRow("bills, default") << false << "" << "ORDER BY BILLDATE, P.BILLNO";
    QTest::newRow("bills, customer") << false << "nOrderByDep" << "ORDER BY CUSID, BILLDATE, P.BILLNO";
    QTest::newRow("bills, date") << false << "nOrderByBillDate" << "ORDER BY BILLDATE, P.BILLNO, CUSID";
    QTest::newRow("bills, product") << false << "nOrderByInvCode" << "ORDER BY INVID, BILLDATE, P.BILLNO, CUSID";
    QTest::newRow("lines, default") << true << "" << "ORDER BY BILLDATE, P.BILLNO, SNO";
    QTest::newRow("lines, customer") << true << "nOrderByDep" << "ORDER BY CUSID, BILLDATE, P.BILLNO, SNO";
    QTest::newRow("lines, product") << true << "nOrderByInvCode" << "ORDER BY INVID, BILLDATE, P.BILLNO, CUSID, SNO";
}

void TestBillQry::sortEntries()
{
    QFETCH(bool, lines);
    QFETCH(QString, entry);
    QFETCH(QString, clause);
    Fixture f;
    std::unique_ptr<TfrmPrtBillQry> w;
    if (lines)
        w = f.open<LineList>();
    else
        w = f.open<BillList>();
    // An empty entry stands for the Query button, which leaves the default clause. Any other entry
    // is looked up among the window's actions by object name and triggered.
    if (entry.isEmpty())
        w->btnQuery->click();
    else
        w->findChild<QAction *>(entry)->trigger();
    QCOMPARE(w->OrderByClause, clause);
    // Sorting bills by product names INVID, which the bill select list lacks; that row checks only
    // the clause, while orderOnMissingColumnIsReported covers the failure.
    if (lines || entry != QLatin1String("nOrderByInvCode")) {
        QVERIFY(f.spy->messages.isEmpty());
        QVERIFY(w->hasRows());
    }
}

void TestBillQry::orderOnMissingColumnIsReported()
{
    Fixture f;
    auto w = f.open<BillList>();
    w->btnQuery->click();
    QVERIFY(w->hasRows());
    // The bill rows carry no product: the engine refuses, the result stays closed.
    w->nOrderByInvCode->trigger();
    // Exactly one message, of the error kind and with text, is raised. Afterwards no rows are
    // shown and no bill is current.
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbError));
    QVERIFY(!f.spy->lastText().isEmpty());
    QVERIFY(!w->hasRows());
    QCOMPARE(w->currentBillNo(), QString());
    // The window stays usable.
    w->nOrderByDep->trigger();
    // Customer order puts 1002 (customer 1) before 1001 (customer 2). The message count is still
    // 1, so the new query raised nothing.
    QCOMPARE(column(w.get(), "BILLNO"), (QStringList{"1002", "1001"}));
    QCOMPARE(f.spy->messages.size(), 1);
}

void TestBillQry::locateProduct()
{
    Fixture f;
    // This picker fills only the ID and the code, which is enough for the locate button.
    TfrmPrtBillQry::setProductPicker([](TInventory &out, QWidget *) {
        out.InvID = 2;
        out.InvNo = QStringLiteral("P02");
        return true;
    });
    auto w = f.open<LineList>();
    w->btnQuery->click();
    QCOMPARE(w->currentRow(), 0);
    // Locate moves from row 0 to row 1, the first line whose InvNo is P02, which is bill 1001's
    // second line.
    QTest::mouseClick(w->btnLocate, Qt::LeftButton);
    QCOMPARE(w->currentRow(), 1);
    QCOMPARE(w->qryBill->value(w->currentRow(), QStringLiteral("InvNo")).toString().trimmed(), QStringLiteral("P02"));
    // Bill rows have no product code to compare.
    auto b = f.open<BillList>();
    b->btnQuery->click();
    // On the bill list, locate leaves the current row at 0 and raises no message.
    QTest::mouseClick(b->btnLocate, Qt::LeftButton);
    QCOMPARE(b->currentRow(), 0);
    QVERIFY(f.spy->messages.isEmpty());
    TfrmPrtBillQry::setProductPicker({});
}

void TestBillQry::printRowsFollowTheGrid()
{
    Fixture f;
    auto w = f.open<BillList>();
    w->btnQuery->click();
    // The grid shows its columns in the window's order, whatever the select list says.
    const RowList rows = w->printRows();
    // The print takes the window's three columns with their labels, and the amount field is marked
    // numeric; CUSID, absent from setColumns, is not part of it.
    QCOMPARE(rows.fieldCount(), 3);
    QCOMPARE(rows.fields().at(0).label, QStringLiteral("单据日期"));
    QCOMPARE(rows.fields().at(1).label, QStringLiteral("单据号"));
    QCOMPARE(rows.fields().at(2).label, QStringLiteral("金额"));
    QVERIFY(rows.fields().at(2).numeric);
    QCOMPARE(rows.rowCount(), 2);
    // Row 0 is bill 1001, dated two days back, with its date written as yyyy-MM-dd. Row 1 is bill
    // 1002, with amount 120.5 as a number.
    QCOMPARE(rows.value(0, 0).toString(), QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(rows.value(1, 1).toString(), QStringLiteral("1002"));
    QCOMPARE(rows.value(1, 2).toDouble(), 120.5);
    // SELLAMT comes first in the select list but sits in visual position 2 in the header, and
    // CUSID is hidden in the grid.
    QCOMPARE(w->dbgBill->horizontalHeader()->visualIndex(w->qryBill->fieldIndex(QStringLiteral("SELLAMT"))), 2);
    QVERIFY(w->dbgBill->isColumnHidden(w->qryBill->fieldIndex(QStringLiteral("CUSID"))));
    // The condition line is the period label followed by the two dates as the fields show them,
    // joined by "---".
    QCOMPARE(w->conditionLine(), QStringLiteral("时间段：") + w->dtpFrom->text() + QStringLiteral("---") + w->dtpTo->text());
}

void TestBillQry::resultModel()
{
    Fixture f;
    auto w = f.open<LineList>();
    w->btnQuery->click();
    // The tester checks the model against the rules every QAbstractItemModel must keep for as long
    // as it lives. The second Query click at the end reopens the result while the tester is still
    // attached.
    QAbstractItemModelTester tester(w->qryBill, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Amt is quantity times price, 2 × 10, shown as "20.00"; QTY 2 is shown as "2".
    QCOMPARE(w->qryBill->displayText(0, w->qryBill->fieldIndex(QStringLiteral("Amt"))), QStringLiteral("20.00"));
    QCOMPARE(w->qryBill->displayText(0, w->qryBill->fieldIndex(QStringLiteral("QTY"))), QStringLiteral("2"));
    // With the "0.##" format 4.5 keeps one decimal. With "0.00", -0.001 rounds to zero and is
    // shown with no minus sign.
    QCOMPARE(BillQryModel::formatNumber(4.5, QStringLiteral("0.##")), QStringLiteral("4.5"));
    QCOMPARE(BillQryModel::formatNumber(-0.001, QStringLiteral("0.00")), QStringLiteral("0.00"));
    w->btnQuery->click();
}

QTEST_MAIN(TestBillQry)
#include "tst_billqry.moc"
