/*
 * Rewrites the stored PYCODE of staff, customers and suppliers whose code still matches what the
 * first-level-only rule gives for the name, putting in what the present rule gives. Each table is
 * read first and the changes are collected. They are then written as one UPDATE per row after the
 * SELECT's query has gone out of scope.
 */
#include "PinyinCodes.h"

#include "Pinyin.h"
#include "SchemaCatalog.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QVariant>

namespace PinyinCodes {

namespace {

bool hasTable(const QSqlDatabase &db, const QString &table)
{
    return db.tables().contains(table, Qt::CaseInsensitive);
}

int widthOfCode(const QString &table)
{
    if (const Schema::Table *t = Schema::find(table))
        for (const Schema::Column &c : t->columns)
            if (c.name == QLatin1String("PYCODE"))
                return c.width;
    // Without a catalogue entry, codes are compared and cut at 10 characters.
    return 10;
}

} // namespace

int refreshFromNames(const QSqlDatabase &db)
{
    int changed = 0;
    // Table names from this fixed list only.
    for (const QString table : {QStringLiteral("STAFF"), QStringLiteral("CUSTOMER"), QStringLiteral("SUPPLIER")}) {
        if (!hasTable(db, table))
            continue;
        const int width = widthOfCode(table);
        struct Row { QVariant id; QString code; };
        QList<Row> rows;
        {
            QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ID, NAME, PYCODE FROM ") + table
                                            + QStringLiteral(" WHERE PYCODE LIKE '%*%'"));
            while (q.next()) {
                const QString name = q.value(1).toString().trimmed();
                const QString stored = q.value(2).toString().trimmed();
                // Both sides are cut to the column width, since a stored code is at most that
                // long.
                if (stored != PinyinInitialsFirstLevel(name).left(width))
                    continue; // typed by an operator
                const QString fresh = PinyinInitials(name).left(width);
                if (fresh != stored)
                    rows.append({q.value(0), fresh});
            }
        }
        for (const Row &r : rows)
            changed += Sql::run(db, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET PYCODE = :PY WHERE ID = :ID"),
                                {{QStringLiteral("PY"), r.code}, {QStringLiteral("ID"), r.id}});
    }
    return changed;
}

} // namespace PinyinCodes
