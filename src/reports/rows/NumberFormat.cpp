/*
 * Renders numbers and dates under spreadsheet-style masks. formatValue sorts a value by its type.
 * Dates use the mask as a Qt date pattern, while numbers and text that parses as a number go
 * through format. Anything else shows as text. format reads only the places after the first dot,
 * any comma and any percent sign, then rounds, trims optional places and inserts grouping.
 */
#include "NumberFormat.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace NumberFormat {

static QString general(double value)
{
    // Whole values under 1e15 print with no point or exponent, so 42.0 gives 42. Other values use
    // up to 10 significant digits.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 10);
}

bool isDateMask(const QString &mask)
{
    // Any y, or dd in either case, marks a date mask, so yy-mm-dd qualifies and #,##0.00 does not.
    return mask.contains(QLatin1Char('y'), Qt::CaseInsensitive)
        || mask.contains(QLatin1String("dd"), Qt::CaseInsensitive);
}

QString format(double value, const QString &mask)
{
    if (mask.isEmpty() || mask.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || !std::isfinite(value))
        return general(value);
    const bool percent = mask.contains(QLatin1Char('%'));
    const bool grouping = mask.contains(QLatin1Char(','));
    int decimals = 0;
    int required = 0; // '0' places always shown; '#' places only when not zero
    const int dot = mask.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        for (int i = dot + 1; i < mask.size() && (mask[i] == QLatin1Char('0') || mask[i] == QLatin1Char('#')); ++i) {
            ++decimals;
            if (mask[i] == QLatin1Char('0'))
                required = decimals;
        }
    double v = percent ? value * 100 : value;
    // Half away from zero, as spreadsheets show it; the epsilon keeps 2.675 from
    // turning into 2.67 through its binary form.
    const double scale = std::pow(10.0, decimals);
    v = std::round(v * scale * (1 + 1e-12)) / scale;
    if (v == 0)
        v = 0; // no "-0.00"
    QString text = QString::number(std::fabs(v), 'f', decimals);
    if (decimals > required) {
        // Example: mask #.## and 4.00 gives text 4.00 and keep 2. Zeros drop to 4., then the dot
        // goes, leaving 4.
        int keep = text.size() - (decimals - required);
        while (text.size() > keep && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (grouping) {
        const int end = text.indexOf(QLatin1Char('.')) >= 0 ? text.indexOf(QLatin1Char('.')) : text.size();
        // Commas go every three digits left of the dot, so 1234567.50 becomes 1,234,567.50. The
        // sign is added later, so it never gets a comma after it.
        for (int i = end - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    if (v < 0)
        text.prepend(QLatin1Char('-'));
    if (percent)
        text.append(QLatin1Char('%'));
    return text;
}

QString formatValue(const QVariant &value, const QString &mask)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        if (!isDateMask(mask))
            return type == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                            : value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString qtMask = mask;
        // Spreadsheet masks write the month as mm, which Qt reads as minutes, so it becomes MM.
        qtMask.replace(QLatin1String("mm"), QLatin1String("MM"));
        return value.toDateTime().toString(qtMask);
    }
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        // PostgreSQL hands exact numerics over as text; a mask still applies to them.
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        return ok && !mask.isEmpty() && !isDateMask(mask) ? format(d, mask) : value.toString();
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? format(d, mask) : value.toString();
}

} // namespace NumberFormat
