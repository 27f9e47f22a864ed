// Sales query figures over 200 000 sales bills with 1 000 000 lines spread over two
// years: the sales bill query for one month, the line query for one month, one customer
// over a year, and the footer totals over a result of 10 000 rows. Each query figure is
// the click on " 查  询" until the grid shows its first page of rows and the footers
// (also given without the footers), median of several runs, on SQLite and PostgreSQL.
//
//   bench_salesqry [--engine sqlite|postgres|both] [--runs 5]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
// On PostgreSQL the figures are printed three times: with the server's settings as they
// are, with JIT compilation off for the session (compiling a per-bill sum plan costs
// more than running it), and also with random_page_cost 1.1 (the planner then probes a
// month's lines through their bill-number key instead of reading all lines).
#include "BenchCompany.h"
#include "BenchDb.h"
#include "BenchCapture.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "LookupCombo.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmBillQrySell.h"
#include "frmBillQrySell2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::measure;
using Bench::median;

const int kBills = Bench::scaled(200000, 2000);
constexpr int kLinesPerBill = 5;
constexpr int kDays = 730;
constexpr int kCustomers = 2000;
const QDate kStart(2025, 1, 1);

QString series(Engine e, int n, const QString &alias = QStringLiteral("g"))
{
    return e == Engine::SQLite
        ? QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) %2").arg(n).arg(alias)
        : QStringLiteral("generate_series(1, %1) AS %2(i)").arg(n).arg(alias);
}

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    // Bills evenly over the days, at varying times of day.
    const QString date = e == Engine::SQLite
        ? QStringLiteral("datetime(julianday('2025-01-01') + i * %1.0 / %2)").arg(kDays).arg(kBills)
        : QStringLiteral("CAST(TIMESTAMP '2025-01-01' + (i * %1.0 / %2) * INTERVAL '1 day' AS TIMESTAMP(0))").arg(kDays).arg(kBills);
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) SELECT i, %1, '员工' || %1, 'ABCDE' FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, 20)));
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) SELECT i, 'C' || %1, '华美建材' || %1 FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, kCustomers)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱' FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, 1000)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, PAYSTATE, "
                                    "DISCONT, SELLAMT, PACKAMT, STOREID, DSPT, AMTER, INACNTER) "
                                    "SELECT %1, %2, 1 + i % 20, CASE WHEN i % 10 = 0 THEN 10 ELSE 30 END, 1 + i % %3, 2, "
                                    "CASE WHEN i % 7 = 0 THEN 1 ELSE 0 END, 1, 500, 0, 1 + i % 3, '', 1 + i % 19, "
                                    "CASE WHEN i % 3 = 0 THEN 5 ELSE NULL END FROM %4")
                         .arg(text.arg(QStringLiteral("1000 + i")), date).arg(kCustomers).arg(series(e, kBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE) "
                                    "SELECT %1, k.i, 1 + (g.i * 7 + k.i) % 1000, 10, 'A1', 'S1', 2, 50, 0 FROM %2, %3 "
                                    // A bill's lines are stored together, as a save writes them.
                                    "ORDER BY g.i, k.i")
                         .arg(text.arg(QStringLiteral("1000 + g.i")), series(e, kBills), series(e, kLinesPerBill, QStringLiteral("k"))));
    });
    Sql::runScript(db, QStringLiteral("ANALYZE"));
}

// Opens the footer step and the aggregate helper to the benchmark.
struct SellWindow : TfrmBillQrySell {
    using TfrmBillQrySell::GenSumamt;
    using TfrmBillQrySell::totals;
};
struct LineWindow : TfrmBillQrySell2 {
    using TfrmBillQrySell2::GenSumamt;
    using TfrmBillQrySell2::totals;
};

void setPeriod(TfrmPrtBillQry &w, const QDate &from, const QDate &to)
{
    w.dtpFrom->setDate(from);
    w.dtpTo->setDate(to);
}

