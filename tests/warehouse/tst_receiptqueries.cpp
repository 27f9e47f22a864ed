// The receipt list and the receipt line list: which receipts each combination of
// ticked conditions lists.
#include "Dialect.h"
#include "ReceiptQueries.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QTest>
#include <functional>
#include <memory>

namespace RQ = ReceiptQueries;
using Tick = std::function<void(QueryStatement &)>;

// Runs the ReceiptQueries statements against one seeded database. Each data row carries a Tick
// that adds conditions to a fresh statement, and the test compares the bill numbers it returns, in
// order, with the expected list.
class TestReceiptQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void receiptList_data();
    void receiptList();
    void lineList_data();
    void lineList();

private:
    // Executes the statement's full text with its own bindings and collects one column per row.
    // Trimming lets padded values compare equal to the plain numbers in the expectations. The
    // order is the statement's own, so a change in its ordering fails the comparison.
    QStringList numbers(const QueryStatement &s, const QString &column = QStringLiteral("BILLNO"))
    {
        QSqlQuery q = Sql::exec(db->server(), s.full(), s.binds);
        QStringList out;
        while (q.next())
            out << q.value(column).toString().trimmed();
        return out;
    }
    std::unique_ptr<TestDatabase> db;
};

void TestReceiptQueries::initTestCase()
{
    // The data is seeded once for all rows of both tests, so no row may change it.
    db = std::make_unique<TestDatabase>();
    auto run = [this](const QString &sql, Sql::Bindings b = {}) { Sql::run(db->server(), sql, b); };
    run("INSERT INTO PRODKIND (ID, NUMCODE, NAME) VALUES (1, '01', '抛光砖'), (2, '02', '仿古砖')");
    run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, PRODKINDID) VALUES (1, 'P1', '抛光砖', 1), (2, 'P2', '仿古砖', 2)");
    // number, state, store, supplier, keeper, finance, date
    const struct { const char *no; int state; int store; int supp; int keeper; int app; const char *date; } rows[] = {
        {"1001", 0, 1, 1, 1, 0, "2026-12-01 08:00:00"},  {"1002", 10, 2, 1, 1, 0, "2026-12-02 23:59:30"},
        {"1003", 20, 1, 2, 2, 3, "2026-12-03 09:00:00"}, {"1004", 30, 1, 1, 1, 3, "2026-12-03 10:00:00"},
        {"1005", 20, 2, 2, 2, 4, "2026-12-04 10:00:00"},
    };
    for (const auto &r : rows) {
        run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, APPSTF, SELLAMT, PACKAMT) "
            "VALUES (:NO, :D, :K, :S, :ST, :SU, :A, 100, 4.2)",
            {{":NO", r.no}, {":D", Dialect::bindDate(QDateTime::fromString(r.date, "yyyy-MM-dd HH:mm:ss"))},
             {":K", r.keeper}, {":S", r.state}, {":ST", r.store}, {":SU", r.supp},
             {":A", r.app ? QVariant(r.app) : QVariant(QMetaType(QMetaType::Int))}});
        run("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:NO, 1, 1, 10, 5, 20), (:NO, 2, 2, 20, 1, 30)",
            {{":NO", r.no}});
    }
}

