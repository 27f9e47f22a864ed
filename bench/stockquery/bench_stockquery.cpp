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

constexpr int kProducts = 2000;
const int kSalesLines = Bench::scaled(1000000, 1000);
const int kOutLines = Bench::scaled(1000000, 1000);
const int kReceiptLines = Bench::scaled(300000, 1000);
constexpr int kLinesPerBill = 10;

// Lines first, headers after: the stock triggers then apply each bill's lines at once.
void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    const QString billNo = text.arg(QStringLiteral("(1000 + (i - 1) / %1)").arg(kLinesPerBill));
    const QString headNo = text.arg(QStringLiteral("(1000 + i)"));
    const QString date = QStringLiteral("'2026-11-15 10:00:00'");
    const QString lineCols = QStringLiteral(
        "%1, 1 + (i - 1) %% %2, 1 + (i * 7) %% %3, 10 * (1 + i %% 3), 'C' || %4, 'S' || %5, 1 + i %% 17, 20")
                                 .arg(billNo).arg(kLinesPerBill).arg(kProducts)
                                 .arg(text.arg(QStringLiteral("((i / 7) % 5)")), text.arg(QStringLiteral("((i / 11) % 3)")))
                                 .replace(QStringLiteral("%%"), QStringLiteral("%"));
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  loaded %-34s %6.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    step("products", QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, PIECE2BOX, M2PIECE, KG2PIECE, "
                                    "FIRSTPRICE, SECONDPRICE, THIRDPRICE) SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', "
                                    "'件', 3, 0.64, 28, 96.5, 88, 70 FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, kProducts)));
    step("receipt lines", QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                         "SELECT %1 FROM %2").arg(lineCols, series(e, kReceiptLines)));
    step("receipts (stock triggers)", QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID) "
                                                     "SELECT %1, %2, 1, 10 * (i %% 3), 1 + i %% 3, 1 FROM %3")
                                          .arg(headNo, date, series(e, kReceiptLines / kLinesPerBill))
                                          .replace(QStringLiteral("%%"), QStringLiteral("%")));
    step("outbound lines", QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                          "SELECT %1 FROM %2").arg(lineCols, series(e, kOutLines)));
    step("outbound bills (stock triggers)", QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) "
                                                           "SELECT %1, %2, 1, 10, 1 + i %% 3 FROM %3")
                                                .arg(headNo, date, series(e, kOutLines / kLinesPerBill))
                                                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    step("sales lines", QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                       "SELECT %1 FROM %2").arg(lineCols, series(e, kSalesLines)));
    // Saved, shipped, voided and edited sales in turn.
    step("sales bills", QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, CUSID) "
                                       "SELECT %1, %2, 1, CASE i %% 4 WHEN 0 THEN 10 WHEN 1 THEN 30 WHEN 2 THEN 60 ELSE 0 END, "
                                       "1 + i %% 3, 1 FROM %3")
                                .arg(headNo, date, series(e, kSalesLines / kLinesPerBill))
                                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    if (e == Engine::PostgreSQL)
        Sql::runScript(db, QStringLiteral("ANALYZE"));
    else
        Sql::runScript(db, QStringLiteral("ANALYZE"));
}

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
    load(db);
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
