// Intake and grading figures over 200 000 intake lines and 200 000 outbound lines: the
// grading window's refresh for one day and product, and each movement query for a
// month, on SQLite and PostgreSQL; beside each figure the same statements run by the
// engine's own client (scripts/bench runs the recorded statements there).
//
//   bench_production [--engine sqlite|postgres|both] [--runs 21]
#include "BenchCapture.h"
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "LookupCombo.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmBillProdCls.h"
#include "frmBillQryProdIn.h"
#include "frmBillQryProdOut.h"
#include "FooterGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <cstdio>
#include <stdexcept>

namespace {

using Bench::series;

// Lines pick product 1 + (i * 7) % 2000; 7 shares no factor with 2000, so every 2000 consecutive
// lines reach each product ID.
constexpr int kProducts = 2000;
const int kIntakeLines = Bench::scaled(200000, 1000);
const int kOutLines = Bench::scaled(200000, 1000);
constexpr int kLinesPerBill = 10;
constexpr int kDays = 400; // bills spread over the last 400 days
// This is the same day as the load's base timestamp, so bills whose i is a multiple of 400 fall on
// it.
const QDate kToday(2026, 12, 13);

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    const QString billNo = text.arg(QStringLiteral("(1001 + (i - 1) / %1)").arg(kLinesPerBill));
    const QString headNo = text.arg(QStringLiteral("(1000 + i)"));
    // Bill i is dated (i mod 400) days back, at a minute of the day.
    const QString date = e == Engine::SQLite
        ? QStringLiteral("datetime('2026-12-13 06:00:00', '-' || (i % 400) || ' days', '+' || (i % 900) || ' minutes')")
        : QStringLiteral("TIMESTAMP '2026-12-13 06:00:00' - (i % 400) * INTERVAL '1 day' + (i % 900) * INTERVAL '1 minute'");
    // Each statement runs in its own transaction, and its time is printed and flushed at once.
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  loaded %-28s %6.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    // Staff 1 is the biller of every bill and the operator in run().
    step("staff", QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '王仓管', 'C')"));
    step("products", QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) SELECT i, 'P' || %1, "
                                    "'抛光砖' || %1, '800x800', '箱' FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, kProducts)));
    // The four quantity columns follow i modulo 50, 7, 3 and 2, so any of them can be zero on a
    // line.
    step("intake lines", QStringLiteral("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FIRSTQTY, SECONDQTY, THIRDQTY, FOURTHQTY) "
                                        "SELECT %1, 1 + (i - 1) % %2, 1 + (i * 7) % %3, i % 50, i % 7, i % 3, i % 2 FROM %4")
                             .arg(billNo).arg(kLinesPerBill).arg(kProducts).arg(series(e, kIntakeLines)));
    // Header i = 901 is dated 901 % 400 = 101 days back, at 06:00 plus 901 % 900 = 1 minute; the
    // work group cycles through three values by 1 + i % 3.
    step("intake bills", QStringLiteral("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, WORKGRP) "
                                        "SELECT %1, %2, 1, 10, '1车间' || %3 || '班' FROM %4")
                             .arg(headNo, date, text.arg(QStringLiteral("(1 + i % 3)")), series(e, kIntakeLines / kLinesPerBill)));
    // PRODCLS cycles through 10, 20 and 30; QTY and SHOWQTY both run 1 to 17, and the price is 0.
    step("outbound lines", QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, SHOWQTY, SHOWUNIT) "
                                          "SELECT %1, 1 + (i - 1) % %2, 1 + (i * 7) % %3, 10 * (1 + i % 3), 1 + i % 17, 0, "
                                          "1 + i % 17, '箱' FROM %4")
                               .arg(billNo).arg(kLinesPerBill).arg(kProducts).arg(series(e, kOutLines)));
    // Stores 1 to 3 are used in turn; one bill in eight carries a DSPT text and the rest an empty
    // string.
    step("outbound bills", QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, CUSID, DSPT) "
                                          "SELECT %1, %2, 1, 10, 1 + i % 3, 1, CASE i % 8 WHEN 0 THEN '破损' ELSE '' END FROM %3")
                               .arg(headNo, date, series(e, kOutLines / kLinesPerBill)));
    // Planner statistics are gathered before any figure is timed.
    Sql::runScript(db, QStringLiteral("ANALYZE"));
}

