// Lot proposals: reading the lots of one product, grade and warehouse (sellable boxes
// from the bills, boxes on hand, first receipt) and choosing the lot for a line; the lot
// report over every product. Over
// the same bills as the stock query's benchmark, on SQLite and PostgreSQL. Beside each
// figure the same statements run by the engine's own client (scripts/bench).
//
//   bench_lots [--engine sqlite|postgres|both] [--runs 21]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchCompany.h"
#include "BenchDb.h"
#include "BenchEngines.h"
#include "BenchStockBills.h"
#include "BenchUtil.h"
#include "LotChoice.h"
#include "LotReport.h"
#include "LotStock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

// One line's proposal: the lots of the product in warehouse 1, grade 10, and the choice
// for 20 boxes.
LotChoice::Proposal proposal(const QSqlDatabase &db, int prodId)
{
    return LotChoice::propose(LotStock::serverLots(db, prodId, 10, 1).lots, 20);
}

void run(const QSqlDatabase &db, const QList<int> &products, const QString &about)
{
    proposal(db, products.first()); // warm-up
    QList<double> ms;
    for (int p : products) {
        QElapsedTimer t;
        t.start();
        proposal(db, p);
        ms << t.nsecsElapsed() / 1e6;
    }
    const int lots = int(LotStock::serverLots(db, products.first(), 10, 1).lots.size());
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("lot proposal for one line"), Bench::median(ms), 20);
    f.note = QStringLiteral("%1 lots of the first product; %2").arg(lots).arg(about);
    f.sql = Bench::capture(db, [&] { proposal(db, products.first()); });
    Bench::report(f);

    // The lot report for every product, once warmed up.
    LotReport::compute(db, QDateTime::currentDateTime(), 10);
    QList<double> report;
    int rows = 0;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        rows = LotReport::compute(db, QDateTime::currentDateTime(), 10).rowCount();
        report << t.nsecsElapsed() / 1e6;
    }
    Bench::Figure g = Bench::Figure::on(db, QStringLiteral("lot report, all products"), Bench::median(report), 1000);
    g.note = QStringLiteral("%1 lot rows; %2").arg(rows).arg(about);
    g.sql = Bench::capture(db, [&] { LotReport::compute(db, QDateTime::currentDateTime(), 10); });
    Bench::report(g);
}

void runOn(bool postgres, const QString &connection, const std::function<QSqlDatabase()> &ownSet, int runs)
{
    if (const auto company = Bench::openCompany(postgres, connection)) {
        std::printf("%s: the prepared company\n", postgres ? "PostgreSQL" : "SQLite");
        run(*company, Bench::stockedProducts(*company, runs), Bench::companySizes(*company));
        return;
    }
    const QSqlDatabase db = ownSet();
    Bench::loadStockBills(db);
    run(db, Bench::stockedProducts(db, runs), QStringLiteral("%1 products, %2 sales lines, %3 outbound lines, %4 receipt lines")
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
