#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

struct pg_conn;

// Bulk rows through PostgreSQL's COPY, on the connection the Qt driver holds open, so a
// copy runs inside that connection's transaction. Rows travel in COPY's text format.
namespace PgCopy {

// The libpq connection behind a QPSQL connection. Throws DbError for another driver.
pg_conn *connection(const QSqlDatabase &db);

// COPY table (columns) FROM STDIN. Fields are given in column order; the buffer goes to
// the server in large pieces. The copy must be finished before the connection runs
// anything else; a writer destroyed unfinished ends the copy with an error, so the
// server keeps none of its rows.
class Writer
{
public:
    Writer(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void null();
    void text(const char *utf8, qsizetype size); // escaped as COPY needs
    void plain(const char *ascii, qsizetype size); // numbers and dates: nothing to escape
    void bytes(const char *data, qsizetype size);  // a bytea value
    void endRow();

    // Sends what is left and ends the copy. Throws DbError with the server's reason
    // (which names the table, the line and the column).
    void finish();

private:
    void separator();
    void flush();

    pg_conn *m_conn;
    QString m_sql;
    QByteArray m_buf;
    bool m_rowStarted = false;
    bool m_open = false;
};

// One field of a row read back: null, or the unescaped bytes.
struct Field {
    const char *data = nullptr;
    qsizetype size = 0;
    bool null = true;
};

// COPY (select) TO STDOUT: row is called with the fields of every row, unescaped (a
// bytea field arrives as its text form, "\x" and hex digits). Throws DbError.
void read(const QSqlDatabase &db, const QString &select, const std::function<void(const QList<Field> &row)> &row);

} // namespace PgCopy
