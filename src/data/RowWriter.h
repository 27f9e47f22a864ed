#pragma once

#include "SchemaCatalog.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Builds every INSERT, UPDATE and DELETE of a catalogued table: columns by their
// catalogue names, values bound by the column's type (dates through the dialect), so a
// date written by a dictionary, a bill line or the upload compares the same afterwards.
// A table or column name the catalogue does not know is a programming fault and throws
// DbError before anything reaches the engine.
namespace RowWriter {

// The value as a column of that type is bound: dates as the dialect's text, numbers as
// numbers, text as text; null stays null, typed for the column.
QVariant bindValue(const Schema::Column &column, const QVariant &value);

// Inserts one row: the non-null values by column name (the rest take the table's
// defaults). Throws DbError.
void insert(const QSqlDatabase &db, const QString &table, const QVariantMap &values);

// Updates the given columns of the rows whose key columns hold the key values (a null
// key value matches NULL); the number of rows touched, so a guarded change (the state
// it moves from in the key) tells whether it happened. Nothing to change: 0, no statement.
int update(const QSqlDatabase &db, const QString &table, const QVariantMap &key, const QVariantMap &changes);

// Deletes the rows whose key columns hold the key values; the number of rows deleted.
// An empty key is refused (it would empty the table): use clear() for that.
int remove(const QSqlDatabase &db, const QString &table, const QVariantMap &key);

// Deletes every row of the table (the local copies before a download).
int clear(const QSqlDatabase &db, const QString &table);

// The columns of a catalogued table that the key-and-changes update above may name.
const Schema::Table &table(const QString &name);

// One INSERT of fixed columns prepared once and run per row, for bulk copies (the
// base-data download, the upload, the demo company's master data).
class Inserter
{
public:
    Inserter(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    // Values in the order of the columns given.
    void add(const QVariantList &values);

private:
    QSqlQuery m_query;
    QString m_sql;
    QList<const Schema::Column *> m_columns;
};

} // namespace RowWriter
