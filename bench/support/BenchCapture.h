#pragma once

#include "BenchUtil.h"
#include "Dialect.h"
#include "Sql.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

// The statements one operation sends to a database, with their bound values, so the
// engine's own client can run the same work afterwards. Recorded in a run of its own
// (recording costs time). Transaction control and session settings are left out; the
// client runs the statements in a transaction of its own.
//  - SQLite: a statement trace on the connection, bound values written in by SQLite;
//  - PostgreSQL: the server's statement log for this connection's backend (the log file
//    is KB_PG_LOG, set by scripts/bench); without it nothing is recorded.
namespace Bench {

namespace detail {

inline bool isControl(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|END|SAVEPOINT|RELEASE|SET|DEALLOCATE|PRAGMA)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch() || sql.contains(QStringLiteral("set_config("));
}

inline int sqliteTrace(unsigned kind, void *ctx, void *p, void *x)
{
    if (kind != SQLITE_TRACE_STMT)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    // Triggers announce themselves as "-- TRIGGER ..."; the client fires them itself.
    const char *unexpanded = static_cast<const char *>(x);
    if (!unexpanded || qstrncmp(unexpanded, "--", 2) == 0)
        return 0;
    char *expanded = sqlite3_expanded_sql(stmt);
    const QString sql = QString::fromUtf8(expanded ? expanded : unexpanded).trimmed();
    sqlite3_free(expanded);
    if (!isControl(sql))
        static_cast<QList<Statement> *>(ctx)->append({sql, {}});
    return 0;
}

// The values of "EXECUTE name (v1, 'v,2', NULL)", split at the top-level commas.
inline QStringList executeArgs(const QString &list)
{
    QStringList out;
    QString cur;
    int depth = 0;
    bool quoted = false;
    for (QChar c : list) {
        if (quoted) {
            cur += c;
            if (c == u'\'')
                quoted = false; // a doubled quote reopens at once
            continue;
        }
        if (c == u'\'')
            quoted = true;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

inline QString withParameters(QString sql, const QStringList &values)
{
    for (int n = int(values.size()); n >= 1; --n) // $10 before $1
        sql.replace(QRegularExpression(QStringLiteral("\\$%1(?!\\d)").arg(n)), values.at(n - 1));
    return sql;
}

// The log lines of one backend: "statement: SQL" (with continuation lines), where the
// program prepares with "PREPARE name AS ..." and runs "EXECUTE name (values)"; the
// prepared text is also repeated as "DETAIL:  prepare: PREPARE ...". A statement sent
// with its parameters in one message logs as "execute <unnamed>: SQL with $n" followed
// by "DETAIL:  parameters: $1 = 'v', ...".
inline QList<Statement> fromPostgresLog(const QByteArray &log, qint64 pid)
{
    struct Entry {
        QString text;
        QString detail;
        QString parameters; // a parameterised statement's values: "$1 = 'a', $2 = NULL"
    };
    QList<Entry> entries;
    const QString pidTag = QStringLiteral("[%1] ").arg(pid);
    QString *open = nullptr;
    for (const QString &line : QString::fromUtf8(log).split(u'\n')) {
        if (line.startsWith(u'\t')) {
            if (open)
                *open += u'\n' + line.mid(1);
            continue;
        }
        open = nullptr;
        if (!line.contains(pidTag))
            continue;
        static const QRegularExpression executeUnnamed(QStringLiteral("LOG:  execute [^:]*: "));
        if (const qsizetype at = line.indexOf(QStringLiteral("LOG:  statement: ")); at >= 0) {
            entries.append({line.mid(at + 17), {}, {}});
            open = &entries.last().text;
        } else if (const auto x = executeUnnamed.match(line); x.hasMatch()) {
            // A statement sent with its parameters in one go (the list readers do so).
            entries.append({line.mid(x.capturedEnd()), {}, {}});
            open = &entries.last().text;
        } else if (const qsizetype p = line.indexOf(QStringLiteral("DETAIL:  parameters: ")); p >= 0 && !entries.isEmpty()) {
            entries.last().parameters = line.mid(p + 21);
            open = &entries.last().parameters;
        } else if (const qsizetype d = line.indexOf(QStringLiteral("DETAIL:  prepare: ")); d >= 0 && !entries.isEmpty()) {
            entries.last().detail = line.mid(d + 18);
            open = &entries.last().detail;
        }
    }
    static const QRegularExpression prepareRe(QStringLiteral("^\\s*PREPARE\\s+(\\w+)\\s+AS\\s+(.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression executeRe(QStringLiteral("^\\s*EXECUTE\\s+(\\w+)\\s*(?:\\((.*)\\))?\\s*$"),
                                              QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> prepared;
    QList<Statement> out;
    for (const Entry &e : entries) {
        if (const auto p = prepareRe.match(e.text); p.hasMatch()) {
            prepared.insert(p.captured(1), p.captured(2));
            continue;
        }
        if (const auto x = executeRe.match(e.text); x.hasMatch()) {
            QString text = prepared.value(x.captured(1));
            if (text.isEmpty())
                if (const auto p = prepareRe.match(e.detail); p.hasMatch())
                    text = p.captured(2);
            if (!text.isEmpty())
                out.append({withParameters(text, executeArgs(x.captured(2))), {}});
            continue;
        }
        if (!e.parameters.isEmpty()) {
            QStringList values;
            for (const QString &one : executeArgs(e.parameters)) // "$n = value", in order
                values << one.mid(one.indexOf(u'=') + 1).trimmed();
            out.append({withParameters(e.text, values), {}});
            continue;
        }
        out.append({e.text, {}});
    }
    QList<Statement> kept;
    for (const Statement &s : out)
        if (!isControl(s.sql) && !s.sql.contains(QStringLiteral("pg_backend_pid()")))
            kept.append(s);
    return kept;
}

} // namespace detail

inline QList<Statement> capture(const QSqlDatabase &db, const std::function<void()> &fn)
{
    QList<Statement> got;
    if (Dialect::isSqlite(db)) {
        const QVariant handle = db.driver()->handle();
        sqlite3 *h = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
        if (!h)
            return got;
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &detail::sqliteTrace, &got);
        fn();
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        return got;
    }
    const QString logPath = qEnvironmentVariable("KB_PG_LOG");
    QFile log(logPath);
    if (logPath.isEmpty() || !log.open(QIODevice::ReadOnly))
        return got;
    const qint64 pid = Sql::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    Sql::runScript(db, QStringLiteral("SET log_statement = 'all'"));
    const qint64 from = log.size();
    fn();
    Sql::runScript(db, QStringLiteral("SET log_statement = 'none'"));
    Sql::scalar(db, QStringLiteral("SELECT pg_backend_pid()")); // the log is written by now
    log.seek(from);
    return detail::fromPostgresLog(log.readAll(), pid);
}

} // namespace Bench
