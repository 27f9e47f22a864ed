/*
 * Ranks a product's lots for the quantity of a line, proposes one lot or a split over several,
 * finds the lines of a bill that ask more of a lot than it can give, and builds the texts the
 * bills show. ranked orders the lots and propose walks that order. oversold reads each product and
 * grade's lots once through the caller's source, then totals the bill's boxes per lot before it
 * judges each line. Each comparison of quantities allows the kEps tolerance, and colour and size
 * numbers are compared trimmed.
 */
#include "LotChoice.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <algorithm>

namespace LotChoice {

namespace {

// Quantities are stored to five decimals; anything finer is noise of the sums.
constexpr double kEps = 1e-6;

// A lot covers qty when its sellable boxes reach it within kEps, so a lot with 29.9999999 sellable
// still covers a line of 30.
bool covers(const Lot &l, double qty)
{
    return l.sellable + kEps >= qty;
}

// Unknown receipt dates sort after known ones.
bool olderThan(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return a.isValid();
    return a < b;
}

// The 0x1f separator keeps colour A with size BC apart from colour AB with size C.
QString lotKey(const QString &color, const QString &size)
{
    return color.trimmed() + QChar(0x1f) + size.trimmed();
}

} // namespace

bool Lot::sameAs(const QString &color, const QString &size) const
{
    return colorNo.trimmed() == color.trimmed() && sizeNo.trimmed() == size.trimmed();
}

// Formats to two decimals, then strips trailing zeros and a bare point: 40 gives "40.00" and then
// "40", and 12.5 gives "12.50" and then "12.5".
QString boxes(double qty)
{
    return QString::number(qty, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QList<Lot> ranked(QList<Lot> lots, double qty)
{
    // Band 0 holds lots that cover qty, band 1 lots with stock but too little, and band 2 lots
    // with nothing sellable, negative figures included.
    auto band = [qty](const Lot &l) { return l.sellable <= kEps ? 2 : covers(l, qty) ? 0 : 1; };
    std::stable_sort(lots.begin(), lots.end(), [&](const Lot &a, const Lot &b) {
        const int ba = band(a), bb = band(b);
        if (ba != bb)
            return ba < bb;
        // In band 0 the smallest covering lot comes first; in bands 1 and 2 the largest does. For
        // qty 30 and lots of 50, 35, 20 and 0 boxes, the order is 35, 50, 20, 0.
        if (ba == 0 && std::abs(a.sellable - b.sellable) > kEps)
            return a.sellable < b.sellable;
        if (ba != 0 && std::abs(a.sellable - b.sellable) > kEps)
            return a.sellable > b.sellable;
        // Equal sellable figures fall back to the older receipt and then to the lot key, so the
        // result does not depend on the input order.
        if (a.firstIn != b.firstIn)
            return olderThan(a.firstIn, b.firstIn);
        return lotKey(a.colorNo, a.sizeNo) < lotKey(b.colorNo, b.sizeNo);
    });
    return lots;
}

Proposal propose(const QList<Lot> &lots, double qty)
{
    Proposal p;
    if (qty <= kEps)
        return p;
    const QList<Lot> order = ranked(lots, qty);
    // When the first lot is in band 2, every lot is, so there is no stock to propose.
    if (order.isEmpty() || order.first().sellable <= kEps)
        return p;
    if (covers(order.first(), qty)) {
        p.kind = Proposal::Kind::Single;
        p.lot = order.first();
        return p;
    }
    // No lot covers it: the lots in stock are ranked largest first already.
    p.kind = Proposal::Kind::Split;
    p.lot = order.first();
    double left = qty;
    // Takes each lot whole, largest first, until the quantity is met. For 50 boxes over lots of 40
    // and 5, the parts are 40 and 5, and the 5 boxes still left become a part without a lot.
    for (const Lot &l : order) {
        if (left <= kEps || l.sellable <= kEps)
            break;
        const double take = std::min(l.sellable, left);
        p.parts.append({l.colorNo.trimmed(), l.sizeNo.trimmed(), take});
        left -= take;
    }
    if (left > kEps)
        p.parts.append({QString(), QString(), left});
    return p;
}

QString lotName(const QString &colorNo, const QString &sizeNo)
{
    const QString c = colorNo.trimmed().isEmpty() ? QStringLiteral("-") : colorNo.trimmed();
    const QString s = sizeNo.trimmed().isEmpty() ? QStringLiteral("-") : sizeNo.trimmed();
    return c + u'/' + s;
}

QString splitWarning(const Proposal &p, double qty)
{
    return QStringLiteral("没有单个批次够 %1 箱：最大的批次 %2（色号/尺码）只有 %3 箱。")
        .arg(boxes(qty), lotName(p.lot.colorNo, p.lot.sizeNo), boxes(p.lot.sellable));
}

QString splitQuestion(const Proposal &p)
{
    QStringList rows;
    for (const Part &part : p.parts)
        rows << (part.hasLot() ? QStringLiteral("%1  %2 箱").arg(lotName(part.colorNo, part.sizeNo), boxes(part.qty))
                               : QStringLiteral("不定批次  %1 箱（库存不足）").arg(boxes(part.qty)));
    return QStringLiteral("按批次拆成 %1 行吗？\n").arg(p.parts.size()) + rows.join(u'\n');
}

QString noStockWarning(double qty)
{
    return QStringLiteral("该仓库没有此产品此级别的可销售库存（开单 %1 箱）。").arg(boxes(qty));
}

QList<Oversell> oversold(const QList<LineLot> &lines, const LotSource &source)
{
    // Each product and grade is read from the source once, however many lines share it.
    QHash<QString, QList<Lot>> cache;
    auto lotsOf = [&](int prodId, int grade) -> const QList<Lot> & {
        const QString k = QString::number(prodId) + u'/' + QString::number(grade);
        auto it = cache.find(k);
        if (it == cache.end())
            it = cache.insert(k, source(prodId, grade));
        return *it;
    };
    // Boxes the bill asks of each lot, over all its lines.
    QHash<QString, double> asked;
    auto lineKey = [](const LineLot &l) {
        return QString::number(l.prodId) + u'/' + QString::number(l.grade) + u'/' + lotKey(l.colorNo, l.sizeNo);
    };
    // The totals are summed before the loop, so each line on a lot is judged against the whole
    // bill's demand on that lot.
    for (const LineLot &l : lines)
        asked[lineKey(l)] += l.qty;

    QList<Oversell> out;
    for (const LineLot &l : lines) {
        if (l.prodId == 0 || l.qty <= kEps)
            continue;
        const QList<Lot> &lots = lotsOf(l.prodId, l.grade);
        // Nothing of it ever reached this warehouse's books: no lot to hold it against.
        if (lots.isEmpty())
            continue;
        const bool noLot = l.colorNo.trimmed().isEmpty() && l.sizeNo.trimmed().isEmpty();
        Oversell o;
        o.key = l.key;
        if (noLot) {
            // A line without a lot is judged against the largest single lot, not the sum of the
            // lots: with lots of 30 and 20, a 40-box line is marked although 50 boxes are
            // sellable. A negative lot counts as 0.
            double largest = 0;
            for (const Lot &lot : lots)
                largest = std::max(largest, lot.sellable);
            o.qty = l.qty;
            o.sellable = largest;
            if (o.qty <= largest + kEps)
                continue;
            o.note = QStringLiteral("未选批次：没有单个批次够 %1 箱（最大的批次只有 %2 箱）").arg(boxes(o.qty), boxes(largest));
        } else {
            // Every line on an over-asked lot is reported, each with the total. Lines of 25 and 15
            // on a lot with 30 sellable both show 40 against 30. A lot that is not in the list
            // counts as 0 sellable.
            o.qty = asked.value(lineKey(l));
            for (const Lot &lot : lots)
                if (lot.sameAs(l.colorNo, l.sizeNo))
                    o.sellable = std::max(0.0, lot.sellable);
            if (o.qty <= o.sellable + kEps)
                continue;
            o.note = QStringLiteral("批次 %1 可销 %2 箱，本单共开 %3 箱")
                         .arg(lotName(l.colorNo, l.sizeNo), boxes(o.sellable), boxes(o.qty));
        }
        out.append(o);
    }
    return out;
}

// Gives one row per reported line, named by the caller from its key.
QString saveQuestion(const QList<Oversell> &lines, const std::function<QString(int)> &lineName)
{
    QStringList rows;
    for (const Oversell &o : lines)
        rows << lineName(o.key) + QStringLiteral("：") + o.note;
    return QStringLiteral("以下行超出批次的可销售库存：\n") + rows.join(u'\n') + QStringLiteral("\n仍然保存吗？");
}

} // namespace LotChoice
