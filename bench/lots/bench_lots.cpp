// Lot proposals: reading the lots of one product, grade and warehouse (sellable boxes
// from the bills, boxes on hand, first receipt) and choosing the lot for a line; the lot
// report over every product. Over
// the same bills as the stock query's benchmark, on SQLite and PostgreSQL. Beside each
// figure the same statements run by the engine's own client (scripts/bench).
//
//   bench_lots [--engine sqlite|postgres|both] [--runs 21]
// Alone, on data of its own at 30 % of the full size, in the tests' build:
//   scripts/bench --no-company --scale 0.3 --build-dir build lots
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchCompany.h"
#include "BenchDb.h"
#include "BenchEngines.h"
#include "BenchStockBills.h"
#include "BenchUtil.h"
#include "LotChoice.h"
#include "ReportCatalogue.h"
#include "LotStock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// A product and a warehouse holding grade 10 of it.
struct Pick {
    int prodId = 0;
    int storeId = 0;
};

// One line's proposal: the lots of the product in that warehouse, grade 10, and the
// choice for 20 boxes.
LotChoice::Proposal proposal(const QSqlDatabase &db, const Pick &p)
{
    return LotChoice::propose(LotStock::serverLots(db, p.prodId, 10, p.storeId).lots, 20);
}

// Products with lots in a warehouse, spread over the list. The generated bills ship more
// than they receive, so their lots may stand below zero: the reads are the same.
QList<Pick> productsWithLots(const QSqlDatabase &db, int n)
{
    QList<Pick> all;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PRODID, MIN(STOREID) FROM PRODSTOCK WHERE FIRSTQTY <> 0 GROUP BY PRODID ORDER BY PRODID"));
    while (q.next())
        all.append({q.value(0).toInt(), q.value(1).toInt()});
    if (all.isEmpty())
        throw std::runtime_error("no product has lots");
    QList<Pick> picked;
    for (int i = 0; i < n && !all.isEmpty(); ++i)
        picked << all.at(int((qint64(i) * 7919) % all.size()));
    return picked;
}

void run(const QSqlDatabase &db, const QList<Pick> &products, const QString &about)
{
    proposal(db, products.first()); // warm-up
    QList<double> ms;
    for (const Pick &p : products) {
        QElapsedTimer t;
        t.start();
        proposal(db, p);
        ms << t.nsecsElapsed() / 1e6;
    }
    const int lots = int(LotStock::serverLots(db, products.first().prodId, 10, products.first().storeId).lots.size());
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("lot proposal for one line"), Bench::median(ms), 20);
    f.note = QStringLiteral("%1 lots of the first product; %2").arg(lots).arg(about);
    f.sql = Bench::capture(db, [&] { proposal(db, products.first()); });
    Bench::report(f);

    // The lot report for every product as the report centre runs it, once warmed up.
    const ReportEntry *entry = ReportCatalogue::find(QStringLiteral("批次库存表"));
    if (!entry)
        throw std::runtime_error("no lot report in the catalogue");
    ReportRequest request;
    request.db = db;
    request.bounds = ReportCatalogue::boundsOf(*entry, {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    entry->compute(request);
    QList<double> report;
    int rows = 0;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        rows = entry->compute(request)->rowCount();
        report << t.nsecsElapsed() / 1e6;
    }
    Bench::Figure g = Bench::Figure::on(db, QStringLiteral("lot report, all products"), Bench::median(report), 1000);
    g.note = QStringLiteral("%1 lot rows; %2").arg(rows).arg(about);
    g.sql = Bench::capture(db, [&] { entry->compute(request); });
    Bench::report(g);
}

void runOn(bool postgres, const QString &connection, const std::function<QSqlDatabase()> &ownSet, int runs)
{
    if (const auto company = Bench::openCompany(postgres, connection)) {
        std::printf("%s: the prepared company\n", postgres ? "PostgreSQL" : "SQLite");
        run(*company, productsWithLots(*company, runs), Bench::companySizes(*company));
        return;
    }
    const QSqlDatabase db = ownSet();
    Bench::loadStockBills(db);
    run(db, productsWithLots(db, runs), QStringLiteral("%1 products, %2 sales lines, %3 outbound lines, %4 receipt lines")
                          .arg(Bench::kProducts).arg(Bench::kSalesLines).arg(Bench::kOutLines).arg(Bench::kReceiptLines));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 21, QStringLiteral("proposals per figure"));
    try {
        Bench::WorkDir dir;
        for (const bool postgres : {false, true})
            if (postgres ? o.postgres() : o.sqlite())
                runOn(postgres, postgres ? QStringLiteral("bench-pg") : QStringLiteral("bench-sqlite"), [&] {
                    QString label;
                    QSqlDatabase db = Bench::freshServer(postgres, dir, QStringLiteral("lots"), &label);
                    std::printf("%s\n", qPrintable(label));
                    return db;
                }, o.runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_lots: %s\n", e.what());
        return 1;
    }
    return 0;
}
