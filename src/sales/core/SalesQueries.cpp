/*
 * Defines the state condition pairs whose SQL needs the bill-state constants. It also defines the
 * base statements of the sales, sales-line, order and outbound-confirmation lists, with the
 * statements that count and sum them. Each base ends in an open WHERE clause that the ticked
 * conditions, all starting with AND, extend. A totals statement is built from its list through
 * over, which keeps the list's conditions but replaces what is selected and from where.
 */
#include "SalesQueries.h"

#include "OrderBillState.h"
#include "SellBillState.h"
#include "SharedLists.h"

namespace SalesQueries {

using BillListConditions::kState;
using BillListConditions::piece;

// The first piece selects unshipped bills (still being edited, or saved but not shipped); the
// second selects shipped ones.
const QueryStatePair Shipped{piece(BillStates::inSql(kState, {SellBillState::Editing, SellBillState::NotShipped})),
                             piece(BillStates::inSql(kState, {SellBillState::Shipped})), {}};
// Orders not yet turned into a sale are those being edited or saved; the second piece selects sold
// orders.
const QueryStatePair OrderSold{piece(BillStates::inSql(kState, {OrderBillState::Editing, OrderBillState::Saved})),
                               piece(BillStates::inSql(kState, {OrderBillState::Sold})), {}};
const QueryStatePair OrderVoided{piece(BillStates::notSql(kState, OrderBillState::Void)),
                                 piece(BillStates::isSql(kState, OrderBillState::Void)), {}};

// Delegates to sellBillStateSql, so every sales list names states through the same CASE.
QString stateNameSql(const QString &column)
{
    return sellBillStateSql(column);
}

QueryStatement sellList()
{
    // The sum is read through the lines' bill-number key per bill, so a period of bills
    // streams in date order without grouping the lines.
    QueryStatement s;
    // The EXISTS test keeps out bills without lines. The trailing space lets condition text be
    // appended directly.
    s.base = QStringLiteral(
        "SELECT P.BILLDATE, P.BILLNO, %1 AS BillStateNm, P.PAYSTATE, "
        "CASE WHEN P.INACNTER IS NULL THEN 0 ELSE 1 END AS InAcntNm, CU.NAME AS CusNm, B.NAME AS BillerNm, "
        "AM.NAME AS AMTERNM, P.SELLAMT, "
        "(SELECT SUM(C.PRICE * C.QTY) FROM BILLSELLC C WHERE C.BILLNO = P.BILLNO) AS YAMT, P.SELLAMT AS RAMT, "
        "ST.NAME AS StoreNm, IA.NAME AS INACNTERNM, P.MONDATE, MS.NAME AS MonStfNm, "
        "P.BILLER, P.BILLSTATE, P.CUSID, P.SELLER, SE.NAME AS SellerNm, P.DISCONT, P.STOREID, P.DSPT, P.DSPT2, "
        "P.AMTER, P.AMTDATE, P.INACNTER, P.INACNTDATE, P.MONSTF "
        "FROM BILLSELLP P "
        "LEFT JOIN CUSTOMER CU ON CU.ID = P.CUSID LEFT JOIN STAFF B ON B.ID = P.BILLER "
        "LEFT JOIN STAFF AM ON AM.ID = P.AMTER LEFT JOIN STAFF IA ON IA.ID = P.INACNTER "
        "LEFT JOIN STAFF MS ON MS.ID = P.MONSTF LEFT JOIN STAFF SE ON SE.ID = P.SELLER "
        "LEFT JOIN STORE ST ON ST.ID = P.STOREID "
        "WHERE EXISTS (SELECT 1 FROM BILLSELLC X WHERE X.BILLNO = P.BILLNO) ").arg(stateNameSql(kState));
    return s;
}

// Repeats the EXISTS test itself, because the list's base that carries it is replaced. The
// receivable sum adds up each bill's own line sum.
QueryStatement sellTotals(const QueryStatement &list)
{
    // The bills of the same conditions without the names the rows carry.
    return list.over(QStringLiteral(
        "SELECT COUNT(*), SUM(P.SELLAMT), SUM((SELECT SUM(C.PRICE * C.QTY) FROM BILLSELLC C WHERE C.BILLNO = P.BILLNO)) "
        "FROM BILLSELLP P WHERE EXISTS (SELECT 1 FROM BILLSELLC X WHERE X.BILLNO = P.BILLNO) "));
}

QueryStatement sellLineList()
{
    QueryStatement s;
    // WHERE 1=1 gives the AND-led conditions a clause to extend even when none is ticked. The
    // inner join yields no rows for a bill without lines.
    s.base = QStringLiteral(
        "SELECT P.BILLNO, P.BILLDATE, %1 AS BillStateNm, P.PAYSTATE, "
        "CASE WHEN P.INACNTER IS NULL THEN 0 ELSE 1 END AS InAcntNm, "
        "C.SNO, V.NUMCODE AS InvNo, V.NAME AS InvNm, V.SPEC AS Spec, "
        "%2 AS ProdClsNm, "
        "C.COLORNO, C.SIZENO, V.SELLUNIT AS Unit, C.PRICE, C.QTY, C.QTY * C.PRICE AS Amt, ST.NAME AS StoreNm, "
        "CU.NAME AS CusNm, B.NAME AS BillerNm, P.DSPT, P.DSPT2, "
        "P.BILLSTATE, P.BILLER, P.CUSID, P.AMTER, P.STOREID, P.INACNTER, P.INACNTDATE, P.MONDATE, C.INVID, C.PRODCLS "
        "FROM BILLSELLP P JOIN BILLSELLC C ON P.BILLNO = C.BILLNO LEFT JOIN PRODUCT V ON V.ID = C.INVID "
        "LEFT JOIN CUSTOMER CU ON CU.ID = P.CUSID LEFT JOIN STAFF B ON B.ID = P.BILLER "
        "LEFT JOIN STORE ST ON ST.ID = P.STOREID "
        "WHERE 1=1 ").arg(stateNameSql(kState), SharedLists::gradeNameSql(QStringLiteral("C.PRODCLS")));
    // Sorting by bill and then line number keeps each bill's lines together and in line order.
    s.order = QStringLiteral("ORDER BY P.BILLNO, C.SNO");
    return s;
}

QueryStatement sellLineTotals(const QueryStatement &lines)
{
    // Counts lines, not bills. It sums the undiscounted line amounts and the quantities in boxes.
    return lines.over(QStringLiteral("SELECT COUNT(*), SUM(C.QTY * C.PRICE), SUM(C.QTY) "
                                     "FROM BILLSELLP P JOIN BILLSELLC C ON P.BILLNO = C.BILLNO WHERE 1=1 "));
}

QueryStatement orderList()
{
    QueryStatement s;
    // Names states through orderListStateSql, the order states' own CASE, instead of the
    // sales-bill one.
    s.base = QStringLiteral(
        "SELECT P.BILLDATE, P.BILLNO, %1 AS BillStateNm, CU.NAME AS CusNm, P.ORDERATM, "
        "ST.NAME AS StoreNm, B.NAME AS BillerNm, P.BILLSELLNO, P.BILLER, P.BILLSTATE, P.CUSID, P.STOREID, "
        "P.PAYSTATE, P.INACNTER, P.DSPT "
        "FROM BILLORDERP P LEFT JOIN CUSTOMER CU ON CU.ID = P.CUSID LEFT JOIN STAFF B ON B.ID = P.BILLER "
        "LEFT JOIN STORE ST ON ST.ID = P.STOREID "
        "WHERE 1 = 1 ").arg(orderListStateSql(kState));
    s.order = QStringLiteral("ORDER BY P.BILLDATE, P.BILLNO");
    return s;
}

QueryStatement confirmationList()
{
    QueryStatement s;
    // Names are left blank, so this query joins no name tables. The void exclusion sits in the
    // base, so it holds whatever conditions are ticked.
    s.base = QStringLiteral("SELECT P.PAYSTATE, P.BILLDATE, P.BILLNO, %1 AS BillStateNm, '' AS CusNm, '' AS StoreNm, "
                            "'' AS BillerNm, P.INACNTDATE, P.DSPT, P.DSPT2, P.BILLSTATE, P.CUSID, P.STOREID, P.BILLER "
                            "FROM BILLSELLP P WHERE %2 ")
                 .arg(stateNameSql(kState), BillStates::notSql(kState, SellBillState::Void));
    // Sorted by bill number, highest first.
    s.order = QStringLiteral("ORDER BY P.BILLNO DESC");
    return s;
}

QueryStatement confirmationCount(const QueryStatement &list)
{
    // The count carries the void exclusion itself, because its text replaces the list's base.
    return list.over(QStringLiteral("SELECT COUNT(*) FROM BILLSELLP P WHERE %1 ").arg(BillStates::notSql(kState, SellBillState::Void)));
}

} // namespace SalesQueries
