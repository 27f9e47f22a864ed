#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Rules the sales and order bills share: units and their conversion to boxes, the line
// checks, the bill totals with the discount, the remark notes and the date limits.
namespace SellBillRules {

// The four units a quantity may be entered in; "箱" is the box itself.
const QStringList &units();
bool isBoxUnit(const QString &unit);

// x rounded to the given decimals, a decimal tie going to the even digit
// (1.000005 -> 1.00000, 1.000015 -> 1.00002).
double roundTiesToEven(double x, int decimals);

struct BoxValues {
    double qty = 0;
    double price = 0;
};

// QTY and PRICE per box from what the clerk entered: a box unit is taken as is; any
// other unit divides the quantity by the pieces per box (5 decimals) and multiplies the
// price by it.
BoxValues toBoxes(const QString &unit, double showQty, double showPrice, double piece2box);

// The price shown for a unit from the box price: the box price itself for boxes,
// otherwise the piece price rounded to 3 decimals.
double shownPrice(const QString &unit, double boxPrice, double piece2box);

// A line as it is posted. The refusal texts of the two bills differ slightly.
// Adjustment lines carry no price of their own, so no price check applies to them.
enum class BillKind { Sell, Order, Adjust };

struct LineDraft {
    int sno = 0;            // 0: a new line
    int invId = 0;
    QString invNo;
    QString invName;        // empty when the code names no product
    QVariant piece2box;     // of the product now
    QVariant prodCls;
    QString colorNo;
    QString sizeNo;
    QString showUnit;
    QVariant showQty;
    QVariant showPrice;
    QString dspt;
    // Filled by prepareLine.
    double qty = 0;
    double price = 0;
    double p2b = 0;
};

// Checks a line in the order the operator expects them and, when it passes, fills QTY,
// PRICE and P2B and trims the typed texts. Returns the refusal text, empty when fine.
// *column names the grid column to go to.
QString prepareLine(BillKind kind, LineDraft &line, QString *column = nullptr);

// Bill totals: the line amounts QTY × PRICE are summed unrounded; the bill amount is
// rounded to whole yuan (0.0001 added first) and then discounted.
struct Totals {
    double amount = 0;             // rounded, discounted
    double amountUndiscounted = 0; // rounded, before the discount
    double qty = 0;
    double boxQty = 0;             // SHOWQTY of box lines
    double oddQty = 0;             // SHOWQTY of the other lines
    int lines = 0;
};
struct TotalLine {
    double qty = 0;
    double price = 0;
    double showQty = 0;
    QString showUnit;
};
Totals totals(const QList<TotalLine> &lines, bool discounted = false, double factor = 1);
double roundYuan(double amount);

// The factor typed after "打折": empty or unreadable text counts as 1.
double discountFactor(const QString &text);
// A factor that cannot be a discount (0 or below, above 1) gives a refusal text.
QString discountRefusal(double factor);
// "样板单打折，折数为：8.5 折" for 0.85.
QString discountNote(double factor);
// The remark without any discount note an earlier save left in it.
QString withoutDiscountNote(const QString &remark);

// Adds a note to a remark that holds at most width characters: the new note stays
// whole, the older text is cut to make room. A NULL remark counts as empty.
QString appendNote(const QVariant &remark, const QString &note, int width);

// "此单据由：张三  于：2026-12-11 10:00:00作废"
QString voidNote(const QString &operatorName, const QDateTime &when);

QString dateTimeText(const QDateTime &dt);

// Month-end freeze: a stamped bill cannot change, and no bill may be dated on or before
// the last close. An invalid last-close date (local mode) lets every date pass.
QString closedDateRefusal(const QDateTime &billDate, const QDateTime &lastClose);
extern const QString kMonthClosed;       // "已经月结的单据不允许修改."

// Whole days between two moments, both taken as dates.
qint64 daysBetween(const QDateTime &from, const QDateTime &to);

} // namespace SellBillRules
