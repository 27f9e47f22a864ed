#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// SQLite's own interface on a connection Qt holds open, for the few paths where the Qt
// layer's cost per value shows (bulk copies, the journal).

// The SQLite connection behind a QSQLITE connection. Throws DbError for another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// A prepared SQLite statement, finalised however the caller ends (the driver cannot
// close a connection while one is left open).
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql); // throws DbError
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    // The connection's last error, with the extended code the retry logic reads.
    DbError error() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};
