// Reports run while four workstations write: each run's figures must equal the figures
// replayed from the bills at one moment - the bills read inside the report's own
// snapshot, right after its last statement. A report whose statements saw different
// moments differs from that replay as soon as a bill lands between them.

#include "Rig.h"
#include "StockReplay.h"
#include "TestDatabase.h"

#include "Connections.h"
#include "Dialect.h"
#include "ReportCatalogue.h"
#include "ReportSnapshot.h"
#include "SharedLists.h"
#include "Sql.h"
#include "StockObjects.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>

namespace {

using StockReplay::Figures;
using StockReplay::put;

QString text(const QSqlQuery &q, int col)
{
    return q.value(col).toString().trimmed();
}

// Every lot's boxes on hand and sellable, summed from the bills as the stock query
// defines them: confirmed receipts add, outbound bills take away in every state, saved
// sales hold back. Keyed as the lot report shows a lot.
Figures replayLots(const QSqlDatabase &db)
{
    QHash<int, QString> codes, stores;
    for (QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ID, NUMCODE FROM PRODUCT")); q.next();)
        codes.insert(q.value(0).toInt(), text(q, 1));
    for (QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ID, NAME FROM STORE")); q.next();)
        stores.insert(q.value(0).toInt(), text(q, 1));
    const auto key = [&](const char *what, const QSqlQuery &q, int grade) {
        return QStringList{QString::fromLatin1(what), codes.value(q.value(0).toInt()), stores.value(q.value(1).toInt()),
                           SharedLists::gradeName(grade), text(q, 2), text(q, 3)}
            .join(u'|');
    };
    Figures f;
    for (QSqlQuery q = Sql::exec(db, StockObjects::recomputedSql()); q.next();)
        for (int g = 0; g < 3; ++g)
            put(f, key("actual", q, 10 * (g + 1)), q.value(4 + g).toDouble());
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT INVID, STOREID, COLORNO, SIZENO, PRODCLS, SUM(QTY) FROM ("
        " SELECT C.INVID, P.STOREID, C.COLORNO, C.SIZENO, C.PRODCLS, C.QTY"
        " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE >= 10"
        " UNION ALL SELECT C.INVID, P.STOREID, C.COLORNO, C.SIZENO, C.PRODCLS, -C.QTY"
        " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
        " UNION ALL SELECT C.INVID, P.STOREID, C.COLORNO, C.SIZENO, C.PRODCLS, -C.QTY"
        " FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE = 10"
        ") M WHERE PRODCLS IN (10, 20, 30) GROUP BY INVID, STOREID, COLORNO, SIZENO, PRODCLS"));
    while (q.next())
        put(f, key("sellable", q, q.value(4).toInt()), q.value(5).toDouble());
    return f;
}

Figures lotFigures(const RowList &rows)
{
    Figures f;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const auto key = [&](const char *what) {
            QStringList k{QString::fromLatin1(what)};
            for (const char *field : {"NUMCODE", "STORE", "GRADE", "COLORNO", "SIZENO"})
                k << rows.value(r, QString::fromLatin1(field)).toString();
            return k.join(u'|');
        };
        put(f, key("actual"), rows.value(r, QStringLiteral("ACTUAL")).toDouble());
        put(f, key("sellable"), rows.value(r, QStringLiteral("SELLABLE")).toDouble());
    }
    return f;
}

int journalSeq(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(SEQ), 0) FROM JOURNAL")).toInt();
}

