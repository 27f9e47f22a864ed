// Stocktaking figures with 1 000 000 outbound and 300 000 receipt lines stored: creating
// the stocktaking of one store (its book stock over every movement of the store), and
// confirming one of about 2 000 lines into its gain/loss bill. Median of several runs, on
// SQLite and PostgreSQL.
//
//   bench_stocktake [--engine sqlite|postgres|both] [--runs 5]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchDb.h"
#include "BenchEngines.h"
#include "BenchJournal.h"
#include "BenchUtil.h"
#include "Dialect.h"
#include "Sql.h"
#include "StockObjects.h"
#include "StocktakeStore.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

namespace {

using Bench::measure;
using Bench::series;

const int kProducts = 2000;
const int kOutBills = Bench::scaled(200000, 1000);    // 5 lines each: 1 000 000 outbound lines
const int kReceipts = Bench::scaled(60000, 300);      // 5 lines each: 300 000 receipt lines

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    // Days back from today: the history lies before every stocktaking measured.
    auto daysBack = [e](const QString &per) {
        return e == Engine::SQLite ? QStringLiteral("datetime('now', 'localtime', '-' || (1 + i / %1) || ' days')").arg(per)
                                   : QStringLiteral("LOCALTIMESTAMP(0) - (1 + i / %1) * INTERVAL '1 day'").arg(per);
    };
    if (e == Engine::PostgreSQL) // the history is loaded without the triggers; its stock is computed once below
        Sql::runScript(db, QStringLiteral("SET session_replication_role = replica"));
    const QString five = QStringLiteral("(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) k");
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '仓管', 'ABCDEF')"));
        Sql::run(db, QStringLiteral("INSERT INTO PRODKIND (ID, NUMCODE, NAME) SELECT i, %1, '砖类' || %1 FROM %2")
                         .arg(text, series(e, 10)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, FIRSTPRICE, PIECE2BOX) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', 1 + i % 10, 96.5, 3 FROM %2")
                         .arg(text, series(e, kProducts)));
        // Receipts: four in five accepted by finance, the rest confirmed by the keeper.
        Sql::run(db, QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, APPSTF, APPDATE) "
                                    "SELECT %1, %2, 1, CASE WHEN i % 5 = 0 THEN 10 ELSE 20 END, 1 + i % 3, 1, "
                                    "CASE WHEN i % 5 = 0 THEN NULL ELSE 1 END, CASE WHEN i % 5 = 0 THEN NULL ELSE %2 END FROM %3")
                         .arg(text, daysBack(QStringLiteral("200")), series(e, kReceipts)));
        Sql::run(db, QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                    "SELECT %1, n, 1 + (i * 5 + n) % %2, 10, 'A1', 'S1', 40, 60 + i % 20 FROM %3, %4")
                         .arg(text).arg(kProducts).arg(series(e, kReceipts), five));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DSPT) "
                                    "SELECT %1, %2, 1, 10, 1, 1 + i % 3, '正常出库' FROM %3")
                         .arg(text, daysBack(QStringLiteral("600")), series(e, kOutBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, UNIT) "
                                    "SELECT %1, n, 1 + (i * 7 + n) % %2, 10, 2, 96.5, 'A1', 'S1', '箱' FROM %3, %4")
                         .arg(text).arg(kProducts).arg(series(e, kOutBills), five));
    });
    if (e == Engine::PostgreSQL) {
        Sql::run(db, QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY) ")
                         + StockObjects::recomputedSql());
        Sql::runScript(db, QStringLiteral("SET session_replication_role = origin"));
        Sql::runScript(db, QStringLiteral("VACUUM ANALYZE"));
    } else {
        Sql::runScript(db, QStringLiteral("ANALYZE"));
    }
}

// The captured operation is undone afterwards so the engine's client can store it again
// under the same numbers; the journal rows of the operation and its undo go too (this
// database is the benchmark's own), and the chain's head goes back to where it was.

void run(const QSqlDatabase &db, int runs)
{
    LoginContext ctx;
    ctx.server = db;
    ctx.Operator.StfID = 1;
    StocktakeStore store(ctx);
    const double target = 1000;

    // Every creation is a day later than the one before, all open; they are confirmed in
    // the same order afterwards, so no confirmation lies behind a confirmed one.
    QStringList created;
    QDate day = QDate::currentDate();
    auto create = [&] {
        const Outcome o = store.create(StocktakeStore::momentOf(day), 1);
        day = day.addDays(1);
        if (!o.ok)
            std::fprintf(stderr, "  refused: %s\n", qPrintable(o.refusal));
        created << o.billNo;
    };
    Bench::Figure c = Bench::Figure::on(db, QStringLiteral("creating the stocktaking of one store"), measure(runs, create), target);
    create(); // one more for the confirmation captured below
    const int lines = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TBILLBALC WHERE BILLNO = :NO"),
                                  {{QStringLiteral("NO"), created.last()}}).toInt();
    c.note = QStringLiteral("%1 outbound and %2 receipt lines stored; %3 lines made").arg(kOutBills * 5).arg(kReceipts * 5).arg(lines);

    // Counts on every line, as the keeper leaves them.
    Sql::run(db, QStringLiteral("UPDATE TBILLBALC SET ACTQTY = COMQTY - 1"));
    int next = 0;
    auto confirm = [&] {
        const Outcome o = store.confirm(created.value(next++));
        if (!o.ok)
            std::fprintf(stderr, "  refused: %s\n", qPrintable(o.refusal));
    };
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("confirming a stocktaking of %1 lines").arg(lines),
                                        measure(runs, confirm), target);
    const Bench::JournalMark beforeConfirm(db);
    f.sql = Bench::capture(db, confirm);
    store.withdraw(created.value(next - 1));
    beforeConfirm.rewind();
    f.note = QStringLiteral("gain/loss lines written through the stock triggers");

    // Captured last, after every other write, and deleted again, so the engine's client
    // stores it under the same numbers as well.
    const Bench::JournalMark beforeCreate(db);
    c.sql = Bench::capture(db, create);
    store.remove(created.takeLast());
    beforeCreate.rewind();
    Bench::report(c);
    Bench::report(f);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 5);
    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("stocktake"), [&](const QSqlDatabase &db, const QString &label) {
            QElapsedTimer t;
            t.start();
            load(db);
            std::printf("%s (%d outbound and %d receipt lines loaded in %.1f s)\n", qPrintable(label), kOutBills * 5,
                        kReceipts * 5, t.elapsed() / 1000.0);
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_stocktake: %s\n", e.what());
        return 1;
    }
    return 0;
}