// Where each figure looks: a month, a year for one customer (a different customer each
// run), and periods holding about 10 000 bills and 10 000 lines for the totals walks.
struct Plan {
    QDate month{2026, 3, 1};
    QDate yearFrom{2025, 6, 1}, yearTo{2026, 5, 31};
    QList<int> customers;
    // About 274 bills a day: 36.5 days make 10 000 bills, a week 10 000 lines.
    QDate billsFrom{2025, 9, 1}, billsTo{2025, 10, 7};
    QDate linesFrom{2025, 9, 1}, linesTo{2025, 9, 7};
    QString about;
};

QDate dateOf(const QVariant &v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The same figures on the benchmark company: its last full month, the year before it,
// the customers with the most bills in that year, and the most recent 10 000 bills / lines.
Plan companyPlan(const QSqlDatabase &db, int runs)
{
    Plan p;
    const QDate last = dateOf(Sql::scalar(db, QStringLiteral("SELECT MAX(BILLDATE) FROM BILLSELLP")));
    p.month = QDate(last.year(), last.month(), 1).addMonths(-1);
    p.yearTo = p.month.addMonths(1).addDays(-1);
    p.yearFrom = p.yearTo.addYears(-1).addDays(1);
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT CUSID FROM BILLSELLP WHERE BILLDATE BETWEEN :F AND :T GROUP BY CUSID "
                                               "ORDER BY COUNT(*) DESC LIMIT :N"),
                            {{QStringLiteral("F"), Dialect::bindDate(p.yearFrom.startOfDay())},
                             {QStringLiteral("T"), Dialect::bindDate(p.yearTo.endOfDay())}, {QStringLiteral("N"), runs + 2}});
    while (q.next())
        p.customers << q.value(0).toInt();
    p.billsTo = p.linesTo = last;
    p.billsFrom = dateOf(Sql::scalar(db, QStringLiteral("SELECT BILLDATE FROM BILLSELLP ORDER BY BILLDATE DESC LIMIT 1 OFFSET 9999")));
    p.linesFrom = dateOf(Sql::scalar(db, QStringLiteral("SELECT P.BILLDATE FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO "
                                                        "ORDER BY P.BILLDATE DESC LIMIT 1 OFFSET 9999")));
    if (!p.billsFrom.isValid())
        p.billsFrom = p.yearFrom;
    if (!p.linesFrom.isValid())
        p.linesFrom = p.yearFrom;
    p.about = Bench::companySizes(db);
    return p;
}

