/*
 * Recomputes stock report figures from the raw bill tables, so a test can compare them with what
 * the reports show. read loads products, receipt and outbound lines, intake lines and order lines
 * into a Book. productStock, stocktaking, ledger and summary each replay that Book for a
 * ReportRequest into Figures keyed by strings, and each shown* counterpart turns the report's
 * RowList into the same keys. put drops figures near zero, so a missing row and a zero row compare
 * equal, and difference lists the keys whose values disagree. Grades splits quantities by grade
 * and by where their date falls against the report bounds.
 */
#include "StockReplay.h"

#include "Dialect.h"
#include "Sql.h"
#include "StockReports.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <tuple>

namespace StockReplay {

namespace {

QString text(const QSqlQuery &q, int col)
{
    // Trimmed on both ends, because CHAR columns from PostgreSQL arrive padded.
    return q.value(col).toString().trimmed();
}

// A remark as compared: CHAR columns come padded from PostgreSQL.
QString withoutTrailingBlanks(QString s)
{
    // Only trailing spaces are removed; leading blanks are kept, unlike text().
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

QDateTime dateOf(const QSqlQuery &q, int col)
{
    // A null date becomes an invalid QDateTime. read counts such lines as undated, and the replays
    // skip them.
    return q.value(col).isNull() ? QDateTime() : Dialect::readDate(q.value(col));
}

int gradeIndex(int grade)
{
    // Grades 10, 20 and 30 map to slots 0 to 2. Any other grade gives -1, and those lines are left
    // out of the per-grade figures.
    return grade == 10 ? 0 : grade == 20 ? 1 : grade == 30 ? 2 : -1;
}

bool zero(double v)
{
    return std::abs(v) < 1e-9;
}

// Where a dated line falls against the bounds.
enum class When { Before, Within, After };
When when(const QDateTime &date, const ReportBounds &b)
{
    // from is inclusive and to is exclusive: a date equal to b.from is Within, and one equal to
    // b.to is After.
    return date < b.from ? When::Before : date < b.to ? When::Within : When::After;
}

// The stock rules: confirmed receipts, outbound bills in every state; the warehouse
// when one is chosen.
bool counts(const Move &m, int store)
{
    // Receipts count only from state 10 upward, outbound lines in any state. A store of 0 or below
    // means every warehouse.
    return (!m.receipt || m.state >= 10) && (store <= 0 || m.store == store);
}

QString productKey(int id, const QString &code)
{
    // For example, product 1 with code P600 gives "1/P600".
    return QStringLiteral("%1/%2").arg(id).arg(code);
}

// last holds the signed balance of lines dated before the bounds (receipts add, outbound lines
// subtract). in and out hold the unsigned quantities within the bounds. Lines after the bounds are
// ignored.
struct Grades {
    double last[3] = {0, 0, 0};
    double in[3] = {0, 0, 0};
    double out[3] = {0, 0, 0};
    bool allZero() const
    {
        for (int g = 0; g < 3; ++g)
            if (!zero(last[g]) || !zero(in[g]) || !zero(out[g]))
                return false;
        return true;
    }
    // For example, a receipt of 5 in grade 20 dated before from adds 5 to last[1], and an outbound
    // line of 2 in grade 10 within the bounds adds 2 to out[0].
    void add(const Move &m, const ReportBounds &b)
    {
        const int g = gradeIndex(m.grade);
        if (g < 0 || !m.date.isValid())
            return;
        switch (when(m.date, b)) {
        case When::Before: last[g] += m.receipt ? m.qty : -m.qty; break;
        case When::Within: (m.receipt ? in : out)[g] += m.qty; break;
        case When::After: break;
        }
    }
};

// The numbers after each ":" of an order note.
double noteSum(const QString &note)
{
    // The numbers are summed, so the note "a:3 b:-1.5" gives 1.5. Text without a colon and a
    // number gives 0.
    static const QRegularExpression number(QStringLiteral(":(-?[0-9][0-9.eE+-]*)"));
    double sum = 0;
    for (auto it = number.globalMatch(note); it.hasNext();)
        sum += it.next().captured(1).toDouble();
    return sum;
}

} // namespace

void put(Figures &f, const QString &key, double qty)
{
    // Repeated keys accumulate. A total within 1e-6 of zero is removed, so a side that lists zeros
    // still matches a side that omits them.
    f[key] += qty;
    if (std::abs(f[key]) < 1e-6)
        f.remove(key);
}

QString difference(const Figures &shown, const Figures &replay, int most)
{
    QStringList out;
    // The union of keys from both sides is used, and a key missing on one side reads as 0 there.
    QSet<QString> keys(shown.keyBegin(), shown.keyEnd());
    keys.unite(QSet<QString>(replay.keyBegin(), replay.keyEnd()));
    for (const QString &k : keys)
        if (std::abs(shown.value(k) - replay.value(k)) > 1e-6)
            out << QStringLiteral("%1: shown %2, replay %3").arg(k).arg(shown.value(k)).arg(replay.value(k));
    out.sort();
    // Sorted, then cut to the first most entries. An empty string means every figure agrees.
    return out.mid(0, most).join(QStringLiteral("; "));
}

Book read(const QSqlDatabase &db)
{
    Book b;
    // The LEFT JOIN keeps products that have no kind; their kind is read as empty.
    for (QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PR.ID, PR.NUMCODE, PR.NAME, K.NAME FROM PRODUCT PR"
                                                    " LEFT JOIN PRODKIND K ON K.ID = PR.PRODKINDID"));
         q.next();)
        b.products.insert(q.value(0).toInt(), {text(q, 1), text(q, 2), text(q, 3)});
    const QString lines = QStringLiteral(
        "SELECT C.INVID, P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, C.QTY, P.BILLSTATE, P.BILLDATE, P.DSPT"
        " FROM %1 C JOIN %2 P ON P.BILLNO = C.BILLNO");
    // One query template serves both directions: receipts come from TBILLINC/TBILLINP, outbound
    // lines from BILLPRODOUTC/BILLPRODOUTP.
    for (bool receipt : {true, false}) {
        QSqlQuery q = Sql::exec(db, receipt ? lines.arg(QStringLiteral("TBILLINC"), QStringLiteral("TBILLINP"))
                                            : lines.arg(QStringLiteral("BILLPRODOUTC"), QStringLiteral("BILLPRODOUTP")));
        while (q.next()) {
            Move m{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), text(q, 3), text(q, 4), q.value(5).toDouble(),
                   receipt, q.value(6).toInt(), dateOf(q, 7), withoutTrailingBlanks(q.value(8).toString())};
            // Undated lines are still kept in moves; the counter only records how many there were.
            if (!m.date.isValid())
                ++b.undated;
            b.moves << m;
        }
    }
    for (QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT C.INVID, P.STOREID, C.FOURTHQTY, P.BILLDATE"
                                                    " FROM BILLPRODINC C JOIN BILLPRODINP P ON P.BILLNO = C.BILLNO"));
         q.next();)
        b.intake << Intake{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), dateOf(q, 3)};
    for (QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT C.INVID, C.QTY, P.BILLDATE"
                                                    " FROM BILLORDERC C JOIN BILLORDERP P ON P.BILLNO = C.BILLNO"));
         q.next();)
        b.orders << Order{q.value(0).toInt(), q.value(1).toDouble(), dateOf(q, 2)};
    return b;
}

