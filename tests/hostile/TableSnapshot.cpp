/*
 * Captures each readable table of a database as sorted text rows, keyed by upper-cased table name,
 * and compares two captures with sorted differences. A row is its cells joined by '|', with NULL
 * as a marker, so an altered row shows as one removed and one added entry.
 */
#include "TableSnapshot.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

TableSnapshot TableSnapshot::take(const QSqlDatabase &db)
{
    TableSnapshot s;
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &t : tables) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A table that cannot be read is left out of the snapshot instead of failing it.
        if (!q.exec(QStringLiteral("SELECT * FROM ") + t))
            continue;
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            const QSqlRecord r = q.record();
            for (int c = 0; c < r.count(); ++c)
                cells << (r.isNull(c) ? QStringLiteral("<null>") : r.value(c).toString());
            rows << cells.join(u'|');
        }
        // set_difference below needs sorted input; sorting also makes the query's row order
        // irrelevant.
        std::sort(rows.begin(), rows.end());
        s.m_rows.insert(t.toUpper(), rows);
    }
    return s;
}

QStringList TableSnapshot::changesSince(const TableSnapshot &before, const QSet<QString> &mayChange) const
{
    QStringList out;
    // Only tables in the earlier snapshot are walked, so a newly created table is never reported.
    for (auto it = before.m_rows.cbegin(); it != before.m_rows.cend(); ++it) {
        // Keys are upper case, so mayChange entries must be too.
        if (mayChange.contains(it.key()))
            continue;
        if (!m_rows.contains(it.key())) {
            out << it.key() + QStringLiteral(": table gone");
            continue;
        }
        const QStringList &was = it.value();
        const QStringList &is = m_rows.value(it.key());
        QStringList gone, added;
        // Works on multisets: a row present twice before and once now yields one "-" entry.
        std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
        std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(added));
        for (const QString &r : gone)
            out << it.key() + QStringLiteral(": -") + r.left(200);
        for (const QString &r : added)
            out << it.key() + QStringLiteral(": +") + r.left(200);
    }
    return out;
}
