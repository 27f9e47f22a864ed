#include "DictLookup.h"

#include "Sql.h"

#include <QSqlQuery>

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
    QSqlQuery q = Sql::exec(db, sql);
    while (q.next()) {
        Item it{q.value(0), trimEnd(q.value(1).toString()), trimEnd(q.value(2).toString())};
        names.insert(it.id.toString(), it.name);
        items << it;
    }
}

QString DictLookup::nameOf(const QVariant &id) const
{
    return id.isNull() ? QString() : names.value(id.toString());
}
