// The cost and profit reports on a small period (26 February to 25 March 2025) whose
// costs are worked out by hand below: which sales, outbound bills and receipts count,
// the weighted purchase price, the outbound value shared by quantity, unit prices of
// zero quantities, the operator's working rows (one whole run, bound staff numbers),
// and the trial demo company's profit against a recomputation from its bills.
#include "CostReports.h"
#include "DemoCompany.h"
#include "Fixture.h"
#include "ReportCatalogue.h"
#include "ReportChecks.h"

#include <QHash>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Builds a request for the report captioned caption, for the given staff number and period. The
// caption must be one the catalogue knows, because the result of find is dereferenced. The bounds
// come from the catalogue entry: bill 7006 at 23:59:59 on 25 March counts, while 6005 and 7007 at
// midnight on 26 March do not.
ReportRequest request(const TestDatabase &db, const char *caption, const QString &staffNo = QStringLiteral("001"),
                      const QDate &from = {2025, 2, 26}, const QDate &to = {2025, 3, 25})
{
    ReportRequest r;
    r.db = db.server();
    r.params.from = QDateTime(from, QTime(8, 0));
    r.params.to = QDateTime(to, QTime(8, 0));
    r.bounds = ReportCatalogue::boundsOf(*ReportCatalogue::find(QString::fromUtf8(caption)), r.params);
    r.staffNo = staffNo;
    return r;
}

// Turns each row into one string of the given fields separated by spaces. Null prints as "-", and
// doubles print with up to 8 significant digits, so 528/40 appears as 13.2.
QStringList dump(const Rows &rows, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList v;
        for (const QString &f : fields) {
            const QVariant x = rows.value(r, f);
            v << (x.isNull() ? QStringLiteral("-") : x.typeId() == QMetaType::Double ? QString::number(x.toDouble(), 'g', 8) : x.toString());
        }
        out << v.join(u' ');
    }
    return out;
}

// kCostRows lists its values in this same order. For P7, the 660 that left is shared by quantity:
// 660 × 40/50 = 528 sold and 132 given away, both at 13.2.
const QStringList kCostFields = {"NUMCODE", "PRODCLS", "LASTQTY", "LASTAMT", "LASTPRICE", "INQTY", "INAMT", "INPRICE", "OUTQTY",
                                 "OUTAMT", "OUTPRICE", "OTHERQTY", "OTHERAMT", "REMAINQTY", "REMAINAMT", "REMAINPRICE"};
// P7: opening 100 - 30 at 10; in 50 at 16; price before the end (1000 + 800) / 150 = 12;
//     closing 70 x 12 = 840; what left 700 + 800 - 840 = 660, shared 40 : 10.
// P9: in 20 at 30, 2 given away: closing 18 x 30, what left 60 all other outbound.
// P11: only an opening of 40 at 5: nothing left, every outbound price 0.
const QStringList kCostRows = {"P7 10 70 700 10 50 800 16 40 528 13.2 10 132 70 840 12",
                               "P9 20 0 0 0 20 600 30 0 0 30 2 60 18 540 30",
                               "P11 10 40 200 5 0 0 0 0 0 0 0 0 40 200 5"};

} // namespace

class TestCostReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }

    void monthlyProfit();
    void unenteredSalesListedBeforeTheRun();
    void stockCost();
    void stockCostValuesAsGetTotalAmt();
    void stockCostRunsReplaceTheOperatorsRows();
    void staffNumbers_data();
    void staffNumbers();
    void otherOutbound_data();
    void otherOutbound();
    void trialCompanyProfit();

private:
    void bill(const char *header, const char *no, const char *date, int state, QList<std::tuple<int, int, double, double>> lines,
              const QVariantMap &extra = {}) const;
    // Created fresh in init and dropped in cleanup, so every test sees exactly the bills listed in
    // init.
    std::unique_ptr<Fixture> f;
};

