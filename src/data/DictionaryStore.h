#pragma once

#include "Outcome.h"
#include "SchemaCatalog.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Writes of a dictionary (master-data) row: a new row, a change, a deletion, each
// checked and written in one transaction. The dictionary grid and every headless caller
// go through it, so a required column or a used code is refused in the same words
// wherever the row comes from.
class DictionaryStore
{
public:
    // Throws std::invalid_argument for a table the catalogue does not know.
    DictionaryStore(const QSqlDatabase &db, const QString &table);

    // Names the refusals give a column (its title in the grid); others go by column name.
    void setTitles(const QHash<QString, QString> &titles) { m_titles = titles; }

    // Stores a new row (every column by name; null ones take the table's defaults). With
    // the ID as the key, an ID that another workstation took meanwhile (or none) becomes
    // the next free one: values["ID"] holds the ID stored. Throws DbError.
    Outcome insert(QVariantMap &values);
    // Writes the columns that differ between the row as it was read (or last stored) and
    // as it is now; the row is found by the key values it was read with.
    Outcome update(const QVariantMap &before, const QVariantMap &after);
    // Deletes the row read with these values.
    Outcome remove(const QVariantMap &row);

private:
    QString title(const QString &field) const;
    QVariantMap keyOf(const QVariantMap &row) const;
    // "<列名>不能为空！" for a required column left blank, "<列名>“C01”已经存在…" for a code
    // in use by another row (keptCode: the row's own code before the change).
    Outcome check(const QVariantMap &row, const QVariant &keptCode) const;

    QSqlDatabase m_db;
    const Schema::Table *m_table;
    QHash<QString, QString> m_titles;
};
