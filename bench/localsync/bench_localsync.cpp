// The local file's two transfers on generated data: uploading 1 000 local sales bills
// of 5 lines each, and downloading 20 000 customers, 10 000 products and 200 000 stock
// rows, each next to the row-by-row method that commits every row by itself.
//
//   bench_localsync [--engine sqlite|postgres|both] [--sample 200]
// The row-by-row figures are measured on --sample bills (and 25 times as many rows per
// table) and scaled up: run in full they take minutes. PostgreSQL is reached through
// KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DbError.h"
#include "Dialect.h"
#include "LocalCounters.h"
#include "LocalTransfer.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

namespace {

using Bench::series;

// 1 000 bills of 5 lines gives 5 000 line rows per timed upload, and the row-by-row time is scaled
// up to these 1 000 bills.
constexpr int kBills = 1000;
constexpr int kLines = 5;
struct Download { const char *table; int rows; };
// These row counts must match the series sizes in fillServerBaseData, because benchDownload uses
// them to scale the sampled row-by-row time.
constexpr Download kDownload[] = {{"CUSTOMER", 20000}, {"PRODUCT", 10000}, {"PRODSTOCK", 200000}};

// Turns the series counter into text so it can be joined with || into codes and names, using TEXT
// on SQLite and VARCHAR on the other engine.
QString asText(Engine e, const QString &expr)
{
    return QStringLiteral("CAST(%1 AS %2)").arg(expr, e == Engine::SQLite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR"));
}

double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// Local bills as the sales window leaves them: numbered from 1, each with its id.
void fillLocalBills(const QSqlDatabase &local, int bills)
{
    // All bills and lines go in one transaction, so the filling costs little and is never part of
    // the timed span.
    RunInTransaction(local, [&] {
        for (int b = 1; b <= bills; ++b) {
            const QString no = QString::number(b);
            // CUSID cycles through customers 1 to 50 (bill 7 gets 1 + 7 % 50 = 8), and each bill
            // gets a fresh brace-less UUID as LOCALID.
            Sql::run(local, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT, STOREID, DSPT, LOCALID)"
                                           " VALUES (:NO, :D, 1, 10, :CUS, 1250, 1, '门店单', :ID)"),
                     {{"NO", no}, {"D", QStringLiteral("2026-03-02 09:15:00")}, {"CUS", 1 + b % 50},
                      {"ID", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
            for (int s = 1; s <= kLines; ++s)
                Sql::run(local, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, STOREID)"
                                               " VALUES (:NO, :S, :INV, 10, 'C1', 'S1', 10, 25, 1)"),
                         {{"NO", no}, {"S", s}, {"INV", 1 + (b * 7 + s) % 1000}});
        }
    });
}

// Lines are removed before headers; this is used on both the server and the local file between
// passes.
void clearBills(const QSqlDatabase &db)
{
    Sql::run(db, QStringLiteral("DELETE FROM BILLSELLC"));
    Sql::run(db, QStringLiteral("DELETE FROM BILLSELLP"));
}

// Copies row by row, each statement committing by itself.
void copyRowByRow(const QSqlDatabase &to, const QString &table, const QSqlRecord &rec, const QVariantList &values,
                  const QHash<int, QVariant> &replace = {})
{
    // Column names and the positional marks :P0, :P1, … come from the record, so values must be in
    // the record's column order.
    QStringList names, marks;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        marks << QStringLiteral(":P%1").arg(i);
    }
    QSqlQuery q(to);
    // No transaction is opened here, so each call prepares and runs a single insert that commits
    // by itself.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, replace.value(i, values.at(i)));
    if (!q.exec())
        throw DbError::fromSql(q.lastError());
}

// Copies the current row's values in column order, to match the marks that copyRowByRow builds.
QVariantList valuesOf(const QSqlQuery &q)
{
    QVariantList v;
    for (int i = 0; i < q.record().count(); ++i)
        v << q.value(i);
    return v;
}

