/*
 * Builds the base SQL of the finished-goods intake and outbound line queries, each with a default
 * date order. The intake query can instead take the by-product order.
 */
#include "MovementQueries.h"

namespace MovementQueries {

QueryStatement intakeLines()
{
    QueryStatement s;
    s.base = QStringLiteral(
        "SELECT P.BILLNO, P.BILLDATE, P.WORKGRP, P.BILLER, C.SNO, C.INVID, D.NUMCODE AS InvNumCode, "
        "D.NAME AS InvNm, D.SPEC AS InvSpec, D.SELLUNIT AS SellUnit, C.COLORNO, C.SIZENO, C.FIRSTQTY, "
        "C.SECONDQTY, C.THIRDQTY, C.FOURTHQTY, B.NAME AS BillerNm "
        "FROM BILLPRODINP P JOIN BILLPRODINC C ON P.BILLNO = C.BILLNO LEFT JOIN PRODUCT D ON D.ID = C.INVID "
        "LEFT JOIN STAFF B ON B.ID = P.BILLER WHERE 1=1 ");
    // The default sort is the by-date entry, so both entry points share one clause.
    s.order = intakeOrderByDate();
    return s;
}

QueryStatement outboundLines()
{
    QueryStatement s;
    // Grade codes 10, 20 and 30 get their names, and any other code gets an empty name. The keeper
    // and the month-end staff join STAFF twice, as B and M.
    s.base = QStringLiteral(
        "SELECT P.BILLNO, P.BILLDATE, P.CUSID, P.SELLER, P.STOREID, P.BILLSELLNO, P.DSPT, P.MONDATE, C.SNO, "
        "C.INVID, C.PRODCLS, CASE C.PRODCLS WHEN 10 THEN '优等品' WHEN 20 THEN '正品' WHEN 30 THEN '合格品' "
        "ELSE '' END AS ProdClsNm, D.NUMCODE AS InvNumCode, D.NAME AS InvNm, D.SPEC AS InvSpec, C.COLORNO, "
        "C.SIZENO, C.SHOWUNIT, C.SHOWQTY, C.QTY, S.NAME AS StoreNm, U.NAME AS CusNm, B.NAME AS BillerNm, "
        "M.NAME AS MonstfNm "
        "FROM BILLPRODOUTP P JOIN BILLPRODOUTC C ON P.BILLNO = C.BILLNO LEFT JOIN PRODUCT D ON D.ID = C.INVID "
        "LEFT JOIN STORE S ON S.ID = P.STOREID LEFT JOIN CUSTOMER U ON U.ID = P.CUSID "
        "LEFT JOIN STAFF B ON B.ID = P.BILLER LEFT JOIN STAFF M ON M.ID = P.MONSTF WHERE 1=1 ");
    // Bill numbers here sort as stored, without the value expression the material queries use.
    s.order = QStringLiteral("ORDER BY P.BILLDATE, P.BILLNO, C.SNO");
    return s;
}

QString intakeOrderByDate()
{
    return QStringLiteral("ORDER BY P.BILLDATE, P.BILLNO, C.SNO");
}

QString intakeOrderByProduct()
{
    return QStringLiteral("ORDER BY C.INVID, P.BILLDATE, P.BILLNO, C.SNO");
}

} // namespace MovementQueries
