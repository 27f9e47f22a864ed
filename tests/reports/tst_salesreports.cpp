// The sales and remittance reports on a small March whose figures are worked out by hand
// beside each expectation: which bill states count where, the voided bill and its
// negated copy, the half-open period at both ends, PIECE2BOX 0, the opening balance of a
// customer whose only activity is an old receipt, and the balance against the
// customer statement.
#include "Fixture.h"
#include "ReportCatalogue.h"
#include "ReceiptReports.h"
#include "SalesReports.h"
#include "Statements.h"

#include <QTest>
#include <memory>

namespace {

ReportRequest request(const TestDatabase &db, const char *caption, const QDate &from, const QDate &to)
{
    ReportRequest r;
    r.db = db.server();
    r.params.from = QDateTime(from, QTime(9, 30));
    r.params.to = QDateTime(to, QTime(17, 45));
    r.bounds = ReportCatalogue::boundsOf(*ReportCatalogue::find(QString::fromUtf8(caption)), r.params);
    return r;
}

// Each row as its named fields joined by blanks; numbers to four decimals, null as "-".
QStringList dump(const Rows &rows, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList v;
        for (const QString &f : fields) {
            if (rows.indexOf(f) < 0) {
                v << QStringLiteral("<no %1>").arg(f);
                continue;
            }
            const QVariant x = rows.value(r, f);
            if (x.isNull())
                v << QStringLiteral("-");
            else if (x.typeId() == QMetaType::Double)
                v << QString::number(x.toDouble(), 'g', 6);
            else
                v << x.toString();
        }
        out << v.join(u' ');
    }
    return out;
}

struct Line {
    int prod;
    int grade;
    double qty;
    double price;
    double packFee = 0;
};

} // namespace

class TestSalesReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }

    void customerSalesDay_data();
    void customerSalesDay();
    void customerAccounts();
    void accountBalanceEqualsStatement();
    void customerSalesSummary();
    void rankingByProduct();
    void rankingByCustomer();
    void salesAmountDaily();
    void remittance_data();
    void remittance();

private:
    void sell(const char *no, const char *date, int state, int cus, bool entered, double discount, double pack, double amount,
              const QList<Line> &lines) const;
    std::unique_ptr<Fixture> f;
};

void TestSalesReports::sell(const char *no, const char *date, int state, int cus, bool entered, double discount, double pack,
                            double amount, const QList<Line> &lines) const
{
    const QVariant noDate = Dialect::bindDate(QDateTime());
    f->run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, DISCONT, SELLAMT, PACKAMT, STOREID,"
                          " INACNTDATE, INACNTER) VALUES (:N, :D, 1, :S, :C, :DI, :A, :P, 1, :ID, :IS)"),
           {{":N", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at(date))}, {":S", state}, {":C", cus},
            {":DI", discount}, {":A", amount}, {":P", pack}, {":ID", entered ? Dialect::bindDate(TestBills::at(date)) : noDate},
            {":IS", entered ? QVariant(1) : QVariant(QMetaType::fromType<int>())}});
    int sno = 0;
    for (const Line &l : lines)
        f->run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, PACKFEE) VALUES (:N, :S, :I, :G, :Q, :P, :F)"),
               {{":N", QString::fromLatin1(no)}, {":S", ++sno}, {":I", l.prod}, {":G", l.grade}, {":Q", l.qty}, {":P", l.price},
                {":F", l.packFee}});
}

