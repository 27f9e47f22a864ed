#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The month-end close: stamps MONDATE and MONSTF on the headers of sales, order,
// outbound/adjustment and warehouse-receipt bills dated before the close date, and
// removes the stamps of the latest close again. Each runs in one transaction.
namespace MonthEndStore {

// The four stamped header tables, in the order a close and a reopen walk them.
const QStringList &stampedTables();

// Rows stamped or cleared per table (same order as stampedTables()).
struct Outcome {
    QList<int> rows;
    int total() const;
};

// Stamps every open bill dated strictly before closeDate with it and the operator.
// Throws DbError; on failure no table keeps a stamp of this close.
Outcome close(const QSqlDatabase &db, const QDateTime &closeDate, int staffId);

// Removes the stamps of the close dated closeDate from all four tables. Throws DbError;
// on failure every stamp stays.
Outcome reopen(const QSqlDatabase &db, const QDateTime &closeDate);

// The latest close date stamped on any of the four tables; invalid when none is.
QDateTime latestClose(const QSqlDatabase &db);

// The value the data module keeps as LastCloseDate: the latest close over the four
// tables, or the server's time 10 000 days ago when there is none (every bill date
// then passes).
QDateTime lastCloseDate(const QSqlDatabase &db);

} // namespace MonthEndStore
