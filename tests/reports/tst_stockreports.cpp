// The five stock reports on a small company whose figures are worked out by hand below:
// which bills move stock, the half-open period at both ends, the warehouse filter, the
// order note, the ledger's running balance, the summary's reason columns, and the
// closing figures against the stock query's stock on hand.
#include "Fixture.h"
#include "ReportCatalogue.h"
#include "StockLedger.h"
#include "StockQueryData.h"
#include "StockReports.h"
#include "ReportSnapshot.h"
#include "Sql.h"

#include <QTest>
#include <memory>

namespace {

ReportRequest request(const TestDatabase &db, const char *caption, const QDate &from, const QDate &to, int store = 0,
                      int product = 0)
{
    ReportRequest r;
    r.db = db.server();
    r.params.from = QDateTime(from, QTime(9, 30));
    r.params.to = QDateTime(to, QTime(17, 45)); // the day pickers also hold a time
    r.params.storeId = store;
    r.params.productId = product;
    r.bounds = ReportCatalogue::boundsOf(*ReportCatalogue::find(QString::fromUtf8(caption)), r.params);
    return r;
}

// A row of a report as "key: v1 v2 ...", the named fields in turn.
QStringList dump(const Rows &rows, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList v;
        for (const QString &f : fields) {
            QVariant x = rows.value(r, f);
            if (rows.indexOf(f) < 0)
                v << QStringLiteral("<no %1>").arg(f);
            else
                v << (x.typeId() == QMetaType::Double ? QString::number(x.toDouble()) : x.toString());
        }
        out << v.join(u' ');
    }
    return out;
}

const QStringList kStockFields = {"INVNO", "COLORNO", "SIZENO", "LASTFQTY", "LASTSQTY", "LASTTQTY", "INFQTY", "INSQTY", "INTQTY",
                                  "OUTFQTY", "OUTSQTY", "OUTTQTY", "NowFQty", "NowSQty", "NowTQty", "NowTtl"};

} // namespace

class TestStockReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }

    void monthReport();
    void periodEndsAreHalfOpen();
    void warehouseFilter();
    void rowsWithNineZeroSumsDropped();
    void orderNoteListsTheLastFiveDays();
    void closingEqualsStockOnHand();
    void stocktakingList();
    void ledgerRunningBalance();
    void ledgerOfProductWithoutMovement();
    void summaryReasonColumns();
    void aRunReadsOneMoment();

private:
    void move(const char *header, const char *no, const char *date, int state, int store, int prod, int grade,
              const char *color, const char *size, double qty, const char *dspt = nullptr, int party = 1) const;
    std::unique_ptr<Fixture> f;
};

void TestStockReports::move(const char *header, const char *no, const char *date, int state, int store, int prod, int grade,
                            const char *color, const char *size, double qty, const char *dspt, int party) const
{
    const QString h = QString::fromLatin1(header);
    const QString lines = h.left(h.size() - 1) + u'C';
    const QVariant remark = dspt ? QVariant(QString::fromUtf8(dspt)) : QVariant(QMetaType::fromType<QString>());
    const QString partyCol = h == QLatin1String("TBILLINP") ? QStringLiteral("SUPPID") : QStringLiteral("CUSID");
    if (f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLNO = :NO").arg(h), {{":NO", QString::fromLatin1(no)}}).toInt() == 0)
        f->run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, DSPT, %2) VALUES (:NO, :D, 1, :S, :K, :R, :P)")
                   .arg(h, partyCol),
               {{":NO", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at(date))}, {":S", state}, {":K", store},
                {":R", remark}, {":P", party}});
    const int sno = f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLNO = :NO").arg(lines), {{":NO", QString::fromLatin1(no)}}).toInt() + 1;
    f->line(lines, QString::fromLatin1(no), sno, prod, grade, QString::fromLatin1(color), QString::fromLatin1(size), qty);
}