void TestSalesReports::init()
{
    // Kind 1 抛光砖 has six pieces a box, kind 2 仿古砖 none recorded.
    f = std::make_unique<Fixture>(DataSet::Stock, QStringLiteral("BCE"));
    f->run(QStringLiteral("UPDATE PRODKIND SET PIECE2BOX = 6 WHERE ID = 1"));
    f->run(QStringLiteral("UPDATE PRODKIND SET PIECE2BOX = 0 WHERE ID = 2"));
    f->run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, PRODKINDID) VALUES (11, 'P11', '金砖抛光', 1)"));
    f->run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '陶然建材'), (2, 'C2', '散客'), (3, 'C3', '老客户')"));

    // P7 釉面砖P7 and P11 金砖抛光 are 抛光砖, P9 釉面砖P9 仿古砖.
    sell("0901", "2025-02-10 09:00:00", 30, 1, true, 1, 0, 300, {{7, 10, 6, 50}});
    sell("0902", "2025-02-11 09:00:00", 0, 1, false, 1, 0, 999, {{7, 10, 20, 50}});  // still being entered
    sell("1001", "2025-03-01 00:00:00", 30, 1, true, 0.9, 12, 594, {{7, 10, 10, 50, 0.5}, {7, 20, 4, 40, 0.5}});
    sell("1002", "2025-03-05 10:00:00", 10, 2, false, 1, 0, 240, {{11, 10, 3, 60}, {9, 30, 2, 30}});
    sell("1003", "2025-03-05 11:00:00", 60, 1, true, 1, 0, 250, {{7, 10, 5, 50}});    // voided ...
    sell("1004", "2025-03-05 11:00:00", 60, 1, true, 1, 0, -250, {{7, 10, -5, 50}});  // ... and its negated copy
    sell("1005", "2025-03-20 09:00:00", 0, 1, false, 1, 0, 5000, {{7, 10, 100, 50}}); // still being entered
    sell("1006", "2025-03-31 23:59:59", 30, 2, true, 1, 0, 40, {{9, 20, 1, 40}});
    sell("1007", "2025-04-01 00:00:00", 30, 2, true, 1, 0, 700, {{9, 20, 7, 100}});
    sell("1008", "2025-03-15 09:00:00", 30, 2, true, 1, 0, 90, {{11, 20, 2, 45}});
    sell("1009", "2025-03-20 10:00:00", 30, 2, false, 1, 0, 70, {{9, 10, 1, 70}});    // shipped, not entered

    f->receipt("0801", "2025-02-15 10:00:00", 1, 200);
    f->receipt("0802", "2025-01-05 10:00:00", 3, 80);
    f->receipt("0803", "2025-03-10 10:00:00", 1, 500);
    f->receipt("0804", "2025-03-11 10:00:00", 1, 20, 10);
    f->receipt("0805", "2025-04-01 00:00:00", 1, 1000);
}

void TestSalesReports::customerSalesDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("rows");
    // Kind, brand (two characters of the name), customer, the grades and their total.
    QTest::newRow("first moment of the day") << QDate(2025, 3, 1) << QStringList{"抛光砖 釉面 陶然建材 10 4 0 14"};
    QTest::newRow("saved and voided bills") << QDate(2025, 3, 5)
                                            << QStringList{"仿古砖 釉面 散客 0 0 2 2", "抛光砖 釉面 陶然建材 0 0 0 0",
                                                           "抛光砖 金砖 散客 3 0 0 3"};
    QTest::newRow("last second, not the midnight after") << QDate(2025, 3, 31) << QStringList{"仿古砖 釉面 散客 0 1 0 1"};
    QTest::newRow("a bill still being entered") << QDate(2025, 2, 11) << QStringList{};
}

void TestSalesReports::customerSalesDay()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, rows);
    const ReportRows r = SalesReports::customerSalesDay(request(f->db, "客户销售日报表", day.addDays(-3), day));
    QCOMPARE(dump(*r, {"PRODKINDNM", "PRODNM", "CUSNM", "FIRSTQTY", "SECONDQTY", "THIRDQTY", "ProdQty"}), rows);
}

void TestSalesReports::customerAccounts()
{
    const ReportRows r = SalesReports::customerAccounts(request(f->db, "客户收款月报表", {2025, 3, 1}, {2025, 3, 31}));
    // C1: opening 200 - 300; boxes 10 + 4 (the voided pair cancels); 594 + 12 loading;
    //     allowance 20, paid 500; balance -100 - 606 + 20 + 500.
    // C2: saved bills 1002, 1006, 1008, 1009: boxes 4 + 3 + 2, sales 440.
    // C3: only a receipt in January, carried as its opening.
    QCOMPARE(dump(*r, {"NUMCODE", "CUSNM", "BEGINAMT", "SellQty", "SELLAMT", "PACKAMT", "SellTtlAmt", "DISAMT", "GATAMT", "BalAmt"}),
             QStringList({"C1 陶然建材 -100 14 594 12 606 20 500 -186", "C2 散客 0 9 440 0 440 0 0 -440",
                          "C3 老客户 80 0 0 0 0 0 0 80"}));
}