// Bills of warehouse 2, which the workers leave alone, that put the rules the workers'
// mix never meets into every report of the run: other grades, colours and sizes, a receipt
// still being entered, outbound bills in states 0 and 60 with reason remarks, rejects at
// intake, bills at the first moment of this month, of tomorrow and of next month.
void seedWarehouse2(const QSqlDatabase &db)
{
    const QDate today = QDate::currentDate(), month(today.year(), today.month(), 1);
    const auto at = [](const QDate &d, int hour) { return Dialect::bindDate(QDateTime(d, QTime(hour, 0))); };
    struct Bill {
        const char *header, *lines, *no;
        QVariant date;
        int state;
        const char *remark;
        int prod, grade;
        const char *color, *size;
        double qty;
    };
    const Bill bills[] = {
        {"TBILLINP", "TBILLINC", "2", at(month.addDays(-3), 10), 10, "", 1, 20, "B2", "S2", 40},
        {"TBILLINP", "TBILLINC", "2", at(month.addDays(-3), 10), 10, "", 2, 30, "C3", "S3", 12},
        {"TBILLINP", "TBILLINC", "3", at(today, 9), 0, "", 1, 10, "B2", "S2", 500},
        {"TBILLINP", "TBILLINC", "4", at(today.addDays(1), 0), 20, "", 2, 30, "C3", "S3", 6},
        {"BILLPRODOUTP", "BILLPRODOUTC", "1", at(month, 0), 0, "破损", 1, 20, "B2", "S2", 3},
        {"BILLPRODOUTP", "BILLPRODOUTC", "2", at(today, 10), 60, "降级", 2, 30, "C3", "S3", 2},
        {"BILLPRODOUTP", "BILLPRODOUTC", "3", at(month.addMonths(1), 0), 10, "", 1, 20, "B2", "S2", 5},
    };
    int sno = 0;
    for (const Bill &b : bills) {
        const bool receipt = QLatin1String(b.header) == QLatin1String("TBILLINP");
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLNO = :NO").arg(QLatin1String(b.header)),
                        {{QStringLiteral(":NO"), QLatin1String(b.no)}}).toInt() == 0)
            Sql::run(db, QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, DSPT, %2)"
                                        " VALUES (:NO, :D, 1, :S, 2, :R, 1)")
                             .arg(QLatin1String(b.header), receipt ? QStringLiteral("SUPPID") : QStringLiteral("CUSID")),
                     {{QStringLiteral(":NO"), QLatin1String(b.no)}, {QStringLiteral(":D"), b.date}, {QStringLiteral(":S"), b.state},
                      {QStringLiteral(":R"), QString::fromUtf8(b.remark)}});
        Sql::run(db, QStringLiteral("INSERT INTO %1 (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY) VALUES (:NO, :SNO, :P, :G, :C, :Z, :Q)")
                         .arg(QLatin1String(b.lines)),
                 {{QStringLiteral(":NO"), QLatin1String(b.no)}, {QStringLiteral(":SNO"), ++sno}, {QStringLiteral(":P"), b.prod},
                  {QStringLiteral(":G"), b.grade}, {QStringLiteral(":C"), QLatin1String(b.color)},
                  {QStringLiteral(":Z"), QLatin1String(b.size)}, {QStringLiteral(":Q"), b.qty}});
    }
    Sql::run(db, QStringLiteral("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('1', :D, 1, 0, 2)"),
             {{QStringLiteral(":D"), at(today, 8)}});
    Sql::run(db, QStringLiteral("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FOURTHQTY, COLORNO, SIZENO) VALUES ('1', 1, 1, 4, 'B2', 'S2')"));
}

// One report of the run: its parameters for the n-th run (successive runs vary the day,
// the warehouse and the product), its figures replayed inside its snapshot and as shown.
struct Checked {
    const char *caption;
    std::function<void(ReportParams &, int turn)> setup;
    std::function<Figures(const QSqlDatabase &, const ReportRequest &)> replay;
    Figures (*shown)(const RowList &);
    int runs = 0;
    int moved = 0;
    int shownAny = 0; // runs that showed a figure: an empty report agrees with anything
};

QDateTime daysAhead(int days)
{
    return QDateTime::currentDateTime().addDays(days);
}

} // namespace

class TestReportMoment : public QObject
{
    Q_OBJECT
private slots:
    void reportsBesideWritingWorkstations();
};