void TestStockReports::init()
{
    f = std::make_unique<Fixture>(DataSet::Stock, QStringLiteral("BC"));
    f->product(11, QStringLiteral("P11"), 1);
    f->product(13, QStringLiteral("P13"), 1);
    f->run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '陶然建材'), (2, 'C2', '散客')"));
    f->run(QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')"));

    // Product 7 (抛光砖 釉面砖P7), warehouse 1 unless said.
    move("TBILLINP", "1001", "2025-02-10 08:00:00", 10, 1, 7, 10, "A", "1", 100);
    move("TBILLINP", "1001", "2025-02-10 08:00:00", 10, 1, 7, 20, "A", "1", 50);
    move("BILLPRODOUTP", "2001", "2025-02-20 09:00:00", 10, 1, 7, 10, "A", "1", 10);
    move("TBILLINP", "1002", "2025-03-05 10:00:00", 20, 1, 7, 10, "A", "1", 30);
    move("TBILLINP", "1003", "2025-03-06 11:00:00", 0, 1, 7, 10, "A", "1", 999); // still being entered
    // The first and the last second of March, and the midnight after it.
    move("BILLPRODOUTP", "2004", "2025-03-01 00:00:00", 0, 2, 7, 30, "B", "2", 4, "换烂砖", 2);
    move("BILLPRODOUTP", "2002", "2025-03-31 23:59:59", 60, 1, 7, 10, "A", "1", 5, "破损");
    move("BILLPRODOUTP", "2003", "2025-04-01 00:00:00", 10, 1, 7, 10, "A", "1", 7);
    f->run(QStringLiteral("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('3001', :D, 1, 0, 1)"),
           {{":D", Dialect::bindDate(TestBills::at("2025-03-10 12:00:00"))}});
    f->run(QStringLiteral("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FOURTHQTY, COLORNO, SIZENO) VALUES ('3001', 1, 7, 3, 'A', '1')"));

    // Product 9 (仿古砖 釉面砖P9), warehouse 2: in and out within March.
    move("TBILLINP", "1004", "2025-03-02 08:00:00", 10, 2, 9, 20, "A", "1", 8);
    move("BILLPRODOUTP", "2005", "2025-03-03 08:00:00", 10, 2, 9, 20, "A", "1", 8, "降级");
    move("BILLPRODOUTP", "2006", "2025-03-15 08:00:00", 10, 2, 9, 20, "A", "1", 1, "破损了");
    // Product 11 first moves after the stocktaking day; product 13 never.
    move("TBILLINP", "1005", "2025-03-10 08:00:00", 10, 1, 11, 10, "A", "1", 6);

    // Orders of product 7 around 31 March: the 25th is six days back.
    auto order = [&](const char *no, const char *date, int grade, const char *color, const char *size, double qty) {
        f->run(QStringLiteral("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID) VALUES (:NO, :D, 1, 50, 1)"),
               {{":NO", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at(date))}});
        f->run(QStringLiteral("INSERT INTO BILLORDERC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY) VALUES (:NO, 1, 7, :G, :C, :Z, :Q)"),
               {{":NO", QString::fromLatin1(no)}, {":G", grade}, {":C", QString::fromLatin1(color)}, {":Z", QString::fromLatin1(size)}, {":Q", qty}});
    };
    order("4001", "2025-03-28 10:00:00", 20, "C", "3", 2);
    order("4002", "2025-03-25 23:59:59", 10, "A", "1", 9);
    order("4003", "2025-03-26 00:00:00", 10, "A", "1", 1);
    order("4004", "2025-04-01 00:00:00", 10, "A", "1", 5);
}

void TestStockReports::monthReport()
{
    const ReportRows rows = StockReports::productStock(request(f->db, "产品库存月报表", {2025, 3, 1}, {2025, 3, 31}));
    // The receipt in state 0 is not counted, the outbound bills in states 0 and 60 are.
    QCOMPARE(dump(*rows, kStockFields), QStringList({
        "P11 A 1 0 0 0 6 0 0 0 0 0 6 0 0 6",
        "P7 A 1 90 50 0 30 0 0 5 0 0 115 50 0 165",
        "P7 B 2 0 0 0 0 0 0 0 0 4 0 0 -4 -4",
        "P9 A 1 0 0 0 0 8 0 0 9 0 0 -1 0 -1",
    }));
    QCOMPARE(dump(*rows, {"INVNAME", "SPEC", "LastTtl", "InTtl", "OutTtl"}).at(1), QStringLiteral("釉面砖P7 600x600 140 30 5"));
}

