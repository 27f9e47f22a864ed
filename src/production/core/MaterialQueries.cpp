/*
 * Builds the SQL of the material receipt and issue line lists. lines picks a base statement by
 * bill kind, and the three order functions supply its sort clause, each ending in the bill
 * number's value and then the line number.
 */
#include "MaterialQueries.h"

#include "Dialect.h"

namespace MaterialQueries {

QueryStatement lines(MaterialBill kind)
{
    QueryStatement s;
    // Receipts name the supplier, while issues name the requisitioning department and each line's
    // product kind. The inner join drops bills without lines. The left joins keep lines whose
    // material, store, partner or keeper is missing, with null names. The trailing "WHERE 1=1 "
    // lets every condition begin with "AND".
    if (kind == MaterialBill::Receipt)
        s.base = QStringLiteral(
            "SELECT P.BILLNO, P.BILLDATE, P.BILLSTATE, P.STOREID, P.SUPID, P.BILLER, C.SNO, C.INVID, C.QTY, C.PRICE, "
            "C.QTY * C.PRICE AS Amt, C.DSPT, S.NAME AS StoreNm, U.NAME AS SupNm, B.NAME AS BillerNm, "
            "I.NUMCODE AS InvNo, I.NAME AS InvName, I.SPEC AS Spec, I.UNIT AS Unit "
            "FROM BILLSTRINP P JOIN BILLSTRINC C ON P.BILLNO = C.BILLNO LEFT JOIN INVENTORY I ON I.ID = C.INVID "
            "LEFT JOIN DEPT S ON S.ID = P.STOREID LEFT JOIN SUPPLIER U ON U.ID = P.SUPID "
            "LEFT JOIN STAFF B ON B.ID = P.BILLER WHERE 1=1 ");
    else
        s.base = QStringLiteral(
            "SELECT P.BILLNO, P.BILLDATE, P.BILLSTATE, P.STOREID, P.DEPID, P.BILLER, C.SNO, C.INVID, C.QTY, C.PRICE, "
            "C.QTY * C.PRICE AS Amt, C.DSPT, C.PRODKINDID, S.NAME AS StoreNm, D.NAME AS DepNm, B.NAME AS BillerNm, "
            "I.NUMCODE AS InvNo, I.NAME AS InvName, I.SPEC AS Spec, I.UNIT AS Unit, K.NAME AS ProdKindNm "
            "FROM BILLSTROUTP P JOIN BILLSTROUTC C ON P.BILLNO = C.BILLNO LEFT JOIN INVENTORY I ON I.ID = C.INVID "
            "LEFT JOIN DEPT S ON S.ID = P.STOREID LEFT JOIN DEPT D ON D.ID = P.DEPID "
            "LEFT JOIN PRODKIND K ON K.ID = C.PRODKINDID LEFT JOIN STAFF B ON B.ID = P.BILLER WHERE 1=1 ");
    // No order is set on the statement; one of the functions below provides it.
    return s;
}

QString orderByNumber(const QSqlDatabase &db)
{
    return QStringLiteral("ORDER BY %1, C.SNO").arg(Dialect::billNoValueExpr(db, QStringLiteral("P.BILLNO")));
}

QString orderByDate(const QSqlDatabase &db)
{
    return QStringLiteral("ORDER BY P.BILLDATE, %1, C.SNO").arg(Dialect::billNoValueExpr(db, QStringLiteral("P.BILLNO")));
}

QString orderByMaterial(const QSqlDatabase &db)
{
    return QStringLiteral("ORDER BY C.INVID, %1, C.SNO").arg(Dialect::billNoValueExpr(db, QStringLiteral("P.BILLNO")));
}

} // namespace MaterialQueries