// The upload as first written: header, counter, then line by line, every row
// committed and deleted at once.
void uploadRowByRow(const QSqlDatabase &server, const QSqlDatabase &local, const QString &no)
{
    // Reads the header of one local bill.
    QSqlQuery h = Sql::exec(local, QStringLiteral("SELECT * FROM BILLSELLP WHERE BILLNO = :NO"), {{"NO", no}});
    h.next();
    const QSqlRecord rec = h.record();
    // The next server number is the largest existing one, read as a value through the dialect,
    // plus one; an empty table gives 1000 + 1 = 1001.
    const QString serverNo = QString::number(
        Sql::scalar(server, QStringLiteral("SELECT COALESCE(MAX(%1), 1000) + 1 FROM BILLSELLP").arg(Dialect::billNoValueExpr(server))).toLongLong());
    // DSPT keeps its text and gets the local bill number appended, so the server bill still shows
    // where it came from.
    const int dspt = rec.indexOf(QStringLiteral("DSPT"));
    copyRowByRow(server, QStringLiteral("BILLSELLP"), rec, valuesOf(h),
                 {{0, serverNo}, {dspt, h.value(dspt).toString() + QStringLiteral(" 原单机版单号：") + no}});
    SetLocalCounter(local, no, QStringLiteral("BILLSELLP"));
    QSqlQuery l = Sql::exec(local, QStringLiteral("SELECT * FROM BILLSELLC WHERE BILLNO = :NO ORDER BY SNO"), {{"NO", no}});
    // Every line is read into memory first, so the deletes below never run while the SELECT is
    // still being walked.
    QList<QVariantList> lines;
    while (l.next())
        lines << valuesOf(l);
    for (const QVariantList &line : lines) {
        // l.record() still supplies the column names after the loop, and column 0 takes the server
        // number.
        copyRowByRow(server, QStringLiteral("BILLSELLC"), l.record(), line, {{0, serverNo}});
        // The line's second column is used as SNO to delete exactly the row just copied.
        Sql::run(local, QStringLiteral("DELETE FROM BILLSELLC WHERE BILLNO = :NO AND SNO = :S"), {{"NO", no}, {"S", line.at(1)}});
    }
    Sql::run(local, QStringLiteral("DELETE FROM BILLSELLP WHERE BILLNO = :NO"), {{"NO", no}});
}

void benchUpload(const QSqlDatabase &server, const QSqlDatabase &local, int sample, int runs)
{
    QList<double> times;
    int arrived = 0;
    QElapsedTimer t;
    // There are runs + 1 passes. Each pass refills the local file and clears the server
    // afterwards, so every timed pass starts from the same server state.
    for (int r = 0; r <= runs; ++r) { // run 0 warms up
        fillLocalBills(local, kBills);
        // Only the upload is timed; filling the local file happens before start().
        t.start();
        if (!UploadAllLocalBills(server, local))
            throw DbError(QStringLiteral("upload stopped"));
        if (r > 0)
            times << seconds(t);
        // This counts the lines the server received on this pass, taken before the clear; the last
        // pass's count is reported.
        arrived = Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")).toInt();
        clearBills(server);
    }
    const double ours = Bench::median(times);

    fillLocalBills(local, sample);
    t.restart();
    for (int b = 1; b <= sample; ++b)
        uploadRowByRow(server, local, QString::number(b));
    // Scaling example: 200 sampled bills taking 4 s give 4 × 1000 / 200 = 20 s.
    const double naive = seconds(t) * kBills / sample;
    clearBills(server);
    // Both sides are left without bills before the download benchmark.
    clearBills(local);

    Bench::Figure f = Bench::Figure::on(server, QStringLiteral("upload of %1 local sales bills x %2 lines").arg(kBills).arg(kLines),
                                        ours, Dialect::isSqlite(server) ? 5 : 10);
    f.unit = QStringLiteral("s");
    f.reference = naive;
    f.referenceName = QStringLiteral("row by row");
    f.note = QStringLiteral("%1 lines arrived; row by row measured on %2 bills and scaled").arg(arrived).arg(sample);
    Bench::report(f);
}

void fillServerBaseData(const QSqlDatabase &server)
{
    const Engine e = Dialect::engineOf(server);
    RunInTransaction(server, [&] {
        // The counter i is both the ID and, as text, the NUMCODE and the name suffix.
        Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, PLACEID, TEL, ADDR)"
                                        " SELECT i, %1, '客户' || %1, 'kh', 1, '0757-8888', '佛山市禅城区' FROM %2")
                             .arg(asText(e, QStringLiteral("i")), series(e, 20000)));
        Sql::run(server, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, UNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, PIECE2BOX, M2PIECE)"
                                        " SELECT i, %1, '抛光砖' || %1, '800x800', '箱', 60, 55, 50, 3, 0.64 FROM %2")
                             .arg(asText(e, QStringLiteral("i")), series(e, 10000)));
        // PRODID cycles 1 to 10000 and COLORNO takes C0 to C19 from (i - 1) / 10000. For example,
        // i = 10001 gives product 1, colour C1, so each product/colour pair appears once.
        Sql::run(server, QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY)"
                                        " SELECT 1 + (i - 1) % 10000, 1, 'C' || %1, 'S1', 40, 5, 1 FROM %2")
                             .arg(asText(e, QStringLiteral("(i - 1) / 10000")), series(e, 200000)));
    });
}

