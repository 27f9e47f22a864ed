// What the journal costs and how fast it is read: a 20-line sale entered and saved
// through the store with and without the journal; the verification of a chain of a
// million rows; the journal window's filters over it.
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "DataModule.h"
#include "DbError.h"
#include "Journal.h"
#include "JournalQueries.h"
#include "RowWriter.h"
#include "SellBillStore.h"
#include "Sql.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kLines = 20;

void loadBase(const QSqlDatabase &server, const QSqlDatabase &local)
{
    for (const QSqlDatabase &db : {server, local}) {
        RunInTransaction(db, [&] {
            for (const char *t : {"STAFF", "CUSTOMER", "STORE", "PRODUCT"})
                RowWriter::clear(db, QString::fromLatin1(t));
            Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '张三', 'ABCDE'), (2, '002', '李四', 'E')"));
            Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C001', '散客', 'SK')"));
            Sql::run(db, QStringLiteral("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓')"));
            for (int i = 1; i <= kLines; ++i)
                Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                                            "VALUES (:ID, :NO, '仿古砖', '600x600', '片', 6, 96.5, 80, 70)"),
                         {{QStringLiteral("ID"), i}, {QStringLiteral("NO"), QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))}});
        });
    }
    Sql::run(local, QStringLiteral("DELETE FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_SELL'"));
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (901, 'LOCALBILLNO_SELL', '0', 0)"));
}

// One sale as the clerk enters it on a networked workstation: a new local bill, its
// lines, "完成" (saved, then uploaded). Returns the milliseconds of the save alone and
// of the whole entry.
std::pair<double, double> enterSale(SellBillStore &store)
{
    QElapsedTimer all;
    all.start();
    const QString no = store.newBill();
    for (int i = 0; i < kLines; ++i) {
        SellBillRules::LineDraft l;
        l.invId = 1 + i;
        l.prodCls = 10;
        l.showQty = 7 + i;
        l.showPrice = 16.083;
        l.showUnit = QStringLiteral("片");
        store.postLine(BillPlace::Local, no, l);
    }
    QElapsedTimer save;
    save.start();
    SellHeaderInput in;
    in.cusId = 1;
    in.storeId = 1;
    const Outcome out = store.save(BillPlace::Local, no, in);
    if (!out.ok || out.place != BillPlace::Server)
        std::fprintf(stderr, "  sale not uploaded: %s%s\n", qPrintable(out.refusal), qPrintable(out.notice));
    return {save.nsecsElapsed() / 1e6, all.nsecsElapsed() / 1e6};
}

void priceOfTheJournal(const QSqlDatabase &server, const QSqlDatabase &local, int runs)
{
    TDM dm;
    dm.setConnections(server, local);
    dm.Operator.StfID = 1;
    dm.Operator.StfName = QStringLiteral("张三");
    dm.Cashier.StfID = 2;
    dm.Workstation = QStringLiteral("bench");
    dm.RefreshBaseData();
    SellBillStore store(dm);
    QList<double> saveWith, saveWithout, allWith, allWithout;
    enterSale(store); // warms up
    for (int r = 0; r < runs; ++r) {
        // Alternating, so a slower moment of the machine weighs on both alike.
        const auto [s1, a1] = enterSale(store);
        saveWith << s1;
        allWith << a1;
        Journal::PausedForBenchmark off;
        const auto [s0, a0] = enterSale(store);
        saveWithout << s0;
        allWithout << a0;
    }
    auto report = [&](const QString &op, const QList<double> &with, const QList<double> &without) {
        const double w = Bench::median(with), wo = Bench::median(without);
        Bench::Figure f = Bench::Figure::on(server, op, w);
        f.reference = wo;
        f.referenceName = QStringLiteral("without the journal");
        f.note = QStringLiteral("+%1 % with the journal (target ≤ 10 %)").arg((w / wo - 1) * 100, 0, 'f', 1);
        Bench::report(f);
    };
    report(QStringLiteral("saving a %1-line sale (save and upload)").arg(kLines), saveWith, saveWithout);
    report(QStringLiteral("entering a %1-line sale (new bill, lines, save, upload)").arg(kLines), allWith, allWithout);
}

