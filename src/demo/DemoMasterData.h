#pragma once

#include "Types.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class DemoRandom;
struct DemoScale;

// A product as the trade needs it: its grade prices per box and the colour and size
// lots (色号, 尺码) its stock is kept in.
struct DemoProduct {
    int id = 0;
    QString numCode;
    QString name;
    double piece2box = 1;
    double kgPerBox = 0;
    double prices[3] = {0, 0, 0};   // grades 10, 20, 30, per box
    QString sellUnit;
    QList<std::pair<QString, QString>> lots;
};

// One person of the demo staff and the password they log in with.
struct DemoLogin {
    QString number;
    QString name;
    QString roles;
    QString duty;
    QString password;
};

// What the trade picks from.
struct DemoMasters {
    QList<DemoProduct> products;
    QList<int> customers;
    QList<int> suppliers;
    QList<int> hauliers;
    QList<int> banks;
    QHash<int, std::pair<int, QString>> customerAccounts;   // customer -> bank, account
    QHash<int, std::pair<int, QString>> supplierAccounts;   // supplier -> bank, account
    TStaff clerk, supervisor, cashier, keeper, finance;
};

namespace DemoMasterData {

// The demo staff, one login per duty (the administrator "admin" is made only when the
// data folder has none yet).
const QList<DemoLogin> &logins();

// Writes the company's master data to the server database in one transaction and
// copies the base data into the local file. Throws DbError.
DemoMasters write(const QSqlDatabase &server, const QSqlDatabase &local, const DemoScale &scale, DemoRandom &rnd);

} // namespace DemoMasterData