// Inserts a header into table header: number, date, biller 1, state, plus each extra column. It
// then inserts the lines into the table whose name swaps the last letter for C (TBILLINP becomes
// TBILLINC), numbered from 1. Each tuple is product id, class, quantity and price.
void TestCostReports::bill(const char *header, const char *no, const char *date, int state,
                           QList<std::tuple<int, int, double, double>> lines, const QVariantMap &extra) const
{
    // The column list and the placeholder list grow together, so each extra key becomes both a
    // column and its ":key" binding.
    QString cols = QStringLiteral("BILLNO, BILLDATE, BILLER, BILLSTATE"), vals = QStringLiteral(":NO, :D, 1, :S");
    QVariantMap binds{{":NO", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at(date))}, {":S", state}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        cols += QStringLiteral(", ") + it.key();
        vals += QStringLiteral(", :") + it.key();
        binds.insert(u':' + it.key(), it.value());
    }
    Sql::exec(f->db.server(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QString::fromLatin1(header), cols, vals), binds);
    const QString h = QString::fromLatin1(header);
    int sno = 0;
    for (const auto &[prod, grade, qty, price] : lines)
        f->line(h.left(h.size() - 1) + u'C', QString::fromLatin1(no), ++sno, prod, grade, QStringLiteral("A"), QStringLiteral("1"), qty,
                price);
}

void TestCostReports::init()
{
    f = std::make_unique<Fixture>(DataSet::Stock, QStringLiteral("BC"));
    f->run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, PRODKINDID) VALUES (11, 'P11', '金砖抛光', 1), (13, 'P13', '无价砖', 1)"));
    // Only receipts in state 20 with both acceptance fields set feed the purchase price. The
    // acceptance date may fall after the period, since only the bill date is compared.
    const QVariantMap accepted{{"APPSTF", 1}, {"APPDATE", Dialect::bindDate(TestBills::at("2025-03-26 09:00:00"))}};
    // Dated before the period, this receipt gives P7 its opening of 100 at 10 and P11 its opening
    // of 40 at 5.
    bill("TBILLINP", "6001", "2025-01-10 08:00:00", 20, {{7, 10, 100, 10}, {11, 10, 40, 5}}, accepted);
    bill("TBILLINP", "6002", "2025-03-01 08:00:00", 20, {{7, 10, 50, 16}}, accepted);
    bill("TBILLINP", "6003", "2025-03-02 08:00:00", 30, {{7, 10, 1000, 100}}, accepted); // accepted, but not in state 20
    bill("TBILLINP", "6004", "2025-03-03 08:00:00", 20, {{7, 10, 500, 1}});              // not accepted
    bill("TBILLINP", "6005", "2025-03-26 00:00:00", 20, {{7, 10, 10, 1000}}, accepted);  // the midnight after the period
    bill("TBILLINP", "6006", "2025-03-05 08:00:00", 20, {{9, 20, 20, 30}}, accepted);

    // A null of string type for BILLSELLNO marks an outbound bill that belongs to no sale, which
    // is the other outbound the reports charge separately.
    auto out = [](const char *sellNo, const char *dspt, int store) {
        return QVariantMap{{"BILLSELLNO", sellNo ? QVariant(QString::fromLatin1(sellNo)) : QVariant(QMetaType::fromType<QString>())},
                           {"DSPT", QString::fromUtf8(dspt)}, {"STOREID", store}};
    };
    // This is outbound before the period, so P7 opens at 100 − 30 = 70.
    bill("BILLPRODOUTP", "7001", "2025-02-01 08:00:00", 10, {{7, 10, 30, 0}}, out("0001", "", 1));
    bill("BILLPRODOUTP", "7002", "2025-03-10 08:00:00", 10, {{7, 10, 40, 0}}, out("1001", "", 1));
    // Bills 7003 and 7006 together make P7's 10 given away as breakage.
    bill("BILLPRODOUTP", "7003", "2025-03-12 08:00:00", 10, {{7, 10, 8, 0}}, out(nullptr, "破损", 1));
    bill("BILLPRODOUTP", "7004", "2025-03-13 08:00:00", 0, {{7, 10, 100, 0}}, out(nullptr, "破损", 1)); // still being entered
    bill("BILLPRODOUTP", "7005", "2025-03-14 08:00:00", 10, {{9, 20, 2, 0}}, out(nullptr, "样品", 2));
    bill("BILLPRODOUTP", "7006", "2025-03-25 23:59:59", 10, {{7, 10, 2, 0}}, out(nullptr, "破损", 1));
    bill("BILLPRODOUTP", "7007", "2025-03-26 00:00:00", 10, {{7, 10, 5, 0}}, out(nullptr, "破损", 1));

    // DISCONT scales every line price, so 20 × 0.9 = 18 for bill 1001. Only sales in state 30 that
    // are entered (INACNTER and INACNTDATE set) count.
    auto sale = [](bool entered, double discount) {
        QVariantMap m{{"DISCONT", discount}, {"CUSID", 1}};
        if (entered) {
            m.insert("INACNTER", 1);
            m.insert("INACNTDATE", Dialect::bindDate(TestBills::at("2025-03-25 18:00:00")));
        }
        return m;
    };
    bill("BILLSELLP", "1001", "2025-03-10 08:00:00", 30, {{7, 10, 40, 20}}, sale(true, 0.9));
    bill("BILLSELLP", "1002", "2025-03-11 08:00:00", 30, {{9, 20, 5, 50}}, sale(false, 1)); // not entered
    bill("BILLSELLP", "1003", "2025-03-12 08:00:00", 10, {{9, 20, 6, 50}}, sale(true, 1));  // not shipped
    bill("BILLSELLP", "1004", "2025-03-20 08:00:00", 30, {{9, 20, 3, 40}, {13, 30, 1, 60}}, sale(true, 1));
}

