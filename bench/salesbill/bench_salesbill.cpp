// Sales bill figures: saving a 20-line bill in network mode through the window (post on
// the local file, upload to the server, reopen from the server), and rendering the
// printed bill of 20 lines to PDF. The server already holds 20 000 bills. Median of
// several runs, on SQLite and PostgreSQL.
//
//   bench_salesbill [--engine sqlite|postgres|both] [--runs 7]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "Dialect.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "SellBillStore.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmBillSell.h"
#include "qrpBillSell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::median;
using Bench::series;

// Number of bills preloaded on the server. loadServerBills numbers them 1000 plus each series
// value, so they stay clear of the numbers the window gives new bills.
constexpr int kServerBills = 20000;
// Lines posted into each new bill. After the last run, the reopened bill is checked against this
// count.
constexpr int kLines = 20;

// Fills staff, one customer and 200 products. main calls it on both the server and the local
// database, so the IDs used elsewhere exist on each side. Staff 1 and 2 become the operator and
// the cashier in run, customer 1 is every server bill's customer, and products cover the INVIDs of
// the server lines and of the posted lines.
void loadBase(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    // The integer i is cast to the engine's text type so that 'P' || code and the name
    // concatenation work on both engines.
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '张三', 'ABCDE'), (2, '002', '李四', 'E')"));
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C001', '散客', 'SK')"));
        // %1 appears twice, so the product code and the product name both carry the same number.
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '片', 6, 96.5, 88, 70 FROM %2")
                         .arg(text, series(e, 200)));
    });
}

// Needs loadBase first: each line's INVID is 1 + i % 200, which stays within the 200 products. For
// example, i = 250 gives product 51.
void loadServerBills(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(1000 + i AS TEXT)") : QStringLiteral("CAST(1000 + i AS VARCHAR)");
    RunInTransaction(db, [&] {
        // :D is bound once, so every bill carries the same date, three days before now.
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, SELLAMT) "
                                    "SELECT %1, :D, 1, 10, 1, 1, 100 FROM %2")
                         .arg(text, series(e, kServerBills)),
                 {{"D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-3))}});
        // One line per bill (SNO 1). Its BILLNO is built from the same expression as the header's,
        // so each line matches its bill.
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                                    "SELECT %1, 1, 1 + i % 200, 10, 1, 96.5, 1, '箱', 96.5, 6 FROM %2")
                         .arg(text, series(e, kServerBills)));
    });
    // Statistics as a working server keeps them (autovacuum analyses a table soon after a
    // bulk change): without them the planner takes the 20 000 saved bills for a handful.
    Sql::runScript(db, QStringLiteral("ANALYZE"));
}

// Each loop runs runs + 1 times. The first pass is a warm-up and is not recorded, so runs 7 gives
// 8 saved bills and 7 timings.
void run(const QSqlDatabase &server, const QSqlDatabase &local, int runs)
{
    // Staff IDs 1 and 2 match the rows loadBase inserted. RefreshBaseData is called after the
    // connections and staff are set.
    TDM dm;
    dm.setConnections(server, local);
    dm.Operator.StfID = 1;
    dm.Operator.StfName = QStringLiteral("张三");
    dm.Cashier.StfID = 2;
    dm.Cashier.StfName = QStringLiteral("李四");
    dm.RefreshBaseData();
    // The store posts lines straight into the local bill, past the window's grid. That is why the
    // child query is reloaded before saving.
    SellBillStore store(dm);

    TfrmBillSell w;
    w.resize(1200, 600);
    w.show();
    QCoreApplication::processEvents();
    QList<double> save;
    QString last;
    for (int r = 0; r <= runs; ++r) { // run 0 warms up
        // Opens a new bill in the window. Its number is read back from the parent query and
        // trimmed of surrounding whitespace before it is used as the key for posting lines.
        w.btnInsertClick();
        const QString localNo = w.qryParent()->value(QStringLiteral("BILLNO")).toString().trimmed();
        for (int i = 0; i < kLines; ++i) {
            SellBillRules::LineDraft l;
            // Lines use products 1 to 20, with shown quantities 7 to 26.
            l.invId = 1 + i;
            l.prodCls = 10;
            l.showQty = 7 + i;
            l.showPrice = 16.083;
            l.showUnit = QStringLiteral("片");
            store.postLine(BillPlace::Local, localNo, l);
        }
        w.qryChild()->reload();
        // Only btnOKClick is timed. Opening the bill and posting its lines fall outside the
        // figure.
        QElapsedTimer t;
        t.start();
        w.btnOKClick();
        if (r > 0)
            save << t.nsecsElapsed() / 1e6;
        // The number shown after the save is kept. It is used for the line count check and for
        // every PDF render below.
        last = w.findChild<QLineEdit *>(QStringLiteral("edBillNo"))->text();
    }
    if (w.qryChild()->rowCount() != kLines)
        std::fprintf(stderr, "  unexpected: bill %s reopened with %d lines\n", qPrintable(last), w.qryChild()->rowCount());
    // The last argument is 150 on SQLite and 300 otherwise.
    Bench::Figure s = Bench::Figure::on(server, QStringLiteral("saving a %1-line sales bill").arg(kLines), median(save),
                                        Dialect::isSqlite(server) ? 150 : 300);
    s.note = QStringLiteral("network mode: local post, upload, reopen from the server");
    Bench::report(s);

    QTemporaryDir dir;
    QList<double> pdf;
    // Construction of the report form is inside the timing. Every run overwrites the same bill.pdf
    // in the temporary directory, which is removed when dir leaves scope.
    for (int r = 0; r <= runs; ++r) { // run 0 warms up
        QElapsedTimer t;
        t.start();
        TqrpBillSell form(server, local, last, dm.Company);
        QString error;
        // A failed save is printed, but its time is still recorded.
        if (!form.savePdf(dir.filePath(QStringLiteral("bill.pdf")), &error))
            std::fprintf(stderr, "  pdf: %s\n", qPrintable(error));
        if (r > 0)
            pdf << t.nsecsElapsed() / 1e6;
    }
    Bench::report(Bench::Figure::on(server, QStringLiteral("printed sales bill to PDF"), median(pdf), 200));
}

} // namespace

int main(int argc, char **argv)
{
    // Without a platform set by the caller, the offscreen one lets the windows be created without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 7);

    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("salesbill"), [&](const QSqlDatabase &db, const QString &label) {
            loadBase(db);
            loadServerBills(db);
            // Each engine gets its own local file name, so both local databases can exist side by
            // side in the one WorkDir.
            const QString name = Dialect::isSqlite(db) ? QStringLiteral("local-sqlite.db") : QStringLiteral("local-pg.db");
            QSqlDatabase local = Bench::freshLocal(dir, name, name);
            loadBase(local);
            // Only the local database gets store 1 and the LOCALBILLNO_SELL parameter row, which
            // starts at '0'.
            Sql::run(local, QStringLiteral("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓')"));
            Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (1, 'LOCALBILLNO_SELL', '0', 0)"));
            std::printf("%s\n", qPrintable(label));
            run(db, local, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_salesbill: %s\n", e.what());
        return 1;
    }
    return 0;
}
