#pragma once

#include <QSqlDatabase>

// The pinyin codes (PYCODE) that were taken from the name. Earlier releases gave "*" for
// every character outside GB2312's first level; those codes are taken again from the name
// now that such characters have their initial. A code an operator typed is left alone.
namespace PinyinCodes {

// Staff, customers and suppliers present in db. Returns the number of rows changed.
// Throws DbError; the caller holds the transaction.
int refreshFromNames(const QSqlDatabase &db);

} // namespace PinyinCodes
