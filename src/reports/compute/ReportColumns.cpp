/*
 * Builds the shared pieces of report statements and rows: three per-grade SUM columns, the run's
 * two date binds, trimmed texts, NULL-safe numbers and box totals rounded per grade.
 */
#include "ReportColumns.h"

#include "Dialect.h"

#include <cmath>

namespace ReportColumns {

QString gradeSums(const QString &grade, const QString &value, const QString &alias)
{
    QString s;
    // Grades are 10, 20 and 30, so alias Q yields Q1, Q2 and Q3, each followed by a comma that the
    // caller's next column must close.
    for (int g = 1; g <= 3; ++g)
        s += QStringLiteral("SUM(CASE WHEN %1 = %2 THEN %3 ELSE 0 END) %4%5, ").arg(grade).arg(g * 10).arg(value, alias).arg(g);
    return s;
}

QVariantMap periodBinds(const ReportRequest &request)
{
    return {{QStringLiteral(":DFROM"), Dialect::bindDate(request.bounds.from)},
            {QStringLiteral(":DTO"), Dialect::bindDate(request.bounds.to)}};
}

QString text(const QVariant &v)
{
    return v.toString().trimmed();
}

double number(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

double wholeSum(double a, double b, double c)
{
    return std::round(a) + std::round(b) + std::round(c);
}

} // namespace ReportColumns
