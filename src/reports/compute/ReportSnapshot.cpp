#include "ReportSnapshot.h"

#include "Dialect.h"
#include "DbError.h"
#include "Sql.h"

#include <QSqlError>
#include <QSqlQuery>

ReportSnapshot::ReportSnapshot(const QSqlDatabase &db) : m_tx(std::make_unique<Transaction>(db, Transaction::Kind::Read))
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
    m_tx->commit();
}
