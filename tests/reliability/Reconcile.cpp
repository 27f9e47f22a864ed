/*
 * Checks what a reliability run left in its databases against what the workers logged. reconcile
 * runs one Reconciler. files() first loads every tagged bill from the server, and from each local
 * SQLite file, into maps keyed by the tag at the start of the bill's remark. The creation checks
 * then match each logged operation to its stored copies and record which op produced each server
 * bill. The later checks test states, stock, customer balances, stocktakes, month-end stamps and
 * journals against counts of reported outcomes, where an unknown outcome widens the accepted
 * range. Each finding increments a counter in Tally, and at most 40 texts are kept.
 */
#include "Reconcile.h"

#include "Connections.h"
#include "Journal.h"
#include "Sql.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// One bill header as read back, with its lines attached; local marks a copy read from a
// workstation file rather than from the server.
struct StoredBill {
    QString billNo;
    int state = 0;
    double amount = 0;   // SELLAMT, ORDERATM or AMT
    int party = 0;
    QList<ProductQty> lines;
    bool local = false;
};

using ByTag = QHash<QString, QList<StoredBill>>;

// The tag runs from the start of the remark up to and including the first '#', and counts only
// when the remark starts with 'w'. For example, "w2#rest" gives "w2#", while "x#" or "#w" give an
// empty tag.
QString tagOf(const QString &remark)
{
    const qsizetype end = remark.indexOf(u'#');
    return remark.startsWith(u'w') && end > 0 ? remark.left(end + 1) : QString();
}

// Tagged bills of one table: header columns (BILLNO, tag text, state, amount, party) and
// lines (BILLNO, INVID, QTY, PRICE); state and party may be constants.
void collect(ByTag &out, const QSqlDatabase &db, const QString &headerSql, const QString &lineSql, bool local)
{
    // The key joins bill number and tag with a unit separator, so the tag can be split back out
    // when the bills are regrouped by tag below.
    QHash<QString, StoredBill> byNo;
    QSqlQuery h = Sql::exec(db, headerSql);
    while (h.next()) {
        StoredBill b;
        b.billNo = h.value(0).toString().trimmed();
        const QString tag = tagOf(h.value(1).toString());
        // A bill without a worker tag is not one of the logged operations and is left out.
        if (tag.isEmpty())
            continue;
        b.state = h.value(2).toInt();
        b.amount = h.value(3).toDouble();
        b.party = h.value(4).toInt();
        b.local = local;
        b.lines.clear();
        byNo.insert(b.billNo + u'\x1f' + tag, b);
    }
    h.finish();
    // An empty line query, as for receipts of payment, leaves every bill with no lines.
    if (!lineSql.isEmpty()) {
        QSqlQuery l = Sql::exec(db, lineSql);
        QHash<QString, QList<ProductQty>> lines;
        while (l.next())
            lines[l.value(0).toString().trimmed()] << ProductQty{l.value(1).toInt(), qRound(l.value(2).toDouble()), qRound(l.value(3).toDouble())};
        for (auto it = byNo.begin(); it != byNo.end(); ++it)
            it->lines = lines.value(it->billNo);
    }
    // Bills are regrouped by tag, so several bills carrying one tag end up in one list; this is
    // how duplicates become visible to created().
    for (auto it = byNo.cbegin(); it != byNo.cend(); ++it)
        out[it.key().section(u'\x1f', 1)] << *it;
}

