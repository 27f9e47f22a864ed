/*
 * Moves rows in and out of PostgreSQL with COPY in text format, calling libpq directly on the
 * connection the Qt driver owns. A Writer starts COPY FROM STDIN in its constructor and builds
 * tab-separated, newline-ended rows in one buffer through its field methods and endRow. It sends
 * the buffer whenever it passes the chunk size and ends the copy in finish; a writer destroyed
 * before finish aborts the copy. read starts COPY TO STDOUT, splits each received line into
 * fields, unescapes them in place and hands them to the caller's function one row at a time.
 */
#include "PgCopy.h"

#include "DbError.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <optional>

namespace PgCopy {

namespace {

// COPY's buffer goes out in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;

QString serverText(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

DbError resultError(PGresult *res, const QString &sql)
{
    const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    return DbError(QString::fromUtf8(PQresultErrorMessage(res)).trimmed(), QString::fromLatin1(state ? state : ""), sql);
}

// Collects the results that end a COPY; the first error wins.
void drainResults(PGconn *conn, const QString &sql)
{
    // Every pending result must be taken off the connection before it can run another command, so
    // the loop runs until PQgetResult gives null even after an error was found.
    std::optional<DbError> failure;
    while (PGresult *res = PQgetResult(conn)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK && !failure)
            failure = resultError(res, sql);
        PQclear(res);
    }
    if (failure)
        throw *failure;
}

// Starts a COPY and checks the server went into the expected copy state.
void start(PGconn *conn, const QString &sql, ExecStatusType expected)
{
    const QByteArray utf8 = sql.toUtf8();
    PGresult *res = PQexec(conn, utf8.constData());
    // A statement that does not enter the copy state, such as one naming a missing table, is
    // reported with the server's message and SQLSTATE; the remaining results are collected first.
    if (PQresultStatus(res) != expected) {
        const DbError e = resultError(res, sql);
        PQclear(res);
        drainResults(conn, sql);
        throw e;
    }
    PQclear(res);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes COPY's text escapes in place; returns the new size.
qsizetype unescape(char *s, qsizetype size)
{
    qsizetype out = 0;
    // The write position never passes the read position, so each byte is read before it is
    // overwritten. An escape of a backslash and 12 becomes one byte of value 1*8+2 = 10, taking up
    // to three octal digits; x takes at most two hex digits; any other escaped character stands
    // for itself.
    for (qsizetype i = 0; i < size; ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < size) {
            c = s[++i];
            switch (c) {
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            case 'x':
                if (i + 1 < size && hexValue(s[i + 1]) >= 0) {
                    int v = hexValue(s[++i]);
                    if (i + 1 < size && hexValue(s[i + 1]) >= 0)
                        v = v * 16 + hexValue(s[++i]);
                    c = char(v);
                }
                break;
            default:
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    for (int k = 0; k < 2 && i + 1 < size && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
                        v = v * 8 + (s[++i] - '0');
                    c = char(v);
                }
                break;
            }
        }
        s[out++] = c;
    }
    return out;
}

} // namespace

PGconn *connection(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver registers the handle's type under the struct's own name.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        throw DbError(QStringLiteral("不是 PostgreSQL 连接"));
    // The variant holds a PGconn pointer; data() points at that pointer, not at the connection.
    PGconn *conn = *static_cast<PGconn *const *>(handle.data());
    if (!conn)
        throw DbError(QStringLiteral("PostgreSQL 连接未打开"));
    return conn;
}

Writer::Writer(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_conn(connection(db))
{
    m_sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", ")));
    start(m_conn, m_sql, PGRES_COPY_IN);
    m_open = true;
    // The headroom above kChunk is there because the buffer is only sent once the row that crosses
    // the chunk size is complete.
    m_buf.reserve(kChunk + 64 * 1024);
}

