// Material receipts and issues as their store writes them: numbers drawn from what is
// stored, bills booked to the clerk's store, stepping within one store in the order of
// the numbers' values, the line checks, and what is left of a material at each price.
#include "Dialect.h"
#include "Journal.h"
#include "MaterialBillStore.h"
#include "MaterialPrices.h"
#include "MaterialQueries.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>
#include <tuple>
#include <limits>
#include <memory>

// Every slot runs against a fresh TestDatabase built in init and dropped in cleanup. QtTest calls
// these around each test function and each data row, so bills written by one case never reach the
// next.
class TestMaterialStores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { db.reset(); }

    void newBillsOfTheClerksStore();
    void stepsWithinOneStore_data();
    void stepsWithinOneStore();
    void lineChecks_data();
    void lineChecks();
    void remainingByPurchasePrice();
    void queryRowsAndOrder();

private:
    // Both helpers go through db, so they work only between init and cleanup, while the database
    // exists.
    QVariant scalar(const QString &sql, Sql::Bindings binds = {}) { return Sql::scalar(db->server(), sql, binds); }
    void run(const QString &sql, Sql::Bindings binds = {}) { Sql::run(db->server(), sql, binds); }
    // The clerk is staff 1 of department dep, which is 7 unless given. newBillsOfTheClerksStore
    // shows that a new bill's STOREID follows this DepID. The clock lambda returns the member now,
    // so created bills are dated from the test's fixed time rather than the wall clock.
    LoginContext context(int dep = 7) const
    {
        LoginContext c;
        c.server = db->server();
        c.Operator.StfID = 1;
        c.Operator.DepID = dep;
        c.serverClock = [this] { return now; };
        return c;
    }
    // Writes a header straight into the given table, without going through the store. The bill is
    // already in state 10, the value finish sets, and is dated now. Biller 1 is the staff row that
    // init inserts.
    void bill(const QString &table, const QString &no, int store)
    {
        run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, 10, :S)").arg(table),
            {{":NO", no}, {":D", Dialect::bindDate(now)}, {":S", store}});
    }

    std::unique_ptr<TestDatabase> db;
    // remainingByPurchasePrice prints receipt days as MMdd, so now minus 5 days shows as 1208 and
    // now minus 2 days as 1211.
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
};

void TestMaterialStores::init()
{
    // Staff 1 is the biller that bill writes. Item 1 with PRICE 2.6 is what catalogPrice reads
    // back in remainingByPurchasePrice.
    db = std::make_unique<TestDatabase>();
    run("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '赵仓管', 'D')");
    run("INSERT INTO INVENTORY (ID, NUMCODE, NAME, SPEC, UNIT, PRICE) VALUES (1, 'G1', '底釉', '25kg', '包', 2.6), "
        "(2, 'G2', '面釉', '25kg', '包', 3)");
}

