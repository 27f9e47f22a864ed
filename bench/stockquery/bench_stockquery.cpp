// Stock query figures: loading one product into the stock window (product fields, the
// three stock grids, the all-warehouse totals and the three sellable grids with their
// footers) over 1 000 000 sales lines, 1 000 000 outbound lines and 300 000 receipt
// lines, on SQLite and PostgreSQL. Beside each figure the same statements run by the
// engine's own client (sqlite3 / psql, its own timer, start-up not counted).
//
//   bench_stockquery [--engine sqlite|postgres|both] [--runs 21]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "Dialect.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "StockQueryData.h"
#include "Transaction.h"
#include "frmProdDtl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::median;
using Bench::series;

constexpr int kProducts = 2000;
constexpr int kSalesLines = 1000000;
constexpr int kOutLines = 1000000;
constexpr int kReceiptLines = 300000;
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

// The statements one load sends, with the product's ID written in, for the client.
QStringList statementsFor(int prodId)
{
    const QString p = QString::number(prodId);
    QStringList s;
    s << QStringLiteral("SELECT ID, NUMCODE, NAME, SPEC, PRODKINDID, PYCODE, UNIT, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, "
                        "PIECE2BOX, M2PIECE, KG2PIECE FROM PRODUCT WHERE ID = %1").arg(p);
    for (int k : StockQuery::kStores)
        s << QString(StockQuery::actualSql()).replace(QStringLiteral(":PRODID"), p).replace(QStringLiteral(":STOREID"), QString::number(k));
    s << QString(StockQuery::actualTotalsSql()).replace(QStringLiteral(":PRODID"), p);
    s << QString(StockQuery::sellableSql()).replace(QStringLiteral(":PRODID"), p);
    return s;
}

// Median over products of the client's own timing of one load's statements, summed.
double clientFigure(const QString &program, const QStringList &args, const QString &timingOn, const QRegularExpression &timeRe,
                    double toMs, const QList<int> &products, const QStringList &setup)
{
    QString script = timingOn + u'\n';
    // Each load in its own transaction with the same settings, as the window runs it.
    for (int p : products)
        script += QStringLiteral("BEGIN;\n") + (setup + statementsFor(p)).join(QStringLiteral(";\n"))
            + QStringLiteral(";\nCOMMIT;\n");
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForStarted())
        return -1;
    proc.write(script.toUtf8());
    proc.closeWriteChannel();
    proc.waitForFinished(600000);
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    QList<double> times;
    auto it = timeRe.globalMatch(out);
    while (it.hasNext())
        times << it.next().captured(1).toDouble() * toMs;
    const int per = statementsFor(1).size() + setup.size() + 2; // with BEGIN and COMMIT
    if (times.size() != per * products.size()) {
        std::fprintf(stderr, "  client gave %lld timings, expected %lld\n%s\n", qlonglong(times.size()),
                     qlonglong(per * products.size()), qPrintable(QString::fromUtf8(proc.readAllStandardError())));
        return -1;
    }
    QList<double> loads;
    for (int i = 0; i < products.size(); ++i) {
        double sum = 0;
        for (int j = 0; j < per; ++j)
            sum += times[i * per + j];
        loads << sum;
    }
    return median(loads);
}

void run(const QSqlDatabase &db, int runs, const std::function<double(const QList<int> &)> &client)
{
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;
    TfrmProdDtl w;
    w.show();
    QCoreApplication::processEvents();

    QList<int> products;
    for (int r = 0; r < runs; ++r)
        products << 1 + (r * 97) % kProducts;
    w.LoadProduct(products.first()); // warm-up
    QList<double> ms;
    for (int p : products) {
        QElapsedTimer t;
        t.start();
        w.LoadProduct(p);
        ms << t.nsecsElapsed() / 1e6;
    }
    const auto sell = StockQuery::SellableStock(db, products.first());
    std::printf("  one product into the stock query (6 grids)   %8.2f ms   (limit 50; %lld sellable rows in warehouse 1)\n",
                median(ms), qlonglong(sell[0].size()));
    std::printf("  the same statements in the engine's client   %8.2f ms\n", client(products));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("engine"), QStringLiteral("sqlite, postgres or both"), QStringLiteral("engine"), QStringLiteral("both")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("products loaded per figure"), QStringLiteral("n"), QStringLiteral("21")});
    p.process(app);
    const QString which = p.value(QStringLiteral("engine"));
    const int runs = qMax(1, p.value(QStringLiteral("runs")).toInt());

    try {
        QTemporaryDir dir;
        if (which == QLatin1String("sqlite") || which == QLatin1String("both")) {
            const QString file = dir.path() + QStringLiteral("/server.db");
            QSqlDatabase db = Connections::openSqlite(file, QStringLiteral("bench-sqlite"), true);
            SchemaInstaller::install(db, SchemaInstaller::Target::Server);
            std::printf("SQLite\n");
            load(db);
            run(db, runs, [&](const QList<int> &products) {
                return clientFigure(QStringLiteral("sqlite3"), {file}, QStringLiteral(".timer on"),
                                    QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")), 1000.0, products,
                                    StockQuery::sessionSetup(db));
            });
        }
        if (which == QLatin1String("postgres") || which == QLatin1String("both")) {
            const ServerSettings s = FreshPostgresDatabase(QStringLiteral("kilnbook_bench_stockquery"));
            QSqlDatabase db = Connections::openServer(s, QStringLiteral("bench-pg"));
            SchemaInstaller::install(db, SchemaInstaller::Target::Server);
            std::printf("PostgreSQL (%s:%d)\n", qPrintable(s.host), s.port);
            load(db);
            run(db, runs, [&](const QList<int> &products) {
                return clientFigure(QStringLiteral("psql"),
                                    {QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"),
                                     s.user, QStringLiteral("-d"), s.database, QStringLiteral("-q"), QStringLiteral("-o"),
                                     QStringLiteral("/dev/null")},
                                    QStringLiteral("\\timing on"),
                                    QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")), 1.0, products,
                                    StockQuery::sessionSetup(db));
            });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_stockquery: %s\n", e.what());
        return 1;
    }
    return 0;
}
