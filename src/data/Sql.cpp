/*
 * Every query is prepared forward-only, each value is bound by name after passing through
 * bindable(), and then it executes. Any failure throws DbError with the statement's text. run()
 * and scalar() are built on exec(), while runScript() runs each statement of a script unprepared.
 */
#include "Sql.h"

#include "DbError.h"

#include <QRegularExpression>

namespace Sql {

namespace {

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // This is set before prepare, so the query can only be walked forward, once.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError::fromSql(q.lastError(), sql);
    return q;
}

void execPrepared(QSqlQuery &q, const QString &sql)
{
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), sql);
}

} // namespace

// Typed or pasted, a NUL is invisible; leaving it out keeps a bill saved locally
// uploadable and a search on either engine free of the driver's error.
QVariant bindable(const QVariant &value)
{
    // Only string values are scanned. For example, "a\0b" is bound as "ab". Numbers, dates and
    // null values pass through unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        return QVariant(QString(value.toString()).remove(QChar(0)));
    return value;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, Bindings binds)
{
    QSqlQuery q = prepared(db, sql);
    for (const auto &[name, value] : binds)
        q.bindValue(name.startsWith(u':') ? name : u':' + name, bindable(value));
    execPrepared(q, sql);
    return q;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q = prepared(db, sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), bindable(it.value()));
    execPrepared(q, sql);
    return q;
}

int run(const QSqlDatabase &db, const QString &sql, Bindings binds)
{
    QSqlQuery q = exec(db, sql, binds);
    return q.numRowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, Bindings binds)
{
    QSqlQuery q = exec(db, sql, binds);
    if (!q.next())
        return {};
    return q.value(0);
}

void runScript(const QSqlDatabase &db, const QString &script)
{
    // Only a line holding ";;" and whitespace splits the script. MultilineOption makes ^ and $
    // match at each line break, so ";;" in the middle of a line stays in the statement.
    static const QRegularExpression separator(QStringLiteral("^\\s*;;\\s*$"),
                                              QRegularExpression::MultilineOption);
    const QStringList statements = script.split(separator, Qt::SkipEmptyParts);
    for (const QString &s : statements) {
        const QString stmt = s.trimmed();
        // A piece made only of blank lines and "--" lines, such as a comment after the last
        // separator, is skipped rather than sent to the engine.
        bool onlyComments = true;
        for (const QString &line : stmt.split(u'\n')) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
                onlyComments = false;
                break;
            }
        }
        if (onlyComments)
            continue;
        // Scripts hold DDL with no placeholders; run them unprepared so ':' in
        // trigger bodies and casts is left alone.
        QSqlQuery q(db);
        if (!q.exec(stmt))
            throw DbError::fromSql(q.lastError(), stmt);
    }
}

} // namespace Sql
