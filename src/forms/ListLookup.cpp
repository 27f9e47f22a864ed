/*
 * Keeps, for each list model and key field, a hash from trimmed key text to row number, so
 * repeated look-ups skip a scan of the list. row() builds an index on first use and connects the
 * model's reset and row-insert signals to a lambda that drops every index of that model; value()
 * then reads another column of the found row by header name. All indexes live in one
 * function-static hash keyed by the model's address and the upper-cased key field.
 */
#include "ListLookup.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>

namespace {

// The QPointer becomes null when its model is destroyed, so a new model created at the same
// address compares unequal below and gets a fresh index.
struct Index {
    QPointer<QAbstractItemModel> model;
    QHash<QString, int> rows;
    bool built = false;
};

QHash<QString, Index> &indexes()
{
    static QHash<QString, Index> all;
    return all;
}

QString keyText(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

namespace ListLookup {

int column(const QAbstractItemModel *list, const QString &field)
{
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int row(QAbstractItemModel *list, const QString &keyField, const QVariant &key)
{
    if (!list || !key.isValid() || key.isNull())
        return -1;
    // For a list at address 4096 and key field "id", the id is "4096|ID", so "id" and "ID" share
    // one index.
    const QString id = QString::number(quintptr(list)) + u'|' + keyField.toUpper();
    Index &ix = indexes()[id];
    if (!ix.built || ix.model != list) {
        ix.model = list;
        ix.rows.clear();
        const int kc = column(list, keyField);
        // A missing key column leaves built false, so every later call scans the headers again.
        if (kc < 0)
            return -1;
        // With duplicate keys, insert overwrites, so the last such row wins.
        for (int r = 0; r < list->rowCount(); ++r)
            ix.rows.insert(keyText(list->index(r, kc).data(Qt::EditRole)), r);
        ix.built = true;
        // The property ensures the signals are connected once per model, however often its index
        // is rebuilt.
        if (!list->property("listLookupHooked").toBool()) {
            list->setProperty("listLookupHooked", true);
            const QString prefix = QString::number(quintptr(list)) + u'|';
            // Erases the indexes of every key field of this list, found by the address prefix.
            auto drop = [prefix] {
                for (auto it = indexes().begin(); it != indexes().end();)
                    it = it.key().startsWith(prefix) ? indexes().erase(it) : std::next(it);
            };
            QObject::connect(list, &QAbstractItemModel::modelReset, list, drop);
            QObject::connect(list, &QAbstractItemModel::rowsInserted, list, drop);
        }
    }
    return ix.rows.value(keyText(key), -1);
}

QVariant value(QAbstractItemModel *list, const QString &keyField, const QVariant &key, const QString &field)
{
    const int r = row(list, keyField, key);
    if (r < 0)
        return {};
    const int c = column(list, field);
    return c < 0 ? QVariant() : list->index(r, c).data(Qt::EditRole);
}

} // namespace ListLookup