void TestSalesReports::accountBalanceEqualsStatement()
{
    const ReportRows r = SalesReports::customerAccounts(request(f->db, "客户收款月报表", {2025, 3, 1}, {2025, 3, 31}));
    // Customers whose saved bills are all entered in the accounts: the statement sees the same bills.
    for (int row : {0, 2}) {
        const int cus = row + 1;
        const Statement s = Statements::customer(f->db.server(), cus, {2025, 3, 1}, {2025, 3, 31});
        QCOMPARE(r->value(row, "BalAmt").toDouble(), s.closing());
        QCOMPARE(r->value(row, "BEGINAMT").toDouble(), s.opening);
    }
}

void TestSalesReports::customerSalesSummary()
{
    const ReportRows r = SalesReports::customerSalesSummary(request(f->db, "客户销售汇总表", {2025, 3, 1}, {2025, 3, 31}));
    // Amounts carry the bill's discount; loading is boxes x line fee on bills that charge it
    // (10 x 0.5 + 4 x 0.5); prices per piece amount / boxes / 6, empty without pieces per box.
    QCOMPARE(dump(*r, {"PRODKINDNM", "CUSNO", "FIRSTQTY", "FirstPrice", "FIRSTAMT", "SECONDQTY", "SecondPrice", "SECONDAMT",
                       "THIRDQTY", "ThirdPrice", "THIRDAMT", "ProdQty", "ProdPrice", "SELLAMT", "PACKAMT", "SellTtlAmt"}),
             QStringList({"仿古砖 C2 1 - 70 1 - 40 2 - 60 4 - 170 0 170",
                          "抛光砖 C1 10 7.5 450 4 6 144 0 - 0 14 7.07143 594 7 601",
                          "抛光砖 C2 3 10 180 2 7.5 90 0 - 0 5 9 270 0 270"}));
}

void TestSalesReports::rankingByProduct()
{
    const ReportRows r = SalesReports::productRanking(request(f->db, "产品销售排名表（按产品规格分类）", {2025, 3, 1}, {2025, 3, 31}));
    // Entered bills only (not 1002, 1009); within 抛光砖 the 14 boxes of P7 before the 2 of P11.
    QCOMPARE(dump(*r, {"PRODNM", "INVNO", "FIRSTQTY", "FIRSTAMT", "SECONDQTY", "SECONDAMT", "THIRDQTY", "THIRDAMT", "ProdQty", "ProdAmt"}),
             QStringList({"仿古砖 P9 0 0 1 40 0 0 1 40", "抛光砖 P7 10 450 4 144 0 0 14 594", "抛光砖 P11 0 0 2 90 0 0 2 90"}));
}

void TestSalesReports::rankingByCustomer()
{
    const ReportRows r = SalesReports::productRankingByCustomer(request(f->db, "产品销售排名表（按客户分）", {2025, 3, 1}, {2025, 3, 31}));
    // Every state, the bill in entry (1005) too; amounts without the discount (10 x 50 + 100 x 50).
    QCOMPARE(dump(*r, {"CUSNO", "CUSNM", "INVNO", "FIRSTQTY", "FIRSTAMT", "SECONDQTY", "SECONDAMT", "THIRDQTY", "THIRDAMT", "ProdQty",
                       "ProdAmt"}),
             QStringList({"C1 陶然建材 P7 110 5500 4 160 0 0 114 5660", "C2 散客 P11 3 180 2 90 0 0 5 270",
                          "C2 散客 P9 1 70 1 40 2 60 4 170"}));
}

void TestSalesReports::salesAmountDaily()
{
    const ReportRows r = SalesReports::salesAmountDaily(request(f->db, "销售金额日报表", {2025, 3, 1}, {2025, 3, 31}));
    // Shipped and entered bills only: no row for the 5th (saved, voided) or the 20th (not entered).
    QCOMPARE(dump(*r, {"BILLDATE", "SELLAMT", "TOTAL"}), QStringList({"2025/03/01 594 1", "2025/03/15 90 1", "2025/03/31 40 1"}));
}

