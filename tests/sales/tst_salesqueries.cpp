// The sales lists' statements without a window: which bills and lines each ticked
// condition lists, and the totals over the same conditions.
#include "Fixture.h"
#include "SalesQueries.h"
#include "Sql.h"

#include <QTest>
#include <functional>

namespace SQ = SalesQueries;
using Tick = std::function<void(QueryStatement &)>;

// Runs the sales list statements against one shared database. Each data row adds conditions to a
// fresh statement and compares the bill, line or order numbers it returns with a fixed list.
class TestSalesQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { f.reset(); }
    void sellList_data();
    void sellList();
    void lineList_data();
    void lineList();
    void totalsFollowTheConditions();
    void orderList_data();
    void orderList();
    void confirmationList();

private:
    // Takes the statement by value, so the default order set here never reaches the caller's copy.
    // A statement that already has its own order keeps it; the confirmation list's newest-first
    // result depends on that. Values are trimmed because bill numbers come back padded.
    QStringList listed(QueryStatement s, const char *key = "BILLNO", const QString &order = QStringLiteral("ORDER BY P.BILLNO"))
    {
        if (s.order.isEmpty())
            s.order = order;
        QSqlQuery q = Sql::exec(f->db.server(), s.full(), s.binds);
        QStringList out;
        while (q.next())
            out << q.value(QString::fromLatin1(key)).toString().trimmed();
        return out;
    }
    // Built once in initTestCase and dropped in cleanupTestCase, so every row of every test reads
    // the same eight documents.
    std::unique_ptr<Fixture> f;
};

// The expected lists below are written for exactly these five bills and three orders. Adding,
// removing or changing one means checking every row.
void TestSalesQueries::initTestCase()
{
    f = std::make_unique<Fixture>(DataSet::SalesList);
    using B = TestBills::Bill;
    B b1{QStringLiteral("1001"), 3, 0, 1};
    b1.cusId = 2;
    b1.dspt = QStringLiteral("退货 破损");
    b1.lines = {{2, 50}, {1, 30}};
    B b2{QStringLiteral("1002"), 1, 30};
    b2.inAccounts = true;
    b2.storeId = 2;
    b2.amter = 1;
    B b3{QStringLiteral("1003")};
    b3.dspt = QStringLiteral("调货");
    b3.biller = 1;
    B b4{QStringLiteral("1004"), 0, 60};
    B b5{QStringLiteral("1005")};
    // Clearing the lines makes 1005 a bill with no lines. The sales list leaves it out, but the
    // confirmation list shows it.
    b5.lines = {};
    for (const B &b : {b1, b2, b3, b4, b5})
        f->addSell(b);
    f->addOrder(QStringLiteral("2001"), 0, 10, 50);
    f->addOrder(QStringLiteral("2002"), 2, 20, 80, 2);
    f->addOrder(QStringLiteral("2003"), 0, 50, 0);
}

void TestSalesQueries::sellList_data()
{
    QTest::addColumn<Tick>("tick");
    QTest::addColumn<QStringList>("bills");
    const QDate today = QDate::currentDate();
    // With no condition, 1005 is still missing because it has no lines.
    QTest::newRow("no condition: bills with lines") << Tick([](QueryStatement &) {}) << QStringList{"1001", "1002", "1003", "1004"};
    QTest::newRow("未发货") << Tick([](QueryStatement &s) { s.add(SQ::Shipped, true, false); }) << QStringList{"1001", "1003"};
    QTest::newRow("已发货") << Tick([](QueryStatement &s) { s.add(SQ::Shipped, false, true); }) << QStringList{"1002"};
    // Ticking both halves of a two-state condition, or neither, leaves that condition out, so the
    // list is the same as the unfiltered one.
    QTest::newRow("both halves restrict nothing")
        << Tick([](QueryStatement &s) { s.add(SQ::Shipped, true, true).add(SQ::Paid, false, false); })
        << QStringList{"1001", "1002", "1003", "1004"};
    // Only 1001 counts as unpaid, even though other bills have no paid amount set.
    QTest::newRow("未收款 is PAYSTATE 1") << Tick([](QueryStatement &s) { s.add(SQ::Paid, true, false); }) << QStringList{"1001"};
    QTest::newRow("已入帐") << Tick([](QueryStatement &s) { s.add(SQ::InAccounts, false, true); }) << QStringList{"1002"};
    QTest::newRow("customer") << Tick([](QueryStatement &s) { s.add(SQ::Customer, 2); }) << QStringList{"1001"};
    // The same statement takes a clerk value and a different cashier value. Each must go to its
    // own placeholder, or the two would filter on one column.
    QTest::newRow("clerk and cashier bound apart")
        << Tick([](QueryStatement &s) { s.add(SQ::Biller, 2).add(SQ::Cashier, 1); }) << QStringList{"1002"};
    QTest::newRow("store") << Tick([](QueryStatement &s) { s.add(SQ::Store, 2); }) << QStringList{"1002"};
    QTest::newRow("kind is the remark's start, blanks dropped")
        << Tick([](QueryStatement &s) { s.add(SQ::OutKind, QStringLiteral(" 退货 ")); }) << QStringList{"1001"};
    QTest::newRow("number typed with blanks") << Tick([](QueryStatement &s) { s.add(SQ::BillNo, QStringLiteral(" 1003 ")); })
                                              << QStringList{"1003"};
    // An end date one day back still takes in that whole day, so 1002 is listed. Moving the end
    // one day earlier in the next row drops it.
    QTest::newRow("a period takes its whole last day")
        << Tick([today](QueryStatement &s) { s.add(SQ::Period, today.addDays(-3), today.addDays(-1)); })
        << QStringList{"1001", "1002"};
    QTest::newRow("a period ends before the next day")
        << Tick([today](QueryStatement &s) { s.add(SQ::Period, today.addDays(-3), today.addDays(-2)); }) << QStringList{"1001"};
    // The bill number is bound as a value. The quoted text matches no bill and does not widen the
    // filter.
    QTest::newRow("a quote in the number is a value")
        << Tick([](QueryStatement &s) { s.add(SQ::BillNo, QStringLiteral("1' OR '1'='1")); }) << QStringList{};
}

