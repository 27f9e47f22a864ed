// Outbound confirmation figures with 1 000 000 outbound lines stored: confirming a
// 20-line sale (the outbound bill, its lines through the stock triggers, the state), and
// the confirmation window's list for one month. Median of several runs, on SQLite and
// PostgreSQL.
//
//   bench_outbound [--engine sqlite|postgres|both] [--runs 15]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "Dialect.h"
#include "OutboundStore.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmSellCfm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Bench::measure;
using Bench::series;

const int kOutBills = Bench::scaled(200000, 1000);  // 5 lines each: 1 000 000 outbound lines
constexpr int kSales = 60000;      // over 300 days: about 6 000 a month
constexpr int kSaleLines = 20;

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    const QDateTime now = QDateTime::currentDateTime();
    // Days back from today, one day per 200 sales.
    const QString day = e == Engine::SQLite
        ? QStringLiteral("datetime('now', 'localtime', '-' || (i / 200) || ' days')")
        : QStringLiteral("LOCALTIMESTAMP(0) - (i / 200) * INTERVAL '1 day'");
    if (e == Engine::PostgreSQL) // the history is loaded as it stands; its stock is not the point
        Sql::runScript(db, QStringLiteral("SET session_replication_role = replica"));
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '仓管', 'ABCDEF')"));
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) SELECT i, 'C' || %1, '建材店' || %1, 'jcd' "
                                    "FROM %2").arg(text, series(e, 2000)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, PIECE2BOX) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', 96.5, 3 FROM %2")
                         .arg(text, series(e, 2000)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DSPT) "
                                    "SELECT %1, %2, 1, 10, 1 + i % 2000, 1 + i % 3, '正常出库' FROM %3")
                         .arg(text, day, series(e, kOutBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, UNIT) "
                                    "SELECT %1, n, 1 + (i * 7 + n) % 2000, 10, 2, 96.5, 'A' || (n % 4), 'S1', '箱' FROM %2, "
                                    "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) k")
                         .arg(text, series(e, kOutBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
                                    "SELECT %1, %2, 1, 30, 1 + i % 2000, 1 + i % 3, 1 FROM %3")
                         .arg(text, day, series(e, kSales)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, SHOWQTY, SHOWUNIT) "
                                    "SELECT BILLNO, n, 1 + n, 10, 2, 96.5, 'A1', 'S1', 2, '箱' FROM BILLSELLP, "
                                    "(SELECT i AS n FROM %1) k WHERE CAST(BILLNO AS INTEGER) > %2")
                         .arg(series(e, kSaleLines)).arg(kSales - 400));
        // The last 400 sales are still in the warehouse: each run ships one.
        Sql::run(db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = 10, BILLDATE = :D WHERE CAST(BILLNO AS INTEGER) > %1")
                         .arg(kSales - 400),
                 {{QStringLiteral("D"), Dialect::bindDate(now)}});
    });
    if (e == Engine::PostgreSQL) {
        Sql::runScript(db, QStringLiteral("SET session_replication_role = origin"));
        Sql::runScript(db, QStringLiteral("VACUUM ANALYZE"));
    } else {
        Sql::runScript(db, QStringLiteral("ANALYZE"));
    }
}

void run(const QSqlDatabase &db, const QSqlDatabase &local, int runs)
{
    TDM dm;
    dm.setConnections(db, local);
    dm.Operator.StfID = 1;
    dm.RefreshBaseData();

    int next = kSales - 399;
    OutboundStore store(dm.context());
    const double confirm = measure(runs, [&] {
        const Outcome o = store.confirm(QString::number(next++), QDateTime::currentDateTime());
        if (!o.ok)
            std::fprintf(stderr, "  refused: %s\n", qPrintable(o.refusal));
    });
    Bench::Figure c = Bench::Figure::on(db, QStringLiteral("confirming a %1-line sale").arg(kSaleLines), confirm,
                                        Dialect::engineOf(db) == Engine::SQLite ? 50 : 100);
    c.note = QStringLiteral("%1 outbound lines stored").arg(kOutBills * 5);
    Bench::report(c);

    TfrmSellCfm w;
    w.resize(1000, 600);
    w.show();
    QCoreApplication::processEvents();
    w.findChild<QWidget *>(QStringLiteral("rbDone"))->setProperty("checked", true);
    Bench::Figure list = Bench::Figure::on(db, QStringLiteral("confirmation list, one month"),
                                           measure(runs, [&] { w.btnQueryClick(); }), 100);
    list.note = QStringLiteral("%1 bills listed").arg(w.billList()->rowCount());
    list.sql = Bench::capture(db, [&] { w.btnQueryClick(); });
    Bench::report(list);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 15);

    try {
        Bench::WorkDir dir;
        QSqlDatabase local = Bench::freshLocal(dir, QStringLiteral("local.db"), QStringLiteral("bench-local"));
        Bench::forEachEngine(o, dir, QStringLiteral("outbound"), [&](const QSqlDatabase &db, const QString &label) {
            QElapsedTimer t;
            t.start();
            load(db);
            std::printf("%s (%d outbound lines loaded in %.1f s)\n", qPrintable(label), kOutBills * 5, t.elapsed() / 1000.0);
            run(db, local, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_outbound: %s\n", e.what());
        return 1;
    }
    return 0;
}
