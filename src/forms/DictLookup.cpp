/*
 * Loads ID, code and name triples from the lookup's SQL into items and an ID-to-name hash,
 * trimming CHAR padding. nameOf finds a name by the ID's text.
 */
#include "DictLookup.h"

#include "SelectRows.h"

QString DictLookup::trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

void DictLookup::load(const QSqlDatabase &db)
{
    items.clear();
    names.clear();
    for (const QVariantList &row : Sql::select(db, sql).rows) {
        Item it{row.value(0), trimEnd(row.value(1).toString()), trimEnd(row.value(2).toString())};
        // For a duplicate ID the later name wins in names; both rows stay in items.
        names.insert(it.id.toString(), it.name);
        items << it;
    }
}

QString DictLookup::nameOf(const QVariant &id) const
{
    return id.isNull() ? QString() : names.value(id.toString());
}
