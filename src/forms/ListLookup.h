#pragma once

#include <QVariant>

class QAbstractItemModel;

// Finds a record of a shared list by its key and reads another field of it. The key
// index of each list is built once and dropped when the list is reopened.
namespace ListLookup {

QVariant value(QAbstractItemModel *list, const QString &keyField, const QVariant &key, const QString &field);
// The row of the record with that key, or -1.
int row(QAbstractItemModel *list, const QString &keyField, const QVariant &key);
int column(const QAbstractItemModel *list, const QString &field);

} // namespace ListLookup
