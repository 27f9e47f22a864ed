#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// What is left of a material at each purchase price, the list an issue is costed from:
// receipts add, issues take away, bills of every store and state count. A price whose
// remainder is gone is not listed.
namespace MaterialPrices {

struct Remaining {
    double price = 0;
    double qty = 0;
    QDateTime lastReceipt; // invalid for a price that was only ever issued
};

// The statement (bound :INVID), columns PRICE, QTY, BILLDATE, oldest receipt first.
QString remainingSql();
QList<Remaining> remaining(const QSqlDatabase &db, int invId);

// The catalogue price of a material (INVENTORY.PRICE), which a line takes when its item
// is chosen; null for an unknown item.
QVariant catalogPrice(const QSqlDatabase &db, int invId);

} // namespace MaterialPrices