void TestSalesQueries::sellList()
{
    QFETCH(Tick, tick);
    QFETCH(QStringList, bills);
    // A fresh statement per row keeps one row's conditions out of the next.
    QueryStatement s = SQ::sellList();
    tick(s);
    QCOMPARE(listed(s), bills);
}

void TestSalesQueries::lineList_data()
{
    QTest::addColumn<Tick>("tick");
    QTest::addColumn<QStringList>("lines"); // bill/line
    QTest::newRow("product") << Tick([](QueryStatement &s) { s.add(SQ::Product, 2); }) << QStringList{"1001/2"};
    // The colour has a trailing blank and still matches all five lines.
    QTest::newRow("grade, colour and size")
        << Tick([](QueryStatement &s) { s.add(SQ::Grade, 10).add(SQ::Color, QStringLiteral("A1 ")).add(SQ::Size, QStringLiteral("S1")); })
        << QStringList{"1001/1", "1001/2", "1002/1", "1003/1", "1004/1"};
    QTest::newRow("another colour") << Tick([](QueryStatement &s) { s.add(SQ::Color, QStringLiteral("B2")); }) << QStringList{};
}

void TestSalesQueries::lineList()
{
    QFETCH(Tick, tick);
    QFETCH(QStringList, lines);
    QueryStatement s = SQ::sellLineList();
    tick(s);
    // This does not use listed(), so no default order is added. The rows come back in whatever
    // order the line statement sets, and each key joins the bill and line columns.
    QSqlQuery q = Sql::exec(f->db.server(), s.full(), s.binds);
    QStringList got;
    while (q.next())
        got << q.value("BILLNO").toString().trimmed() + u'/' + q.value("SNO").toString();
    QCOMPARE(got, lines);
}

void TestSalesQueries::totalsFollowTheConditions()
{
    // Returns the first row's three columns, or an empty list when there is no row, so the compare
    // fails cleanly instead of reading a missing row.
    auto row = [this](const QueryStatement &s) {
        QSqlQuery q = Sql::exec(f->db.server(), s.sql(), s.binds);
        if (!q.next())
            return QList<double>{};
        return QList<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    };
    QueryStatement bills = SQ::sellList();
    bills.add(SQ::Customer, 1);
    // The totals are built from a list statement that already has its conditions, so the sums
    // cover the same bills the list shows.
    QCOMPARE(row(SQ::sellTotals(bills)), (QList<double>{3, 300, 300}));
    QueryStatement lines = SQ::sellLineList();
    lines.add(SQ::Customer, 2);
    // Bill 1001 is customer 2's only bill. Its lines {2, 50} and {1, 30} give the expected 2, 130
    // (2×50 + 1×30) and 3 (2 + 1).
    QCOMPARE(row(SQ::sellLineTotals(lines)), (QList<double>{2, 130, 3}));
}

void TestSalesQueries::orderList_data()
{
    QTest::addColumn<Tick>("tick");
    QTest::addColumn<QStringList>("orders");
    QTest::newRow("未开销售单") << Tick([](QueryStatement &s) { s.add(SQ::OrderSold, true, false); }) << QStringList{"2001"};
    QTest::newRow("已开销售单") << Tick([](QueryStatement &s) { s.add(SQ::OrderSold, false, true); }) << QStringList{"2002"};
    // Two conditions are chained on one statement and must both hold.
    QTest::newRow("未作废, customer 2")
        << Tick([](QueryStatement &s) { s.add(SQ::OrderVoided, true, false).add(SQ::Customer, 2); }) << QStringList{"2002"};
    QTest::newRow("已作废") << Tick([](QueryStatement &s) { s.add(SQ::OrderVoided, false, true); }) << QStringList{"2003"};
}

void TestSalesQueries::orderList()
{
    QFETCH(Tick, tick);
    QFETCH(QStringList, orders);
    QueryStatement s = SQ::orderList();
    tick(s);
    QCOMPARE(listed(s), orders);
}

void TestSalesQueries::confirmationList()
{
    // Bills without lines count too; voided ones never show; newest number first.
    const QDate today = QDate::currentDate();
    QueryStatement s = SQ::confirmationList();
    // This covers the last seven days up to today. The result runs from the highest number down:
    // 1005 has no lines and is still listed.
    s.add(SQ::Period, today.addDays(-7), today).add(SQ::Shipped, true, false);
    QCOMPARE(listed(s), (QStringList{"1005", "1003", "1001"}));
    // Reassigning drops the earlier conditions before the next check.
    s = SQ::confirmationList();
    s.add(SQ::Period, today.addDays(-7), today).add(SQ::Shipped, false, true).add(SQ::Store, 2);
    QCOMPARE(listed(s), QStringList{"1002"});
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestSalesQueries)
#include "tst_salesqueries.moc"
