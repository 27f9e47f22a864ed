#include "MonthEndStore.h"

#include "CloseDates.h"
#include "Dialect.h"
#include "Sql.h"
#include "Transaction.h"

namespace MonthEndStore {

const QStringList &stampedTables()
{
    return CloseDates::stampedTables();
}

Outcome close(const QSqlDatabase &db, const QDateTime &closeDate, int staffId)
{
    Outcome out;
    RunInTransaction(db, [&] {
        out = Outcome::done();
        for (const QString &t : stampedTables()) {
            const int n = Sql::run(db, QStringLiteral("UPDATE %1 SET MONDATE = :IDATE, MONSTF = :ISTF "
                                                      "WHERE BILLDATE < :IDATE AND MONDATE IS NULL AND MONSTF IS NULL")
                                           .arg(t),
                                   {{QStringLiteral("IDATE"), Dialect::bindDate(closeDate)},
                                    {QStringLiteral("ISTF"), staffId}});
            out.rows += n;
            out.tableRows << n;
        }
    });
    out.changed = out.rows > 0;
    return out;
}

Outcome reopen(const QSqlDatabase &db, const QDateTime &closeDate)
{
    Outcome out;
    RunInTransaction(db, [&] {
        out = Outcome::done();
        for (const QString &t : stampedTables()) {
            const int n = Sql::run(db, QStringLiteral("UPDATE %1 SET MONDATE = NULL, MONSTF = NULL WHERE MONDATE = :IDATE").arg(t),
                                   {{QStringLiteral("IDATE"), Dialect::bindDate(closeDate)}});
            out.rows += n;
            out.tableRows << n;
        }
    });
    out.changed = out.rows > 0;
    return out;
}

QDateTime latestClose(const QSqlDatabase &db)
{
    return CloseDates::latestClose(db);
}

QDateTime lastCloseDate(const QSqlDatabase &db)
{
    const QDateTime last = latestClose(db);
    if (last.isValid())
        return last;
    const QDateTime now = Dialect::readDate(Sql::scalar(db, QStringLiteral("SELECT %1").arg(Dialect::nowExpr(db))));
    return now.addDays(-10000);
}

} // namespace MonthEndStore