Figures productStock(const Book &book, const ReportRequest &request)
{
    // Lines are grouped per lot, meaning product, colour and size. Only lines that pass the stock
    // rules and belong to a known product are used.
    QMap<std::tuple<int, QString, QString>, Grades> byLot;
    for (const Move &m : book.moves)
        if (counts(m, request.params.storeId) && book.products.contains(m.prod))
            byLot[{m.prod, m.color, m.size}].add(m, request.bounds);

    // The orders of the five days before the day of "to" and that day.
    const QDate to = request.params.to.date();
    // If to falls on the 10th, the window runs from the 5th at 00:00 up to, but not including, the
    // 11th at 00:00: six days. Orders are not filtered by warehouse.
    const ReportBounds window{QDateTime(to.addDays(-5), QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
    QHash<int, double> ordered;
    for (const Order &o : book.orders)
        if (o.date.isValid() && when(o.date, window) == When::Within)
            ordered[o.prod] += o.qty;

    Figures f;
    for (auto it = byLot.cbegin(); it != byLot.cend(); ++it) {
        const Grades &g = it.value();
        // Lots whose figures are all zero produce no keys at all, including no ordered key.
        if (g.allZero())
            continue;
        const auto [prod, color, size] = it.key();
        const QString lot = productKey(prod, book.products.value(prod).code) + u'|' + color + u'|' + size;
        // Whole boxes, the closing from the rounded parts.
        for (int i = 0; i < 3; ++i) {
            // Each part is rounded before the closing figure is formed. For example, last 2.4 and
            // in 1.4 give 2 + 1 = 3, not round(3.8) = 4.
            const double last = std::round(g.last[i]), in = std::round(g.in[i]), out = std::round(g.out[i]);
            put(f, QStringLiteral("last%1|").arg(i + 1) + lot, last);
            put(f, QStringLiteral("in%1|").arg(i + 1) + lot, in);
            put(f, QStringLiteral("out%1|").arg(i + 1) + lot, out);
            put(f, QStringLiteral("now%1|").arg(i + 1) + lot, last + in - out);
        }
        put(f, QStringLiteral("ordered|") + lot, ordered.value(prod));
    }
    return f;
}

Figures shownProductStock(const RowList &rows)
{
    static const char *const kCols[4][3] = {{"LASTFQTY", "LASTSQTY", "LASTTQTY"},
                                             {"INFQTY", "INSQTY", "INTQTY"},
                                             {"OUTFQTY", "OUTSQTY", "OUTTQTY"},
                                             {"NowFQty", "NowSQty", "NowTQty"}};
    static const char *const kWhat[4] = {"last", "in", "out", "now"};
    Figures f;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The key is built from INVID and INVNO exactly as the replay builds it from id and
        // product code, so both sides use the same strings.
        const QString lot = productKey(rows.value(r, QStringLiteral("INVID")).toInt(), rows.value(r, QStringLiteral("INVNO")).toString())
            + u'|' + rows.value(r, QStringLiteral("COLORNO")).toString() + u'|' + rows.value(r, QStringLiteral("SIZENO")).toString();
        for (int w = 0; w < 4; ++w)
            for (int g = 0; g < 3; ++g)
                put(f, QStringLiteral("%1%2|").arg(QLatin1String(kWhat[w])).arg(g + 1) + lot,
                    rows.value(r, QLatin1String(kCols[w][g])).toDouble());
        // The ordered figure is read back from the summed numbers of the row's order note.
        put(f, QStringLiteral("ordered|") + lot, noteSum(rows.value(r, QStringLiteral("ORDERNOTE")).toString()));
    }
    return f;
}

Figures stocktaking(const Book &book, const ReportRequest &request)
{
    // Listed: every product that moved before the first day, whatever it nets to.
    QMap<int, Grades> byProduct;
    // Only lines dated before the first day are taken, so Grades::add puts all of them into last.
    for (const Move &m : book.moves)
        if (counts(m, request.params.storeId) && m.date.isValid() && m.date < request.bounds.from)
            byProduct[m.prod].add(m, request.bounds);
    Figures f;
    for (auto it = byProduct.cbegin(); it != byProduct.cend(); ++it) {
        if (!book.products.contains(it.key()))
            continue;
        const QString p = productKey(it.key(), book.products.value(it.key()).code);
        // listed stays 1 even when a product nets to zero, because put keeps the 1. The per-grade
        // quantities are not rounded.
        put(f, QStringLiteral("listed|") + p, 1);
        for (int g = 0; g < 3; ++g)
            put(f, QStringLiteral("qty%1|").arg(g + 1) + p, it->last[g]);
    }
    return f;
}

Figures shownStocktaking(const RowList &rows)
{
    Figures f;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString p = productKey(rows.value(r, QStringLiteral("INVID")).toInt(), rows.value(r, QStringLiteral("NUMCODE")).toString());
        // Every row adds 1, so a product shown in two rows totals 2 and does not match the replay.
        put(f, QStringLiteral("listed|") + p, 1);
        int g = 1;
        for (const char *col : {"FIRSTQTY", "SECONDQTY", "THIRDQTY"})
            put(f, QStringLiteral("qty%1|").arg(g++) + p, rows.value(r, QLatin1String(col)).toDouble());
    }
    return f;
}