void TestReceiptQueries::receiptList_data()
{
    QTest::addColumn<Tick>("tick");
    QTest::addColumn<QStringList>("listed");
    // The window starts with all four state boxes ticked.
    auto states = [](bool notStored, bool stored, bool notIn, bool in) {
        // states sets the two Stored boxes and the two InAccounts boxes; ticked starts from all
        // four ticked and then applies further conditions.
        return Tick([=](QueryStatement &s) { s.add(RQ::Stored, notStored, stored).add(RQ::InAccounts, notIn, in); });
    };
    auto ticked = [states](Tick more) {
        return Tick([=](QueryStatement &s) { states(true, true, true, true)(s); more(s); });
    };
    // With all four ticked, only states 0, 10 and 20 are listed: 1004, at state 30, drops out.
    QTest::newRow("both state boxes: 0, 10 and 20 only") << states(true, true, true, true)
                                                         << QStringList({"1001", "1002", "1003", "1005"});
    QTest::newRow("not stored") << states(true, false, true, true) << QStringList({"1001"});
    QTest::newRow("stored") << states(false, true, true, true) << QStringList({"1002", "1003", "1005"});
    // Leaving both Stored boxes clear restricts nothing, so 1004 is listed again.
    QTest::newRow("neither state box") << states(false, false, true, true)
                                       << QStringList({"1001", "1002", "1003", "1004", "1005"});
    QTest::newRow("in the accounts") << states(true, true, false, true) << QStringList({"1003", "1005"});
    QTest::newRow("not in the accounts") << states(true, true, true, false) << QStringList({"1001", "1002"});
    // From 2026-12-02 to 2026-12-03: 1003, at 09:00 on the last day, is listed and 1001, on the
    // day before, is not. 1004, on the last day, falls out because of its state 30.
    QTest::newRow("dates take the whole last day")
        << ticked([](QueryStatement &s) { s.add(RQ::Period, QDate(2026, 12, 2), QDate(2026, 12, 3)); })
        << QStringList({"1002", "1003"});
    // Only 1005 has store 2, supplier 2 and keeper 2 together; 1002 has store 2 but supplier 1.
    QTest::newRow("store, supplier and keeper")
        << ticked([](QueryStatement &s) { s.add(RQ::Store, 2).add(RQ::Supplier, 2).add(RQ::Keeper, 2); })
        << QStringList({"1005"});
    QTest::newRow("number, typed with blanks") << ticked([](QueryStatement &s) { s.add(RQ::BillNo, QStringLiteral(" 1003 ")); })
                                               << QStringList({"1003"});
}

void TestReceiptQueries::receiptList()
{
    QFETCH(Tick, tick);
    QFETCH(QStringList, listed);
    // A fresh statement for each row, so the conditions of one row never reach the next.
    QueryStatement s = RQ::receiptList();
    tick(s);
    QCOMPARE(numbers(s), listed);
}

void TestReceiptQueries::lineList_data()
{
    QTest::addColumn<Tick>("tick");
    QTest::addColumn<QStringList>("listed"); // receipt/line
    // Lines are expected by receipt, then by line number; with no condition, all ten lines of the
    // five receipts appear.
    QTest::newRow("no condition") << Tick([](QueryStatement &) {})
                                  << QStringList({"1001/1", "1001/2", "1002/1", "1002/2", "1003/1", "1003/2", "1004/1",
                                                  "1004/2", "1005/1", "1005/2"});
    // Keeper-confirmed alone lists only the lines of 1002, the one receipt at state 10.
    QTest::newRow("keeper confirmed") << Tick([](QueryStatement &s) { s.add(RQ::Confirmed, true, false); })
                                      << QStringList({"1002/1", "1002/2"});
    // Finance-confirmed picks 1003 and 1005 at state 20 but not 1004 at 30, and grade 20 keeps
    // only their second lines.
    QTest::newRow("finance confirmed, grade 20")
        << Tick([](QueryStatement &s) { s.add(RQ::Confirmed, false, true).add(RQ::Grade, 20); })
        << QStringList({"1003/2", "1005/2"});
    QTest::newRow("both confirmations, kind 1")
        << Tick([](QueryStatement &s) { s.add(RQ::Confirmed, true, true).add(RQ::ProductKind, 1); })
        << QStringList({"1002/1", "1003/1", "1005/1"});
    // Keeper 2 matches 1003 and 1005, and finance clerk 4 matches only 1005, so a single 1005
    // shows that each value reached its own column; product 2 keeps its second line.
    QTest::newRow("keeper and finance clerk bound apart")
        << Tick([](QueryStatement &s) { s.add(RQ::Keeper, 2).add(RQ::Finance, 4).add(RQ::Product, 2); })
        << QStringList({"1005/2"});
}

void TestReceiptQueries::lineList()
{
    QFETCH(Tick, tick);
    QFETCH(QStringList, listed);
    QueryStatement s = RQ::lineList();
    tick(s);
    QSqlQuery q = Sql::exec(db->server(), s.full(), s.binds);
    QStringList got;
    while (q.next())
        got << q.value("BILLNO").toString().trimmed() + u'/' + q.value("SNO").toString();
    QCOMPARE(got, listed);
}

QTEST_GUILESS_MAIN(TestReceiptQueries)
#include "tst_receiptqueries.moc"
