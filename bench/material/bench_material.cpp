// Material store and pay sheet figures: the purchase-price list of one material over
// 100 000 material lines, and a pay sheet of 500 workers generated and shown, on SQLite
// and PostgreSQL; beside each figure the same statements run by the engine's own client
// (scripts/bench runs the recorded statements there).
//
//   bench_material [--engine sqlite|postgres|both] [--runs 21]
#include "BenchCapture.h"
#include "BenchEngines.h"
#include "BenchJournal.h"
#include "BenchUtil.h"
#include "DataModule.h"
#include "Dialect.h"
#include "MaterialPrices.h"
#include "SalaryStore.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmBillSalary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <stdexcept>

namespace {

using Bench::series;

// Receipt and issue lines pick material 1 + (i * 7) % 500 and 1 + (i * 11) % 500; 7 and 11 share
// no factor with 500, so every 500 consecutive lines reach each material ID from 1 to 500.
constexpr int kMaterials = 500;
// Both scaled values and kIssueLines are multiples of 10, so dividing by kLinesPerBill gives each
// header exactly 10 lines.
const int kReceiptLines = Bench::scaled(60000, 600);
const int kIssueLines = Bench::scaled(40000, 400);
constexpr int kLinesPerBill = 10;
constexpr int kWorkers = 500;

// Fills the tables with set-based INSERT ... SELECT statements over series rows numbered i, so one
// statement loads each table; each statement runs in its own transaction and its time is printed.
void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    const QString billNo = text.arg(QStringLiteral("(1001 + (i - 1) / %1)").arg(kLinesPerBill));
    const QString headNo = text.arg(QStringLiteral("(1000 + i)"));
    // Bill i is dated (i mod 400) days before 2026-12-13 06:00, so i = 401 is one day back;
    // receipts and issues use the same i, so bills with the same number share a date.
    const QString date = e == Engine::SQLite ? QStringLiteral("datetime('2026-12-13 06:00:00', '-' || (i % 400) || ' days')")
                                             : QStringLiteral("TIMESTAMP '2026-12-13 06:00:00' - (i % 400) * INTERVAL '1 day'");
    // Flushing after each line shows progress while the long inserts run, even when stdout is a
    // pipe.
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  loaded %-28s %6.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    // Department 3 receives the workers and the issues, and run() expects the pay sheet window to
    // choose it; 7 is the store of every bill and the operator's department.
    step("departments", QStringLiteral("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (3, '03', '压制车间'), (7, '07', '釉料仓')"));
    step("work kind", QStringLiteral("INSERT INTO WORKKIND (ID, NUMCODE, NAME, WORKPNT) VALUES (1, '01', '压机工', 1.2)"));
    // Staff IDs 1 to 500 with codes 10001 to 10500, all active, in department 3 with work kind 1.
    step("workers", QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, DEPID, WORKKINDID, ISACTIVE) "
                                   "SELECT i, %1, '工人' || %1, 3, 1, 1 FROM %2")
                        .arg(text.arg(QStringLiteral("(10000 + i)")), series(e, kWorkers)));
    step("materials", QStringLiteral("INSERT INTO INVENTORY (ID, NUMCODE, NAME, UNIT, PRICE) SELECT i, 'G' || %1, '釉料' || %1, "
                                     "'包', 2 FROM %2")
                          .arg(text.arg(QStringLiteral("i")), series(e, kMaterials)));
    // Prices in 20 steps of 0.25; receipts of 10 to 59 units, issues of 1 to 9.
    step("receipt lines", QStringLiteral("INSERT INTO BILLSTRINC (BILLNO, SNO, INVID, QTY, PRICE) SELECT %1, 1 + (i - 1) % %2, "
                                         "1 + (i * 7) % %3, 10 + i % 50, 1 + ((i / 500) % 20) * 0.25 FROM %4")
                              .arg(billNo).arg(kLinesPerBill).arg(kMaterials).arg(series(e, kReceiptLines)));
    step("receipts", QStringLiteral("INSERT INTO BILLSTRINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPID) "
                                    "SELECT %1, %2, 1, 10, 7, 1 FROM %3")
                         .arg(headNo, date, series(e, kReceiptLines / kLinesPerBill)));
    // Issue quantities run 1 to 9 where receipts run 10 to 59, so the received quantities outweigh
    // the issued ones overall.
    step("issue lines", QStringLiteral("INSERT INTO BILLSTROUTC (BILLNO, SNO, INVID, QTY, PRICE) SELECT %1, 1 + (i - 1) % %2, "
                                       "1 + (i * 11) % %3, 1 + i % 9, 1 + ((i / 500) % 20) * 0.25 FROM %4")
                            .arg(billNo).arg(kLinesPerBill).arg(kMaterials).arg(series(e, kIssueLines)));
    step("issues", QStringLiteral("INSERT INTO BILLSTROUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, DEPID) "
                                  "SELECT %1, %2, 1, 10, 7, 3 FROM %3")
                       .arg(headNo, date, series(e, kIssueLines / kLinesPerBill)));
    // Planner statistics are gathered after the load and before anything is timed.
    Sql::runScript(db, QStringLiteral("ANALYZE"));
}

void run(const QSqlDatabase &db, int runs)
{
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;
    dm.Operator.DepID = 7;
    {
        int listed = 0;
        // listed keeps the count from the latest call, so the note shows what the timed runs
        // returned.
        auto prices = [&] { listed = int(MaterialPrices::remaining(db, 77).size()); };
        Bench::Figure f = Bench::Figure::on(db, QStringLiteral("issue price list, one material"), Bench::measure(runs, prices), 50);
        f.note = QStringLiteral("%1 prices listed; %2 material lines").arg(listed).arg(kReceiptLines + kIssueLines);
        // capture runs the lookup once more to record its statements for the engine's own client.
        f.sql = Bench::capture(db, prices);
        Bench::report(f);
    }
    {
        TfrmBillSalary w;
        w.show();
        // Events are processed so that the window finishes its setup, including its department
        // choice, before that choice is checked.
        QCoreApplication::processEvents();
        // With any other department the sheet would not cover the 500 loaded workers, so the
        // benchmark stops.
        if (w.depId() != 3)
            throw std::runtime_error("the department was not chosen");
        const QDate month(2026, 12, 1);
        auto sheet = [&] {
            // Removing department 3's December sheet first makes each run generate every row
            // afresh instead of meeting the previous run's sheet.
            SalaryStore(dm.context()).removeAll(3, month);
            w.btnGenerateClick();
            QCoreApplication::processEvents();
        };
        Bench::Figure f = Bench::Figure::on(db, QStringLiteral("pay sheet of 500 workers, generated and shown"),
                                            Bench::measure(runs, sheet), 500);
        // The count is taken after the timed runs, from the sheet that the last run generated.
        f.note = QStringLiteral("%1 rows shown").arg(w.sheet()->rowCount());
        // The recorded sheet's journal rows are taken back, so that the engine's client
        // writes them under the same numbers.
        const Bench::JournalMark beforeCapture(db);
        f.sql = Bench::capture(db, sheet);
        beforeCapture.rewind();
        Bench::report(f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Windows are created without a display unless the caller has already set a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 21);
    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("material"), [&](const QSqlDatabase &db, const QString &label) {
            std::printf("%s\n", qPrintable(label));
            load(db);
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_material: %s\n", e.what());
        return 1;
    }
    return 0;
}
