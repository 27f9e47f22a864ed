#include "PagedRows.h"

#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"

#include <QSqlError>

QSqlQuery PagedRows::execPage(int limit, int offset)
{
    QString text = m_sql;
    if (m_paged && limit >= 0)
        text += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    else if (m_paged && offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(offset);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw DbError::fromSql(q.lastError(), text);
    for (auto it = m_binds.constBegin(); it != m_binds.constEnd(); ++it)
        q.bindValue(u':' + it.key(), Sql::bindable(it.value()));
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), text);
    return q;
}

void PagedRows::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    close();
    m_db = db;
    m_sql = sql;
    m_binds = binds;
    m_paged = !Dialect::isSqlite(db);
    m_stream = execPage(PageSize, 0);
    m_streamLimit = PageSize;
    m_record = m_stream.record();
    m_open = true;
    m_atEnd = false;
}

void PagedRows::close()
{
    m_stream = QSqlQuery();
    m_record = QSqlRecord();
    m_open = false;
    m_atEnd = true;
    m_read = 0;
}

std::vector<QVariantList> PagedRows::read(int limit)
{
    std::vector<QVariantList> rows;
    if (!m_open || m_atEnd)
        return rows;
    // PostgreSQL runs one statement per page; the first page's has run already when its
    // size is the one asked for.
    if (m_paged && (!m_stream.isActive() || m_streamLimit != limit)) {
        m_stream = execPage(limit, m_read);
        m_streamLimit = limit;
    }
    const int cols = m_record.count();
    int n = 0;
    while ((limit < 0 || n < limit) && m_stream.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << m_stream.value(c);
        rows.push_back(std::move(row));
        ++n;
    }
    m_read += n;
    if (limit < 0 || n < limit)
        m_atEnd = true;
    if (m_paged || m_atEnd)
        m_stream = QSqlQuery();
    return rows;
}
