/*
 * Finds the month-end close from the MONDATE stamps on four header tables, and turns it into the
 * refusal for a bill dated on or before it.
 */
#include "CloseDates.h"

#include "Dialect.h"
#include "Sql.h"

namespace CloseDates {

const QStringList &stampedTables()
{
    static const QStringList tables = {QStringLiteral("TBILLINP"), QStringLiteral("BILLSELLP"),
                                       QStringLiteral("BILLPRODOUTP"), QStringLiteral("BILLORDERP")};
    return tables;
}

QDateTime latestClose(const QSqlDatabase &db)
{
    // One statement unions each table's MAX(MONDATE), and the outer MAX picks the latest. A table
    // never closed gives NULL, which MAX skips.
    QStringList parts;
    for (const QString &t : stampedTables())
        parts << QStringLiteral("SELECT MAX(MONDATE) D FROM %1").arg(t);
    return Dialect::readDate(
        Sql::scalar(db, QStringLiteral("SELECT MAX(D) FROM (%1) A").arg(parts.join(QStringLiteral(" UNION ALL ")))));
}

QString dateRefusal(const QDateTime &billDate, const QDateTime &lastClose)
{
    // A bill dated exactly at the close is refused. An invalid date on either side means no
    // refusal.
    if (!lastClose.isValid() || !billDate.isValid() || billDate > lastClose)
        return {};
    return QStringLiteral("单据日期不能在上次月结日期") + Dialect::dateText(lastClose) + QStringLiteral("之前.");
}

} // namespace CloseDates
