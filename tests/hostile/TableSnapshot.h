#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

// Every row of every table of a database, to show afterwards which rows changed.
class TableSnapshot
{
public:
    static TableSnapshot take(const QSqlDatabase &db);

    // Rows that differ from an earlier snapshot in tables outside `mayChange`: a row
    // gone, altered or added, or a table gone. Each as "TABLE: -row" / "TABLE: +row".
    QStringList changesSince(const TableSnapshot &before, const QSet<QString> &mayChange) const;

    int tableCount() const { return int(m_rows.size()); }

private:
    QHash<QString, QStringList> m_rows; // table -> sorted rows as text
};