void TestStockReports::periodEndsAreHalfOpen()
{
    // 2002 at 23:59:59 on the 31st is March's; 2003 at the midnight after is April's
    // alone: not in March's out, in April's opening and its first day's out.
    const ReportRows april = StockReports::productStock(request(f->db, "产品库存日报表", {}, {2025, 4, 1}, 1));
    QCOMPARE(dump(*april, kStockFields), QStringList({"P11 A 1 6 0 0 0 0 0 0 0 0 6 0 0 6", "P7 A 1 115 50 0 0 0 0 7 0 0 108 50 0 158"}));
    // 2004 at the first moment of March is in March, not in the day before.
    const ReportRows feb28 = StockReports::productStock(request(f->db, "产品库存日报表", {}, {2025, 2, 28}, 2));
    QCOMPARE(feb28->rowCount(), 0);
    const ReportRows mar1 = StockReports::productStock(request(f->db, "产品库存日报表", {}, {2025, 3, 1}, 2));
    QCOMPARE(dump(*mar1, kStockFields), QStringList({"P7 B 2 0 0 0 0 0 0 0 0 4 0 0 -4 -4"}));
}

void TestStockReports::warehouseFilter()
{
    const ReportRows rows = StockReports::productStock(request(f->db, "产品库存月报表", {2025, 3, 1}, {2025, 3, 31}, 2));
    QCOMPARE(dump(*rows, {"INVNO", "COLORNO", "NowTtl"}), QStringList({"P7 B -4", "P9 A -1"}));
}

void TestStockReports::rowsWithNineZeroSumsDropped()
{
    // Product 9 nets to -1 and keeps its row while it moves; in May nothing moves and its
    // opening is not zero; product 7's colour B likewise. A row whose in and out cancel
    // is still listed (product 9 in the day of its in and out, below).
    f->run(QStringLiteral("DELETE FROM BILLPRODOUTC WHERE BILLNO = '2006'"));
    const ReportRows may = StockReports::productStock(request(f->db, "产品库存月报表", {2025, 5, 1}, {2025, 5, 31}, 2));
    QCOMPARE(dump(*may, {"INVNO", "COLORNO", "NowTtl"}), QStringList({"P7 B -4"}));
    const ReportRows march = StockReports::productStock(request(f->db, "产品库存月报表", {2025, 3, 1}, {2025, 3, 31}, 2));
    QCOMPARE(dump(*march, {"INVNO", "INSQTY", "OUTSQTY", "NowTtl"}), QStringList({"P7 0 0 -4", "P9 8 8 0"}));
}

void TestStockReports::orderNoteListsTheLastFiveDays()
{
    // 26 to 31 March, every colour and size of the product, any state; the 25th and
    // 1 April are outside.
    const QString note = QStringLiteral("    陶然建材订优A/1:1    陶然建材订正C/3:2");
    const ReportRows rows = StockReports::productStock(request(f->db, "产品库存月报表", {2025, 3, 1}, {2025, 3, 31}));
    QCOMPARE(dump(*rows, {"INVNO", "COLORNO", "ORDERNOTE"}),
             QStringList({"P11 A ", "P7 A " + note, "P7 B " + note, "P9 A "}));
}

void TestStockReports::closingEqualsStockOnHand()
{
    // Every bill is dated before 2 April, so that day's closing is the stock on hand.
    for (int store : {1, 2}) {
        const ReportRows rows = StockReports::productStock(request(f->db, "产品库存日报表", {}, {2025, 4, 2}, store));
        QStringList closing;
        for (int r = 0; r < rows->rowCount(); ++r)
            closing << QStringLiteral("%1 %2/%3 %4 %5 %6").arg(rows->value(r, "INVID").toInt())
                           .arg(rows->value(r, "COLORNO").toString(), rows->value(r, "SIZENO").toString())
                           .arg(rows->value(r, "NowFQty").toDouble()).arg(rows->value(r, "NowSQty").toDouble())
                           .arg(rows->value(r, "NowTQty").toDouble());
        QStringList actual;
        for (int prod : {7, 9, 11})
            for (const StockQuery::StockRow &s : StockQuery::ActualStock(f->db.server(), prod, store))
                actual << QStringLiteral("%1 %2/%3 %4 %5 %6").arg(prod).arg(s.colorNo, s.sizeNo).arg(s.qty[0]).arg(s.qty[1]).arg(s.qty[2]);
        closing.sort();
        actual.sort();
        QCOMPARE(closing, actual);
    }
}

void TestStockReports::stocktakingList()
{
    // Stock before 6 March: product 7 120/50/-4 at 50/40/30; product 9 moved and nets to
    // zero; product 11 moves only later and product 13 never.
    const ReportRows rows = StockReports::stocktaking(request(f->db, "产品仓盘存表", {}, {2025, 3, 6}));
    QCOMPARE(dump(*rows, {"NUMCODE", "FIRSTQTY", "FirstAmt", "SECONDQTY", "SecondAmt", "THIRDQTY", "ThirdAmt", "TotalAmt"}),
             QStringList({"P7 120 6000 50 2000 -4 -120 7880", "P9 0 0 0 0 0 0 0"}));
    QCOMPARE(rows->field("TotalAmt").tag, int(TagSum));
    QVERIFY(!rows->field("INVID").visible);
    QVERIFY(!rows->field("SELLUNIT").visible);
}

