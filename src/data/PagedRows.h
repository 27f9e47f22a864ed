#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

// Rows of one SELECT read a page at a time, so a long list shows its first rows at once.
// SQLite steps one open statement; PostgreSQL reads each page with LIMIT/OFFSET as one
// statement of its own (Sql::select), which also lets the server pick a fast-start plan.
// The statement must carry its ORDER BY for the pages to follow on.
class PagedRows
{
public:
    static constexpr int PageSize = 256;

    // Runs the statement for its first page without reading a row. Throws DbError.
    void open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds);
    void close();

    bool isOpen() const { return m_open; }
    bool atEnd() const { return m_atEnd; }
    QSqlRecord record() const { return m_record; }

    // The next rows, at most limit of them (limit < 0: all that are left). Throws DbError.
    std::vector<QVariantList> read(int limit = PageSize);

private:
    void openStream();
    void readPage(int limit, int offset);

    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_binds;
    QSqlQuery m_stream; // SQLite: the open statement
    std::vector<QVariantList> m_page; // PostgreSQL: the page read last, not handed out yet
    bool m_pageRead = false;
    QSqlRecord m_record;
    bool m_paged = false;
    bool m_open = false;
    bool m_atEnd = true;
    int m_read = 0;
    int m_pageLimit = PageSize;
};
