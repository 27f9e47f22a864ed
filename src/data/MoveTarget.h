#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The PostgreSQL database a move writes into: whether it is empty, and the mark a
// committed move leaves on it until the data folder has been switched. A move killed in
// that short moment finds its own mark the next time and may start again; a database
// anybody else filled is never touched.
namespace MoveTarget {

enum class State {
    Empty,          // no table, view, sequence or function in the schema
    UnfinishedMove, // only what a move of this same installation made, still marked
    HoldsData,      // anything else
};

// The mark of a move from the given embedded file (the file name never reaches SQL text).
QString markFor(const QString &sourceFile);

// What the database holds; objects receives the names found (tables first).
State inspect(const QSqlDatabase &db, const QString &mark, QStringList *objects = nullptr);

// Marks the database as moved into but not yet switched to; run inside the move's transaction.
void setMark(const QSqlDatabase &db, const QString &mark);
void clearMark(const QSqlDatabase &db);

// Drops what a move creates (the server tables, SCHEMAVERSION, the stock functions), in
// one transaction. Throws DbError.
void drop(const QSqlDatabase &db);

} // namespace MoveTarget
