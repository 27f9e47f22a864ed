/*
 * Hands out the rows of one SELECT in batches: open picks the reading mode from the connection's
 * dialect, then read is called until atEnd. On SQLite one forward-only statement stays open and is
 * stepped. Otherwise each batch is its own statement with LIMIT and OFFSET appended, the offset
 * being the count of rows already handed out. The first page is read during open and kept in
 * m_page, so the first read runs no statement when it asks for PageSize rows.
 */
#include "PagedRows.h"

#include "DbError.h"
#include "Dialect.h"
#include "SelectRows.h"
#include "Sql.h"

#include <QSqlError>

void PagedRows::openStream()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(m_sql))
        throw DbError::fromSql(q.lastError(), m_sql);
    for (auto it = m_binds.constBegin(); it != m_binds.constEnd(); ++it)
        q.bindValue(u':' + it.key(), Sql::bindable(it.value()));
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), m_sql);
    m_stream = q;
    m_record = m_stream.record();
}

void PagedRows::readPage(int limit, int offset)
{
    QString text = m_sql;
    if (limit >= 0)
        text += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    else if (offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(offset);
    RowSet page = Sql::select(m_db, text, m_binds);
    // On the paged path the first page read supplies the column record, and later pages leave it
    // as it is.
    if (m_record.isEmpty())
        m_record = page.record;
    m_page = std::move(page.rows);
    m_pageLimit = limit;
    m_pageRead = true;
}

void PagedRows::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    close();
    m_db = db;
    m_sql = sql;
    m_binds = binds;
    m_paged = !Dialect::isSqlite(db);
    if (m_paged)
        readPage(PageSize, 0);
    else
        openStream();
    m_open = true;
    m_atEnd = false;
}

void PagedRows::close()
{
    m_stream = QSqlQuery();
    m_page.clear();
    m_pageRead = false;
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
    if (m_paged) {
        // One statement per page; the first page's has run already when its size is
        // the one asked for.
        if (!m_pageRead || m_pageLimit != limit)
            readPage(limit, m_read);
        rows = std::move(m_page);
        m_page.clear();
        m_pageRead = false;
    } else {
        const int cols = m_record.count();
        while ((limit < 0 || int(rows.size()) < limit) && m_stream.next()) {
            QVariantList row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << m_stream.value(c);
            rows.push_back(std::move(row));
        }
    }
    const int n = int(rows.size());
    m_read += n;
    // A short batch marks the end. With 600 rows, three reads of 256 give 256, 256 and 88, and the
    // 88 ends it. With exactly 512 rows, a third read returns none and ends it then.
    if (limit < 0 || n < limit)
        m_atEnd = true;
    if (m_atEnd)
        m_stream = QSqlQuery();
    return rows;
}