void TestStockReports::ledgerRunningBalance()
{
    // 26 February to 25 March: opening 90/50/0 (2001 and 1001); then 2004 out, 1002 in
    // and 1003 in although still being entered; warehouses do not matter.
    const ReportRows rows = StockLedger::compute(request(f->db, "库存产品进出存流水帐", {2025, 2, 26}, {2025, 3, 25}, 0, 7));
    QCOMPARE(dump(*rows, {"BILLDATE", "BILLNO", "DEPNM", "FIRSTIN", "FIRSTOUT", "FIRSTBAL", "SECONDBAL", "THIRDOUT", "THIRDBAL",
                          "TtlQtyIn", "TtlQtyOut", "TtlQtyBal", "DSPT"}),
             QStringList({"  上期余额 0 0 90 50 0 0 0 0 140 ",
                          "2025-03-01 00:00 2004 散客 0 0 90 50 4 -4 0 4 136 换烂砖",
                          "2025-03-05 10:00 1002 佛山一厂 30 0 120 50 0 -4 30 0 166 ",
                          "2025-03-06 11:00 1003 佛山一厂 999 0 1119 50 0 -4 999 0 1165 "}));
    QCOMPARE(rows->value(1, "STFNM").toString(), QStringLiteral("仓管员"));
}

void TestStockReports::ledgerOfProductWithoutMovement()
{
    const ReportRows rows = StockLedger::compute(request(f->db, "库存产品进出存流水帐", {2025, 2, 26}, {2025, 3, 25}, 0, 13));
    QCOMPARE(dump(*rows, {"DEPNM", "FIRSTBAL", "SECONDBAL", "THIRDBAL", "TtlQtyBal"}), QStringList({"上期余额 0 0 0 0"}));
}

void TestStockReports::summaryReasonColumns()
{
    // "破损了" is out but no reason; the reasons are part of the out columns.
    const ReportRows rows = StockReports::stockSummary(request(f->db, "产品库存汇总月报表", {2025, 3, 1}, {2025, 3, 31}));
    QCOMPARE(dump(*rows, {"PRODKINDNM", "TRADEMARK", "LASTQTY", "INFQTY", "INSQTY", "InTtl", "OUTFQTY", "OUTSQTY", "OUTTQTY",
                          "OutTtl", "NOWQTY", "FOURTHQTY", "WASTEQTY", "CHANGEQTY", "DEGRADEQTY", "OTHQTY"}),
             QStringList({"仿古砖 釉面砖P9 0 0 8 8 0 9 0 9 -1 0 0 0 8 0",
                          "抛光砖 釉面砖P11 0 6 0 6 0 0 0 0 6 0 0 0 0 0",
                          "抛光砖 釉面砖P7 140 30 0 30 5 0 4 9 161 3 5 4 0 0"}));
}

void TestStockReports::aRunReadsOneMoment()
{
    // Another workstation ships goods between two statements of a run: the run's second
    // statement still sees the stock of its first.
    const QSqlDatabase other = f->db.openServerConnection(QStringLiteral("other"));
    const QString stock = QStringLiteral("SELECT SUM(FIRSTQTY) FROM PRODSTOCK WHERE PRODID = 7");
    const QString lines = QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTC");
    ReportSnapshot snapshot(f->db.server());
    const double before = Sql::scalar(f->db.server(), stock).toDouble();
    const int linesBefore = Sql::scalar(f->db.server(), lines).toInt();
    Sql::run(other, QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('2999', :D, 1, 10, 1)"),
             {{":D", Dialect::bindDate(TestBills::at("2025-03-20 10:00:00"))}});
    Sql::run(other, QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY) VALUES ('2999', 1, 7, 10, 'A', '1', 3)"));
    QCOMPARE(Sql::scalar(f->db.server(), lines).toInt(), linesBefore);
    QCOMPARE(Sql::scalar(f->db.server(), stock).toDouble(), before);
    snapshot.finish();
    QCOMPARE(Sql::scalar(f->db.server(), stock).toDouble(), before - 3);
}

QTEST_GUILESS_MAIN(TestStockReports)
#include "tst_stockreports.moc"
