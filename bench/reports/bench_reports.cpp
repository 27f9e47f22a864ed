// Report figures: each stock, sales, money, supplier and cost report for a month (the
// customer account summary also for a year) and the ledger of one product over a period,
// from " 查  询" to the rows ready (the report data module's run: a connection of its own,
// one snapshot, the computation), over 1 100 000 sales lines, as many outbound lines,
// 320 000 receipt lines and the customers' payments spread over two years, on SQLite and
// PostgreSQL. Each figure prints its row count: a report over no rows measures nothing.
// Beside each figure the same statements run by the engine's own client (scripts/bench
// runs the recorded statements there).
//
//   bench_reports [--engine sqlite|postgres|both] [--runs 5] [--report CAPTION ...]
// --report (repeatable) measures only the reports whose caption contains the text.
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchCompany.h"
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "ChartView.h"
#include "Dialect.h"
#include "ReportCharts.h"
#include "ReportCatalogue.h"
#include "Sql.h"
#include "Transaction.h"
#include "dmReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

constexpr int kProducts = 2000;
constexpr int kCustomers = 5000;
constexpr int kSuppliers = 60;
constexpr int kHauliers = 30;
constexpr int kCashiers = 5;
constexpr int kDays = 730; // 2024 and 2025
const int kOutLines = Bench::scaled(1100000, 1000);
const int kSellLines = kOutLines; // each outbound bill ships one sale
const int kReceiptLines = Bench::scaled(320000, 1000);
const int kOrderLines = Bench::scaled(40000, 100);
const int kIntakeLines = Bench::scaled(40000, 100);
const int kPayments = Bench::scaled(40000, 100);
constexpr int kLinesPerBill = 10;

// The i-th of n bills dated evenly over the two years, at ten o'clock.
QString dateOf(Engine e, int n)
{
    const QString day = QStringLiteral("((i - 1) * %1 / %2)").arg(kDays).arg(n);
    return e == Engine::SQLite ? QStringLiteral("datetime('2024-01-01 10:00:00', '+' || %1 || ' days')").arg(day)
                               : QStringLiteral("TIMESTAMP '2024-01-01 10:00:00' + %1 * INTERVAL '1 day'").arg(day);
}

