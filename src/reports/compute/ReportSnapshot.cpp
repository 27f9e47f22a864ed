/*
 * Wraps a report's reads in one read transaction, and lets a Probe's function see the connection
 * just before that transaction commits.
 */
#include "ReportSnapshot.h"

#include "Dialect.h"

namespace {

std::function<void(const QSqlDatabase &)> &probe()
{
    // Probe's constructor sets this hook and its destructor clears it, so a second Probe would
    // replace the first.
    static std::function<void(const QSqlDatabase &)> p;
    return p;
}

} // namespace

ReportSnapshot::ReportSnapshot(const QSqlDatabase &db) : m_db(db)
{
    // PostgreSQL: the isolation level comes with the BEGIN, one round trip for both.
    if (Dialect::isSqlite(db))
        m_tx = std::make_unique<Transaction>(db, Transaction::Kind::Read);
    else
        m_tx = std::make_unique<Transaction>(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
}

void ReportSnapshot::finish()
{
    // The hook runs before commit, so its reads share the report's snapshot.
    if (probe())
        probe()(m_db);
    m_tx->commit();
}

ReportSnapshot::Probe::Probe(std::function<void(const QSqlDatabase &)> atEnd)
{
    probe() = std::move(atEnd);
}

ReportSnapshot::Probe::~Probe()
{
    probe() = nullptr;
}