// The download as first written: empty the table, then one committed insert per row.
int downloadRowByRow(const QSqlDatabase &server, const QSqlDatabase &local, const QString &table, int limit)
{
    // Emptying first keeps the inserts from colliding with rows SyncBaseData has just written.
    Sql::run(local, QStringLiteral("DELETE FROM %1").arg(table));
    QSqlQuery q = Sql::exec(server, QStringLiteral("SELECT * FROM %1").arg(table));
    int n = 0;
    // n is checked before next(), so no row beyond the limit is fetched.
    while (n < limit && q.next()) {
        copyRowByRow(local, table, q.record(), valuesOf(q));
        ++n;
    }
    return n;
}

void benchDownload(const QSqlDatabase &server, const QSqlDatabase &local, int sample, int runs)
{
    fillServerBaseData(server);
    QElapsedTimer t;
    QList<double> times;
    int rows = 0;
    for (int r = 0; r <= runs; ++r) { // run 0 warms up
        t.start();
        // One timed pass downloads all three tables one after another.
        for (const Download &d : kDownload)
            if (!SyncBaseData(server, local, QString::fromLatin1(d.table), [](int, int) {}))
                throw DbError(QStringLiteral("download of %1 failed").arg(QLatin1String(d.table)));
        if (r > 0)
            times << seconds(t);
    }
    // The row count is taken after the last pass.
    for (const Download &d : kDownload)
        rows += Sql::scalar(local, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(d.table))).toInt();
    const double ours = Bench::median(times);

    double naive = 0;
    for (const Download &d : kDownload) {
        t.restart();
        // With sample 200, 5 000 rows are copied per table and the stock time is scaled by 200000
        // / 5000 = 40. The actual copied count is the divisor, so a smaller table is scaled
        // correctly.
        const int copied = downloadRowByRow(server, local, QString::fromLatin1(d.table), sample * 25);
        naive += seconds(t) * d.rows / copied;
    }
    Bench::Figure f = Bench::Figure::on(server, QStringLiteral("download of customers, products and stock"), ours, 3);
    f.unit = QStringLiteral("s");
    f.reference = naive;
    f.referenceName = QStringLiteral("row by row");
    f.note = QStringLiteral("%1 rows (20 000 / 10 000 / 200 000); row by row measured on a sample and scaled").arg(rows);
    Bench::report(f);
}

void run(const QSqlDatabase &server, const QString &localFile, int sample, int runs)
{
    SchemaInstaller::install(server, SchemaInstaller::Target::Server);
    // The local connection name includes the server's connection name, so the SQLite and
    // PostgreSQL passes open separate connections.
    QSqlDatabase local = Connections::openLocal(localFile, QStringLiteral("bench-local-") + server.connectionName());
    SchemaInstaller::install(local, SchemaInstaller::Target::Local);
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (1, 'LOCALBILLNO_SELL', '0', 0)"));
    // The upload runs first and leaves no bills behind; the download then works on the same local
    // file.
    benchUpload(server, local, sample, runs);
    benchDownload(server, local, sample, runs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("sample"), QStringLiteral("bills uploaded row by row (x25 rows per downloaded table)"),
                 QStringLiteral("n"), QStringLiteral("200")});
    const Bench::Options o = Bench::parseOptions(app, p, 3);
    // Clamping to 1..1000 keeps the scaling divisor above zero and the sample within the bills
    // generated: --sample 0 becomes 1.
    const int sample = std::clamp(p.value(QStringLiteral("sample")).toInt(), 1, kBills);

    Bench::WorkDir dir;
    DataFolder::setPath(dir.path());
    try {
        // The run installs the schema itself, on the server and on the local file.
        for (const bool postgres : {false, true}) {
            // The SQLite pass runs first; each engine runs only if the options select it.
            if (postgres ? !o.postgres() : !o.sqlite())
                continue;
            QString label;
            const QSqlDatabase server = Bench::freshServer(postgres, dir, QStringLiteral("localsync"), &label, false);
            std::printf("%s server, SQLite local file (%s)\n", qPrintable(label), qPrintable(dir.path()));
            // Each engine gets its own local file name, so the two passes never share local data.
            run(server, dir.filePath(postgres ? QStringLiteral("local-pg.db") : QStringLiteral("local-sqlite.db")), sample, o.runs);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_localsync: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_localsync: %s\n", e.what());
        return 1;
    }
    return 0;
}