void TestCostReports::monthlyProfit()
{
    // GAINAMT is sales less the cost of what was sold less the cost of what was given away: P9 120
    // − 90 − 60 = −30, P7 720 − 480 − 120 = 120.
    const ReportRows r = CostReports::monthlyProfit(request(f->db, "每月销售利润表"));
    // P9: 3 sold at 40 cost 30 each, 2 given away; P7: 40 at 20 x 0.9, cost 12, 10 given
    // away; P13 has no purchase price: empty costs, the profit its sales.
    QCOMPARE(dump(*r, {"KNAME", "PRODCLS", "NUMCODE", "SELLQTY", "SELLPRICE", "SELLAMT", "INPRICE", "INAMT", "POQTY", "POAMT", "GAINAMT"}),
             QStringList({"仿古砖 20 P9 3 40 120 30 90 2 60 -30", "抛光砖 10 P7 40 18 720 12 480 10 120 120",
                          "抛光砖 30 P13 1 60 60 - - - - 60"}));
}

void TestCostReports::unenteredSalesListedBeforeTheRun()
{
    // Of the sales in the period, only 1002 is shipped (state 30) yet not entered. Bill 1003 is
    // entered but only in state 10.
    QCOMPARE(ReportChecks::unenteredSales(f->db.server(), request(f->db, "每月销售利润表").bounds), QStringList({"1002"}));
}

void TestCostReports::stockCost()
{
    const ReportRows r = CostReports::stockCost(request(f->db, "产品库存成本表"));
    QCOMPARE(dump(*r, kCostFields), kCostRows);
    QCOMPARE(r->value(0, "KNAME").toString(), QStringLiteral("釉面砖P7")); // grouped by product name
}

// The report prices the opening and closing itself, in one pass over the receipts; the
// database's GetTotalAmt is the rule it must agree with, row by row.
void TestCostReports::stockCostValuesAsGetTotalAmt()
{
    const ReportRequest req = request(f->db, "产品库存成本表");
    // The run leaves its rows in PRODCOSTTEMP under staff number 001, and those rows are what is
    // read back below.
    CostReports::stockCost(req);
    const bool sqlite = Dialect::isSqlite(f->db.server());
    // On the server dialect other than SQLite the bound dates are cast to TIMESTAMP for
    // GetTotalAmt.
    const QString from = sqlite ? QStringLiteral(":DFROM") : QStringLiteral("CAST(:DFROM AS TIMESTAMP)");
    const QString to = sqlite ? QStringLiteral(":DTO") : QStringLiteral("CAST(:DTO AS TIMESTAMP)");
    QSqlQuery q = Sql::exec(f->db.server(),
                            QStringLiteral("SELECT NUMCODE, LASTAMT, GetTotalAmt(INVID, PRODCLS, LASTQTY, %1), REMAINAMT,"
                                           " GetTotalAmt(INVID, PRODCLS, REMAINQTY, %2) FROM PRODCOSTTEMP WHERE STFNO = '001'")
                                .arg(from, to),
                            {{":DFROM", Dialect::bindDate(req.bounds.from)}, {":DTO", Dialect::bindDate(req.bounds.to)}});
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString no = q.value(0).toString().trimmed();
        // One is added to both sides because qFuzzyCompare fails against an exact zero, such as
        // P9's opening amount of 0.
        QVERIFY2(qFuzzyCompare(1 + q.value(1).toDouble(), 1 + q.value(2).toDouble()), qPrintable(no + QStringLiteral(" opening")));
        QVERIFY2(qFuzzyCompare(1 + q.value(3).toDouble(), 1 + q.value(4).toDouble()), qPrintable(no + QStringLiteral(" closing")));
    }
    // The expected rows are P7, P9 and P11. P13 has no receipts and gets no row.
    QCOMPARE(rows, 3);
}

