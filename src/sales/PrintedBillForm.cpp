/*
 * Small helpers shared by the bill forms: number text, column and line builders, and paper setup.
 */
#include "PrintedBillForm.h"

#include <cmath>

namespace SellBillPrint {

QString trimmed(double value, int decimals)
{
    QString t = QString::number(value, 'f', decimals);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // Trailing zeros and a bare point are dropped: 1.50 with 2 decimals gives 1.5, 2.00 gives 2,
    // and -0.001 gives -0.00, then -0, then 0.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString money(double value)
{
    // Values below half a cent become 0, so -0.004 prints 0.00 rather than -0.00.
    return QString::number(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

BandColumn column(const QString &field, const QString &heading, double widthMm, Qt::Alignment align)
{
    BandColumn c;
    c.field = field;
    c.heading = heading;
    c.widthMm = widthMm;
    c.align = align;
    return c;
}

BandLine line(const QString &text, Qt::Alignment align, int row, int size, bool bold)
{
    BandLine l;
    l.text = text;
    l.align = align;
    l.row = row;
    l.fontSize = size;
    l.bold = bold;
    return l;
}

void setupPaper(BandReport &r, double widthMm)
{
    r.pageSize = BandReport::customSize(widthMm, 94);
    r.orientation = QPageLayout::Portrait;
    r.marginsMm = QMarginsF(6, 5, 6, 5);
    r.pageFooter = false;
    r.detailFontSize = 9;
    r.rowHeightMm = 5;
}

} // namespace SellBillPrint