void TestSalesReports::remittance_data()
{
    QTest::addColumn<int>("cashier");
    QTest::addColumn<int>("store");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("total");
    // One paid sale, one voided with its negated copy, one deposit, a voided order (60) and
    // one cancelled (50); the cashier holds 100 + 30 + 25.
    QTest::newRow("one cashier") << 2 << 0
                                 << QStringList{"2001 100 售 ", "2002 50 售 作废", "2003 -50 售 作废", "3001 30 订 ", "3003 25 订 作废"}
                                 << 155.0;
    QTest::newRow("one warehouse") << 0 << 2 << QStringList{"2005 70 售 "} << 70.0;
    QTest::newRow("everyone") << 0 << 0
                              << QStringList{"2001 100 售 ", "2002 50 售 作废", "2003 -50 售 作废", "2005 70 售 ", "3001 30 订 ",
                                             "3003 25 订 作废"}
                              << 225.0;
}

void TestSalesReports::remittance()
{
    QFETCH(int, cashier);
    QFETCH(int, store);
    QFETCH(QStringList, rows);
    QFETCH(double, total);
    f->run(QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME) VALUES (2, '002', '收银甲'), (3, '003', '收银乙')"));
    auto paid = [&](const char *table, const char *no, int state, int payState, int amter, const char *when, double amt, int storeId) {
        const bool sale = QByteArray(table) == "BILLSELLP";
        f->run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, PAYSTATE, %2, STOREID, AMTER, AMTDATE)"
                              " VALUES (:N, :D, 1, :S, 1, :PS, :A, :K, :C, :W)")
                   .arg(QString::fromLatin1(table), sale ? QStringLiteral("SELLAMT") : QStringLiteral("ORDERATM")),
               {{":N", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at("2025-06-09 16:00:00"))}, {":S", state},
                {":PS", payState}, {":A", amt}, {":K", storeId}, {":C", amter}, {":W", Dialect::bindDate(TestBills::at(when))}});
    };
    paid("BILLSELLP", "2001", 30, 0, 2, "2025-06-10 00:00:00", 100, 1);
    paid("BILLSELLP", "2002", 60, 0, 2, "2025-06-10 10:00:00", 50, 1);
    paid("BILLSELLP", "2003", 60, 0, 2, "2025-06-10 10:00:00", -50, 1);
    paid("BILLSELLP", "2004", 10, 1, 2, "2025-06-10 11:00:00", 60, 1);  // left on account
    paid("BILLSELLP", "2005", 30, 0, 3, "2025-06-10 12:00:00", 70, 2);
    paid("BILLSELLP", "2006", 30, 0, 2, "2025-06-11 00:00:00", 80, 1);  // the next day
    paid("BILLSELLP", "2007", 0, 0, 2, "2025-06-10 13:00:00", 90, 1);   // still being entered
    paid("BILLORDERP", "3001", 10, 0, 2, "2025-06-10 14:00:00", 30, 1);
    paid("BILLORDERP", "3002", 50, 0, 2, "2025-06-10 15:00:00", 40, 1);
    paid("BILLORDERP", "3003", 60, 0, 2, "2025-06-10 23:59:59", 25, 1);

    ReportRequest r = request(f->db, "收款员每日缴款表", {2025, 6, 10}, {2025, 6, 10});
    r.params.staffId = cashier;
    r.params.storeId = store;
    const ReportRows got = ReceiptReports::cashierRemittance(r);
    QCOMPARE(dump(*got, {"BILLNO", "AMT", "BILLKIND", "STATE"}), rows);
    double sum = 0;
    for (int i = 0; i < got->rowCount(); ++i)
        sum += got->value(i, "AMT").toDouble();
    QCOMPARE(sum, total);
    if (cashier == 2)
        QCOMPARE(got->value(0, "AMTERNM").toString(), QStringLiteral("收银甲"));
    QCOMPARE(got->value(0, "BILLDATE").toString(), QStringLiteral("25-06-09"));
}

QTEST_GUILESS_MAIN(TestSalesReports)
#include "tst_salesreports.moc"
