// The stock figures of one product: stock on hand per warehouse, its all-warehouse
// totals, and the sellable stock computed from receipts, outbound bills and sales.
#include "TestBills.h"
#include "StockQueryData.h"

#include <QTest>
#include <memory>

using namespace StockQuery;

namespace {
// Renders each row as colour/size followed by its three grade quantities, so a row without a
// colour starts with a slash. In the tests below, the three columns follow grades 10, 20 and 30.
QStringList text(const QList<StockRow> &rows)
{
    QStringList out;
    for (const StockRow &r : rows)
        out << QStringLiteral("%1/%2 %3 %4 %5").arg(r.colorNo, r.sizeNo).arg(r.qty[0]).arg(r.qty[1]).arg(r.qty[2]);
    return out;
}
} // namespace

class TestStockQuery : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a fresh database holding products 7 and 8. The bill builder is made on that
    // database, so cleanup resets it before the database.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        bills = std::make_unique<TestBills>(*db);
        bills->product(7, "P7");
        bills->product(8, "P8");
    }
    void cleanup()
    {
        bills.reset();
        db.reset();
    }

    void saleStaysCountedOnceThroughShippingAndUndo();
    void whichBillsCount_data();
    void whichBillsCount();
    void actualStockAndAllWarehouseTotals();
    void roundedTotals_data();
    void roundedTotals();

private:
    // Sellable stock of product 7, with one list per shown warehouse: index 0 is warehouse 1, 1 is
    // warehouse 2 and 2 is warehouse 3.
    std::array<QList<StockRow>, 3> sellable() const { return SellableStock(db->server(), 7); }
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestBills> bills;
};

void TestStockQuery::saleStaysCountedOnceThroughShippingAndUndo()
{
    const TestBills &b = *bills;
    b.bill("TBILLINP", "1001", 10, 1);
    b.line("TBILLINC", "1001", 1, 7, 10, "A1", "S1", 100);
    b.bill("BILLSELLP", "2001", 10, 1);
    b.line("BILLSELLC", "2001", 1, 7, 10, "A1", "S1", 30);
    // A receipt of 100 and a saved sale of 30 leave 70 sellable, while on-hand stock stays at 100.
    QCOMPARE(text(sellable()[0]), QStringList({"A1/S1 70 0 0"}));
    QCOMPARE(text(ActualStock(db->server(), 7, 1)), QStringList({"A1/S1 100 0 0"}));

    // Shipping: the outbound bill takes over the reduction from the sale.
    b.bill("BILLPRODOUTP", "3001", 10, 1);
    b.line("BILLPRODOUTC", "3001", 1, 7, 10, "A1", "S1", 30);
    b.setState("BILLSELLP", "2001", 30);
    // Sellable stays at 70 because the shipped sale (state 30) no longer counts and the outbound
    // 30 does. On-hand stock drops to 70.
    QCOMPARE(text(sellable()[0]), QStringList({"A1/S1 70 0 0"}));
    QCOMPARE(text(ActualStock(db->server(), 7, 1)), QStringList({"A1/S1 70 0 0"}));

    // Undo: a negated outbound bill and the sale saved again.
    b.bill("BILLPRODOUTP", "3002", 10, 1);
    b.line("BILLPRODOUTC", "3002", 1, 7, 10, "A1", "S1", -30);
    b.setState("BILLSELLP", "2001", 10);
    // Sellable is 100 - 30 + 30 - 30 = 70: the sale counts again, along with both outbound bills.
    // On-hand stock returns to 100.
    QCOMPARE(text(sellable()[0]), QStringList({"A1/S1 70 0 0"}));
    QCOMPARE(text(ActualStock(db->server(), 7, 1)), QStringList({"A1/S1 100 0 0"}));

    // Selling more than was received goes negative.
    b.bill("BILLSELLP", "2002", 10, 1);
    b.line("BILLSELLC", "2002", 1, 7, 10, "A1", "S1", 80);
    // 70 - 80 = -10.
    QCOMPARE(text(sellable()[0]), QStringList({"A1/S1 -10 0 0"}));
}

void TestStockQuery::whichBillsCount_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("store");
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("warehouse2"); // sellable rows of warehouse 2 afterwards

    // Warehouse 2 starts with a confirmed receipt of 50 boxes of grade 20, colour A1/S1.
    const QStringList base = {"A1/S1 0 50 0"};
    // Sales and receipts being edited (state 0) change nothing. A saved sale takes 5 off. Shipped
    // or voided sales, and sales of another warehouse or product, leave the base.
    QTest::newRow("sale being edited") << "BILLSELLP" << 0 << 2 << 20 << 7 << base;
    QTest::newRow("sale saved") << "BILLSELLP" << 10 << 2 << 20 << 7 << QStringList({"A1/S1 0 45 0"});
    QTest::newRow("sale shipped") << "BILLSELLP" << 30 << 2 << 20 << 7 << base;
    QTest::newRow("sale voided") << "BILLSELLP" << 60 << 2 << 20 << 7 << base;
    QTest::newRow("sale of another warehouse") << "BILLSELLP" << 10 << 1 << 20 << 7 << base;
    QTest::newRow("sale of another product") << "BILLSELLP" << 10 << 2 << 20 << 8 << base;
    QTest::newRow("receipt being edited") << "TBILLINP" << 0 << 2 << 20 << 7 << base;
    QTest::newRow("receipt by keeper") << "TBILLINP" << 10 << 2 << 20 << 7 << QStringList({"A1/S1 0 55 0"});
    // A receipt in finance state 20 of grade 30 adds 5 to the third column.
    QTest::newRow("receipt by finance") << "TBILLINP" << 20 << 2 << 30 << 7 << QStringList({"A1/S1 0 50 5"});
    // Unlike sales and receipts, an outbound bill counts while still in state 0, taking 5 off
    // grade 10.
    QTest::newRow("outbound being edited") << "BILLPRODOUTP" << 0 << 2 << 10 << 7 << QStringList({"A1/S1 -5 50 0"});
    QTest::newRow("grade outside the three") << "TBILLINP" << 10 << 2 << 40 << 7 << base;
}