void TestReportMoment::reportsBesideWritingWorkstations()
{
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    Rig rig(4);
    seedWarehouse2(rig.server());
    // The reports read on a connection of their own, as the report centre's worker does.
    const QSqlDatabase reportDb = Connections::openServer(rig.settings(), QStringLiteral("reports"));
    // Bills without a date are in the stock on hand the reports start from but in no
    // period of the replay: counted, so that a difference they make is explained.
    int undated = 0;
    const auto replayOf = [&undated](Figures (*replay)(const StockReplay::Book &, const ReportRequest &)) {
        return [&undated, replay](const QSqlDatabase &db, const ReportRequest &req) {
            const StockReplay::Book book = StockReplay::read(db);
            undated = std::max(undated, book.undated);
            return replay(book, req);
        };
    };
    const auto thisMonth = [](ReportParams &p) {
        const QDate today = QDate::currentDate();
        p.from = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
        p.to = QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), QTime(0, 0));
    };
    const auto store = [](int turn) { return turn % 3; }; // every warehouse, 1, 2
    // Stocktakes confirm gain and loss bills dated days ahead: reports of today, of a day
    // to come and of the month each take a different part of them.
    Checked checked[] = {
        {"批次库存表", [](ReportParams &p, int) { p.from = p.to = daysAhead(0); },
         [](const QSqlDatabase &db, const ReportRequest &) { return replayLots(db); }, lotFigures},
        {"产品库存日报表",
         [&](ReportParams &p, int turn) {
             p.from = p.to = daysAhead(turn % 2);
             p.storeId = store(turn / 2);
         },
         replayOf(StockReplay::productStock), StockReplay::shownProductStock},
        {"产品库存月报表",
         [&](ReportParams &p, int turn) {
             thisMonth(p);
             p.storeId = store(turn);
         },
         replayOf(StockReplay::productStock), StockReplay::shownProductStock},
        {"产品仓盘存表",
         [&](ReportParams &p, int turn) {
             p.from = p.to = daysAhead(turn % 2);
             p.storeId = store(turn / 2);
         },
         replayOf(StockReplay::stocktaking), StockReplay::shownStocktaking},
        {"库存产品进出存流水帐",
         [&](ReportParams &p, int turn) {
             p.productId = 1 + turn % 2;
             p.from = daysAhead(-1);
             p.to = daysAhead(turn / 2 % 2 ? 30 : 0);
         },
         replayOf(StockReplay::ledger), StockReplay::shownLedger},
        {"产品库存汇总月报表",
         [&](ReportParams &p, int turn) {
             thisMonth(p);
             p.storeId = store(turn);
         },
         replayOf(StockReplay::summary), StockReplay::shownSummary},
    };

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= 4; ++w)
        workers.push_back(rig.start(w, 1, z.ops));
    const auto running = [&] {
        bool any = false;
        for (auto &p : workers)
            any = !p->waitForFinished(0) && p->state() != QProcess::NotRunning ? true : any;
        return any;
    };
    int runs = 0, moved = 0;
    QStringList wrong;
    while (running() && clock.elapsed() < 600000) {
        for (Checked &c : checked) {
            const ReportEntry *entry = ReportCatalogue::find(QString::fromUtf8(c.caption));
            QVERIFY(entry);
            ReportRequest req;
            req.db = reportDb;
            c.setup(req.params, c.runs);
            req.bounds = ReportCatalogue::boundsOf(*entry, req.params);
            const int before = journalSeq(rig.server());
            Figures replay;
            int probed = 0;
            ReportRows rows;
            {
                ReportSnapshot::Probe probe([&](const QSqlDatabase &db) {
                    replay = c.replay(db, req);
                    ++probed;
                });
                rows = entry->compute(req);
            }
            const bool landed = journalSeq(rig.server()) != before;
            moved += landed ? 1 : 0;
            c.moved += landed ? 1 : 0;
            ++runs;
            ++c.runs;
            QVERIFY2(probed == 1, c.caption); // every report reads inside one snapshot
            const Figures shown = c.shown(*rows);
            c.shownAny += shown.isEmpty() ? 0 : 1;
            if (shown != replay)
                wrong << QStringLiteral("%1 (%2 to %3, warehouse %4, product %5): ")
                             .arg(QString::fromUtf8(c.caption), req.bounds.from.toString(Qt::ISODate),
                                  req.bounds.to.toString(Qt::ISODate))
                             .arg(req.params.storeId)
                             .arg(req.params.productId)
                    + StockReplay::difference(shown, replay);
        }
    }
    int crashes = 0;
    for (auto &p : workers) {
        // Already ended (the loop above saw it): finish() would wait for nothing.
        if (p->state() != QProcess::NotRunning && !rig.finish(*p))
            ++crashes;
        else if (p->exitStatus() != QProcess::NormalExit || (p->exitCode() != 0 && p->exitCode() != 3))
            ++crashes;
    }
    rig.uploadAll(2);
    Tally t = rig.reconcile();
    t.problems << wrong;
    t.corrupt += int(wrong.size());
    for (const Checked &c : checked)
        std::printf("  %s: %d runs, %d of them while the journal moved\n", c.caption, c.runs, c.moved);
    std::printf("  %d report runs, %d of them while the journal moved; %d stock lines of undated bills\n", runs, moved, undated);
    printReliabilityRow(QStringLiteral("reports beside writing workstations (%1)").arg(TestDatabase::engineName()), runs,
                        int(rig.ops().size()), 0, t, crashes, clock);

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 3).join(u'\n')));
    for (const Checked &c : checked)
        QVERIFY2(c.shownAny > 0, c.caption);
    // Writes landed while reports read, or the run proved nothing.
    QVERIFY2(moved > 0, qPrintable(QStringLiteral("no write landed during any of %1 report runs").arg(runs)));
    QCOMPARE(crashes, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.duplicated, 0);
    QCOMPARE(t.corrupt, 0);
}

QTEST_GUILESS_MAIN(TestReportMoment)
#include "tst_reportmoment.moc"
