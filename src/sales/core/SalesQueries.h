#pragma once

#include "QueryStatement.h"

// The SQL of the sales lists: the sales bill list, the sales line list, the order list
// and the outbound confirmation's list. Each list is a base statement the ticked
// conditions extend; the conditions are the pieces below, bound by name.
namespace SalesQueries {

// Conditions the sales lists share (alias P: the header, C: the line).
using BillListConditions::BillNo;
using BillListConditions::Period;
using BillListConditions::Biller;
using BillListConditions::Store;
using BillListConditions::Product;
using BillListConditions::Grade;
inline const QueryCondition Customer{QStringLiteral("AND P.CUSID=:CUSID ")};
// Its own parameter, so clerk and cashier are each compared with their own choice.
inline const QueryCondition Cashier{QStringLiteral("AND P.AMTER=:AMTSTF ")};
// The kind of an outbound sale is the start of its remark.
inline const QueryCondition OutKind{QStringLiteral("AND P.DSPT LIKE :OUTKIND "), QueryCondition::Bind::Prefix};
inline const QueryCondition Color{QStringLiteral("AND C.COLORNO=:COLORNO "), QueryCondition::Bind::Text};
inline const QueryCondition Size{QStringLiteral("AND C.SIZENO=:SIZENO "), QueryCondition::Bind::Text};

// "未发货" / "已发货", "未收款" / "已收款" (PAYSTATE 0 is paid), "未入帐" / "已入帐".
extern const QueryStatePair Shipped;
inline const QueryStatePair Paid{QStringLiteral("AND P.PAYSTATE = 1 "), QStringLiteral("AND P.PAYSTATE = 0 "), {}};
inline const QueryStatePair InAccounts{QStringLiteral("AND P.INACNTER IS NULL "), QStringLiteral("AND P.INACNTER IS NOT NULL "), {}};
// Orders: "未开销售单" / "已开销售单", "未作废" / "已作废".
extern const QueryStatePair OrderSold;
extern const QueryStatePair OrderVoided;

// The sales bill states (0, 10, 30, 60) by name, as a CASE over the column.
QString stateNameSql(const QString &column);

// One row per sales bill that has lines, with the amount receivable summed from them;
// RAMT is a placeholder for the difference the grid computes. No order of its own.
QueryStatement sellList();
// COUNT, SUM(SELLAMT) and the sum receivable over the bills of the list's conditions.
QueryStatement sellTotals(const QueryStatement &list);

// One row per sales bill line, lines kept together under their bill.
QueryStatement sellLineList();
// COUNT, SUM(QTY * PRICE) and SUM(QTY) over the lines of the list's conditions.
QueryStatement sellLineTotals(const QueryStatement &lines);

// One row per order, in date order.
QueryStatement orderList();

// The outbound confirmation's list: bills that are not voided, newest first. CusNm,
// StoreNm and BillerNm are placeholders the window fills from its lists as rows show.
QueryStatement confirmationList();
// COUNT(*) over the bills of the list's conditions.
QueryStatement confirmationCount(const QueryStatement &list);

} // namespace SalesQueries
