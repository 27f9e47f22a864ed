/*
 * Checks text typed into a grid cell. Each check parses the trimmed text and returns the first
 * refusal that applies. Only on success does it overwrite the variant with the parsed double or
 * qlonglong.
 */
#include "CellChecks.h"

#include <cmath>

namespace CellChecks {

QString number(QVariant &value, const QString &title, bool allowNegative)
{
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    // A null variant is refused even if its text would parse, and so are NaN and infinity.
    if (value.isNull() || !ok || !std::isfinite(d))
        return QStringLiteral("%1必须是数字！").arg(title);
    // Size is checked before sign, so -2e9 is refused as too large, not as negative.
    if (std::fabs(d) >= kNumberLimit)
        return QStringLiteral("%1数值太大！").arg(title);
    if (d < 0 && !allowNegative)
        return QStringLiteral("%1不能是负数！").arg(title);
    value = d;
    return {};
}

QString wholeNumber(QVariant &value, const QString &title, qlonglong limit)
{
    bool ok = false;
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (value.isNull() || !ok)
        return QStringLiteral("%1必须是整数！").arg(title);
    if (n > limit || n < -limit)
        return QStringLiteral("%1数值太大！").arg(title);
    value = n;
    return {};
}

} // namespace CellChecks
