// Bill window figures over 200 000 bills and 1 000 000 lines: opening a 20-line bill,
// stepping to the previous and next bill, and posting a line. Median of several runs,
// on SQLite and PostgreSQL.
//
//   bench_billentry [--engine sqlite|postgres|both] [--runs 31]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchDb.h"
#include "BenchUtil.h"
#include "BillGrid.h"
#include "Connections.h"
#include "DataModule.h"
#include "Dialect.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmPrtBillCus.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::measure;
using Bench::median;
using Bench::series;

// Number of sales bill headers to load; the line count and the opened bill's number below are both
// derived from it.
const int kBills = Bench::scaled(200000, 1000);
// Bill numbers are loaded as the text of the series value, so the middle bill is found by its
// number as text: with 200 000 bills this is "100000". The load skips this bill in the five-line
// insert and gives it 20 lines of its own.
const QString kOpened = QString::number(kBills / 2); // the 20-line bill
// Matches the five-row k subquery in load; it is used only in printed counts and notes.
constexpr int kLinesPerBill = 5;   // 1 000 000 lines
// Generated lines take INVID from 1 + (i * 7 + n) % kProducts, which always lands in 1..kProducts.
constexpr int kProducts = 10000;

// Fills staff, 2 000 customers, products, bill headers and lines in one transaction, then
// refreshes the engine's statistics so the measured queries are planned on the loaded sizes.
void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    // The series column i is cast to a string in each engine's own syntax, so bill numbers and
    // codes are text.
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    // A single date is computed once and written into every header, so all bills share the same
    // BILLDATE.
    const QString day = Dialect::bindDate(QDateTime::currentDateTime()).toString();
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '开单员', 'ABCDEF')"));
        // Customers 1..2000; headers pick 1 + i % 2000, so for example bill 2000 belongs to
        // customer 1 and every CUSID exists.
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) SELECT i, 'C' || %1, '建材店' || %1, 'jcd' "
                                    "FROM %2").arg(text, series(e, 2000)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, "
                                    "PIECE2BOX, KG2PIECE) SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', 96.5, 88, 70, 3, 12 FROM %2")
                         .arg(text, series(e, kProducts)));
        // Every header gets BILLSTATE 10, biller, seller and store 1, and its series value as
        // BILLNO.
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, STOREID) "
                                    "SELECT %1, '%2', 1, 10, 1 + i % 2000, 1, 1 FROM %3").arg(text, day, series(e, kBills)));
        // Line n of bill b; bill kOpened gets the 20 lines of the opened bill instead.
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, SHOWQTY, SHOWUNIT) "
                                    "SELECT %1, n, 1 + (i * 7 + n) % %2, 10, 10 + n, 96.5, 10 + n, '箱' FROM %3, "
                                    "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) k "
                                    "WHERE i <> %4")
                         .arg(text).arg(kProducts).arg(series(e, kBills), kOpened));
        // The opened bill's 20 lines are sent as separate statements with bound values; INVID
        // equals SNO, so they use products 1 to 20.
        for (int n = 1; n <= 20; ++n)
            Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, SHOWQTY, SHOWUNIT) "
                                        "VALUES (:B, :N, :N, 10, 5, 96.5, 5, '箱')"),
                     {{QStringLiteral("B"), kOpened}, {QStringLiteral("N"), n}});
    });
    // PostgreSQL runs VACUUM ANALYZE and SQLite runs ANALYZE, each after the transaction has
    // committed.
    if (e == Engine::PostgreSQL)
        Sql::runScript(db, QStringLiteral("VACUUM ANALYZE"));
    else
        Sql::runScript(db, QStringLiteral("ANALYZE"));
}

// The customer-bill base with the sales tables, numbered like a server bill.
class BenchBill : public TfrmPrtBillCus
{
public:
    // Runs the customer-bill form over the BILLSELL tables under its own form name.
    BenchBill() : TfrmPrtBillCus(QStringLiteral("frmBenchBill"), QStringLiteral("BILLSELL")) {}

    // Builds the document store from the data module's context, the form's bound database and
    // TableStem.
    std::unique_ptr<BillDocumentStore> documentStore() const override
    {
        return std::make_unique<BillDocumentStore>(DM().context(), boundDatabase(), TableStem);
    }

protected:
    // Lets the base class set up the new header first, then gives it the next number drawn from
    // BILLSELLP.
    void qryParentNewRecord() override
    {
        TfrmPrtBillCus::qryParentNewRecord();
        qryParent()->setValue(QStringLiteral("BILLNO"), DM().NextBillNo(QStringLiteral("BILLSELLP")));
    }
};