Figures ledger(const Book &book, const ReportRequest &request)
{
    // One product, every receipt whatever its state, every warehouse.
    double open[3] = {0, 0, 0}, close[3] = {0, 0, 0};
    int lines = 0;
    // Unlike the other replays, counts() is not applied here: receipts in any state and moves in
    // every warehouse are included.
    for (const Move &m : book.moves) {
        if (m.prod != request.params.productId || !m.date.isValid())
            continue;
        const When w = when(m.date, request.bounds);
        // The line count includes lines within the bounds even when their grade is unknown.
        lines += w == When::Within ? 1 : 0;
        const int g = gradeIndex(m.grade);
        if (g < 0 || w == When::After)
            continue;
        // For example, an opening of 10 plus a receipt of 3 and an outbound line of 1 within the
        // bounds gives a closing of 12.
        const double signedQty = m.receipt ? m.qty : -m.qty;
        (w == When::Before ? open : close)[g] += signedQty;
    }
    Figures f;
    for (int g = 0; g < 3; ++g) {
        put(f, QStringLiteral("open%1").arg(g + 1), open[g]);
        put(f, QStringLiteral("close%1").arg(g + 1), open[g] + close[g]);
    }
    put(f, QStringLiteral("lines"), lines);
    return f;
}

Figures shownLedger(const RowList &rows)
{
    Figures f;
    // An empty report yields no figures. That matches the replay only when all of its figures are
    // zero.
    if (rows.rowCount() == 0)
        return f;
    const int last = rows.rowCount() - 1;
    int g = 1;
    // The first row supplies the opening balances and the last row the closing ones.
    for (const char *col : {"FIRSTBAL", "SECONDBAL", "THIRDBAL"}) {
        put(f, QStringLiteral("open%1").arg(g), rows.value(0, QLatin1String(col)).toDouble());
        put(f, QStringLiteral("close%1").arg(g++), rows.value(last, QLatin1String(col)).toDouble());
    }
    // Reports rowCount minus one as the number of lines, which is what the replay's lines count is
    // compared against.
    put(f, QStringLiteral("lines"), last);
    return f;
}

