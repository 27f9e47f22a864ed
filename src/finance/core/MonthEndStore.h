#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The month-end close: stamps MONDATE and MONSTF on the headers of sales, order,
// outbound/adjustment and warehouse-receipt bills dated before the close date, and
// removes the stamps of the latest close again. Each runs in one transaction on the
// context's server, with its journal row.
class MonthEndStore
{
public:
    explicit MonthEndStore(const LoginContext &context);

    // The four stamped header tables, in the order a close and a reopen walk them.
    static const QStringList &stampedTables();

    // Both answer with the outcome every store gives; its rows are the headers stamped or
    // cleared over the four tables.

    // Stamps every open bill dated strictly before closeDate with it and the context's
    // operator. Throws DbError; on failure no table keeps a stamp of this close.
    Outcome close(const QDateTime &closeDate);

    // Removes the stamps of the close dated closeDate from all four tables. Throws DbError;
    // on failure every stamp stays.
    Outcome reopen(const QDateTime &closeDate);

    // The latest close date stamped on any of the four tables; invalid when none is.
    QDateTime latestClose() const;

    // The value the data module keeps as LastCloseDate: the latest close over the four
    // tables, or the server's time 10 000 days ago when there is none (every bill date
    // then passes).
    QDateTime lastCloseDate() const;

private:
    LoginContext m_ctx;
    QSqlDatabase m_db;
};