// A chain of n rows written in bulk, hashed as the journal hashes them. Positional
// placeholders: the driver matches named ones by searching, which a long VALUES list
// turns into most of the time spent.
void fillChain(const QSqlDatabase &db, int n)
{
    const int already = Sql::scalar(db, QStringLiteral("SELECT SEQ FROM JOURNALHEAD WHERE ID = 1")).toInt();
    QString previous = Sql::scalar(db, QStringLiteral("SELECT HASH FROM JOURNALHEAD WHERE ID = 1")).toString();
    static const char *kinds[] = {"BILLSELL", "BILLORDER", "BILLPAY", "TBILLIN", "BILLPRODOUT"};
    static const char *acts[] = {"created", "lineadded", "saved", "confirmed", "modified", "uploaded"};
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    constexpr int kBatch = 250;
    QStringList marks;
    for (int i = 0; i < kBatch; ++i)
        marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString head = QStringLiteral("INSERT INTO JOURNAL (SEQ, LOGTIME, STFID, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL, HASH) VALUES ");
    int seq = already;
    while (seq < already + n) {
        RunInTransaction(db, [&] {
            for (int b = 0; b < 40 && seq < already + n; ++b) {
                const int count = std::min(kBatch, already + n - seq);
                QSqlQuery q(db);
                q.prepare(head + QStringList(marks.mid(0, count)).join(u','));
                Journal::Row r;
                for (int i = 0; i < count; ++i) {
                    r.seq = ++seq;
                    r.time = start.addSecs(qint64(seq) * 60);
                    r.stfId = 1 + seq % 7;
                    r.stfName = QStringLiteral("员工%1").arg(r.stfId);
                    r.workstation = QStringLiteral("柜台%1").arg(seq % 8);
                    r.kind = QString::fromLatin1(kinds[seq % 5]);
                    r.billNo = QString::number(1000 + seq / 25);
                    r.action = QString::fromLatin1(acts[seq % 6]);
                    r.detail = QStringLiteral("SELLAMT: →%1; DSPT=门市零售").arg(seq % 977);
                    r.hash = Journal::rowHash(r, previous);
                    previous = r.hash;
                    for (const QVariant &v : {QVariant(r.seq), Dialect::bindDate(r.time), QVariant(r.stfId), QVariant(r.stfName),
                                              QVariant(r.workstation), QVariant(r.kind), QVariant(r.billNo), QVariant(r.action),
                                              QVariant(r.detail), QVariant(r.hash)})
                        q.addBindValue(v);
                }
                if (!q.exec())
                    throw DbError::fromSql(q.lastError(), head);
            }
            Sql::run(db, QStringLiteral("UPDATE JOURNALHEAD SET SEQ = :S, HASH = :H WHERE ID = 1"),
                     {{QStringLiteral("S"), seq}, {QStringLiteral("H"), previous}});
        });
    }
    QSqlQuery analyze(db);
    analyze.exec(QStringLiteral("ANALYZE")); // fresh statistics for the filters' plans
}

void readingTheChain(const QSqlDatabase &db, int rows, int runs)
{
    QElapsedTimer fill;
    fill.start();
    fillChain(db, rows);
    std::printf("  (chain of %d rows written in %.1f s)\n", rows, fill.nsecsElapsed() / 1e9);

    Journal::Verification v;
    const std::clock_t cpu0 = std::clock();
    const int verifyRuns = std::max(1, runs / 3);
    const double verify = Bench::measure(verifyRuns, [&] { v = Journal::verify(db); });
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / verifyRuns;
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
    oneBill.billNo = QString::number(1000 + rows / 50); // the fill's numbering: 1000 + row / 25
    JournalFilter dayAndPerson;
    dayAndPerson.period = true;
    // Days inside the filled chain (a row a minute from 2024-01-01 08:00).
    const QDate middle = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(rows) * 30).date();
    dayAndPerson.from = dayAndPerson.to = middle;
    dayAndPerson.operatorName = QStringLiteral("员工3");
    JournalFilter monthAndAction;
    monthAndAction.period = true;
    monthAndAction.from = middle.addDays(-15);
    monthAndAction.to = middle.addDays(15);
    monthAndAction.action = QStringLiteral("confirmed");
    for (const Case &c : {Case{QStringLiteral("no condition"), all}, Case{QStringLiteral("one bill"), oneBill},
                          Case{QStringLiteral("a day and an operator"), dayAndPerson},
                          Case{QStringLiteral("a month and an action"), monthAndAction}}) {
        int shown = 0, matching = 0;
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
    p.addOption({QStringLiteral("rows"), QStringLiteral("rows of the chain that is verified and filtered"), QStringLiteral("n"),
                 QStringLiteral("1000000")});
    const Bench::Options o = Bench::parseOptions(app, p, 7);
    const int rows = std::max(1, p.value(QStringLiteral("rows")).toInt());
    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("journal"), [&](const QSqlDatabase &db, const QString &label) {
            std::printf("%s\n", qPrintable(label));
            const QSqlDatabase local = Bench::freshLocal(dir, Dialect::isSqlite(db) ? QStringLiteral("local-sqlite.db")
                                                                                  : QStringLiteral("local-pg.db"),
                                                        QStringLiteral("bench-local"));
            loadBase(db, local);
            priceOfTheJournal(db, local, o.runs);
            readingTheChain(db, Bench::scaled(rows, 1000), o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_journal: %s\n", e.what());
        return 1;
    }
    return 0;
}
