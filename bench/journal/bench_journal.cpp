// What the journal costs and how fast it is read: a 20-line sale entered and saved
// through the store with and without the journal; the verification of a chain of a
// million rows; the journal window's filters over it.
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "DataModule.h"
#include "DbError.h"
#include "Journal.h"
#include "JournalChain.h"
#include "JournalQueries.h"
#include "JournalStorage.h"
#include "PgCopy.h"
#include "RowWriter.h"
#include "SellBillStore.h"
#include "Sql.h"
#include "SqliteStatement.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace {

// Lines per entered sale; it is also the number of products loaded, so line i uses product i + 1.
constexpr int kLines = 20;

// Writes the same staff, customer, store and product rows to both the server and the local
// database, then resets the local sell-bill counter.
void loadBase(const QSqlDatabase &server, const QSqlDatabase &local)
{
    // Each database gets its own transaction; clearing the four tables first means a second run
    // does not collide with existing IDs.
    for (const QSqlDatabase &db : {server, local}) {
        RunInTransaction(db, [&] {
            for (const char *t : {"STAFF", "CUSTOMER", "STORE", "PRODUCT"})
                RowWriter::clear(db, QString::fromLatin1(t));
            Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '张三', 'ABCDE'), (2, '002', '李四', 'E')"));
            Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C001', '散客', 'SK')"));
            Sql::run(db, QStringLiteral("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓')"));
            // Product codes are zero-padded to three digits: i = 7 gives "P007".
            for (int i = 1; i <= kLines; ++i)
                Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                                            "VALUES (:ID, :NO, '仿古砖', '600x600', '片', 6, 96.5, 80, 70)"),
                         {{QStringLiteral("ID"), i}, {QStringLiteral("NO"), QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))}});
        });
    }
    // Deleting before inserting leaves exactly one LOCALBILLNO_SELL row, starting at '0'.
    Sql::run(local, QStringLiteral("DELETE FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_SELL'"));
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (901, 'LOCALBILLNO_SELL', '0', 0)"));
}