void TestMaterialStores::newBillsOfTheClerksStore()
{
    // Both kinds go through the same expectations, including 1501 as the first new number, so each
    // kind must see only the bills of its own header table.
    for (MaterialBill kind : {MaterialBill::Receipt, MaterialBill::Issue}) {
        MaterialBillStore s(context(7), kind);
        const QString table = s.headerTable();
        // A hand-made bill numbered past "999" in text order: the next is drawn by value.
        bill(table, "999", 3);
        // Both hand-made bills belong to store 3. Drawing the next number by text would give 999 +
        // 1 = 1000, but by value it gives 1500 + 1 = 1501. The clerk's store 7 holds no bills, so
        // the number is drawn over the bills of all stores.
        bill(table, "1500", 3);
        const Outcome a = s.createEmpty(now);
        QVERIFY2(a.ok, qPrintable(a.refusal));
        QCOMPARE(a.billNo, QStringLiteral("1501"));
        QCOMPARE(s.createEmpty(now).billNo, QStringLiteral("1502"));
        // The new bill is booked to store 7, the clerk's DepID, not to store 3 of the bills
        // already there. It starts in state 0.
        QCOMPARE(scalar(QStringLiteral("SELECT STOREID FROM %1 WHERE BILLNO = '1501'").arg(table)).toInt(), 7);
        QCOMPARE(scalar(QStringLiteral("SELECT BILLSTATE FROM %1 WHERE BILLNO = '1501'").arg(table)).toInt(), 0);
        // Creating a bill writes exactly one journal entry, keyed by the kind's stem and the bill
        // number.
        const QList<Journal::Row> history = Journal::history(db->server(), MaterialBillStore::stemOf(kind), "1501");
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().action, Journal::actionCode(JournalAction::Created));

        // A line takes its numbers as typed; "完成" stores the bill.
        const Outcome line = s.insertLine("1501", {{"INVID", 1}, {"QTY", "12"}, {"PRICE", "2.5"}, {"DSPT", "面釉"}});
        QVERIFY2(line.ok, qPrintable(line.refusal));
        // The first line of a bill gets sequence 1. The product 12 × 2.5 = 30 shows that both
        // typed texts were stored as numbers.
        QCOMPARE(line.line, 1);
        QCOMPARE(scalar("SELECT QTY * PRICE FROM " + s.lineTable() + " WHERE BILLNO = '1501'").toDouble(), 30.0);
        // Finishing with an empty map still reports a change and moves the state from 0 to 10.
        QVERIFY(s.finish("1501", {}).changed);
        QCOMPARE(scalar(QStringLiteral("SELECT BILLSTATE FROM %1 WHERE BILLNO = '1501'").arg(table)).toInt(), 10);
    }
}

void TestMaterialStores::stepsWithinOneStore_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("prior");
    // Each row gives the shown bill and the numbers priorBill and nextBill must return within
    // store 7; an empty text means none. With nothing shown, prior goes to the highest value,
    // 10000, and next goes to the lowest, 999.
    QTest::addColumn<QString>("next");
    // Store 7 holds 999, 1000 and 10000; store 8 holds 1001. In text order "999" is the
    // highest; by value 10000 is.
    QTest::newRow("nothing shown") << "" << "10000" << "999";
    QTest::newRow("lowest") << "999" << "" << "1000";
    // From 1000 the next stored value is 1001, but that bill is store 8's, so the step lands on
    // 10000.
    QTest::newRow("other store's number skipped") << "1000" << "999" << "10000";
    QTest::newRow("highest") << "10000" << "1000" << "";
    // A current number from another store is still placed by value: 1001 lies between 1000 and
    // 10000 of store 7.
    QTest::newRow("a number of another store") << "1001" << "1000" << "10000";
}

void TestMaterialStores::stepsWithinOneStore()
{
    QFETCH(QString, current);
    QFETCH(QString, prior);
    QFETCH(QString, next);
    // This loop writes the four bills for each kind and removes them at its end, so each kind is
    // checked against the same set.
    for (MaterialBill kind : {MaterialBill::Receipt, MaterialBill::Issue}) {
        MaterialBillStore s(context(7), kind);
        for (const auto &[no, store] : {std::pair{"999", 7}, {"1000", 7}, {"1001", 8}, {"10000", 7}})
            bill(s.headerTable(), no, store);
        QCOMPARE(s.priorBill(current, 7), prior);
        QCOMPARE(s.nextBill(current, 7), next);
        // Clears the headers of this pass, so no number is left over when the next kind inserts
        // the same four.
        run("DELETE FROM " + s.headerTable());
    }
}

void TestMaterialStores::lineChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    // In each row the named column gets the bad value while the other two columns stay valid. The
    // refusal text must match exactly.
    QTest::newRow("text") << "QTY" << QVariant("十包") << "数量必须是数字！";
    QTest::newRow("negative quantity") << "QTY" << QVariant(-3) << "数量不能是负数！";
    QTest::newRow("negative price") << "PRICE" << QVariant("-0.5") << "单价不能是负数！";
    // A real NaN double and the typed text "nan" are both refused as not a number, not as too
    // large.
    QTest::newRow("NaN") << "PRICE" << QVariant(std::numeric_limits<double>::quiet_NaN()) << "单价必须是数字！";
    QTest::newRow("NaN typed") << "QTY" << QVariant("nan") << "数量必须是数字！";
    // 1e30 is read as a number but refused for its size. The 20-digit integer text in the next row
    // is refused the same way rather than as text.
    QTest::newRow("1e30") << "PRICE" << QVariant("1e30") << "单价数值太大！";
    QTest::newRow("more digits than kept") << "QTY" << QVariant("12345678901234567890") << "数量数值太大！";
}

