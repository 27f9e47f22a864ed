#include "MaterialPrices.h"

#include "Dialect.h"
#include "Sql.h"

#include <QSqlQuery>

namespace MaterialPrices {

QString remainingSql()
{
    // Issue lines carry no date, so a price's date is its latest receipt. Prices only
    // ever issued come first, as an undated price would. A remainder within a millionth
    // of zero is the rounding of sums of decimals, not stock.
    return QStringLiteral(
        "SELECT PRICE, SUM(QTY) AS QTY, MAX(BILLDATE) AS BILLDATE FROM ("
        " SELECT C.QTY AS QTY, C.PRICE AS PRICE, P.BILLDATE AS BILLDATE FROM BILLSTRINC C, BILLSTRINP P"
        " WHERE C.BILLNO = P.BILLNO AND C.INVID = :INVID"
        " UNION ALL"
        " SELECT -C.QTY, C.PRICE, NULL FROM BILLSTROUTC C, BILLSTROUTP P"
        " WHERE C.BILLNO = P.BILLNO AND C.INVID = :INVID"
        ") A GROUP BY PRICE HAVING ABS(SUM(QTY)) > 0.000001"
        " ORDER BY CASE WHEN MAX(BILLDATE) IS NULL THEN 0 ELSE 1 END, MAX(BILLDATE), PRICE");
}

QList<Remaining> remaining(const QSqlDatabase &db, int invId)
{
    QList<Remaining> out;
    QSqlQuery q = Sql::exec(db, remainingSql(), {{QStringLiteral("INVID"), invId}});
    while (q.next()) {
        Remaining r;
        r.price = q.value(0).toDouble();
        r.qty = q.value(1).toDouble();
        if (!q.value(2).isNull())
            r.lastReceipt = Dialect::readDate(q.value(2));
        out << r;
    }
    return out;
}

QVariant catalogPrice(const QSqlDatabase &db, int invId)
{
    return Sql::scalar(db, QStringLiteral("SELECT PRICE FROM INVENTORY WHERE ID = :ID"), {{QStringLiteral("ID"), invId}});
}

} // namespace MaterialPrices