void run(const QSqlDatabase &db, int runs)
{
    // Both of the data module's connections use db, and staff 1 is the operator as in the load.
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;
    const QString about = QStringLiteral("%1 intake lines, %2 outbound lines").arg(kIntakeLines).arg(kOutLines);

    // A product delivered on the day graded, with a dozen grading lines.
    const int prod = Sql::scalar(db, QStringLiteral("SELECT MIN(C.INVID) FROM BILLPRODINP P JOIN BILLPRODINC C ON C.BILLNO = P.BILLNO "
                                                    "WHERE P.BILLDATE >= :D"),
                                 {{QStringLiteral("D"), Dialect::bindDate(QDateTime(kToday, QTime(0, 0)))}})
                         .toInt();
    // A grading bill dated kToday with 12 lines for prod is written in one transaction before the
    // window opens, so the refresh has graded rows to show; if no intake line falls on that day,
    // the NULL minimum becomes 0.
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODCLSP (BILLNO, BILLDATE, BILLER, BILLSTATE) VALUES ('261213', :D, 1, 0)"),
                 {{QStringLiteral("D"), Dialect::bindDate(QDateTime(kToday, QTime(0, 0)))}});
        // Sequence numbers run 1 to 12, and each line has the same colour, size and quantities.
        for (int i = 1; i <= 12; ++i)
            Sql::run(db, QStringLiteral("INSERT INTO BILLPRODCLSC (BILLNO, SNO, INVID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY) "
                                        "VALUES ('261213', :SNO, :P, 'A1', 'S1', 10, 1, 0)"),
                     {{QStringLiteral("SNO"), i}, {QStringLiteral("P"), prod}});
    });
    {
        TfrmBillProdCls w;
        w.show();
        // Events are processed so that the window finishes its setup before the product and date
        // are set.
        QCoreApplication::processEvents();
        w.lcInv1->setKeyValue(prod);
        w.dtpBillDate->setDate(kToday);
        // If the lookup does not hold prod, the figure would measure another product, so the
        // benchmark stops.
        if (w.lcInv1->keyValue().toInt() != prod)
            throw std::runtime_error("the product was not chosen");
        auto refresh = [&] { w.Refresh(); };
        Bench::Figure f = Bench::Figure::on(db, QStringLiteral("grading window, one day and product"), Bench::measure(runs, refresh), 50);
        // The counts come from the last refresh: intake rows in dbgBill and graded rows in
        // dbgProdCls.
        f.note = QStringLiteral("%1 intake rows listed, %2 graded; %3").arg(w.dbgBill->model()->rowCount())
                     .arg(w.dbgProdCls->model()->rowCount()).arg(about);
        f.sql = Bench::capture(db, refresh);
        Bench::report(f);
    }
    // Both query windows share this through TfrmPrtBillQry: the from-date is switched on and the
    // period runs from 30 days before kToday to kToday.
    auto month = [&](TfrmPrtBillQry &w, const QString &op) {
        w.show();
        QCoreApplication::processEvents();
        w.chkFrom->setChecked(true);
        w.dtpFrom->setDate(kToday.addDays(-30));
        w.dtpTo->setDate(kToday);
        auto query = [&] { w.btnQueryClick(); };
        Bench::Figure f = Bench::Figure::on(db, op, Bench::measure(runs, query), 200);
        // The fetchAll for the row count happens outside the timed runs.
        w.qryBill->fetchAll();
        f.note = QStringLiteral("%1 rows; %2").arg(w.qryBill->rowCount()).arg(about);
        // capture repeats the query once to record its statements for the engine's own client.
        f.sql = Bench::capture(db, query);
        Bench::report(f);
    };
    // The intake and outbound windows are measured with the same period and target.
    TfrmBillQryProdIn in;
    month(in, QStringLiteral("intake query, one month"));
    TfrmBillQryProdOut out;
    month(out, QStringLiteral("outbound query, one month"));
}

} // namespace

int main(int argc, char **argv)
{
    // Windows are created without a display unless the caller has already set a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    // Each figure uses 21 runs unless --runs says otherwise.
    const Bench::Options o = Bench::parseOptions(app, p, 21);
    try {
        Bench::WorkDir dir;
        // Each chosen engine is loaded and then measured in turn, with its label printed first.
        Bench::forEachEngine(o, dir, QStringLiteral("production"), [&](const QSqlDatabase &db, const QString &label) {
            std::printf("%s\n", qPrintable(label));
            load(db);
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        // Any failure ends the whole benchmark with exit code 1, and engines not yet run are
        // skipped.
        std::fprintf(stderr, "bench_production: %s\n", e.what());
        return 1;
    }
    return 0;
}
