#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// What the stocktaking windows read: one bill's header with the names it shows, and the
// list of the bills of a period.
namespace StocktakeQueries {

struct Head {
    bool found = false;
    QString billNo;
    QDateTime billDate;
    QString billerNm;
    int state = 0;
    QVariant storeId;
    QString storeNm;
    QString cfmerNm;
    QDateTime cfmDate;
    QString billProdNo;
    QString dspt;
};
Head head(const QSqlDatabase &db, const QString &billNo);

// The bills dated from :DFROM (inclusive) to :DTO (exclusive), newest first, with the
// names of biller, confirmer and store and the state's name (BillStateNm).
QString listSql();

} // namespace StocktakeQueries
