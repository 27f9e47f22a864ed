// The supplier summaries and the haulage list on a small March: which receipts count
// (accepted and in state 20 on for the summaries, every state for the haulage), the
// derived columns of both summaries, prices per piece 0 where a kind has no pieces per
// box, loading fees only of bills that charge them, and the haulage list's order.
#include "Fixture.h"
#include "ReportCatalogue.h"
#include "SupplierReports.h"

#include <QTest>
#include <memory>

namespace {

ReportRequest request(const TestDatabase &db, const char *caption)
{
    ReportRequest r;
    r.db = db.server();
    r.params.from = QDateTime(QDate(2025, 3, 1), QTime(9, 30));
    r.params.to = QDateTime(QDate(2025, 3, 31), QTime(9, 30));
    r.bounds = ReportCatalogue::boundsOf(*ReportCatalogue::find(QString::fromUtf8(caption)), r.params);
    return r;
}

QStringList dump(const Rows &rows, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList v;
        for (const QString &f : fields) {
            const QVariant x = rows.value(r, f);
            v << (x.isNull() ? QStringLiteral("-") : x.typeId() == QMetaType::Double ? QString::number(x.toDouble(), 'g', 6) : x.toString());
        }
        out << v.join(u' ');
    }
    return out;
}

const QStringList kSummaryFields = {"PRODKINDNM", "CUSNO", "FIRSTQTY", "FirstPrice", "FIRSTAMT", "SECONDQTY", "SecondPrice",
                                    "SECONDAMT", "THIRDQTY", "ThirdPrice", "THIRDAMT", "ProdQty", "ProdPrice", "SELLAMT", "PACKAMT",
                                    "SellTtlAmt"};

// By hand: P7 (抛光砖, six pieces a box) and P9 (仿古砖, none recorded).
const QString kFoshanGlazed = QStringLiteral("仿古砖 S1 0 0 0 4 0 100 0 0 0 4 0 100 3 103");
const QString kFoshanPolished = QStringLiteral("抛光砖 S1 10 3.33333 200 0 0 0 5 1.66667 50 15 2.77778 250 15 265");
const QString kJiangxiGlazed = QStringLiteral("仿古砖 S2 1 0 30 0 0 0 0 0 0 1 0 30 0 30");
const QString kJiangxiPolished = QStringLiteral("抛光砖 S2 2 3.66667 44 0 0 0 0 0 0 2 3.66667 44 0 44");

} // namespace

class TestSupplierReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }

    void byProduct();
    void bySupplierComputesTheDerivedColumns();
    void haulage();

private:
    void receive(const char *no, const char *date, int state, bool accepted, int sup, int transport, double pack,
                 const QList<std::tuple<int, int, double, double, double>> &lines) const;
    std::unique_ptr<Fixture> f;
};

void TestSupplierReports::receive(const char *no, const char *date, int state, bool accepted, int sup, int transport, double pack,
                                  const QList<std::tuple<int, int, double, double, double>> &lines) const
{
    f->run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, SUPPID, TRANSPID, PACKAMT, APPSTF, APPDATE)"
                          " VALUES (:N, :D, 1, :S, :P, :T, :K, :AS, :AD)"),
           {{":N", QString::fromLatin1(no)}, {":D", Dialect::bindDate(TestBills::at(date))}, {":S", state}, {":P", sup},
            {":T", transport ? QVariant(transport) : QVariant(QMetaType::fromType<int>())}, {":K", pack},
            {":AS", accepted ? QVariant(1) : QVariant(QMetaType::fromType<int>())},
            {":AD", Dialect::bindDate(accepted ? TestBills::at(date) : QDateTime())}});
    int sno = 0;
    for (const auto &[prod, grade, qty, price, fee] : lines)
        f->run(QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, PACKFEE) VALUES (:N, :S, :I, :G, :Q, :P, :F)"),
               {{":N", QString::fromLatin1(no)}, {":S", ++sno}, {":I", prod}, {":G", grade}, {":Q", qty}, {":P", price}, {":F", fee}});
}

void TestSupplierReports::init()
{
    f = std::make_unique<Fixture>(DataSet::Stock, QStringLiteral("BC"));
    f->run(QStringLiteral("UPDATE PRODKIND SET PIECE2BOX = 6 WHERE ID = 1"));
    f->run(QStringLiteral("UPDATE PRODKIND SET PIECE2BOX = 0 WHERE ID = 2"));
    f->run(QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂'), (2, 'S2', '江西二厂')"));
    f->run(QStringLiteral("INSERT INTO TRANSPORT (ID, NUMCODE, NAME) VALUES (1, 'T1', '顺达车队'), (2, 'T2', '安平车队')"));

    // The loading fee of a line counts as entered (15, 3), only on bills that charge loading.
    receive("5001", "2025-03-01 00:00:00", 20, true, 1, 1, 18, {{7, 10, 10, 20, 15}, {7, 30, 5, 10, 0}, {9, 20, 4, 25, 3}});
    receive("5002", "2025-03-31 23:59:59", 30, true, 2, 2, 0, {{7, 10, 2, 22, 5}, {9, 10, 1, 30, 0}});
    receive("5003", "2025-03-11 08:00:00", 20, false, 1, 0, 0, {{7, 10, 100, 1, 0}}); // not accepted
    receive("5004", "2025-03-12 08:00:00", 10, true, 2, 1, 0, {{7, 10, 7, 20, 0}});   // only confirmed by the warehouse
    receive("5005", "2025-04-01 00:00:00", 20, true, 1, 0, 0, {{7, 10, 9, 20, 0}});   // the midnight after
}

void TestSupplierReports::byProduct()
{
    const ReportRows r = SupplierReports::byProduct(request(f->db, "供应商入仓汇总表(按产品规格分)"));
    QCOMPARE(dump(*r, kSummaryFields), QStringList({kFoshanGlazed, kJiangxiGlazed, kFoshanPolished, kJiangxiPolished}));
}

void TestSupplierReports::bySupplierComputesTheDerivedColumns()
{
    const ReportRows r = SupplierReports::bySupplier(request(f->db, "供应商入仓汇总表(按供应商分)"));
    QCOMPARE(dump(*r, kSummaryFields), QStringList({kFoshanGlazed, kFoshanPolished, kJiangxiGlazed, kJiangxiPolished}));
}

void TestSupplierReports::haulage()
{
    const ReportRows r = SupplierReports::transportVolume(request(f->db, "运输车队运输量统计报表"));
    // Every state; hauliers by name descending, the receipt without one last.
    QCOMPARE(dump(*r, {"TRANSPNM", "SUPNM", "NAME", "PRICE", "QTY", "TTLAMT"}),
             QStringList({"顺达车队 佛山一厂 仿古砖 - 4 -", "顺达车队 佛山一厂 抛光砖 - 15 -", "顺达车队 江西二厂 抛光砖 - 7 -",
                          "安平车队 江西二厂 仿古砖 - 1 -", "安平车队 江西二厂 抛光砖 - 2 -", "无数据 佛山一厂 抛光砖 - 100 -"}));
}

QTEST_GUILESS_MAIN(TestSupplierReports)
#include "tst_supplierreports.moc"
