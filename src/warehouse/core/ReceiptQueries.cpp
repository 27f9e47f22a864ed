#include "ReceiptQueries.h"

#include "Dialect.h"
#include "ReceiptState.h"

namespace ReceiptQueries {

namespace {

// The common head of both lists: number, dates, store, keeper and supplier.
void common(const Conditions &c, Statement &s, const QString &storeLine)
{
    if (c.billNo) {
        s.sql += QStringLiteral("AND P.BILLNO=:BILLNO ");
        s.binds.insert(QStringLiteral("BILLNO"), *c.billNo);
    }
    if (c.from && c.to) {
        s.sql += QStringLiteral("AND P.BILLDATE BETWEEN :DFROM AND :DTO ");
        s.binds.insert(QStringLiteral("DFROM"), Dialect::bindDate(QDateTime(*c.from, QTime(0, 0))));
        // The whole last day.
        s.binds.insert(QStringLiteral("DTO"), Dialect::bindDate(QDateTime(*c.to, QTime(23, 59, 59))));
    }
    if (c.storeId) {
        s.sql += storeLine;
        s.binds.insert(QStringLiteral("STOREID"), *c.storeId);
    }
    if (c.keeperId) {
        s.sql += QStringLiteral("AND P.BILLER=:STF ");
        s.binds.insert(QStringLiteral("STF"), *c.keeperId);
    }
}

} // namespace

Statement ReceiptConditions(const Conditions &c)
{
    Statement s;
    common(c, s, QStringLiteral("AND P.STOREID=:STOREID "));
    if (c.suppId) {
        s.sql += QStringLiteral("AND p.SUPPID=:SUPPID ");
        s.binds.insert(QStringLiteral("SUPPID"), *c.suppId);
    }
    if (c.notStored && !c.stored)
        s.sql += QStringLiteral("AND P.BILLSTATE =0 ");
    else if (c.stored && !c.notStored)
        s.sql += QStringLiteral("AND P.BILLSTATE IN (10, 20) ");
    else if (c.stored && c.notStored)
        s.sql += QStringLiteral("AND P.BILLSTATE in (0, 10, 20) ");
    if (c.notInAccount && !c.inAccount)
        s.sql += QStringLiteral("AND P.AppStf IS NULL ");
    else if (c.inAccount && !c.notInAccount)
        s.sql += QStringLiteral("AND P.AppStf IS NOT  NULL ");
    return s;
}

Statement LineConditions(const Conditions &c)
{
    Statement s;
    common(c, s, QStringLiteral("AND P.STOREID=:STOREID "));
    if (c.prodId) {
        s.sql += QStringLiteral("AND C.INVID=:INVID ");
        s.binds.insert(QStringLiteral("INVID"), *c.prodId);
    }
    if (c.suppId) {
        s.sql += QStringLiteral("AND P.SUPPID=:SUPPID ");
        s.binds.insert(QStringLiteral("SUPPID"), *c.suppId);
    }
    if (c.keeperConfirmed && !c.financeConfirmed)
        s.sql += QStringLiteral("AND P.BILLSTATE = 10 ");
    else if (c.financeConfirmed && !c.keeperConfirmed)
        s.sql += QStringLiteral("AND P.BILLSTATE = 20 ");
    else if (c.financeConfirmed && c.keeperConfirmed)
        s.sql += QStringLiteral("AND P.BILLSTATE in (10, 20) ");
    if (c.financeId) {
        // Its own parameter: the keeper condition may be ticked at the same time.
        s.sql += QStringLiteral("AND P.APPSTF=:APPSTF ");
        s.binds.insert(QStringLiteral("APPSTF"), *c.financeId);
    }
    if (c.prodKindId) {
        s.sql += QStringLiteral("AND D.ProdKindID=:ProdKindID ");
        s.binds.insert(QStringLiteral("ProdKindID"), *c.prodKindId);
    }
    if (c.grade) {
        s.sql += QStringLiteral("AND C.ProdCls=:ProdCls ");
        s.binds.insert(QStringLiteral("ProdCls"), *c.grade);
    }
    return s;
}

QString StateNameSql(const QString &column)
{
    return receiptStateSql(column);
}

Statement ReceiptList(const Conditions &c)
{
    Statement s = ReceiptConditions(c);
    s.sql = QStringLiteral(
                "SELECT P.*, %1 AS BillStateNm, CASE WHEN P.APPSTF IS NULL THEN 0 ELSE 1 END AS InAcnt, S.NAME AS StoreNm, U.NAME AS SuppNm, B.NAME AS BillerName, A.NAME AS AppNm, "
                "M.NAME AS MonstfNm, COALESCE(P.SELLAMT, 0) + COALESCE(P.PACKAMT, 0) AS CntAmt "
                "FROM TBILLINP P LEFT JOIN STORE S ON S.ID = P.STOREID LEFT JOIN SUPPLIER U ON U.ID = P.SUPPID "
                "LEFT JOIN STAFF B ON B.ID = P.BILLER LEFT JOIN STAFF A ON A.ID = P.APPSTF "
                "LEFT JOIN STAFF M ON M.ID = P.MONSTF WHERE 1=1 ").arg(StateNameSql(QStringLiteral("P.BILLSTATE")))
        + s.sql;
    return s;
}

Statement LineList(const Conditions &c)
{
    Statement s = LineConditions(c);
    s.sql = QStringLiteral(
                "SELECT P.BILLNO, P.BILLDATE, P.BILLSTATE, %1 AS BillStateNm, P.APPSTF, "
                "CASE WHEN P.APPSTF IS NULL THEN 0 ELSE 1 END AS InAcnt, S.NAME AS StoreNm, U.NAME AS SuppNm, C.SNO, "
                "D.NUMCODE AS InvNo, D.NAME AS InvName, D.SPEC AS Spec, C.PRODCLS, "
                "CASE C.PRODCLS WHEN 10 THEN '优等品' WHEN 20 THEN '正品' WHEN 30 THEN '合格品' ELSE '' END AS ProdClsNm, C.COLORNO, C.SIZENO, "
                "D.SELLUNIT AS Unit, C.QTY, C.PRICE, C.QTY * C.PRICE AS Amt, B.NAME AS BillerName, "
                "A.NAME AS AppNm, K.NAME AS ProdKindNm "
                "FROM TBILLINP P JOIN TBILLINC C ON P.BILLNO = C.BILLNO JOIN PRODUCT D ON C.INVID = D.ID "
                "LEFT JOIN STORE S ON S.ID = P.STOREID LEFT JOIN SUPPLIER U ON U.ID = P.SUPPID "
                "LEFT JOIN STAFF B ON B.ID = P.BILLER LEFT JOIN STAFF A ON A.ID = P.APPSTF "
                "LEFT JOIN PRODKIND K ON K.ID = D.PRODKINDID WHERE 1=1 ").arg(StateNameSql(QStringLiteral("P.BILLSTATE")))
        + s.sql;
    s.order = QStringLiteral("ORDER BY P.BILLNO, C.SNO");
    return s;
}

} // namespace ReceiptQueries
