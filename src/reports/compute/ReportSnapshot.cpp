#include "ReportSnapshot.h"

#include "Dialect.h"
#include "Sql.h"

ReportSnapshot::ReportSnapshot(const QSqlDatabase &db) : m_tx(std::make_unique<Transaction>(db, Transaction::Kind::Read))
{
    if (!Dialect::isSqlite(db)) {
        Sql::run(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        // One product's lines or one month's bills: a parallel plan costs more to start
        // than it saves (for this transaction only).
        Sql::exec(db, QStringLiteral("SELECT set_config('max_parallel_workers_per_gather', '0', true)"));
    }
}

void ReportSnapshot::finish()
{
    m_tx->commit();
}