void TestMaterialStores::lineChecks()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    for (MaterialBill kind : {MaterialBill::Receipt, MaterialBill::Issue}) {
        MaterialBillStore s(context(), kind);
        const QString no = s.createEmpty(now).billNo;
        // The bad {column, value} entry comes after the valid QTY and PRICE entries. The expected
        // refusal and focus rest on that later entry taking effect.
        const Outcome a = s.insertLine(no, {{"INVID", 1}, {"QTY", 1}, {"PRICE", 1}, {column, value}});
        QVERIFY(!a.ok);
        QCOMPARE(a.refusal, refusal);
        QCOMPARE(a.focus, column);
        // A refused line writes nothing: the line table stays empty, and focus names the offending
        // column.
        QCOMPARE(scalar("SELECT COUNT(*) FROM " + s.lineTable()).toInt(), 0);

        // An existing line keeps its numbers.
        const int sno = s.insertLine(no, {{"INVID", 1}, {"QTY", 4}, {"PRICE", 2}}).line;
        // The valid 4 × 2 line is then updated with the bad value, and the refusal leaves its
        // product at 8.
        QVERIFY(!s.updateLine(no, sno, {{"INVID", 1}, {"QTY", 4}, {"PRICE", 2}, {column, value}}).ok);
        QCOMPARE(scalar("SELECT QTY * PRICE FROM " + s.lineTable()).toDouble(), 8.0);
    }
}

void TestMaterialStores::remainingByPurchasePrice()
{
    const LoginContext c = context(7);
    MaterialBillStore in(c, MaterialBill::Receipt);
    // The issuing clerk belongs to department 9, unlike the receiving clerk of department 7, and
    // these issues still lower what remains.
    MaterialBillStore out(LoginContext(context(9)), MaterialBill::Issue);
    // 50 at 2.8 received first, 100 at 2.5 later: the list follows the receipt dates,
    // not the prices. An issue of another store counts as well.
    const QString r1 = in.createEmpty(now.addDays(-5)).billNo;
    in.insertLine(r1, {{"INVID", 1}, {"QTY", 50}, {"PRICE", 2.8}});
    // r2 comes three days after r1 and holds 100 of item 1 at 2.5. It also holds item 2 twice at
    // price 3, as 0.1 and 0.2, which the list merges into one entry of 0.3.
    const QString r2 = in.createEmpty(now.addDays(-2)).billNo;
    in.insertLine(r2, {{"INVID", 1}, {"QTY", 100}, {"PRICE", 2.5}});
    in.insertLine(r2, {{"INVID", 2}, {"QTY", 0.1}, {"PRICE", 3}});
    in.insertLine(r2, {{"INVID", 2}, {"QTY", 0.2}, {"PRICE", 3}});
    const QString o1 = out.createEmpty(now).billNo;
    // Issuing 30 of item 1 at 2.5 leaves 100 − 30 = 70 at that price.
    out.insertLine(o1, {{"INVID", 1}, {"QTY", 30}, {"PRICE", 2.5}});

    // Formats each entry as price x quantity @ month and day of its last receipt, joined by
    // spaces. An entry without a receipt date prints nothing after the @.
    auto listed = [&](int inv) {
        QStringList rows;
        for (const MaterialPrices::Remaining &r : MaterialPrices::remaining(db->server(), inv))
            rows << QStringLiteral("%1x%2@%3").arg(r.price).arg(r.qty).arg(r.lastReceipt.date().toString("MMdd"));
        return rows.join(' ');
    };
    // The 2.8 received on 1208 comes before the 2.5 of 1211, even though its price is higher.
    QCOMPARE(listed(1), QStringLiteral("2.8x50@1208 2.5x70@1211"));
    QCOMPARE(listed(2), QStringLiteral("3x0.3@1211"));

    // A price fully issued is gone, also when the sum leaves a rounding residue
    // (0.1 + 0.2 - 0.3 is not 0 in binary).
    out.insertLine(o1, {{"INVID", 1}, {"QTY", 70}, {"PRICE", 2.5}});
    // After 70 more at 2.5, the stock at that price is 100 − 30 − 70 = 0 and drops out. Item 2's
    // 0.1 + 0.2 − 0.3 drops out too, and an item with nothing left lists as an empty string.
    out.insertLine(o1, {{"INVID", 2}, {"QTY", 0.3}, {"PRICE", 3}});
    QCOMPARE(listed(1), QStringLiteral("2.8x50@1208"));
    QCOMPARE(listed(2), QString());

    // Over-issued at a price never received: listed first, without a date.
    out.insertLine(o1, {{"INVID", 1}, {"QTY", 5}, {"PRICE", 9}});
    // The issue of 5 at 9 leaves −5 at a price with no receipt. It is listed before 2.8 and has an
    // empty date.
    QCOMPARE(listed(1), QStringLiteral("9x-5@ 2.8x50@1208"));
    // catalogPrice reads item 1's PRICE, 2.6, and gives a null QVariant for the unknown id 99.
    QCOMPARE(MaterialPrices::catalogPrice(db->server(), 1).toDouble(), 2.6);
    QVERIFY(MaterialPrices::catalogPrice(db->server(), 99).isNull());
}