// Lines first, headers after: the stock triggers then apply each bill's lines at once.
void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    auto billNo = [&](int base) { return text.arg(QStringLiteral("(%1 + (i - 1) / %2)").arg(base).arg(kLinesPerBill)); };
    auto headNo = [&](int base) { return text.arg(QStringLiteral("(%1 + i - 1)").arg(base)); };
    const QString lineCols = QStringLiteral("1 + (i - 1) %% %1, 1 + (i * 7) %% %2, 10 * (1 + i %% 3), 'C' || %3, 'S' || %4, 1 + i %% 17")
                                 .arg(kLinesPerBill).arg(kProducts)
                                 .arg(text.arg(QStringLiteral("((i / 7) % 5)")), text.arg(QStringLiteral("((i / 11) % 3)")))
                                 .replace(QStringLiteral("%%"), QStringLiteral("%"));
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  loaded %-34s %6.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    step("kinds", QStringLiteral("INSERT INTO PRODKIND (ID, NUMCODE, NAME, PIECE2BOX) SELECT i, %1, '分类' || %1, 3 + i % 4 FROM %2")
                      .arg(text.arg("i"), Bench::series(e, 20)));
    step("customers", QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) SELECT i, %1, '客户' || %1 FROM %2")
                          .arg(text.arg("i"), Bench::series(e, kCustomers)));
    step("suppliers, hauliers, cashiers",
         QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) SELECT i, %1, '供应商' || %1 FROM %2")
             .arg(text.arg("i"), Bench::series(e, kSuppliers)));
    Sql::run(db, QStringLiteral("INSERT INTO TRANSPORT (ID, NUMCODE, NAME) SELECT i, %1, '车队' || %1 FROM %2")
                     .arg(text.arg("i"), Bench::series(e, kHauliers)));
    Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE, ISACTIVE) SELECT 100 + i, 'K' || %1, '收款员' || %1, 'B', 1 FROM %2")
                     .arg(text.arg("i"), Bench::series(e, kCashiers)));
    step("products", QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, PRODKINDID, PIECE2BOX, "
                                    "FIRSTPRICE, SECONDPRICE, THIRDPRICE) SELECT i, 'P' || %1, '抛光砖' || %2, '800x800', '箱', "
                                    "'件', 1 + i % 20, 3, 96.5, 88, 70 FROM %3")
                         .arg(text.arg(QStringLiteral("i")), text.arg(QStringLiteral("(i % 700)")), Bench::series(e, kProducts)));
    step("receipt lines", QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                         "SELECT %1, %2, 15 + i % 11 FROM %3").arg(billNo(100000), lineCols, Bench::series(e, kReceiptLines)));
    step("receipts (stock triggers)",
         // Every other receipt accepted by finance (state 20, the purchase prices); one in
         // seven came without a haulier.
         QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, TRANSPID, PACKAMT, APPSTF, APPDATE) "
                        "SELECT %1, %2, 1, CASE WHEN i % 50 = 0 THEN 0 ELSE 10 + 10 * (i % 2) END, 1 + i % 3, 1 + i % %4, "
                        "CASE WHEN i % 7 = 0 THEN NULL ELSE 1 + i % %5 END, 10 * (i % 3), "
                        "CASE WHEN i % 50 <> 0 AND i % 2 = 1 THEN 1 END, CASE WHEN i % 50 <> 0 AND i % 2 = 1 THEN %2 END FROM %3")
             .arg(headNo(100000), dateOf(e, kReceiptLines / kLinesPerBill), Bench::series(e, kReceiptLines / kLinesPerBill))
             .arg(kSuppliers).arg(kHauliers));
    step("outbound lines", QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                          "SELECT %1, %2, 20 FROM %3").arg(billNo(1000000), lineCols, Bench::series(e, kOutLines)));
    step("outbound bills (stock triggers)",
         // The i-th outbound bill ships the i-th sale, except one in ten: breakage, exchanges,
         // regrading (the other outbound of the cost reports).
         QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, CUSID, DSPT, BILLSELLNO) "
                        "SELECT %1, %2, 1, 10, 1 + i % 3, 1 + i % %4, CASE i % 40 WHEN 0 THEN '破损' WHEN 10 THEN '换烂砖' "
                        "WHEN 20 THEN '降级' WHEN 30 THEN '对调砖' ELSE NULL END, CASE WHEN i % 10 = 0 THEN NULL ELSE %5 END FROM %3")
             .arg(headNo(1000000), dateOf(e, kOutLines / kLinesPerBill), Bench::series(e, kOutLines / kLinesPerBill))
             .arg(kCustomers).arg(headNo(2000000)));
    step("sales lines", QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE, STOREID) "
                                       "SELECT %1, %2, 30 + i % 20, i % 2, 1 + i % 3 FROM %3")
                            .arg(billNo(2000000), lineCols, Bench::series(e, kSellLines)));
    // Most sales entered in the accounts (state 30); one in 25 only saved, one in 100 voided
    // (state 60); three in four paid at the counter to one of the cashiers.
    step("sales bills",
         QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DISCONT, SELLAMT, PACKAMT, "
                        "PAYSTATE, AMTER, AMTDATE, INACNTER, INACNTDATE) "
                        "SELECT %1, %2, 1, CASE WHEN i % 100 = 0 THEN 60 WHEN i % 25 = 0 THEN 10 ELSE 30 END, 1 + (i * 13) % %4, 1 + i % 3, "
                        "CASE WHEN i % 5 = 0 THEN 0.95 ELSE 1 END, 2000 + i % 700, 10 * (i % 3), CASE WHEN i % 4 = 0 THEN 1 ELSE 0 END, "
                        "CASE WHEN i % 4 = 0 THEN NULL ELSE 101 + i % %5 END, CASE WHEN i % 4 = 0 THEN NULL ELSE %2 END, "
                        "CASE WHEN i % 25 = 0 THEN NULL ELSE 1 END, CASE WHEN i % 25 = 0 THEN NULL ELSE %2 END FROM %3")
             .arg(headNo(2000000), dateOf(e, kSellLines / kLinesPerBill), Bench::series(e, kSellLines / kLinesPerBill))
             .arg(kCustomers).arg(kCashiers));
    step("customer payments",
         QStringLiteral("INSERT INTO BILLPAY (BILLNO, BILLDATE, BILLER, CUSID, BILLKD, AMT) "
                        "SELECT %1, %2, 1, 1 + (i * 17) % %4, CASE WHEN i % 10 = 0 THEN 10 ELSE 0 END, 500 + i % 1000 FROM %3")
             .arg(headNo(5000000), dateOf(e, kPayments), Bench::series(e, kPayments)).arg(kCustomers));
    step("order lines", QStringLiteral("INSERT INTO BILLORDERC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY) "
                                       "SELECT %1, %2 FROM %3").arg(billNo(3000000), lineCols, Bench::series(e, kOrderLines)));
    // Orders with a deposit taken by a cashier; a few cancelled (50) or voided (60).
    step("orders", QStringLiteral("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, ORDERATM, AMTER, AMTDATE) "
                                  "SELECT %1, %2, 1, CASE i % 20 WHEN 0 THEN 50 WHEN 1 THEN 60 ELSE 10 END, 1 + i % %4, 1 + i % 3, "
                                  "100 * (1 + i % 5), 101 + i % %5, %2 FROM %3")
                       .arg(headNo(3000000), dateOf(e, kOrderLines / kLinesPerBill), Bench::series(e, kOrderLines / kLinesPerBill))
                       .arg(kCustomers).arg(kCashiers));
    step("intake lines", QStringLiteral("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FOURTHQTY, COLORNO, SIZENO) "
                                        "SELECT %1, 1 + (i - 1) % 10, 1 + (i * 7) % %2, i % 3, 'C0', 'S0' FROM %3")
                             .arg(billNo(4000000)).arg(kProducts).arg(Bench::series(e, kIntakeLines)));
    step("intake bills", QStringLiteral("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) SELECT %1, %2, 1, 10, 1 + i % 3 FROM %3")
                             .arg(headNo(4000000), dateOf(e, kIntakeLines / kLinesPerBill), Bench::series(e, kIntakeLines / kLinesPerBill)));
    // What autovacuum does to a server after a bulk load: planner statistics, and the
    // visibility map that lets the reports read lines from their covering indexes alone.
    Sql::runScript(db, e == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Case {
    const char *caption;
    QDate from, to;
    int store;
    double target = 1000; // ms
};

// The daily amounts of a 31-day month drawn as the window shows them: the chart built
// from the sheet's rows and painted at the size of a 1366x768 screen's window.
void chart(const QSqlDatabase &db, int runs)
{
    const ReportEntry &entry = *ReportCatalogue::find(QStringLiteral("销售金额日报表"));
    ReportRequest req;
    req.db = db;
    req.params.from = QDateTime(QDate(2025, 10, 1), QTime(0, 0));
    req.params.to = QDateTime(QDate(2025, 10, 31), QTime(0, 0));
    req.bounds = ReportCatalogue::boundsOf(entry, req.params);
    const ReportRows rows = entry.compute(req);
    const double ms = Bench::measure(runs, [&] {
        ChartView view(ReportCharts::dailyAmounts(*rows));
        view.resize(1000, 640);
        const QImage image = view.grab().toImage();
        if (image.isNull())
            throw std::runtime_error("the chart drew nothing");
    });
    Bench::Figure f = Bench::Figure::plain(QStringLiteral("销售金额日报表的图表（31天）"), ms, 100);
    f.engine = Dialect::isSqlite(db) ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    f.note = QStringLiteral("%1 days drawn at 1000x640").arg(rows->rowCount());
    Bench::report(f);
}

void run(const QSqlDatabase &db, int runs, const QString &about, int product, const QStringList &only)
{
    // The last whole month of the data, as a report of the month just closed.
    const QList<Case> cases = {
        {"产品库存日报表", {}, {2025, 11, 28}, 0},
        {"产品库存月报表", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"产品库存月报表", {2025, 11, 1}, {2025, 11, 30}, 1},
        {"产品仓盘存表", {}, {2025, 11, 28}, 0},
        {"库存产品进出存流水帐", {2025, 10, 26}, {2025, 11, 25}, 0},
        {"产品库存汇总月报表", {2025, 11, 1}, {2025, 11, 30}, 0},
        // Sales, money, supplier and cost reports: a month, the account summary also a year.
        {"客户销售日报表", {}, {2025, 11, 28}, 0},
        {"客户收款月报表", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"客户收款月报表", {2025, 1, 1}, {2025, 12, 31}, 0, 2000},
        {"客户销售汇总表", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"产品销售排名表（按产品规格分类）", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"产品销售排名表（按客户分）", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"收款员每日缴款表", {2025, 11, 28}, {2025, 11, 28}, 0},
        {"销售金额日报表", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"供应商入仓汇总表(按产品规格分)", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"供应商入仓汇总表(按供应商分)", {2025, 11, 1}, {2025, 11, 30}, 0},
        {"运输车队运输量统计报表", {2025, 10, 26}, {2025, 11, 25}, 0},
        {"每月销售利润表", {2025, 10, 26}, {2025, 11, 25}, 0},
        {"产品库存成本表", {2025, 10, 26}, {2025, 11, 25}, 0, 2000},
        {"其它出仓成本表", {2025, 10, 26}, {2025, 11, 25}, 0},
    };
    TdmReport dm;
    auto chosen = [&](const QString &caption) {
        return only.isEmpty() || std::any_of(only.cbegin(), only.cend(), [&](const QString &o) { return caption.contains(o); });
    };
    for (const Case &c : cases) {
        if (!chosen(QString::fromUtf8(c.caption)))
            continue;
        const ReportEntry &entry = *ReportCatalogue::find(QString::fromUtf8(c.caption));
        ReportRequest req;
        req.db = db;
        req.params.from = QDateTime(c.from.isValid() ? c.from : c.to, QTime(0, 0));
        req.params.to = QDateTime(c.to, QTime(0, 0));
        req.params.storeId = c.store;
        req.params.productId = product;
        req.staffNo = QStringLiteral("bench");
        req.bounds = ReportCatalogue::boundsOf(entry, req.params);
        // From " 查  询" to the rows ready, as the window waits for them: the previous run's
        // rows are let go before the clock starts, as the viewer of the last report is closed
        // before the next one runs (the clients' own timings leave out freeing their results
        // too). Beside the wall time this process's CPU time: on PostgreSQL the client's own
        // share (reading, converting, sorting, building the rows), which a loaded machine's
        // wall figures hide.
        ReportRows held = dm.Run(entry, req, nullptr); // warm-up
        QList<double> wall;
        double cpu = 0;
        for (int r = 0; r < runs; ++r) {
            held.reset();
            const double cpuBefore = processCpuMs();
            QElapsedTimer t;
            t.start();
            held = dm.Run(entry, req, nullptr);
            wall << t.nsecsElapsed() / 1e6;
            cpu += (processCpuMs() - cpuBefore) / runs;
        }
        const int rows = held->rowCount();
        held.reset();
        const double ms = Bench::median(wall);
        QString op = QString::fromUtf8(c.caption);
        if (c.store)
            op += QStringLiteral("（一仓）");
        Bench::Figure f = Bench::Figure::on(db, op, ms, c.target);
        f.maxRatio = 1.5;
        f.note = QStringLiteral("%1 rows; %2 to %3; our CPU %4 ms a run; %5")
                     .arg(rows)
                     .arg(ReportPeriod::dayText(req.bounds.from.date()), ReportPeriod::dayText(req.bounds.to.date().addDays(-1)))
                     .arg(cpu, 0, 'f', 1)
                     .arg(about);
        f.sql = Bench::capture(db, [&] { entry.compute(req); });
        Bench::report(f);
    }
    if (chosen(QStringLiteral("销售金额日报表的图表")))
        chart(db, runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("report"), QStringLiteral("only the reports whose caption contains this text (repeatable)"),
                 QStringLiteral("caption")});
    const Bench::Options o = Bench::parseOptions(app, p, 5, QStringLiteral("runs per figure"));
    const QStringList only = p.values(QStringLiteral("report"));
    try {
        Bench::WorkDir dir;
        for (const bool postgres : {false, true}) {
            if (postgres ? !o.postgres() : !o.sqlite())
                continue;
            const QString connection = postgres ? QStringLiteral("bench-pg") : QStringLiteral("bench-sqlite");
            if (const auto company = Bench::openCompany(postgres, connection)) {
                std::printf("%s: the prepared company\n", postgres ? "PostgreSQL" : "SQLite");
                const QList<int> products = Bench::stockedProducts(*company, 1);
                run(*company, o.runs, Bench::companySizes(*company), products.isEmpty() ? 1 : products.first(), only);
                continue;
            }
            QString label;
            const QSqlDatabase db = Bench::freshServer(postgres, dir, QStringLiteral("reports"), &label);
            std::printf("%s\n", qPrintable(label));
            load(db);
            run(db, o.runs, QStringLiteral("%1 products, %2 outbound lines, %3 receipt lines over two years")
                                .arg(kProducts).arg(kOutLines).arg(kReceiptLines), 7, only);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
