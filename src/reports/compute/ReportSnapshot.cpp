#include "ReportSnapshot.h"

#include "Dialect.h"
#include "DbError.h"
#include "Sql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

std::function<void(const QSqlDatabase &)> &probe()
{
    static std::function<void(const QSqlDatabase &)> p;
    return p;
}

} // namespace

ReportSnapshot::ReportSnapshot(const QSqlDatabase &db)
    : m_tx(std::make_unique<Transaction>(db, Transaction::Kind::Read)), m_db(db)
{
    if (!Dialect::isSqlite(db)) {
        // Sent unprepared: PostgreSQL prepares no SET.
        const QString sql = QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw DbError::fromSql(q.lastError(), sql);
    }
}

void ReportSnapshot::finish()
{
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
