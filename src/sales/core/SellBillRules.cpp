/*
 * Holds the rules a sales or order bill line and its totals follow. These cover the allowed units,
 * converting shown quantities and prices into boxes, and the checks a line passes before saving.
 * They also cover yuan rounding of totals and the texts of the discount, void and close-date
 * notes. prepareLine turns a line's entered values into the stored box quantity and price through
 * toBoxes, and totals then sums such lines.
 */
#include "SellBillRules.h"
#include "CloseDates.h"
#include "ProductRef.h"

#include <QRegularExpression>
#include <cmath>

namespace SellBillRules {

const QString kMonthClosed = QStringLiteral("已经月结的单据不允许修改.");

const QStringList &units()
{
    static const QStringList list{QStringLiteral("箱"), QStringLiteral("片"), QStringLiteral("支"), QStringLiteral("套")};
    return list;
}

// Only 箱 counts as a box unit. The trim lets padded column values match.
bool isBoxUnit(const QString &unit)
{
    return unit.trimmed() == u"箱";
}

double roundTiesToEven(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    const double lower = std::floor(scaled);
    const double frac = scaled - lower;
    // A decimal tie rarely survives binary arithmetic exactly; treat "almost half" as half.
    if (std::abs(frac - 0.5) < 1e-7) {
        const double even = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
        return even / scale;
    }
    return std::round(scaled) / scale;
}

BoxValues toBoxes(const QString &unit, double showQty, double showPrice, double piece2box)
{
    if (isBoxUnit(unit))
        return {showQty, showPrice};
    // For example, 30 pieces at 4 each, with 12 per box, give 2.5 boxes at 48, so the amount stays
    // 120.
    return {roundTiesToEven(showQty / piece2box, 5), showPrice * piece2box};
}

double shownPrice(const QString &unit, double boxPrice, double piece2box)
{
    // A zero pieces-per-box returns the box price instead of dividing by zero.
    if (isBoxUnit(unit) || piece2box == 0)
        return boxPrice;
    return std::round(boxPrice / piece2box * 1000.0) / 1000.0;
}

static bool isEmpty(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

QString prepareLine(BillKind kind, LineDraft &line, QString *column)
{
    // Each refusal also names the grid column to point at, through column when it is given.
    auto refuse = [&](const QString &text, const char *col) {
        if (column)
            *column = QString::fromLatin1(col);
        return text;
    };
    // Order lines use their own wording for the conversion refusals. Only BillKind::Sell requires
    // a price above zero.
    const bool sell = kind != BillKind::Order;
    if (const QString r = ProductRef::codeRefusal(line.invNo, line.invName); !r.isEmpty())
        return refuse(r, line.invNo.trimmed().isEmpty() ? "INVNO" : "INVCODE");
    if (isEmpty(line.piece2box))
        return refuse(sell ? QStringLiteral("该货品的片/箱转换量为空，请通知管理员维护好该字段！")
                           : QStringLiteral("该货品的片/箱转换量为空，请先维护好该字段！"),
                      "INVNO");
    const double p2b = line.piece2box.toDouble();
    if (p2b == 0)
        return refuse(sell ? QStringLiteral("该货品的片/箱转换量为零，请通知管理员维护好该字段！")
                           : QStringLiteral("该货品的片/箱转换量为零，请先维护好该字段！"),
                      "INVNO");
    if (isEmpty(line.prodCls))
        return refuse(QStringLiteral("没有填货品级别！"), "PRODCLS");
    if (isEmpty(line.showQty))
        return refuse(QStringLiteral("没有填发货数量！"), "SHOWQTY");
    if (kind == BillKind::Sell && line.showPrice.toDouble() < 0.000001)
        return refuse(QStringLiteral("单价字段要大于0！"), "SHOWPRICE");
    line.showUnit = line.showUnit.trimmed();
    if (!units().contains(line.showUnit))
        return refuse(QStringLiteral("单位只能是“箱”、“片”、“支”或“套”！"), "SHOWUNIT");
    // The grade must be an integer code, and it is stored back as an int.
    bool numeric = false;
    line.prodCls.toString().trimmed().toInt(&numeric);
    if (!numeric)
        return refuse(QStringLiteral("货品级别必须是数字编码（10、20、30）！"), "PRODCLS");
    line.prodCls = line.prodCls.toString().trimmed().toInt();
    line.colorNo = line.colorNo.trimmed();
    line.sizeNo = line.sizeNo.trimmed();
    // On success the line carries its conversion, box quantity and box price; the empty return
    // means accepted.
    line.p2b = p2b;
    const BoxValues box = toBoxes(line.showUnit, line.showQty.toDouble(), line.showPrice.toDouble(), p2b);
    line.qty = box.qty;
    line.price = box.price;
    return {};
}

double roundYuan(double amount)
{
    // The 0.0001 lifts a sum that binary error left just below a half over it. For example,
    // 12.49995 becomes 13.
    return std::round(amount + 0.0001);
}

Totals totals(const QList<TotalLine> &lines, bool discounted, double factor)
{
    Totals t;
    double amount = 0;
    for (const TotalLine &l : lines) {
        amount += l.qty * l.price;
        t.qty += l.qty;
        // Box lines add to boxQty and all others to oddQty, both in shown quantities, while qty
        // sums boxes.
        if (isBoxUnit(l.showUnit))
            t.boxQty += l.showQty;
        else
            t.oddQty += l.showQty;
        ++t.lines;
    }
    t.amountUndiscounted = roundYuan(amount);
    t.amount = discounted ? std::round((t.amountUndiscounted + 0.0001) * factor) : t.amountUndiscounted;
    return t;
}

double discountFactor(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // Unparseable or infinite text means no discount.
    return ok && std::isfinite(d) ? d : 1.0;
}

QString discountRefusal(double factor)
{
    // Zero, negative or above-1 factors are refused; 1 itself is allowed.
    if (factor <= 0 || factor > 1)
        return QStringLiteral("折数要大于0且不能大于1（0.7表示7折）！");
    return {};
}

QString discountNote(double factor)
{
    return QStringLiteral("样板单打折，折数为：") + QString::number(factor * 10, 'g', 15) + QStringLiteral(" 折");
}

QString withoutDiscountNote(const QString &remark)
{
    // Matches the number form discountNote writes, so that note can be removed before a new one is
    // added.
    static const QRegularExpression note(QStringLiteral("样板单打折，折数为：[-0-9.e+]* 折"));
    QString r = remark;
    return r.remove(note);
}

QString appendNote(const QVariant &remark, const QString &note, int width)
{
    QString old = remark.isNull() ? QString() : remark.toString();
    // Fixed-width columns come back padded; the padding is not part of the remark.
    while (old.endsWith(u' '))
        old.chop(1);
    // The note is never cut while it fits; the old remark is cut from its end instead. For
    // example, width 10 and a 4-character note keep the first 6 characters. Width counts
    // characters, not bytes.
    if (note.size() >= width)
        return note.left(width);
    return old.left(width - note.size()) + note;
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString voidNote(const QString &operatorName, const QDateTime &when)
{
    return QStringLiteral("此单据由：") + operatorName.trimmed() + QStringLiteral("  于：") + dateTimeText(when)
        + QStringLiteral("作废");
}

QString closedDateRefusal(const QDateTime &billDate, const QDateTime &lastClose)
{
    return CloseDates::dateRefusal(billDate, lastClose);
}

qint64 daysBetween(const QDateTime &from, const QDateTime &to)
{
    // Counts calendar days and ignores the time of day.
    return from.date().daysTo(to.date());
}

} // namespace SellBillRules
