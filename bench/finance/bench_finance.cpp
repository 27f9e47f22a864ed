// Finance figures: a customer's statement over a year holding 2 000 receipts and 5 000
// entered sales bills of that customer (among the bills of 40 other customers), and a
// month-end close stamping 20 000 bills, with the reopen that removes the stamps again.
// Median of several runs, on SQLite and PostgreSQL.
//
//   bench_finance [--engine sqlite|postgres|both] [--runs 7]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "Dialect.h"
#include "MonthEndStore.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Statements.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using Bench::median;
using Bench::series;

constexpr int kReceipts = 2000;
constexpr int kSales = 5000;
constexpr int kOtherCustomers = 40;
constexpr int kCloseBills = 20000; // 5 000 on each stamped table
const QDate kYearStart(2025, 1, 1);

// A date the given number of minutes after the start of 2025, computed by the engine.
QString dateExpr(Engine e, const QString &minutes)
{
    return e == Engine::SQLite
        ? QStringLiteral("datetime('2025-01-01 00:00:00', '+' || (%1) || ' minutes')").arg(minutes)
        : QStringLiteral("TIMESTAMP '2025-01-01 00:00:00' + (%1) * INTERVAL '1 minute'").arg(minutes);
}

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    // The bills are spread evenly over the year (524 000 of its 525 600 minutes).
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '出纳', 'AB')"));
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) SELECT i, 'C' || %1, '客户' || %1 FROM %2")
                         .arg(text, series(e, kOtherCustomers + 1)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPAY (BILLNO, BILLDATE, BILLER, CUSID, BILLKD, AMT) "
                                    "SELECT %1, %2, 1, 1 + i % %3, 0, 100 + i % 900 FROM %4")
                         .arg(QStringLiteral("CAST(100000 + i AS VARCHAR(10))"), dateExpr(e, QStringLiteral("CAST(i AS BIGINT) * 524000 / %1").arg(kReceipts * (kOtherCustomers + 1))),
                              QString::number(kOtherCustomers + 1), series(e, kReceipts * (kOtherCustomers + 1))));
        const int sales = kSales * (kOtherCustomers + 1);
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT, PACKAMT, INACNTDATE, INACNTER) "
                                    "SELECT %1, %2, 1, 30, 1 + i % %3, 200 + i % 700, 5, %2, 1 FROM %4")
                         .arg(QStringLiteral("CAST(1000000 + i AS VARCHAR(10))"), dateExpr(e, QStringLiteral("CAST(i AS BIGINT) * 524000 / %1").arg(sales)),
                              QString::number(kOtherCustomers + 1), series(e, sales)));
    });
    if (e == Engine::PostgreSQL)
        Sql::runScript(db, QStringLiteral("ANALYZE"));
}

// 5 000 open bills on each stamped table, dated in 2027 so only the close bench sees them.
void loadCloseBills(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const int each = kCloseBills / 4;
    RunInTransaction(db, [&] {
        for (const QString &t : MonthEndStore::stampedTables())
            Sql::run(db, QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLSTATE) SELECT %2, %3, 10 FROM %4")
                             .arg(t, QStringLiteral("CAST(5000000 + i AS VARCHAR(10))"),
                                  dateExpr(e, QStringLiteral("CAST(i AS BIGINT) * 40320 / %1 + 1051200").arg(each)), series(e, each)));
    });
    if (e == Engine::PostgreSQL)
        Sql::runScript(db, QStringLiteral("ANALYZE"));
}

// Median wall-clock milliseconds of the runs, and the median processor time this
// process spent (for SQLite that is all of the work; it shows the figure apart from
// other programs competing for the machine).
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing measure(int runs, const std::function<void()> &fn, const std::function<void()> &between = {})
{
    fn(); // warm-up
    if (between)
        between();
    QList<double> wall, cpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        fn();
        wall << t.nsecsElapsed() / 1e6;
        cpu << double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        if (between)
            between();
    }
    return {median(wall), median(cpu)};
}

void run(const QSqlDatabase &db, int runs)
{
    int rows = 0;
    const Timing statement = measure(runs, [&] {
        const Statement s = Statements::customer(db, 1, kYearStart, QDate(2025, 12, 31));
        rows = s.rows.rowCount();
    });
    Bench::Figure st = Bench::Figure::on(db, QStringLiteral("customer statement over a year"), statement.wall, 100);
    st.note = QStringLiteral("%1 rows; %2 ms processor time").arg(rows).arg(statement.cpu, 0, 'f', 1);
    st.sql = Bench::capture(db, [&] { Statements::customer(db, 1, kYearStart, QDate(2025, 12, 31)); });
    Bench::report(st);
    if (Dialect::isSqlite(db)) {
        // The connection's default page cache (2 MB) is far smaller than the bill tables;
        // the same statement with a larger one shows what that costs.
        Sql::exec(db, QStringLiteral("PRAGMA cache_size = -65536"));
        const Timing cached = measure(runs, [&] { Statements::customer(db, 1, kYearStart, QDate(2025, 12, 31)); });
        Sql::exec(db, QStringLiteral("PRAGMA cache_size = -2000"));
        Bench::Figure c = Bench::Figure::on(db, QStringLiteral("customer statement over a year [64 MB page cache]"), cached.wall);
        c.note = QStringLiteral("%1 ms processor time").arg(cached.cpu, 0, 'f', 1);
        Bench::report(c);
    }

    // The close stamps every bill before 2028; the reopen clears exactly those stamps.
    const QDateTime closeDate(QDate(2028, 1, 1), QTime(0, 0));
    int stamped = 0;
    QList<double> reopenMs;
    const Timing close = measure(runs, [&] { stamped = MonthEndStore(Bench::login(db)).close(closeDate).rows; }, [&] {
        QElapsedTimer t;
        t.start();
        MonthEndStore(Bench::login(db)).reopen(closeDate);
        reopenMs << t.nsecsElapsed() / 1e6;
    });
    Bench::Figure c = Bench::Figure::on(db, QStringLiteral("month-end close"), close.wall, 2000);
    c.note = QStringLiteral("%1 bills stamped; %2 ms processor time").arg(stamped).arg(close.cpu, 0, 'f', 1);
    Bench::report(c);
    Bench::report(Bench::Figure::on(db, QStringLiteral("reopen of that close"), median(reopenMs)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 7);

    try {
        Bench::WorkDir dir;
        // The year of receipts and sales is closed already, as it would be in a running
        // firm; the close being measured then stamps the 20 000 bills of the next month.
        Bench::forEachEngine(o, dir, QStringLiteral("finance"), [&](const QSqlDatabase &db, const QString &label) {
            load(db);
            MonthEndStore(Bench::login(db)).close(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
            loadCloseBills(db);
            std::printf("%s\n", qPrintable(label));
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_finance: %s\n", e.what());
        return 1;
    }
    return 0;
}