void TestCostReports::stockCostRunsReplaceTheOperatorsRows()
{
    auto held = [&](const char *staffNo) {
        return f->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODCOSTTEMP WHERE STFNO = :N"), {{":N", QString::fromLatin1(staffNo)}}).toInt();
    };
    f->run(QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME) VALUES (2, '002', '会计')"));
    // From 26 January to 25 February, P7 is 100 − 30 = 70 and P11 is 40, which makes two rows.
    CostReports::stockCost(request(f->db, "产品库存成本表", "002", {2025, 1, 26}, {2025, 2, 25}));
    QCOMPARE(held("002"), 2);

    // The same operator again, over another period: the second run only.
    CostReports::stockCost(request(f->db, "产品库存成本表"));
    // The first run's three rows must be replaced rather than added to, so the count stays at 3,
    // not 6.
    const ReportRows second = CostReports::stockCost(request(f->db, "产品库存成本表"));
    QCOMPARE(dump(*second, kCostFields), kCostRows);
    QCOMPARE(held("001"), 3);
    // Another operator's rows stay as that operator's run left them.
    QCOMPARE(held("002"), 2);
    const ReportRows other = CostReports::stockCost(request(f->db, "产品库存成本表", "002", {2025, 1, 26}, {2025, 2, 25}));
    QCOMPARE(dump(*other, {"NUMCODE", "LASTQTY", "INQTY", "OUTQTY", "REMAINQTY"}), QStringList({"P7 100 0 30 70", "P11 40 0 0 40"}));
    QCOMPARE(held("001"), 3);
}

void TestCostReports::staffNumbers_data()
{
    QTest::addColumn<QString>("staffNo");
    QTest::addColumn<QString>("stored");
    // A quote, padding blanks and a statement terminator followed by a comment all have to reach
    // the table intact. Only the blanks are dropped.
    QTest::newRow("a quote") << "O'1" << "O'1";
    QTest::newRow("blanks around it") << " 007  " << "007";
    QTest::newRow("a statement's end") << "';--" << "';--";
}

void TestCostReports::staffNumbers()
{
    QFETCH(QString, staffNo);
    QFETCH(QString, stored);
    const ReportRows r = CostReports::stockCost(request(f->db, "产品库存成本表", staffNo));
    QCOMPARE(dump(*r, kCostFields), kCostRows);
    // Written and read under one key, the staff number without its blanks.
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODCOSTTEMP WHERE STFNO = :N"), {{":N", stored}}).toInt(), 3);
}

void TestCostReports::otherOutbound_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QStringList>("rows");
    // Never the outbound of a sale (7002); 7004 is still being entered, 7007 after the period.
    QTest::newRow("every warehouse") << 0 << QStringList{"样品 仿古砖 20 P9 2 30 60", "破损 抛光砖 10 P7 10 12 120"};
    QTest::newRow("warehouse 1") << 1 << QStringList{"破损 抛光砖 10 P7 10 12 120"};
}

void TestCostReports::otherOutbound()
{
    QFETCH(int, store);
    QFETCH(QStringList, rows);
    ReportRequest r = request(f->db, "其它出仓成本表");
    // A store of 0 means every warehouse.
    r.params.storeId = store;
    const ReportRows got = CostReports::otherOutboundCost(r);
    QCOMPARE(dump(*got, {"DSPT", "KNAME", "PRODCLS", "NUMCODE", "POQTY", "INPRICE", "OTHERAMT"}), rows);
}