Writer::~Writer()
{
    if (!m_open)
        return;
    // Ending with an error message makes the server reject the whole copy, so none of the rows
    // sent so far are kept.
    PQputCopyEnd(m_conn, "copy abandoned");
    try {
        drainResults(m_conn, m_sql);
    } catch (const DbError &) {
        // The abandon itself is reported as an error: that is the point.
    }
}

void Writer::separator()
{
    if (m_rowStarted)
        m_buf.append('\t');
    m_rowStarted = true;
}

void Writer::null()
{
    separator();
    m_buf.append("\\N", 2);
}

void Writer::plain(const char *ascii, qsizetype size)
{
    separator();
    m_buf.append(ascii, size);
}

void Writer::text(const char *utf8, qsizetype size)
{
    separator();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\': m_buf.append("\\\\", 2); break;
        case '\t': m_buf.append("\\t", 2); break;
        case '\n': m_buf.append("\\n", 2); break;
        case '\r': m_buf.append("\\r", 2); break;
        default: m_buf.append(c);
        }
    }
}

void Writer::bytes(const char *data, qsizetype size)
{
    static const char digits[] = "0123456789abcdef";
    separator();
    // bytea's hex form "\x..." with its backslash escaped for COPY.
    m_buf.append("\\\\x", 3);
    for (qsizetype i = 0; i < size; ++i) {
        m_buf.append(digits[quint8(data[i]) >> 4]);
        m_buf.append(digits[quint8(data[i]) & 15]);
    }
}

void Writer::endRow()
{
    m_buf.append('\n');
    m_rowStarted = false;
    if (m_buf.size() >= kChunk)
        flush();
}

void Writer::flush()
{
    if (m_buf.isEmpty())
        return;
    if (PQputCopyData(m_conn, m_buf.constData(), int(m_buf.size())) != 1)
        throw DbError(serverText(m_conn), {}, m_sql);
    m_buf.clear();
}

void Writer::finish()
{
    if (!m_open)
        return;
    flush();
    // Cleared before the end is sent, so the destructor does not end the copy a second time if
    // this throws.
    m_open = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        throw DbError(serverText(m_conn), {}, m_sql);
    drainResults(m_conn, m_sql);
}

void read(const QSqlDatabase &db, const QString &select, const std::function<void(const QList<Field> &)> &row)
{
    PGconn *conn = connection(db);
    const QString sql = QStringLiteral("COPY (%1) TO STDOUT").arg(select);
    start(conn, sql, PGRES_COPY_OUT);
    QList<Field> fields;
    std::optional<DbError> failure;
    for (;;) {
        char *line = nullptr;
        const int n = PQgetCopyData(conn, &line, 0);
        if (n == -1)
            break; // done
        // Any other negative count is a failure: the loop stops, the results are still collected,
        // and the error is thrown at the end.
        if (n < 0) {
            failure = DbError(serverText(conn), {}, sql);
            break;
        }
        fields.clear();
        qsizetype size = n;
        if (size > 0 && line[size - 1] == '\n')
            --size;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= size; ++i) {
            if (i < size && line[i] != '\t')
                continue;
            Field f;
            if (i - from == 2 && line[from] == '\\' && line[from + 1] == 'N') {
                f.null = true;
            } else {
                f.null = false;
                // Fields point into libpq's line buffer, which is freed once the callback returns,
                // so a callback must copy any data it keeps.
                f.data = line + from;
                f.size = unescape(line + from, i - from);
            }
            fields << f;
            from = i + 1;
        }
        if (!failure) {
            try {
                row(fields);
            } catch (...) {
                PQfreemem(line);
                // Reads the rest so the connection is usable again, then passes the error on.
                char *rest = nullptr;
                int m;
                while ((m = PQgetCopyData(conn, &rest, 0)) >= 0)
                    PQfreemem(rest);
                try {
                    drainResults(conn, sql);
                } catch (const DbError &) {
                }
                throw;
            }
        }
        PQfreemem(line);
    }
    drainResults(conn, sql);
    if (failure)
        throw *failure;
}

} // namespace PgCopy