// Settings: what the session was given beyond the server's own settings (named in the
// figures, and sent again in the engine's client).
void run(const QSqlDatabase &db, int runs, const Plan &plan, const QStringList &settings = {})
{
    const QString variant = settings.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(settings.join(QStringLiteral(", ")));
    auto report = [&](const QString &op, double ms, double target, const QString &note, const std::function<void()> &once) {
        Bench::Figure f = Bench::Figure::on(db, op + variant, ms, target);
        f.note = note + QStringLiteral("; ") + plan.about;
        for (const QString &s : settings)
            f.setup << QStringLiteral("SET ") + s;
        if (once)
            f.sql = Bench::capture(db, once);
        Bench::report(f);
    };
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;
    dm.Operator.StfName = QStringLiteral("员工1");
    const QDate month = plan.month;

    SellWindow sell;
    sell.show();
    QCoreApplication::processEvents();
    auto query = [](TfrmPrtBillQry &w) {
        w.btnQuery->click();
        QCoreApplication::processEvents();
    };
    setPeriod(sell, month, month.addMonths(1).addDays(-1));
    const double sellMonth = measure(runs, [&] { query(sell); });
    report(QStringLiteral("sales bill query, one month"), sellMonth, 200,
           QStringLiteral("%1 bills").arg(sell.totals(QStringLiteral("COUNT(*)")).value(0).toInt()), [&] { query(sell); });
    // The same without the footers: an operator without the role letter C.
    Sql::run(db, QStringLiteral("UPDATE STAFF SET ROLE = 'E' WHERE ID = 1"));
    const double sellRows = measure(runs, [&] { query(sell); });
    report(QStringLiteral("sales bill query, one month, rows only"), sellRows, 0, QStringLiteral("no footers (operator without C)"), {});
    Sql::run(db, QStringLiteral("UPDATE STAFF SET ROLE = 'ABCDE' WHERE ID = 1"));

    LineWindow lines;
    lines.show();
    QCoreApplication::processEvents();
    setPeriod(lines, month, month.addMonths(1).addDays(-1));
    const double lineMonth = measure(runs, [&] { query(lines); });
    report(QStringLiteral("line query, one month"), lineMonth, 300,
           QStringLiteral("%1 lines").arg(lines.totals(QStringLiteral("COUNT(*)")).value(0).toInt()), [&] { query(lines); });
    Sql::run(db, QStringLiteral("UPDATE STAFF SET ROLE = 'E' WHERE ID = 1"));
    const double lineRows = measure(runs, [&] { query(lines); });
    report(QStringLiteral("line query, one month, rows only"), lineRows, 0, QStringLiteral("no footers (operator without C)"), {});
    Sql::run(db, QStringLiteral("UPDATE STAFF SET ROLE = 'ABCDE' WHERE ID = 1"));

    setPeriod(sell, plan.yearFrom, plan.yearTo);
    sell.chkDep->setChecked(true);
    int customer = 0;
    const double oneCustomer = measure(runs, [&] {
        sell.lcDep->setKeyValue(plan.customers.value(customer++ % std::max<qsizetype>(1, plan.customers.size()), 17));
        query(sell);
    });
    report(QStringLiteral("one customer over a year"), oneCustomer, 100,
           QStringLiteral("%1 bills").arg(sell.totals(QStringLiteral("COUNT(*)")).value(0).toInt()), [&] { query(sell); });
    sell.chkDep->setChecked(false);

    setPeriod(sell, plan.billsFrom, plan.billsTo);
    query(sell);
    const double sellTotals = measure(runs, [&] { sell.GenSumamt(); });
    report(QStringLiteral("bill totals walk"), sellTotals, 50,
           QStringLiteral("%1 rows").arg(sell.totals(QStringLiteral("COUNT(*)")).value(0).toInt()), [&] { sell.GenSumamt(); });
    setPeriod(lines, plan.linesFrom, plan.linesTo);
    query(lines);
    const double lineTotals = measure(runs, [&] { lines.GenSumamt(); });
    report(QStringLiteral("line totals walk"), lineTotals, 50,
           QStringLiteral("%1 rows").arg(lines.totals(QStringLiteral("COUNT(*)")).value(0).toInt()), [&] { lines.GenSumamt(); });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 5);
    const int runs = o.runs;

    try {
        Bench::WorkDir dir;
        // On the benchmark company when there is one, else on a data set of the stated size.
        auto open = [&](bool postgres, const QString &connection, Plan *plan) {
            if (const auto company = Bench::openCompany(postgres, connection)) {
                *plan = companyPlan(*company, runs);
                return *company;
            }
            const QSqlDatabase db = Bench::freshServer(postgres, dir, QStringLiteral("salesqry"));
            load(db);
            for (int c = 0; c <= runs + 1; ++c)
                plan->customers << 17 + c;
            plan->about = QStringLiteral("%1 sales bills, %2 lines, %3 customers").arg(kBills).arg(kBills * kLinesPerBill).arg(kCustomers);
            return db;
        };
        Plan plan;
        if (o.sqlite()) {
            const QSqlDatabase db = open(false, QStringLiteral("bench-sqlite"), &plan);
            std::printf("SQLite\n");
            run(db, runs, plan);
        }
        if (o.postgres()) {
            const QSqlDatabase db = open(true, QStringLiteral("bench-pg"), &plan);
            std::printf("PostgreSQL, server settings as they are\n");
            run(db, runs, plan);
            Sql::runScript(db, QStringLiteral("SET jit = off"));
            std::printf("PostgreSQL, jit = off for the session\n");
            run(db, runs, plan, {QStringLiteral("jit = off")});
            // Cached tables make an index probe about as cheap as a sequential read.
            Sql::runScript(db, QStringLiteral("SET random_page_cost = 1.1"));
            std::printf("PostgreSQL, jit = off and random_page_cost = 1.1 for the session\n");
            run(db, runs, plan, {QStringLiteral("jit = off"), QStringLiteral("random_page_cost = 1.1")});
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_salesqry: %s\n", e.what());
        return 1;
    }
    return 0;
}
