/*
 * Builds the SQL of the receipt list and the receipt line list, plus the state filters the query
 * windows choose from. Both statements join the receipt header TBILLINP (alias P) to store,
 * supplier and staff names, and both end in "WHERE 1=1" so that each ticked condition can be
 * appended as an "AND" piece. The ORDER BY is kept apart in order, so that conditions can go
 * between base and order.
 */
#include "ReceiptQueries.h"

#include "ReceiptState.h"
#include "SharedLists.h"

namespace ReceiptQueries {

using BillListConditions::kState;
using BillListConditions::piece;

namespace {

// Short aliases keep the state pair definitions below on readable lines.
constexpr auto kEditing = ReceiptState::Editing;
constexpr auto kKeeper = ReceiptState::KeeperConfirmed;
constexpr auto kFinance = ReceiptState::FinanceConfirmed;

} // namespace

// Elements are not-stored (editing only), stored (keeper- or finance-confirmed) and both (all
// three states).
const QueryStatePair Stored{piece(BillStates::inSql(kState, {kEditing})), piece(BillStates::inSql(kState, {kKeeper, kFinance})),
                            piece(BillStates::inSql(kState, {kEditing, kKeeper, kFinance}))};
// Elements are keeper-confirmed only, finance-confirmed only, and either of the two.
const QueryStatePair Confirmed{piece(BillStates::inSql(kState, {kKeeper})), piece(BillStates::inSql(kState, {kFinance})),
                               piece(BillStates::inSql(kState, {kKeeper, kFinance}))};

QString stateNameSql(const QString &column)
{
    return receiptStateSql(column);
}

QueryStatement receiptList()
{
    QueryStatement s;
    // InAcnt is 1 once an approving staff member is set. CntAmt treats a missing amount as zero,
    // so SELLAMT 500 with PACKAMT NULL gives 500.
    s.base = QStringLiteral(
                 "SELECT P.*, %1 AS BillStateNm, CASE WHEN P.APPSTF IS NULL THEN 0 ELSE 1 END AS InAcnt, S.NAME AS StoreNm, U.NAME AS SuppNm, B.NAME AS BillerName, A.NAME AS AppNm, "
                 "M.NAME AS MonstfNm, COALESCE(P.SELLAMT, 0) + COALESCE(P.PACKAMT, 0) AS CntAmt "
                 "FROM TBILLINP P LEFT JOIN STORE S ON S.ID = P.STOREID LEFT JOIN SUPPLIER U ON U.ID = P.SUPPID "
                 "LEFT JOIN STAFF B ON B.ID = P.BILLER LEFT JOIN STAFF A ON A.ID = P.APPSTF "
                 "LEFT JOIN STAFF M ON M.ID = P.MONSTF WHERE 1=1 ").arg(stateNameSql(kState));
    s.order = QStringLiteral("ORDER BY P.BILLNO");
    return s;
}

QueryStatement lineList()
{
    QueryStatement s;
    // Inner joins to lines and products mean a receipt with no lines does not appear here. Amt is
    // worked out per line as QTY × PRICE, e.g. 3 × 12.5 = 37.5.
    s.base = QStringLiteral(
                 "SELECT P.BILLNO, P.BILLDATE, P.BILLSTATE, %1 AS BillStateNm, P.APPSTF, "
                 "CASE WHEN P.APPSTF IS NULL THEN 0 ELSE 1 END AS InAcnt, S.NAME AS StoreNm, U.NAME AS SuppNm, C.SNO, "
                 "D.NUMCODE AS InvNo, D.NAME AS InvName, D.SPEC AS Spec, C.PRODCLS, "
                 "%2 AS ProdClsNm, C.COLORNO, C.SIZENO, "
                 "D.SELLUNIT AS Unit, C.QTY, C.PRICE, C.QTY * C.PRICE AS Amt, B.NAME AS BillerName, "
                 "A.NAME AS AppNm, K.NAME AS ProdKindNm "
                 "FROM TBILLINP P JOIN TBILLINC C ON P.BILLNO = C.BILLNO JOIN PRODUCT D ON C.INVID = D.ID "
                 "LEFT JOIN STORE S ON S.ID = P.STOREID LEFT JOIN SUPPLIER U ON U.ID = P.SUPPID "
                 "LEFT JOIN STAFF B ON B.ID = P.BILLER LEFT JOIN STAFF A ON A.ID = P.APPSTF "
                 "LEFT JOIN PRODKIND K ON K.ID = D.PRODKINDID WHERE 1=1 ")
                 .arg(stateNameSql(kState), SharedLists::gradeNameSql(QStringLiteral("C.PRODCLS")));
    // Sorted by receipt and then line number, so each receipt's lines stay together and in order.
    s.order = QStringLiteral("ORDER BY P.BILLNO, C.SNO");
    return s;
}

} // namespace ReceiptQueries
