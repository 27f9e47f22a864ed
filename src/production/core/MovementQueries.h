#pragma once

#include "QueryStatement.h"

// The SQL of the two finished-goods movement queries: intake count lines and outbound
// (and stock-adjustment) lines. Each is a base statement the ticked conditions extend
// (alias P: the header, C: its line, D: the product). Periods cover exactly the days
// picked: from the first at midnight to the midnight after the last, that one excluded.
namespace MovementQueries {

using BillListConditions::BillNo;
using BillListConditions::Period;
using BillListConditions::Product;
// Outbound only.
inline const QueryCondition Customer{QStringLiteral("AND P.CUSID=:CUSID ")};
inline const QueryCondition Seller{QStringLiteral("AND P.SELLER=:STF ")};
using BillListConditions::Grade;
using BillListConditions::Store;
// The remark begins with the reason's name, taken literally (a "%" in it is a "%").
inline const QueryCondition OutKind{QStringLiteral("AND P.DSPT LIKE :OUTKIND ESCAPE '!' "),
                                    QueryCondition::Bind::LiteralPrefix};
inline const QueryCondition SellBillNo{QStringLiteral("AND P.BILLSELLNO=:BILLSELLNO "), QueryCondition::Bind::Text};

// Intake lines with their product (code, name, size, unit) and keeper.
QueryStatement intakeLines();
// Outbound lines with grade, product, store, customer, keeper and month-end names.
QueryStatement outboundLines();

// The sort entries of the intake query: by date, and by product. Intake bills have no
// customer, so there is no sort by customer.
QString intakeOrderByDate();
QString intakeOrderByProduct();

} // namespace MovementQueries