void TestMaterialStores::queryRowsAndOrder()
{
    // The department names fill the StoreNm column; department 7 is store 7.
    run("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (7, '07', '釉料仓'), (8, '08', '压制车间')");
    for (MaterialBill kind : {MaterialBill::Receipt, MaterialBill::Issue}) {
        MaterialBillStore s(context(7), kind);
        // "1000" is stored before "999" and sorts before it as text.
        for (const auto &[no, store, at] : {std::tuple{"1000", 7, now}, {"999", 7, now.addDays(-1)}, {"1001", 8, now},
                                             {"1002", 7, QDateTime(now.date().addDays(1), QTime(0, 0))}}) {
            // Each header is written as bill would write it, but with its own date: 1000 today,
            // 999 yesterday, 1001 in store 8 today, and 1002 at tomorrow's midnight.
            run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, 10, :S)")
                    .arg(s.headerTable()),
                {{":NO", no}, {":D", Dialect::bindDate(at)}, {":S", store}});
            // Every bill gets one line of item 1, 2 × 1.5, so each row's Amt is 3.
            s.insertLine(no, {{"INVID", 1}, {"QTY", 2}, {"PRICE", 1.5}});
        }
        QueryStatement q = MaterialQueries::lines(kind);
        // The picked days up to today: the bill at the next midnight is not one of them.
        q.add(MaterialQueries::Period, now.date().addDays(-1), now.date());
        // The store filter drops 1001, and the period drops 1002.
        q.add(MaterialQueries::Store, 7);
        // The order by number comes from the server and puts 999 before 1000.
        q.order = MaterialQueries::orderByNumber(db->server());
        QStringList rows;
        QSqlQuery r = Sql::exec(db->server(), q.full(), q.binds);
        while (r.next())
            rows << r.value("BILLNO").toString().trimmed() + u'/' + r.value("StoreNm").toString().trimmed() + u'/' +
                        r.value("InvName").toString() + u'/' + QString::number(r.value("Amt").toDouble());
        QCOMPARE(rows.join(' '), QStringLiteral("999/釉料仓/底釉/3 1000/釉料仓/底釉/3"));
    }
}

QTEST_GUILESS_MAIN(TestMaterialStores)
#include "tst_materialstores.moc"
