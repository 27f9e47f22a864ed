#pragma once

#include "ReportCatalogue.h"

// Cost and profit. Sales count when shipped (state 30) and entered in the accounts,
// valued PRICE x DISCONT x QTY; outbound bills count from state 10, as sales outbound
// when they name a sales bill and as other outbound otherwise; purchases count from
// accepted receipts in state 20 exactly. The purchase price of a product and grade is
// the quantity-weighted price of every such receipt dated before the end of the period.
namespace CostReports {

// "每月销售利润表": per product and grade the sales, their cost at the purchase price,
// the cost of other outbound and the profit. A product and grade without a purchase
// price is listed with empty costs, its profit the sales value.
ReportRows monthlyProfit(const ReportRequest &request);

// "产品库存成本表": per product and grade the opening, purchases, sales outbound, other
// outbound and closing with their weighted values; what left is valued as opening plus
// purchases less closing, shared between the two outbounds by quantity. The run
// replaces the operator's working rows (PRODCOSTTEMP, under the trimmed staff number)
// and reads them back in one transaction, one run of an operator at a time, so a
// report always shows one whole run.
ReportRows stockCost(const ReportRequest &request);

// "其它出仓成本表": other outbound of the period per reason (the outbound bill's remark),
// kind, grade and product, valued at the purchase price; optionally of one warehouse.
ReportRows otherOutboundCost(const ReportRequest &request);

// A value per unit; 0 for a zero quantity (printed 0.00).
double unitPrice(double amount, double qty);

} // namespace CostReports
