/*
 * Small checks the bill windows run against the month-end close before they change a bill.
 */
#include "MonthEndRules.h"

#include "CloseDates.h"
#include "DataModule.h"
#include "DbError.h"
#include "MonthEndStore.h"
#include "Sql.h"

namespace MonthEnd {

QString DateText(const QDateTime &closeDate)
{
    // A close stamped at midnight shows as the day alone; one stamped at 14:30 shows as the day
    // followed by "14:30:00".
    if (closeDate.time() == QTime(0, 0))
        return closeDate.toString(QStringLiteral("yyyy-MM-dd"));
    return closeDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DateRefusal(const QDateTime &billDate, const QDateTime &lastClose)
{
    return CloseDates::dateRefusal(billDate, lastClose);
}

QString DateRefusal(const QDateTime &billDate)
{
    return DateRefusal(billDate, DM().LastCloseDate);
}

bool IsStamped(const QSqlDatabase &db, const QString &headerTable, const QString &billNo)
{
    // The table name is upper-cased and must be one of the stamped tables before it is written
    // into the SQL; a missing bill gives an invalid value and counts as unstamped.
    const QString table = headerTable.toUpper();
    if (!MonthEndStore::stampedTables().contains(table))
        throw DbError(QStringLiteral("“%1”不是月结的单据表").arg(headerTable));
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT MONDATE FROM %1 WHERE BILLNO = :BILLNO").arg(table),
                                   {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    return v.isValid() && !v.isNull();
}

} // namespace MonthEnd