// Processor time of this process in milliseconds: on a loaded machine it says what an
// operation costs the program better than the wall clock does (the server's share is
// not in it).
double cpuMs()
{
    // std::clock counts this process's processor time, converted here from clock ticks to
    // milliseconds.
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// save and saveCpu cover only the store's save call; all covers the whole entry from the new bill
// to the upload.
struct SaleTimes {
    double save = 0, saveCpu = 0, all = 0;
};

// One sale as the clerk enters it on a networked workstation: a new local bill, its
// lines, "完成" (saved, then uploaded). The save alone (wall and processor time) and
// the whole entry.
SaleTimes enterSale(SellBillStore &store)
{
    // The whole-entry timer starts before the new bill, so it includes creating the bill and
    // posting all the lines.
    QElapsedTimer all;
    all.start();
    const QString no = store.newBill();
    for (int i = 0; i < kLines; ++i) {
        SellBillRules::LineDraft l;
        // Line i refers to product i + 1, one of the 20 products loaded by loadBase.
        l.invId = 1 + i;
        l.prodCls = 10;
        l.showQty = 7 + i;
        l.showPrice = 16.083;
        l.showUnit = QStringLiteral("片");
        store.postLine(BillPlace::Local, no, l);
    }
    // The save timers start only after the lines are posted, so they measure store.save alone.
    QElapsedTimer save;
    save.start();
    const double cpu0 = cpuMs();
    SellHeaderInput in;
    in.cusId = 1;
    in.storeId = 1;
    // The bill is saved from the local place; a successful save is expected to report the server
    // as its new place, which means it was uploaded.
    const Outcome out = store.save(BillPlace::Local, no, in);
    SaleTimes t;
    t.saveCpu = cpuMs() - cpu0;
    t.save = save.nsecsElapsed() / 1e6;
    // A sale that was not uploaded is reported on stderr, but its times are still returned and
    // counted.
    if (!out.ok || out.place != BillPlace::Server)
        std::fprintf(stderr, "  sale not uploaded: %s%s\n", qPrintable(out.refusal), qPrintable(out.notice));
    t.all = all.nsecsElapsed() / 1e6;
    return t;
}

void priceOfTheJournal(const QSqlDatabase &server, const QSqlDatabase &local, int runs)
{
    // Operator, cashier and workstation are set before RefreshBaseData and before the store is
    // built on this data module.
    TDM dm;
    dm.setConnections(server, local);
    dm.Operator.StfID = 1;
    dm.Operator.StfName = QStringLiteral("张三");
    dm.Cashier.StfID = 2;
    dm.Workstation = QStringLiteral("bench");
    dm.RefreshBaseData();
    SellBillStore store(dm);
    QList<double> saveWith, saveWithout, cpuWith, cpuWithout, allWith, allWithout;
    // The first sale is timed but its result is thrown away.
    enterSale(store); // warms up
    for (int r = 0; r < runs; ++r) {
        // Alternating, so a slower moment of the machine weighs on both alike.
        const SaleTimes w = enterSale(store);
        saveWith << w.save;
        cpuWith << w.saveCpu;
        allWith << w.all;
        // off lives until the end of this iteration, so only the second sale of each pair is
        // entered with the journal paused.
        Journal::PausedForBenchmark off;
        const SaleTimes wo = enterSale(store);
        saveWithout << wo.save;
        cpuWithout << wo.saveCpu;
        allWithout << wo.all;
    }
    // Reports the median with the journal against the median without it: 11 ms against 10 ms
    // prints "+10.0 %".
    auto report = [&](const QString &op, const QList<double> &with, const QList<double> &without) {
        const double w = Bench::median(with), wo = Bench::median(without);
        Bench::Figure f = Bench::Figure::on(server, op, w);
        f.reference = wo;
        f.referenceName = QStringLiteral("without the journal");
        f.note = QStringLiteral("+%1 % with the journal (target ≤ 10 %)").arg((w / wo - 1) * 100, 0, 'f', 1);
        Bench::report(f);
    };
    report(QStringLiteral("saving a %1-line sale (save and upload)").arg(kLines), saveWith, saveWithout);
    // Processor time is measured in clock ticks of the whole process: the mean of the
    // runs, as single saves are near the tick.
    auto mean = [](const QList<double> &v) { return std::accumulate(v.cbegin(), v.cend(), 0.0) / std::max<qsizetype>(1, v.size()); };
    // The mean guards against an empty list by dividing by at least 1.
    const double cw = mean(cpuWith), cwo = mean(cpuWithout);
    Bench::Figure cpu = Bench::Figure::on(server, QStringLiteral("processor time of that save in the program"), cw);
    cpu.reference = cwo;
    cpu.referenceName = QStringLiteral("without the journal");
    cpu.note = QStringLiteral("+%1 % with the journal (the server's share not counted)").arg((cw / cwo - 1) * 100, 0, 'f', 1);
    Bench::report(cpu);
    // The whole-entry figure uses the same pairing as the save figure.
    report(QStringLiteral("entering a %1-line sale (new bill, lines, save, upload)").arg(kLines), allWith, allWithout);
}

// A chain of n rows written in bulk the fastest way each engine takes them (COPY on
// PostgreSQL, one prepared statement on SQLite), hashed as the journal hashes them.
void fillChain(const QSqlDatabase &db, int n)
{
    // Starting from the stored head means the new rows continue its sequence number and hash
    // chain.
    const JournalStorage::Head start = JournalStorage::readHead(db);
    JournalChain::Hasher hasher;
    QByteArray previous = start.hash;
    static const char *kinds[] = {"BILLSELL", "BILLORDER", "BILLPAY", "TBILLIN", "BILLPRODOUT"};
    static const char *acts[] = {"created", "lineadded", "saved", "confirmed", "modified", "uploaded"};
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0));
    const QStringList columns = JournalStorage::columns().split(QStringLiteral(", "));
    // Each transaction writes up to 100 000 rows and ends by updating the head: 1 000 000 rows
    // take 10 transactions.
    constexpr int kPerTransaction = 100000;
    int seq = start.seq;
    const int end = start.seq + n;
    while (seq < end) {
        RunInTransaction(db, [&] {
            std::unique_ptr<PgCopy::Writer> copy;
            std::unique_ptr<SqliteStatement> insert;
            // SQLite gets a single prepared INSERT with ten placeholders; PostgreSQL gets a COPY
            // writer on the JOURNAL columns.
            if (Dialect::isSqlite(db))
                insert = std::make_unique<SqliteStatement>(sqliteHandle(db),
                                                           QStringLiteral("INSERT INTO JOURNAL (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                                               .arg(JournalStorage::columns()));
            else
                copy = std::make_unique<PgCopy::Writer>(db, QStringLiteral("JOURNAL"), columns);
            for (int i = 0; i < kPerTransaction && seq < end; ++i) {
                // seq is incremented before use, so the first row written is start.seq + 1 and the
                // last one is end.
                ++seq;
                // Staff IDs cycle through 1..7: seq 10 gives staff 4, named "员工4" below.
                const int stf = 1 + seq % 7;
                // acts[1] is "lineadded", so the rows with seq % 6 == 1 are the ones that get a
                // line's detail below.
                const char *act = acts[seq % 6];
                // Line rows carry a line's values, as the stores write them.
                const QString detail = seq % 6 == 1
                    ? QStringLiteral("第%1行 BILLNO=%2, INVID=%3, P2B=6, PACKFEE=0, PRICE=16.083, PRODCLS=10, QTY=%4, "
                                     "SHOWPRICE=16.083, SHOWQTY=%4, SHOWUNIT=片, SNO=%1")
                          .arg(seq % 20 + 1).arg(1000 + seq / 25).arg(seq % 300).arg(seq % 97 + 1)
                    : QStringLiteral("SELLAMT: →%1; DSPT=门市零售").arg(seq % 977);
                // Nine values in column order; BILLNO 1000 + seq / 25 puts 25 consecutive rows on
                // the same bill, and the time moves one minute per row from 2024-01-01 08:00.
                const QByteArray fields[9] = {QByteArray::number(seq),
                                              Dialect::dateText(first.addSecs(qint64(seq) * 60)).toUtf8(),
                                              QByteArray::number(stf),
                                              QStringLiteral("员工%1").arg(stf).toUtf8(),
                                              QStringLiteral("柜台%1").arg(seq % 8).toUtf8(),
                                              QByteArray(kinds[seq % 5]),
                                              QByteArray::number(1000 + seq / 25),
                                              QByteArray(act),
                                              detail.toUtf8()};
                // Each row's hash covers its nine fields and the previous row's hash; it is stored
                // as the tenth column and chains into the next row.
                previous = hasher.hash({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                                        fields[7], fields[8]},
                                       previous)
                               .toByteArray();
                if (insert) {
                    sqlite3_stmt *st = insert->get();
                    // The same statement is reused for every row, so it is reset before being
                    // bound again.
                    sqlite3_reset(st);
                    // Sequence and staff go in as integers; the loop binds field c to parameter c
                    // + 1, and the hash goes to parameter 10.
                    sqlite3_bind_int(st, 1, seq);
                    sqlite3_bind_int(st, 3, stf);
                    for (int c : {1, 3, 4, 5, 6, 7, 8})
                        sqlite3_bind_text(st, c + 1, fields[c].constData(), int(fields[c].size()), SQLITE_STATIC);
                    sqlite3_bind_text(st, 10, previous.constData(), int(previous.size()), SQLITE_STATIC);
                    // Any result other than SQLITE_DONE throws the statement's error, which ends
                    // the fill.
                    if (sqlite3_step(st) != SQLITE_DONE)
                        throw insert->error();
                } else {
                    // Sequence, date and staff ID go through plain and the six text columns
                    // through text; then the hash is written and endRow closes the row.
                    for (int c : {0, 1, 2})
                        copy->plain(fields[c].constData(), fields[c].size());
                    for (int c = 3; c < 9; ++c)
                        copy->text(fields[c].constData(), fields[c].size());
                    copy->plain(previous.constData(), previous.size());
                    copy->endRow();
                }
            }
            // The COPY is finished before the head UPDATE, which runs in the same transaction.
            if (copy)
                copy->finish();
            // After each batch the head holds the last sequence number and hash, which the next
            // batch reads back through previous and seq.
            Sql::run(db, QStringLiteral("UPDATE JOURNALHEAD SET SEQ = :S, HASH = :H WHERE ID = 1"),
                     {{QStringLiteral("S"), seq}, {QStringLiteral("H"), QString::fromLatin1(previous)}});
        });
    }
    // Fresh statistics for the filters' plans; on PostgreSQL also the visibility map that
    // autovacuum keeps on a working server, so a count reads the index alone.
    QSqlQuery analyze(db);
    analyze.exec(Dialect::isSqlite(db) ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE JOURNAL"));
}

void readingTheChain(const QSqlDatabase &db, int rows, int runs)
{
    QElapsedTimer fill;
    fill.start();
    // Writing the chain is timed and printed, but it is kept out of the figures.
    fillChain(db, rows);
    std::printf("  (chain of %d rows written in %.1f s)\n", rows, fill.nsecsElapsed() / 1e9);

    Journal::Verification v;
    const std::clock_t cpu0 = std::clock();
    // Verification runs a third of the runs, at least once: 7 runs give 2.
    const int verifyRuns = std::max(1, runs / 3);
    const double verify = Bench::measure(verifyRuns, [&] { v = Journal::verify(db); });
    // Processor time between the clock readings, divided by verifyRuns to give a figure per run.
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / verifyRuns;
    // The row count and the note come from the last verification.
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("verifying a chain of %1 rows").arg(v.rows), verify, 5000);
    f.note = (v.ok ? QStringLiteral("chain intact") : v.text())
             + QStringLiteral("; %1 ms processor time in the program (without the server's)").arg(cpuMs, 0, 'f', 0);
    Bench::report(f);

    struct Case {
        QString name;
        JournalFilter filter;
    };
    JournalFilter all;
    JournalFilter oneBill;
    oneBill.kind = QStringLiteral("BILLSELL");
    // With the fill's numbering of 1000 + seq / 25, rows / 50 points at a bill halfway through the
    // filled numbers: 1 000 000 rows give "21000".
    oneBill.billNo = QString::number(1000 + rows / 50); // the fill's numbering: 1000 + row / 25
    JournalFilter dayAndPerson;
    dayAndPerson.period = true;
    // Days inside the filled chain (a row a minute from 2024-01-01 08:00).
    const QDate middle = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(rows) * 30).date();
    dayAndPerson.from = dayAndPerson.to = middle;
    // "员工3" is the name written for staff 3, that is rows with seq % 7 == 2.
    dayAndPerson.operatorName = QStringLiteral("员工3");
    JournalFilter monthAndAction;
    monthAndAction.period = true;
    // A 31-day window centred on the middle day.
    monthAndAction.from = middle.addDays(-15);
    monthAndAction.to = middle.addDays(15);
    // "confirmed" is acts[3], so it is written on one row in six.
    monthAndAction.action = QStringLiteral("confirmed");
    for (const Case &c : {Case{QStringLiteral("no condition"), all}, Case{QStringLiteral("one bill"), oneBill},
                          Case{QStringLiteral("a day and an operator"), dayAndPerson},
                          Case{QStringLiteral("a month and an action"), monthAndAction}}) {
        int shown = 0, matching = 0;
        // Each timed run builds the list statement, reads every row it returns, and then runs the
        // count, so both are in the figure.
        const double ms = Bench::measure(runs, [&] {
            const QueryStatement st = JournalQueries::list(c.filter);
            QSqlQuery q = Sql::exec(db, JournalQueries::listSql(st), st.binds);
            shown = 0;
            while (q.next())
                ++shown;
            matching = JournalQueries::count(db, c.filter);
        });
        Bench::Figure r = Bench::Figure::on(db, QStringLiteral("journal window filter, %1").arg(c.name), ms, 200);
        r.note = QStringLiteral("%1 of %2 matching rows shown").arg(shown).arg(matching);
        Bench::report(r);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    // --rows sets the chain length, 1 000 000 by default.
    p.addOption({QStringLiteral("rows"), QStringLiteral("rows of the chain that is verified and filtered"), QStringLiteral("n"),
                 QStringLiteral("1000000")});
    const Bench::Options o = Bench::parseOptions(app, p, 7);
    // A value that is missing or not a number converts to 0 and is raised to 1.
    const int rows = std::max(1, p.value(QStringLiteral("rows")).toInt());
    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("journal"), [&](const QSqlDatabase &db, const QString &label) {
            std::printf("%s\n", qPrintable(label));
            // Each engine gets a local database file of its own, so its local bills and counter do
            // not carry over to the other engine.
            const QSqlDatabase local = Bench::freshLocal(dir, Dialect::isSqlite(db) ? QStringLiteral("local-sqlite.db")
                                                                                  : QStringLiteral("local-pg.db"),
                                                        QStringLiteral("bench-local"));
            loadBase(db, local);
            priceOfTheJournal(db, local, o.runs);
            // The chain length passes through Bench::scaled before filling.
            readingTheChain(db, Bench::scaled(rows, 1000), o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_journal: %s\n", e.what());
        return 1;
    }
    return 0;
}
