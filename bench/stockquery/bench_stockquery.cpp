// Stock query figures: loading one product into the stock window (product fields, the
// three stock grids, the all-warehouse totals and the three sellable grids with their
// footers) over 1 000 000 sales lines, 1 000 000 outbound lines and 300 000 receipt
// lines, on SQLite and PostgreSQL. Beside each figure the same statements run by the
// engine's own client (scripts/bench runs the recorded statements there).
//
//   bench_stockquery [--engine sqlite|postgres|both] [--runs 21]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchCompany.h"
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "Dialect.h"
#include "BenchEngines.h"
#include "BenchStockBills.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "StockQueryData.h"
#include "Transaction.h"
#include "frmProdDtl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::median;
using Bench::series;

using Bench::kProducts;
using Bench::kSalesLines;
using Bench::kOutLines;
using Bench::kReceiptLines;

// products: the IDs loaded in turn, the first also as the warm-up; about: the data set.
void run(const QSqlDatabase &db, const QList<int> &products, const QString &about)
{
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;
    TfrmProdDtl w;
    w.show();
    QCoreApplication::processEvents();

    w.LoadProduct(products.first()); // warm-up
    QList<double> ms;
    for (int p : products) {
        QElapsedTimer t;
        t.start();
        w.LoadProduct(p);
        ms << t.nsecsElapsed() / 1e6;
    }
    const auto sell = StockQuery::SellableStock(db, products.first());
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("one product into the stock query"), median(ms), 50);
    f.note = QStringLiteral("6 grids and footers; %1 sellable rows in warehouse 1; %2").arg(sell[0].size()).arg(about);
    f.setup = StockQuery::sessionSetup(db);
    f.sql = Bench::capture(db, [&] { w.LoadProduct(products.first()); });
    Bench::report(f);
}

// On the benchmark company when there is one, else on a data set of the stated size.
void runOn(bool postgres, const QString &connection, const std::function<QSqlDatabase()> &ownSet, int runs)
{
    if (const auto company = Bench::openCompany(postgres, connection)) {
        std::printf("%s: the prepared company\n", postgres ? "PostgreSQL" : "SQLite");
        run(*company, Bench::stockedProducts(*company, runs), Bench::companySizes(*company));
        return;
    }
    const QSqlDatabase db = ownSet();
    Bench::loadStockBills(db);
    QList<int> products;
    for (int r = 0; r < runs; ++r)
        products << 1 + (r * 97) % kProducts;
    run(db, products, QStringLiteral("%1 products, %2 sales lines, %3 outbound lines, %4 receipt lines")
                          .arg(kProducts).arg(kSalesLines).arg(kOutLines).arg(kReceiptLines));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 21, QStringLiteral("products loaded per figure"));

    try {
        Bench::WorkDir dir;
        for (const bool postgres : {false, true})
            if (postgres ? o.postgres() : o.sqlite())
                runOn(postgres, postgres ? QStringLiteral("bench-pg") : QStringLiteral("bench-sqlite"), [&] {
                    QString label;
                    QSqlDatabase db = Bench::freshServer(postgres, dir, QStringLiteral("stockquery"), &label);
                    std::printf("%s\n", qPrintable(label));
                    return db;
                }, o.runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_stockquery: %s\n", e.what());
        return 1;
    }
    return 0;
}