// Compares the two lists as multisets, ignoring order. The lists are taken by value, so sorting
// them leaves the callers' lists as they were.
bool sameLines(QList<ProductQty> a, QList<ProductQty> b)
{
    auto key = [](const ProductQty &x) { return std::tuple(x.prod, x.qty, x.price); };
    auto less = [&](const ProductQty &x, const ProductQty &y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (key(a[i]) != key(b[i]))
            return false;
    return true;
}

// Opens the file read-only under the given connection name and returns "ok", or else the check's
// first row or an error text. The inner block ends the database and query handles before
// removeDatabase, which Qt expects once no handle is left.
QString integrity(const QString &file, const QString &name)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            result = db.lastError().text();
        } else {
            QSqlQuery q(db);
            result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString() : q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

class Reconciler
{
public:
    // Only a reference to the input is kept, so the input must outlive the Reconciler.
    explicit Reconciler(const ReconcileInput &in) : m_in(in) {}

    // The order of the steps is needed. files() fills the bill maps that every later step reads.
    // The creation checks fill m_present, which balances() uses. saleStates() fills m_shipped and
    // m_voided, which stock() and balances() use.
    Tally run()
    {
        files();
        numbers();
        // Each creation check passes a predicate that decides whether one stored copy matches what
        // the operation intended. Amounts are compared as 1 + x, so that a zero amount still
        // compares fuzzily.
        created(QStringLiteral("sell"), m_sales, [](const Op &op, const StoredBill &b) {
            return qFuzzyCompare(1 + b.amount, 1 + op.intent.value(QStringLiteral("amt")).toDouble())
                && b.party == op.intent.value(QStringLiteral("cus")).toInt()
                && sameLines(b.lines, parseLines(op.intent.value(QStringLiteral("lines"))));
        });
        // For an order, the stored ORDERATM is checked against the deposit "dep", and the order
        // must be in state 10.
        created(QStringLiteral("order"), m_orders, [](const Op &op, const StoredBill &b) {
            return qFuzzyCompare(1 + b.amount, 1 + op.intent.value(QStringLiteral("dep")).toDouble())
                && b.party == op.intent.value(QStringLiteral("cus")).toInt() && b.state == 10
                && sameLines(b.lines, parseLines(op.intent.value(QStringLiteral("lines"))));
        });
        created(QStringLiteral("pay"), m_pays, [](const Op &op, const StoredBill &b) {
            return qFuzzyCompare(1 + b.amount, 1 + op.intent.value(QStringLiteral("amt")).toDouble())
                && b.party == op.intent.value(QStringLiteral("cus")).toInt();
        });
        // Warehouse receipts are read with a constant 0 amount and party, so only their lines are
        // compared.
        created(QStringLiteral("whin"), m_receipts, [](const Op &op, const StoredBill &b) {
            return sameLines(b.lines, parseLines(op.intent.value(QStringLiteral("lines"))));
        });
        created(QStringLiteral("prodin"), m_intakes, [](const Op &op, const StoredBill &b) {
            return b.state == 10 && sameLines(b.lines, parseLines(op.intent.value(QStringLiteral("lines"))));
        });
        // Transfers in and out share one rule: they must be in state 10 with lines exactly as
        // logged.
        for (const auto &[op, stored] : {std::pair{QStringLiteral("strin"), &m_strIns}, {QStringLiteral("strout"), &m_strOuts}})
            created(op, *stored, [](const Op &o, const StoredBill &b) {
                return b.state == 10 && sameLines(b.lines, parseLines(o.intent.value(QStringLiteral("lines"))));
            });
        // A grading line is stored under the day's record, its colour the tag.
        created(QStringLiteral("grade"), m_gradings, [](const Op &op, const StoredBill &b) {
            return sameLines(b.lines, parseLines(op.intent.value(QStringLiteral("lines"))));
        });
        gradingDays();
        saleStates();
        receiptStates();
        stocktakes();
        stock();
        balances();
        texts();
        monthEnds();
        journal();
        // Operation times are taken from each op's "ms" fact. The 95th percentile is the sorted
        // value at index floor(n × 0.95), capped at the last index. For example, 10 values give
        // index 9, which is the largest, and 100 values give index 95.
        QList<double> ms;
        for (const Op &op : m_in.ops)
            if (op.facts.contains(QStringLiteral("ms")))
                ms << op.facts.value(QStringLiteral("ms")).toDouble();
        std::sort(ms.begin(), ms.end());
        if (!ms.isEmpty())
            m_t.p95Ms = ms.at(std::min<qsizetype>(ms.size() - 1, qsizetype(ms.size() * 0.95)));
        return m_t;
    }

private:
    // One record per graded day, and every line of the day under it.
    void gradingDays()
    {
        // Day records are compared with the distinct days that hold grading lines. A difference in
        // either direction is counted as a duplicate.
        const int records = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(*) FROM BILLPRODCLSP")).toInt();
        const int days = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(DISTINCT BILLNO) FROM BILLPRODCLSC")).toInt();
        if (records != days)
            problem(m_t.duplicated, QStringLiteral("%1 grading days hold lines, %2 day records stored").arg(days).arg(records));
    }

    // The counter always goes up; only the first 40 texts are kept, to keep the report short.
    void problem(int &counter, const QString &text)
    {
        ++counter;
        if (m_t.problems.size() < 40)
            m_t.problems << text;
    }

    // Runs the integrity check on every SQLite file first, including the server's own file when
    // the server is SQLite. It then reads all bills, and finally counts headers saved without
    // lines. The counter n keeps numbering across both loops, so each temporary connection gets
    // its own name.
    void files()
    {
        int n = 0;
        QStringList sqliteFiles = m_in.localFiles;
        if (m_in.serverIsSqlite)
            sqliteFiles.prepend(m_in.server.databaseName());
        for (const QString &f : sqliteFiles) {
            const QString r = integrity(f, QStringLiteral("reconcile-check-%1").arg(++n));
            if (r != QLatin1String("ok"))
                problem(m_t.corrupt, QStringLiteral("integrity_check of %1: %2").arg(f, r));
        }
        const QSqlDatabase s = m_in.server;
        collect(m_sales, s, QStringLiteral("SELECT BILLNO, DSPT2, BILLSTATE, SELLAMT, CUSID FROM BILLSELLP"),
                QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLSELLC"), false);
        collect(m_orders, s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, ORDERATM, CUSID FROM BILLORDERP"),
                QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLORDERC"), false);
        // Receipts of payment have no lines and no state column; state is read as the constant 0.
        collect(m_pays, s, QStringLiteral("SELECT BILLNO, DSPT, 0, AMT, CUSID FROM BILLPAY"), {}, false);
        collect(m_receipts, s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, 0, 0 FROM TBILLINP"),
                QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM TBILLINC"), false);
        // An intake line's quantity comes from FIRSTQTY and its price is read as 0. A match
        // therefore needs the logged lines to carry 0 as their price.
        collect(m_intakes, s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, 0, 0 FROM BILLPRODINP"),
                QStringLiteral("SELECT BILLNO, INVID, FIRSTQTY, 0 FROM BILLPRODINC"), false);
        collect(m_strIns, s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, 0, 0 FROM BILLSTRINP"),
                QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLSTRINC"), false);
        collect(m_strOuts, s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, 0, 0 FROM BILLSTROUTP"),
                QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLSTROUTC"), false);
        // Each grading line as a bill of its own: day, product and number, its colour the tag.
        const QString gradingKey = QStringLiteral("BILLNO || '/' || CAST(INVID AS VARCHAR(10)) || '/' || CAST(SNO AS VARCHAR(10))");
        collect(m_gradings, s, QStringLiteral("SELECT %1, COLORNO, 0, 0, 0 FROM BILLPRODCLSC").arg(gradingKey),
                QStringLiteral("SELECT %1, INVID, FIRSTQTY, 0 FROM BILLPRODCLSC").arg(gradingKey), false);
        // Saved bills still waiting in a local file count as stored; drafts do not.
        for (const QString &f : m_in.localFiles) {
            const QString name = QStringLiteral("reconcile-local-%1").arg(++n);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(f);
                // A workstation that never got past its first start has no bill tables.
                if (db.open() && db.tables().contains(QStringLiteral("BILLSELLP"), Qt::CaseInsensitive)) {
                    collect(m_sales, db, QStringLiteral("SELECT BILLNO, DSPT2, BILLSTATE, SELLAMT, CUSID FROM BILLSELLP WHERE BILLSTATE >= 10"),
                            QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLSELLC"), true);
                    collect(m_orders, db, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE, ORDERATM, CUSID FROM BILLORDERP WHERE BILLSTATE >= 10"),
                            QStringLiteral("SELECT BILLNO, INVID, QTY, PRICE FROM BILLORDERC"), true);
                }
            }
            QSqlDatabase::removeDatabase(name);
        }
        // A header confirmed or saved without its lines is a half bill.
        for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM BILLSELLP P WHERE BILLSTATE IN (10, 30, 60) AND NOT EXISTS "
                                                  "(SELECT 1 FROM BILLSELLC C WHERE C.BILLNO = P.BILLNO)"),
                                   QStringLiteral("SELECT COUNT(*) FROM TBILLINP P WHERE BILLSTATE >= 10 AND NOT EXISTS "
                                                  "(SELECT 1 FROM TBILLINC C WHERE C.BILLNO = P.BILLNO)"),
                                   // A gain/loss bill has the lines of its stocktaking, checked there.
                                   QStringLiteral("SELECT COUNT(*) FROM BILLPRODOUTP P WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM BILLPRODOUTC C WHERE C.BILLNO = P.BILLNO) "
                                                  "AND COALESCE(P.DSPT, '') NOT LIKE '盈亏单%'")}) {
            if (const int half = Sql::scalar(s, sql).toInt(); half > 0)
                problem(m_t.corrupt, QStringLiteral("%1 half bills: %2").arg(half).arg(sql));
        }
    }

    // In each header table, counts the bill numbers that appear on more than one row.
    void numbers()
    {
        for (const char *t : {"BILLSELLP", "BILLORDERP", "BILLPRODOUTP", "TBILLINP", "BILLPAY", "TBILLBALP", "BILLPRODINP",
                              "BILLSTRINP", "BILLSTROUTP"}) {
            const int shared = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(*) FROM (SELECT BILLNO FROM %1 GROUP BY BILLNO "
                                                                       "HAVING COUNT(*) > 1) X").arg(QString::fromLatin1(t)))
                                   .toInt();
            if (shared > 0)
                problem(m_t.duplicated, QStringLiteral("%1 numbers shared in %2").arg(shared).arg(QString::fromLatin1(t)));
        }
    }

    // For each logged op of this kind, several cases are counted. More than one server copy is a
    // duplicate, and when uploadedSince is set, more than one copy of any kind is too. A reported
    // success with no copy is lost. A definite failure whose first copy is on the server is a
    // duplicate. Every copy must also pass whole(). Finally, any stored tag that no op of this
    // kind names is reported as never entered.
    template <typename Whole> void created(const QString &kind, const ByTag &stored, Whole whole)
    {
        QSet<QString> known;
        for (const Op &op : m_in.ops) {
            if (op.kind != kind)
                continue;
            known << op.tag();
            const QList<StoredBill> copies = stored.value(op.tag());
            // A killed worker leaves an empty status, which is shown as "killed".
            const QString who = QStringLiteral("%1 %2 (%3: %4)").arg(kind, op.tag(), op.status.isEmpty() ? QStringLiteral("killed") : op.status, op.text);
            const auto onServer = std::count_if(copies.cbegin(), copies.cend(), [](const StoredBill &b) { return !b.local; });
            // When uploadedSince is set, a local copy next to a server copy counts as a second
            // store.
            if (onServer > 1 || (m_in.uploadedSince && copies.size() > 1))
                problem(m_t.duplicated, QStringLiteral("%1 stored %2 times (%3 on the server)").arg(who).arg(copies.size()).arg(onServer));
            if (op.ok() && copies.isEmpty())
                problem(m_t.lost, who + QStringLiteral(" reported success but is not stored"));
            if (!op.ok() && !op.unknown() && !copies.isEmpty() && !copies.first().local)
                problem(m_t.duplicated, who + QStringLiteral(" reported failure but is stored as ") + copies.first().billNo);
            for (const StoredBill &b : copies) {
                if (!whole(op, b))
                    problem(m_t.corrupt, QStringLiteral("%1 stored as %2%3 is not as entered: state %4, amount %5, party %6, %7 lines")
                                             .arg(who, b.billNo, b.local ? QStringLiteral(" (local)") : QString())
                                             .arg(b.state).arg(b.amount).arg(b.party).arg(b.lines.size()));
                // Keyed by kind plus bill number; balances() later reads the logged amount of each
                // server bill from this map.
                if (!b.local)
                    m_present[kind + b.billNo] = op;
            }
        }
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!known.contains(it.key()))
                problem(m_t.duplicated, QStringLiteral("%1 %2 stored as %3 was never entered").arg(kind, it.key(), it->first().billNo));
    }

    // within accepts any count from the sure successes up to those plus the unknown outcomes. For
    // example, ok 2 and unknown 1 accept 2 or 3.
    struct Counts {
        int ok = 0;
        int unknown = 0;
        bool within(int n) const { return n >= ok && n <= ok + unknown; }
    };

    // Counts outcomes per bill number taken from the intent. The kind "out" gathers both confirm
    // and undo ops, because each of them writes one outbound bill.
    void count(QHash<QString, Counts> &into, const QString &kind)
    {
        for (const Op &op : m_in.ops)
            if (op.kind == kind || (kind == QLatin1String("out") && (op.kind == QLatin1String("confirm") || op.kind == QLatin1String("undo")))) {
                if (op.ok())
                    ++into[op.billNo()].ok;
                else if (op.unknown())
                    ++into[op.billNo()].unknown;
            }
    }

    // A void copy is found as an untagged sale in state 60 whose DSPT is the copy note followed by
    // the original sale's number. Outbound bills are counted per sale. The expected state is 60
    // for a voided sale, 30 when the number of outbound bills is odd, and 10 otherwise.
    void saleStates()
    {
        QHash<QString, Counts> voids, outs;
        count(voids, QStringLiteral("void"));
        count(outs, QStringLiteral("out"));
        QHash<QString, int> copies, outBills;
        const QString copyNote = QStringLiteral("此作废单对应销售单：");
        QSqlQuery c = Sql::exec(m_in.server, QStringLiteral("SELECT DSPT FROM BILLSELLP WHERE BILLSTATE = 60 AND DSPT2 IS NULL"));
        while (c.next())
            if (const QString d = c.value(0).toString().trimmed(); d.startsWith(copyNote))
                ++copies[d.mid(copyNote.size())];
        c.finish();
        QSqlQuery o = Sql::exec(m_in.server, QStringLiteral("SELECT P.BILLSELLNO, COUNT(C.BILLNO), P.BILLNO FROM BILLPRODOUTP P "
                                                            "LEFT JOIN BILLPRODOUTC C ON C.BILLNO = P.BILLNO GROUP BY P.BILLSELLNO, P.BILLNO"));
        QHash<QString, int> outLines;
        while (o.next()) {
            ++outBills[o.value(0).toString().trimmed()];
            outLines.insert(o.value(2).toString().trimmed(), o.value(1).toInt());
            // Line counts of every outbound bill are kept per sale, so each can be checked against
            // the sale's own lines below.
            m_outLinesBySale[o.value(0).toString().trimmed()] << o.value(1).toInt();
        }
        o.finish();
        for (auto it = m_sales.cbegin(); it != m_sales.cend(); ++it) {
            for (const StoredBill &b : *it) {
                if (b.local)
                    continue;
                const int nCopies = copies.value(b.billNo);
                const int nOut = outBills.value(b.billNo);
                const QString who = QStringLiteral("sale %1 (%2)").arg(b.billNo, it.key());
                // More than one void copy is always wrong. A finding is classed as lost when there
                // are fewer copies than sure voids, and as a duplicate otherwise.
                if (!voids.value(b.billNo).within(nCopies) || nCopies > 1)
                    problem(nCopies < voids.value(b.billNo).ok ? m_t.lost : m_t.duplicated,
                            QStringLiteral("%1: %2 void copies, %3 voids reported").arg(who).arg(nCopies).arg(voids.value(b.billNo).ok));
                if (!outs.value(b.billNo).within(nOut))
                    problem(nOut < outs.value(b.billNo).ok ? m_t.lost : m_t.duplicated,
                            QStringLiteral("%1: %2 outbound bills, %3 confirmations and undos reported").arg(who).arg(nOut).arg(outs.value(b.billNo).ok));
                for (int lines : m_outLinesBySale.value(b.billNo))
                    if (lines != b.lines.size())
                        problem(m_t.corrupt, QStringLiteral("%1: an outbound bill has %2 of %3 lines").arg(who).arg(lines).arg(b.lines.size()));
                // Confirmations and undos alternate, so an odd number means the goods left. For
                // example, three outbound bills (confirm, undo, confirm) expect state 30, and two
                // expect 10. A sale that is both voided and shipped is also flagged.
                const int expected = nCopies > 0 ? 60 : (nOut % 2 == 1 ? 30 : 10);
                if (b.state != expected || (nCopies > 0 && nOut % 2 == 1))
                    problem(m_t.corrupt, QStringLiteral("%1 in state %2, expected %3 (%4 copies, %5 outbound)")
                                             .arg(who).arg(b.state).arg(expected).arg(nCopies).arg(nOut));
                // Recorded for stock(), which subtracts shipped sales, and for balances(), which
                // skips voided ones.
                m_shipped.insert(b.billNo, nOut % 2 == 1);
                m_voided.insert(b.billNo, nCopies > 0);
            }
        }
    }

    // A receipt in state 10 or above must have a keeper confirmation, and one in state 20 a
    // finance confirmation. An unknown outcome is accepted when the state shows it took effect.
    // For example, a keeper confirmation reported as ok on a bill still below 10 is classed as
    // lost.
    void receiptStates()
    {
        QHash<QString, Counts> keeper, finance;
        count(keeper, QStringLiteral("keeper"));
        count(finance, QStringLiteral("finance"));
        for (auto it = m_receipts.cbegin(); it != m_receipts.cend(); ++it)
            for (const StoredBill &b : *it) {
                const Counts k = keeper.value(b.billNo), f = finance.value(b.billNo);
                const bool ok = (b.state >= 10) == (k.ok > 0 || (k.unknown > 0 && b.state >= 10))
                    && (b.state == 20) == (f.ok > 0 || (f.unknown > 0 && b.state == 20)) && (k.ok > 0 || b.state < 10 || k.unknown > 0);
                if (!ok)
                    problem(k.ok > 0 && b.state < 10 ? m_t.lost : m_t.corrupt,
                            QStringLiteral("receipt %1 (%2) in state %3 after %4 keeper and %5 finance confirmations")
                                .arg(b.billNo, it.key()).arg(b.state).arg(k.ok).arg(f.ok));
            }
    }

    // The expected stock per product is the initial stock, plus lines of confirmed receipts, minus
    // lines of shipped server sales, minus what gain/loss bills wrote off in store 1 for class 10.
    // It is compared with the PRODSTOCK sums of store 1 within 1e-6. Only products that appear in
    // expected are compared.
    void stock()
    {
        QMap<int, double> expected = m_in.initialStock;
        for (auto it = m_receipts.cbegin(); it != m_receipts.cend(); ++it)
            for (const StoredBill &b : *it)
                if (b.state >= 10)
                    for (const ProductQty &l : b.lines)
                        expected[l.prod] += l.qty;
        for (auto it = m_sales.cbegin(); it != m_sales.cend(); ++it)
            for (const StoredBill &b : *it)
                if (!b.local && m_shipped.value(b.billNo))
                    for (const ProductQty &l : b.lines)
                        expected[l.prod] -= l.qty;
        // What the confirmed counts wrote off (a surplus enters as a negative quantity).
        QSqlQuery g = Sql::exec(m_in.server, QStringLiteral("SELECT C.INVID, SUM(C.QTY) FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO "
                                                            "WHERE P.DSPT LIKE '盈亏单%' AND P.STOREID = 1 AND C.PRODCLS = 10 GROUP BY C.INVID"));
        while (g.next())
            expected[g.value(0).toInt()] -= g.value(1).toDouble();
        g.finish();
        QMap<int, double> actual;
        QSqlQuery q = Sql::exec(m_in.server, QStringLiteral("SELECT PRODID, SUM(FIRSTQTY) FROM PRODSTOCK WHERE STOREID = 1 GROUP BY PRODID"));
        while (q.next())
            actual[q.value(0).toInt()] = q.value(1).toDouble();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (qAbs(actual.value(it.key()) - *it) > 1e-6)
                problem(m_t.corrupt, QStringLiteral("stock of product %1: %2 stored, %3 by the logs").arg(it.key()).arg(actual.value(it.key())).arg(*it));
    }

    // Every confirmed stocktaking has exactly one gain/loss bill whose lines are book − count
    // line by line; every gain/loss bill belongs to a confirmed stocktaking that names it;
    // and a stocktaking is confirmed exactly when its last reported step was a confirmation.
    void stocktakes()
    {
        const QSqlDatabase s = m_in.server;
        const QString mark = QStringLiteral("盈亏单 对应盘点单单号：");
        QHash<QString, QString> gainLossOf; // stocktaking -> its gain/loss bill, as that bill names it
        // A gain/loss bill's remark is the mark followed by its stocktaking's number, so cutting
        // off the mark's length leaves that number.
        QSqlQuery g = Sql::exec(s, QStringLiteral("SELECT BILLNO, DSPT, BILLSTATE FROM BILLPRODOUTP WHERE DSPT LIKE '盈亏单%'"));
        while (g.next()) {
            const QString bal = g.value(1).toString().trimmed().mid(mark.size()).trimmed();
            if (gainLossOf.contains(bal))
                problem(m_t.duplicated, QStringLiteral("stocktaking %1 has two gain/loss bills").arg(bal));
            gainLossOf.insert(bal, g.value(0).toString().trimmed());
            if (g.value(2).toInt() != 10)
                problem(m_t.corrupt, QStringLiteral("gain/loss bill %1 in state %2").arg(g.value(0).toString()).arg(g.value(2).toInt()));
        }
        g.finish();
        QHash<QString, std::pair<int, QString>> heads; // stocktaking -> state, BILLPRODNO
        QSqlQuery h = Sql::exec(s, QStringLiteral("SELECT BILLNO, BILLSTATE, BILLPRODNO FROM TBILLBALP"));
        while (h.next())
            heads.insert(h.value(0).toString().trimmed(), {h.value(1).toInt(), h.value(2).toString().trimmed()});
        h.finish();
        // Each gain/loss bill must point to a stocktaking that exists, is in state 10, and names
        // this bill in BILLPRODNO.
        for (auto it = gainLossOf.cbegin(); it != gainLossOf.cend(); ++it)
            if (!heads.contains(it.key()) || heads.value(it.key()).first != 10 || heads.value(it.key()).second != *it)
                problem(m_t.corrupt, QStringLiteral("gain/loss bill %1 left without its confirmed stocktaking %2").arg(*it, it.key()));
        // Each line becomes INVID/PRODCLS/colour/size/quantity, with the quantity at four decimals
        // so doubles compare as text. The query's SNO order is kept, so line order matters in this
        // comparison.
        auto linesOf = [&](const QString &sql, const QString &no) {
            QStringList out;
            QSqlQuery l = Sql::exec(s, sql, {{QStringLiteral("NO"), no}});
            while (l.next())
                out << QStringLiteral("%1/%2/%3/%4/%5").arg(l.value(0).toInt()).arg(l.value(1).toInt())
                           .arg(l.value(2).toString().trimmed(), l.value(3).toString().trimmed())
                           .arg(l.value(4).toDouble(), 0, 'f', 4);
            return out;
        };
        QHash<QString, Counts> confirms, withdrawals;
        for (const Op &op : m_in.ops) {
            // A number in the op's facts is preferred to the one in its intent.
            const QString no = op.facts.value(QStringLiteral("no"), op.intent.value(QStringLiteral("no")));
            auto &into = op.kind == QLatin1String("stocktake") ? confirms : withdrawals;
            if (op.kind != QLatin1String("stocktake") && op.kind != QLatin1String("unstocktake"))
                continue;
            if (op.ok())
                ++into[no].ok;
            else if (op.unknown())
                ++into[no].unknown;
        }
        for (auto it = heads.cbegin(); it != heads.cend(); ++it) {
            const auto [state, prodNo] = *it;
            const Counts c = confirms.value(it.key()), w = withdrawals.value(it.key());
            // This is judged only when no outcome is unknown. The stocktaking must be confirmed
            // exactly when confirmations exceed withdrawals by one. For example, 2 confirmations
            // and 1 withdrawal require state 10.
            if (c.unknown == 0 && w.unknown == 0 && (state == 10) != (c.ok - w.ok == 1))
                problem(c.ok > w.ok ? m_t.lost : m_t.corrupt,
                        QStringLiteral("stocktaking %1 in state %2 after %3 confirmations and %4 withdrawals reported")
                            .arg(it.key()).arg(state).arg(c.ok).arg(w.ok));
            if (state != 10) {
                if (!prodNo.isEmpty() || gainLossOf.contains(it.key()))
                    problem(m_t.corrupt, QStringLiteral("open stocktaking %1 keeps a gain/loss bill").arg(it.key()));
                continue;
            }
            if (gainLossOf.value(it.key()) != prodNo) {
                problem(m_t.lost, QStringLiteral("confirmed stocktaking %1 has no gain/loss bill %2").arg(it.key(), prodNo));
                continue;
            }
            // Expected gain/loss quantity is the book quantity less the count, with a missing
            // count taken as 0. For example, book 12 and count 9 expect 3.
            const QStringList expected = linesOf(QStringLiteral("SELECT INVID, PRODCLS, COALESCE(COLORNO, ''), COALESCE(SIZENO, ''), "
                                                                "COMQTY - COALESCE(ACTQTY, 0) FROM TBILLBALC WHERE BILLNO = :NO ORDER BY SNO"), it.key());
            const QStringList written = linesOf(QStringLiteral("SELECT INVID, PRODCLS, COALESCE(COLORNO, ''), COALESCE(SIZENO, ''), "
                                                               "QTY FROM BILLPRODOUTC WHERE BILLNO = :NO ORDER BY SNO"), prodNo);
            if (expected != written)
                problem(m_t.corrupt, QStringLiteral("gain/loss bill %1 of stocktaking %2: %3 lines, not book − count of its %4")
                                         .arg(prodNo, it.key()).arg(written.size()).arg(expected.size()));
        }
    }

    // The expected balance is built from the amounts the workers logged for each server bill,
    // through m_present, and not from the stored amounts. Stored and expected balances are
    // compared over the union of customers in both maps, to half a cent.
    void balances()
    {
        // Sales less receipts per customer; a voided sale and its copy sum to nothing.
        QMap<int, double> expected, actual;
        for (auto it = m_sales.cbegin(); it != m_sales.cend(); ++it)
            for (const StoredBill &b : *it)
                if (!b.local && !m_voided.value(b.billNo))
                    expected[b.party] += m_present.value(QStringLiteral("sell") + b.billNo).intent.value(QStringLiteral("amt")).toDouble();
        for (auto it = m_pays.cbegin(); it != m_pays.cend(); ++it)
            for (const StoredBill &b : *it)
                expected[b.party] -= m_present.value(QStringLiteral("pay") + b.billNo).intent.value(QStringLiteral("amt")).toDouble();
        QSqlQuery s = Sql::exec(m_in.server, QStringLiteral("SELECT CUSID, SUM(COALESCE(SELLAMT, 0)) FROM BILLSELLP GROUP BY CUSID"));
        while (s.next())
            actual[s.value(0).toInt()] += s.value(1).toDouble();
        s.finish();
        QSqlQuery p = Sql::exec(m_in.server, QStringLiteral("SELECT CUSID, SUM(AMT) FROM BILLPAY GROUP BY CUSID"));
        while (p.next())
            actual[p.value(0).toInt()] -= p.value(1).toDouble();
        QSet<int> customers;
        for (auto m : {expected, actual})
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                customers << it.key();
        for (int c : customers)
            if (qAbs(actual.value(c) - expected.value(c)) > 0.005)
                problem(m_t.corrupt, QStringLiteral("balance of customer %1: %2 stored, %3 by the logs").arg(c).arg(actual.value(c)).arg(expected.value(c)));
    }

    // Counts as errors the ops with status "error" or "lost", and the successes that still showed
    // a text while their "place" fact is "L", except for voids and month-end refusals. Texts that
    // mention "locked" or "busy" are counted on their own, whatever the status.
    void texts()
    {
        for (const Op &op : m_in.ops) {
            // A sale dated before a month-end close that another workstation made meanwhile
            // is kept locally and the clerk is told why: a refusal, as intended, not an error.
            const bool closedMonth = op.text.contains(QStringLiteral("不能在上次月结日期"));
            const bool error = op.status == QLatin1String("error") || op.status == QLatin1String("lost")
                || (op.ok() && !op.text.isEmpty() && !closedMonth && op.kind != QLatin1String("void")
                    && op.facts.value(QStringLiteral("place")) == QLatin1String("L"));
            if (error) {
                ++m_t.errorsSeen;
                m_t.errorTexts << QStringLiteral("%1 %2 (%3): %4").arg(op.kind, op.tag().isEmpty() ? op.billNo() : op.tag(), op.status, op.text);
            }
            const QString t = op.text.toLower();
            if (t.contains(QLatin1String("locked")) || t.contains(QLatin1String("busy"))) {
                ++m_t.lockedTexts;
                m_t.lockTexts << QStringLiteral("%1 %2 showed: %3").arg(op.kind, op.tag().isEmpty() ? op.billNo() : op.tag(), op.text);
            }
        }
    }

    // Each successful close and reopen must clear as many bills as it stamped. It may clear more
    // only when a failed month-end with the same "at" value left its own stamps behind.
    void monthEnds()
    {
        bool allDone = true;
        // A close of the same second whose reopen never ran (killed, or failed) left stamps
        // that the next reopen of that second rightly clears as well.
        QSet<QString> leftStamps;
        for (const Op &op : m_in.ops)
            if (op.kind == QLatin1String("monthend") && !op.ok())
                leftStamps.insert(op.intent.value(QStringLiteral("at")));
        for (const Op &op : m_in.ops) {
            if (op.kind != QLatin1String("monthend"))
                continue;
            // With no month-end ops at all, allDone stays true, and every table must then hold no
            // MONDATE.
            allDone = allDone && op.ok();
            const int stamped = op.facts.value(QStringLiteral("stamped")).toInt();
            const int cleared = op.facts.value(QStringLiteral("cleared")).toInt();
            if (op.ok() && cleared != stamped && !(cleared > stamped && leftStamps.contains(op.intent.value(QStringLiteral("at")))))
                problem(m_t.corrupt, QStringLiteral("a month-end close stamped %1 bills, its reopen cleared %2")
                                         .arg(op.facts.value(QStringLiteral("stamped")), op.facts.value(QStringLiteral("cleared"))));
        }
        // A close whose reopen never ran leaves its stamps, as it should.
        if (!allDone)
            return;
        for (const char *t : {"BILLSELLP", "BILLORDERP", "BILLPRODOUTP", "TBILLINP"})
            if (const int left = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MONDATE IS NOT NULL")
                                                              .arg(QString::fromLatin1(t))).toInt(); left > 0)
                problem(m_t.corrupt, QStringLiteral("%1 bills of %2 still closed after every reopen").arg(left).arg(QString::fromLatin1(t)));
    }

    // The journal after whatever happened: every chain verifies, every bill the server
    // holds has its rows, and no receipt that failed (receipts are never deleted) left one.
    void journal()
    {
        // The server journal is always verified; a local file is verified only when it has a
        // JOURNAL table.
        const Journal::Verification v = Journal::verify(m_in.server);
        if (!v.ok)
            problem(m_t.corrupt, QStringLiteral("server journal: %1").arg(v.text()));
        int n = 0;
        for (const QString &f : m_in.localFiles) {
            const QString name = QStringLiteral("reconcile-journal-%1").arg(++n);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(f);
                if (db.open() && db.tables().contains(QStringLiteral("JOURNAL"), Qt::CaseInsensitive)) {
                    const Journal::Verification l = Journal::verify(db);
                    if (!l.ok)
                        problem(m_t.corrupt, QStringLiteral("journal of %1: %2").arg(f, l.text()));
                }
            }
            QSqlDatabase::removeDatabase(name);
        }
        // The rig's opening stock is a receipt it wrote itself (untagged): not the workers'.
        const std::pair<const char *, const char *> kinds[] = {{"BILLSELL", "BILLSELLP"},
                                                               {"BILLORDER", "BILLORDERP"},
                                                               {"BILLPAY", "BILLPAY"},
                                                               {"TBILLIN", "TBILLINP WHERE DSPT LIKE 'w%'"}};
        // Each header must have a journal row of its kind with the same bill number, compared with
        // trailing spaces trimmed. Receipts are limited to remarks starting with 'w'.
        for (const auto &[kind, header] : kinds) {
            const int unjournaled = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(*) FROM (SELECT BILLNO FROM %1) P WHERE NOT EXISTS "
                                                                           "(SELECT 1 FROM JOURNAL J WHERE J.DOCKIND = :KIND AND J.BILLNO = RTRIM(P.BILLNO))")
                                                                 .arg(QString::fromLatin1(header)),
                                                {{QStringLiteral("KIND"), QString::fromLatin1(kind)}})
                                        .toInt();
            if (unjournaled > 0)
                problem(m_t.lost, QStringLiteral("%1 bills of %2 without a journal row").arg(unjournaled).arg(QString::fromLatin1(header)));
        }
        // A journal row for a payment that has no stored BILLPAY row is counted as a duplicate.
        const int traces = Sql::scalar(m_in.server, QStringLiteral("SELECT COUNT(*) FROM JOURNAL J WHERE J.DOCKIND = 'BILLPAY' AND NOT EXISTS "
                                                                   "(SELECT 1 FROM BILLPAY P WHERE RTRIM(P.BILLNO) = J.BILLNO)"))
                               .toInt();
        if (traces > 0)
            problem(m_t.duplicated, QStringLiteral("%1 journal rows of receipts that were never stored").arg(traces));
    }

    const ReconcileInput &m_in;
    Tally m_t;
    // Tagged bills per kind, keyed by tag, as filled by files().
    ByTag m_sales, m_orders, m_pays, m_receipts, m_intakes, m_gradings, m_strIns, m_strOuts;
    // The op that produced each server bill, keyed by kind plus bill number.
    QHash<QString, Op> m_present;
    // Per sale number: whether its outbound count is odd, and whether it has a void copy.
    QHash<QString, bool> m_shipped, m_voided;
    QHash<QString, QList<int>> m_outLinesBySale;
};

} // namespace

// Each call builds a new Reconciler, so no findings carry over between calls.
Tally reconcile(const ReconcileInput &in)
{
    return Reconciler(in).run();
}
