#pragma once

#include "SchemaCatalog.h"
#include "TableDigest.h"

#include <QSqlDatabase>
#include <functional>

// One table of the embedded file copied into PostgreSQL with COPY, and the fingerprints
// that show both sides hold the same rows. Values are read with SQLite's own API: the
// copy of a large installation is bound by how fast the rows are read.
namespace TableCopy {

// Called now and then with the rows copied so far.
using Progress = std::function<void(qint64 rows)>;

// Rows of a table of the SQLite file.
qint64 count(const QSqlDatabase &source, const QString &table);

// Streams the table's rows from SQLite into the PostgreSQL table, columns in the given
// order, each value in the form the column stores on PostgreSQL: dates as
// "yyyy-MM-dd HH:mm:ss", numbers exactly. Returns the digest of the values sent.
// Throws DbError naming the table, the row and the column of a value PostgreSQL could
// not take (a date that is no date), or with the server's reason.
TableDigest copy(const QSqlDatabase &source, const QSqlDatabase &target, const QString &table,
                 const QList<Schema::Column> &columns, const Progress &progress = {});

// The digest of the rows the PostgreSQL table holds, read back with COPY.
TableDigest serverDigest(const QSqlDatabase &target, const QString &table, const QList<Schema::Column> &columns);

} // namespace TableCopy