// The data module is pointed at the server and local connections with staff 1 as operator before
// the window is built, because the window reads its base data from it.
void run(const QSqlDatabase &db, const QSqlDatabase &local, int runs)
{
    TDM dm;
    dm.setConnections(db, local);
    dm.Operator.StfID = 1;
    dm.RefreshBaseData();

    BenchBill w;
    // The window is sized and shown, and pending events are processed, so layout work is not
    // counted in the first timed run.
    w.resize(1100, 600);
    w.show();
    QCoreApplication::processEvents();
    // processEvents runs inside the timed call, so each figure includes the grid's update as well
    // as the query.
    auto openBill = [&] {
        w.OpenBill(kOpened);
        QCoreApplication::processEvents();
    };
    Bench::Figure open = Bench::Figure::on(db, QStringLiteral("OpenBill of a 20-line bill"), measure(runs, openBill), 30);
    // Checks that the opened bill shows its 20 lines; a different count is printed, but the
    // benchmark carries on.
    if (w.qryChild()->rowCount() != 20)
        std::fprintf(stderr, "  unexpected line count %d\n", w.qryChild()->rowCount());
    // Runs openBill once more and records the statements it sends.
    open.sql = Bench::capture(db, openBill);
    open.note = QStringLiteral("%1 headers, %2 lines").arg(kBills).arg(kBills * kLinesPerBill);
    Bench::report(open);

    // The runs alternate between previous and next, so the window moves back and forth between
    // neighbouring bills instead of walking away through the table.
    bool back = true;
    auto step = [&] {
        back ? w.btnPriorClick() : w.btnNextClick();
        back = !back;
        QCoreApplication::processEvents();
    };
    Bench::Figure move = Bench::Figure::on(db, QStringLiteral("previous / next bill"), measure(runs, step), 10);
    // The captured call also flips back, so the recorded step continues the alternation.
    move.sql = Bench::capture(db, step);
    Bench::report(move);

    // Posting lines of a new bill (a fresh bill for every 19 lines).
    w.btnInsertClick();
    // Each posted line takes the next product ID, so no two lines in a bill repeat a product.
    int product = 1;
    const double post = measure(runs, [&] {
        BillLines *l = w.qryChild();
        // Once the current bill holds 19 lines it is saved and a new one is started, so bill size
        // stays bounded across many runs.
        if (l->rowCount() >= 19) {
            w.btnOKClick();
            w.btnInsertClick();
        }
        // The lines are fetched again after a possible new bill, so the insert goes into the bill
        // now open.
        l = w.qryChild();
        l->insertLine();
        // Takes the last row as the line just inserted.
        const int row = l->rowCount() - 1;
        l->setValue(row, QStringLiteral("INVID"), product++);
        l->setValue(row, QStringLiteral("QTY"), 12);
        w.dbgBill()->postLine();
        QCoreApplication::processEvents();
    });
    Bench::report(Bench::Figure::on(db, QStringLiteral("posting a line"), post, Dialect::engineOf(db) == Engine::SQLite ? 10 : 20));
    // Saves the bill left open by the last run.
    w.btnOKClick();
}

} // namespace

int main(int argc, char **argv)
{
    // With no platform set, Qt is switched to offscreen, so the window can be shown without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    // 31 is the default number of runs.
    const Bench::Options o = Bench::parseOptions(app, p, 31);

    try {
        Bench::WorkDir dir;
        // One local database serves every engine in this run.
        QSqlDatabase local = Bench::freshLocal(dir, QStringLiteral("local.db"), QStringLiteral("bench-local"));
        Bench::forEachEngine(o, dir, QStringLiteral("billentry"), [&](const QSqlDatabase &db, const QString &label) {
            QElapsedTimer t;
            t.start();
            // Loading is timed and printed, but it is kept out of the figures.
            load(db);
            std::printf("%s (%d bills, %d lines loaded in %.1f s)\n", qPrintable(label), kBills, kBills * kLinesPerBill,
                        t.elapsed() / 1000.0);
            run(db, local, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_billentry: %s\n", e.what());
        return 1;
    }
    return 0;
}