void TestStockQuery::whichBillsCount()
{
    QFETCH(QString, header);
    QFETCH(int, state);
    QFETCH(int, store);
    QFETCH(int, grade);
    QFETCH(int, product);
    QFETCH(QStringList, warehouse2);
    const TestBills &b = *bills;
    b.bill("TBILLINP", "1001", 20, 2);
    b.line("TBILLINC", "1001", 1, 7, 20, "A1", "S1", 50);

    // The line table's name is the header's with its last letter changed to C, as in BILLSELLP to
    // BILLSELLC.
    QString lines = header;
    lines.back() = u'C';
    b.bill(header, "5001", state, store);
    b.line(lines, "5001", 1, product, grade, "A1", "S1", 5);
    // A line of a product that is not in the product table is never counted.
    b.line(lines, "5001", 2, 99, grade, "A1", "S1", 1000);

    const auto s = sellable();
    QCOMPARE(text(s[1]), warehouse2);
    // Warehouse 3 has no bills here, so its list is empty.
    QVERIFY(s[2].isEmpty());
}

void TestStockQuery::actualStockAndAllWarehouseTotals()
{
    const TestBills &b = *bills;
    b.bill("TBILLINP", "1001", 10, 1);
    b.line("TBILLINC", "1001", 1, 7, 10, "B2", "S1", 10);
    b.line("TBILLINC", "1001", 2, 7, 20, "A1", "S2", 4);
    b.bill("TBILLINP", "1002", 20, 3);
    b.line("TBILLINC", "1002", 1, 7, 30, QVariant(), "S1", 6);
    b.bill("TBILLINP", "1003", 10, 5); // a warehouse the query does not show
    b.line("TBILLINC", "1003", 1, 7, 10, "A1", "S1", 1);

    QCOMPARE(text(ActualStock(db->server(), 7, 1)), QStringList({"A1/S2 0 4 0", "B2/S1 10 0 0"}));
    QVERIFY(ActualStock(db->server(), 7, 2).isEmpty());
    QCOMPARE(text(ActualStock(db->server(), 7, 3)), QStringList({"/S1 0 0 6"}));
    // Totals cover every warehouse, the unshown one included. Grade 10 sums 10 from warehouse 1
    // and 1 from warehouse 5 to give 11. Product 8 has nothing.
    QCOMPARE(ActualTotals(db->server(), 7), (GradeQty{11, 4, 6}));
    QCOMPARE(ActualTotals(db->server(), 8), (GradeQty{0, 0, 0}));

    // A sale without a colour pairs with the stock row the receipt without one made.
    b.bill("BILLSELLP", "2001", 10, 3);
    b.line("BILLSELLC", "2001", 1, 7, 30, "", "S1", 2);
    // 6 - 2 = 4 in grade 30.
    QCOMPARE(text(sellable()[2]), QStringList({"/S1 0 0 4"}));
    QCOMPARE(StoreName(db->server(), 3), QStringLiteral("厂提"));
    // A warehouse with no name gives an empty string.
    QCOMPARE(StoreName(db->server(), 4), QString());
}

void TestStockQuery::roundedTotals_data()
{
    QTest::addColumn<QList<double>>("rows");
    QTest::addColumn<double>("total");
    QTest::newRow("1.4 + 1.6") << QList<double>{1.4, 1.6} << 3.0;
    QTest::newRow("halves round away from zero") << QList<double>{0.5, -2.5} << -2.0;
    QTest::newRow("no rows") << QList<double>{} << 0.0;
}

void TestStockQuery::roundedTotals()
{
    QFETCH(QList<double>, rows);
    QFETCH(double, total);
    QList<StockRow> r;
    // Each row has v in grade 10 and 2v in grade 30. Only the first two totals are checked: 1.4
    // and 1.6 give 3.0, 0.5 and -2.5 give -2.0, and no rows give 0.
    for (double v : rows)
        r.append({QString(), QString(), {v, 0, v * 2}});
    const GradeQty t = RoundedTotals(r);
    QCOMPARE(t[0], total);
    QCOMPARE(t[1], 0.0);
}

QTEST_GUILESS_MAIN(TestStockQuery)
#include "tst_stockquery.moc"
