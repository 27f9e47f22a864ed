#pragma once

#include "PgCopy.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <functional>

// The journal statements that run on every document change (the chain head, the rows of
// one append) and the walk over the whole chain, sent through each engine's own client
// library on the connection Qt holds open, so they run inside its transaction. Going
// around the Qt layer spares what made the journal dear: on PostgreSQL a prepare and a
// deallocate round trip for each statement, on SQLite the named-placeholder mapping, and
// for the walk a value object for every field of a million rows.
namespace JournalStorage {

struct Head {
    int seq = 0;
    QByteArray hash; // hex, empty before the first row
    QByteArray now;  // the server's time as the head was read, "yyyy-MM-dd HH:mm:ss"
};

// One row as it is stored: every field as text (numbers in decimal, the time as
// "yyyy-MM-dd HH:mm:ss", empty for none).
struct StoredRow {
    int seq = 0;
    QByteArray time;
    int stfId = 0;
    QByteArray stfName, workstation, kind, billNo, action, detail, hash;
};

// Reads the chain head and holds it until the caller's write transaction ends: on
// PostgreSQL the row is locked; SQLite's write transaction already holds the file.
// A file from before the head row was seeded gets it here. Throws DbError.
Head lockHead(const QSqlDatabase &db);

// Inserts the rows, which follow the head in order, and moves the head to the last of
// them: on PostgreSQL in one statement. Throws DbError.
void append(const QSqlDatabase &db, const QList<StoredRow> &rows);

// Every line of a bill in a line table of a local file (SQLite), described as
// Journal::describe describes a row ("第N行 COL=value, …", empty values left out, without
// the bill's number), in line order. Throws DbError.
QStringList billLines(const QSqlDatabase &local, const QString &lineTable, const QString &billNo);

// A bill's rows in a local file (SQLite) after its last row with action `uploaded`,
// in number order. Throws DbError.
QList<StoredRow> sinceUpload(const QSqlDatabase &local, const QByteArray &kind, const QByteArray &billNo,
                             const QByteArray &uploaded);

// The journal's columns in stored order, for the statements that read whole rows.
const QString &columns();

// The head as it is now, unlocked.
Head readHead(const QSqlDatabase &db);

// Every row in number order, its fields SEQ, LOGTIME as text, STFID, STFNAME,
// WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL and HASH as the engine returns them.
// The walk stops when row returns false. Throws DbError.
using Field = PgCopy::Field;
constexpr int kWalkedFields = 10;
void walk(const QSqlDatabase &db, const std::function<bool(const Field *fields)> &row);

} // namespace JournalStorage