Figures summary(const Book &book, const ReportRequest &request)
{
    struct Sums {
        Grades g;
        double fourth = 0;
        double reasons[4] = {0, 0, 0, 0};
    };
    const int store = request.params.storeId;
    // Grouped by product kind and name, so products that share both are summed into one entry.
    QMap<std::pair<QString, QString>, Sums> byName;
    const auto nameOf = [&](int prod) {
        const Product p = book.products.value(prod);
        return std::pair(p.kind, p.name);
    };
    for (const Move &m : book.moves) {
        if (!counts(m, store) || !book.products.contains(m.prod))
            continue;
        Sums &s = byName[nameOf(m.prod)];
        s.g.add(m, request.bounds);
        // The position in StockReports::kReasons picks the column, in the order given by
        // kReasonCols.
        const int reason = StockReports::kReasons.indexOf(m.remark);
        // Only outbound lines within the bounds, with a known grade and a listed remark, add to
        // the reason columns.
        if (!m.receipt && reason >= 0 && gradeIndex(m.grade) >= 0 && m.date.isValid() && when(m.date, request.bounds) == When::Within)
            s.reasons[reason] += m.qty;
    }
    // Intake lines need a warehouse match, a known product and a date within the bounds. Their
    // state is not checked.
    for (const Intake &i : book.intake)
        if ((store <= 0 || i.store == store) && book.products.contains(i.prod) && i.date.isValid()
            && when(i.date, request.bounds) == When::Within)
            byName[nameOf(i.prod)].fourth += i.fourth;

    static const char *const kReasonCols[4] = {"WASTEQTY", "CHANGEQTY", "DEGRADEQTY", "OTHQTY"};
    Figures f;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const Sums &s = it.value();
        if (s.g.allZero() && zero(s.fourth))
            continue;
        const QString k = u'|' + it.key().first + u'|' + it.key().second;
        // The three grades are summed into LASTQTY and NOWQTY, while in and out stay per grade.
        double last = 0, in = 0, out = 0;
        for (int g = 0; g < 3; ++g) {
            last += s.g.last[g];
            in += s.g.in[g];
            out += s.g.out[g];
            put(f, QStringLiteral("in%1").arg(g + 1) + k, s.g.in[g]);
            put(f, QStringLiteral("out%1").arg(g + 1) + k, s.g.out[g]);
        }
        put(f, QStringLiteral("LASTQTY") + k, last);
        put(f, QStringLiteral("NOWQTY") + k, last + in - out);
        put(f, QStringLiteral("FOURTHQTY") + k, s.fourth);
        for (int r = 0; r < 4; ++r)
            put(f, QLatin1String(kReasonCols[r]) + k, s.reasons[r]);
    }
    return f;
}

Figures shownSummary(const RowList &rows)
{
    Figures f;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // PRODKINDNM and TRADEMARK take the places of kind and name in the key used by summary.
        const QString k = u'|' + rows.value(r, QStringLiteral("PRODKINDNM")).toString() + u'|'
            + rows.value(r, QStringLiteral("TRADEMARK")).toString();
        int g = 1;
        for (const char *col : {"INFQTY", "INSQTY", "INTQTY"})
            put(f, QStringLiteral("in%1").arg(g++) + k, rows.value(r, QLatin1String(col)).toDouble());
        g = 1;
        for (const char *col : {"OUTFQTY", "OUTSQTY", "OUTTQTY"})
            put(f, QStringLiteral("out%1").arg(g++) + k, rows.value(r, QLatin1String(col)).toDouble());
        for (const char *col : {"LASTQTY", "NOWQTY", "FOURTHQTY", "WASTEQTY", "CHANGEQTY", "DEGRADEQTY", "OTHQTY"})
            put(f, QLatin1String(col) + k, rows.value(r, QLatin1String(col)).toDouble());
    }
    return f;
}

} // namespace StockReplay