void TestCostReports::trialCompanyProfit()
{
    TestDatabase db;
    TDM dm;
    dm.setConnections(db.server(), db.local());
    // This is the trial-scale demo company with seed 7. The period is the default 26th-to-25th one
    // around the current time, so the company's bills must fall within it.
    DemoCompany(dm, DemoScale::trial(), 7).make();
    const DateDefaults d = ReportPeriod::defaults(Dates::From26To25, QDateTime::currentDateTime());
    ReportRequest req;
    req.db = db.server();
    req.params.from = d.from;
    req.params.to = d.to;
    req.bounds = ReportCatalogue::boundsOf(*ReportCatalogue::find("每月销售利润表"), req.params);
    const ReportRows rows = CostReports::monthlyProfit(req);
    double sales = 0, gain = 0;
    for (int i = 0; i < rows->rowCount(); ++i) {
        sales += rows->value(i, "SELLAMT").toDouble();
        gain += rows->value(i, "GAINAMT").toDouble();
    }

    // The same figures from the bills, line by line, without the report's statement.
    using Key = QPair<int, int>;
    const QDateTime from = req.bounds.from, to = req.bounds.to;
    auto inPeriod = [&](const QVariant &v) {
        const QDateTime t = Dialect::readDate(v);
        return t >= from && t < to;
    };
    // Each entry maps (product id, class) to the amount and quantity of accepted state-20 receipts
    // dated before the period end, opening stock included.
    QHash<Key, QPair<double, double>> bought; // amount, quantity
    QSqlQuery q(db.server());
    QVERIFY(q.exec("SELECT P.BILLSTATE, P.APPSTF, P.APPDATE, P.BILLDATE, C.INVID, C.PRODCLS, C.QTY, C.PRICE FROM TBILLINP P, TBILLINC C"
                   " WHERE P.BILLNO = C.BILLNO"));
    while (q.next())
        if (q.value(0).toInt() == 20 && !q.value(1).isNull() && !q.value(2).isNull() && Dialect::readDate(q.value(3)) < to) {
            auto &b = bought[{q.value(4).toInt(), q.value(5).toInt()}];
            b.first += q.value(6).toDouble() * q.value(7).toDouble();
            b.second += q.value(6).toDouble();
        }
    // The weighted purchase price, 0 when the product has no receipts or their quantity is 0. For
    // P7 in init, that is (1000 + 800) / 150 = 12.
    auto price = [&](const Key &k) { return bought.contains(k) && bought[k].second != 0 ? bought[k].first / bought[k].second : 0.0; };
    double expectSales = 0, expectCost = 0;
    int soldLines = 0;
    QVERIFY(q.exec("SELECT P.BILLSTATE, P.INACNTER, P.INACNTDATE, P.BILLDATE, P.DISCONT, C.INVID, C.PRODCLS, C.QTY, C.PRICE"
                   " FROM BILLSELLP P, BILLSELLC C WHERE P.BILLNO = C.BILLNO"));
    while (q.next())
        if (q.value(0).toInt() == 30 && !q.value(1).isNull() && !q.value(2).isNull() && inPeriod(q.value(3))) {
            const double qty = q.value(7).toDouble();
            expectSales += q.value(8).toDouble() * q.value(4).toDouble() * qty;
            expectCost += qty * price({q.value(5).toInt(), q.value(6).toInt()});
            ++soldLines;
        }
    QVERIFY(q.exec("SELECT P.BILLSTATE, P.BILLSELLNO, P.BILLDATE, C.INVID, C.PRODCLS, C.QTY FROM BILLPRODOUTP P, BILLPRODOUTC C"
                   " WHERE P.BILLNO = C.BILLNO"));
    // Other outbound (state 10 or above, no sale number, in the period) adds its cost, just as it
    // lowers the report's gain.
    while (q.next())
        if (q.value(0).toInt() >= 10 && q.value(1).isNull() && inPeriod(q.value(2)))
            expectCost += q.value(5).toDouble() * price({q.value(3).toInt(), q.value(4).toInt()});
    // This guards against an empty period, where both sides would agree at zero.
    QVERIFY2(soldLines > 20, "the trial company sells in the period");
    QVERIFY(qAbs(sales - expectSales) < 0.005);
    QVERIFY2(qAbs(gain - (expectSales - expectCost)) < 0.01, qPrintable(QStringLiteral("%1 against %2").arg(gain).arg(expectSales - expectCost)));
}

// The reports need no window, so the application is created without GUI.
QTEST_GUILESS_MAIN(TestCostReports)
#include "tst_costreports.moc"
