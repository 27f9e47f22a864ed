/*
 * Runs the month-end close and its reopening over the stamped header tables, each inside one
 * transaction. Both count the rows touched per table and write one journal row keyed by the close
 * day, listing those counts. The last close date comes from CloseDates, with a far-past fallback
 * when there is none.
 */
#include "MonthEndStore.h"

#include "CloseDates.h"
#include "Dialect.h"
#include "Journal.h"
#include "Sql.h"
#include "Transaction.h"

namespace {

// "BILLSELLP=3, …": what the journal row of a close or reopen says it touched.
QString tableCounts(const Outcome &out)
{
    QStringList parts;
    const QStringList &tables = CloseDates::stampedTables();
    // Counts pair with table names by position; the loop stops at the shorter of the two lists.
    for (int i = 0; i < tables.size() && i < out.tableRows.size(); ++i)
        parts << QStringLiteral("%1=%2").arg(tables.at(i)).arg(out.tableRows.at(i));
    return parts.join(QStringLiteral(", "));
}

} // namespace

MonthEndStore::MonthEndStore(const LoginContext &context) : m_ctx(context), m_db(context.server) {}

const QStringList &MonthEndStore::stampedTables()
{
    return CloseDates::stampedTables();
}

Outcome MonthEndStore::close(const QDateTime &closeDate)
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        // The outcome is reset inside the transaction body, so its counts hold only what that body
        // did.
        out = Outcome::done();
        for (const QString &t : stampedTables()) {
            // Only headers with neither stamp column set are stamped, so bills under an earlier
            // close keep its date; a bill dated exactly at the close date stays open.
            const int n = Sql::run(m_db, QStringLiteral("UPDATE %1 SET MONDATE = :IDATE, MONSTF = :ISTF "
                                                        "WHERE BILLDATE < :IDATE AND MONDATE IS NULL AND MONSTF IS NULL")
                                             .arg(t),
                                   {{QStringLiteral("IDATE"), Dialect::bindDate(closeDate)},
                                    {QStringLiteral("ISTF"), m_ctx.Operator.StfID}});
            out.rows += n;
            out.tableRows << n;
        }
        Journal::append(m_db, m_ctx, Journal::kMonthEnd, Dialect::dateText(closeDate).left(10), JournalAction::MonthClosed,
                        tableCounts(out));
    });
    out.changed = out.rows > 0;
    return out;
}

Outcome MonthEndStore::reopen(const QDateTime &closeDate)
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::done();
        for (const QString &t : stampedTables()) {
            // Only stamps equal to this close date are cleared; bills stamped by other closes keep
            // theirs.
            const int n = Sql::run(m_db, QStringLiteral("UPDATE %1 SET MONDATE = NULL, MONSTF = NULL WHERE MONDATE = :IDATE").arg(t),
                                   {{QStringLiteral("IDATE"), Dialect::bindDate(closeDate)}});
            out.rows += n;
            out.tableRows << n;
        }
        Journal::append(m_db, m_ctx, Journal::kMonthEnd, Dialect::dateText(closeDate).left(10), JournalAction::MonthReopened,
                        tableCounts(out));
    });
    out.changed = out.rows > 0;
    return out;
}

QDateTime MonthEndStore::latestClose() const
{
    return CloseDates::latestClose(m_db);
}

QDateTime MonthEndStore::lastCloseDate() const
{
    const QDateTime last = latestClose();
    if (last.isValid())
        return last;
    const QDateTime now = Dialect::readDate(Sql::scalar(m_db, QStringLiteral("SELECT %1").arg(Dialect::nowExpr(m_db))));
    // With no close at all, the date is set 10 000 days before the server's time, roughly 27 years
    // back.
    return now.addDays(-10000);
}
