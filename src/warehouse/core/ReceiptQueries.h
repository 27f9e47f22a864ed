#pragma once

#include "QueryStatement.h"

// The SQL of the two receipt queries: the receipt list and the receipt line list. Each
// is a base statement the ticked conditions extend; the conditions are the pieces below,
// bound by name (alias P: the receipt, C: its line, D: the product).
namespace ReceiptQueries {

using BillListConditions::BillNo;
using BillListConditions::Period;
using BillListConditions::Store;
using BillListConditions::Product;
using BillListConditions::Grade;
// The keeper entered the receipt.
inline const QueryCondition &Keeper = BillListConditions::Biller;
inline const QueryCondition Supplier{QStringLiteral("AND P.SUPPID=:SUPPID ")};
// Line list: its own parameter, since the keeper condition may be ticked at the same time.
inline const QueryCondition Finance{QStringLiteral("AND P.APPSTF=:APPSTF ")};
inline const QueryCondition ProductKind{QStringLiteral("AND D.PRODKINDID=:PRODKINDID ")};

// Receipt list: "未入库" / "已入库" (both: the three states a receipt passes through) and
// "未入帐" / "已入帐".
extern const QueryStatePair Stored;
inline const QueryStatePair InAccounts{QStringLiteral("AND P.APPSTF IS NULL "), QStringLiteral("AND P.APPSTF IS NOT NULL "), {}};
// Line list: "仓管确认" / "财务确认".
extern const QueryStatePair Confirmed;

// Statements with the names the grids show (stores, suppliers, staff, state, grade and
// kind names, the total of goods and loading fee); ordered by receipt number.
QueryStatement receiptList();
QueryStatement lineList();

// "编辑态", "仓管确认", "财务确认" as a CASE over the column.
QString stateNameSql(const QString &column);

} // namespace ReceiptQueries
