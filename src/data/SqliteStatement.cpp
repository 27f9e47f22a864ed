/*
 * Takes the raw sqlite3 connection out of Qt's driver and wraps one prepared statement in an owner
 * that finalises it. error() reports the connection's message and extended code together with the
 * statement's text.
 */
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type-name check makes sure the variant really holds a sqlite3 pointer before it is cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("不是 SQLite 连接"));
    // A connection whose driver exists but is closed yields a null handle here.
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    if (!h)
        throw DbError(QStringLiteral("SQLite 连接未打开"));
    return h;
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // Passes the UTF-8 length in bytes. On failure the constructor throws, so the destructor does
    // not run.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw error();
}

SqliteStatement::~SqliteStatement()
{
    // sqlite3_finalize accepts a null statement and does nothing.
    sqlite3_finalize(m_stmt);
}

DbError SqliteStatement::error() const
{
    return DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::number(sqlite3_extended_errcode(m_db)), m_sql);
}
