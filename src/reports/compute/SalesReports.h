#pragma once

#include "ReportCatalogue.h"

// Sales reports. Quantities are boxes by grade (10, 20, 30 as FIRST, SECOND, THIRD);
// a voided sales bill and its negated copy cancel wherever both are counted.
namespace SalesReports {

// "客户销售日报表": boxes per product kind, brand (the first two characters of the
// product name) and customer, of saved bills (state 10 on) in the bounds.
ReportRows customerSalesDay(const ReportRequest &request);

// "客户收款月报表": per customer the balance before the period (receipts less sales and
// loading of saved bills), the period's boxes, sales, loading, allowances and payments,
// and the balance after it. Bills still being entered (state 0) do not count.
ReportRows customerAccounts(const ReportRequest &request);

// "客户销售汇总表": per product kind and customer the boxes, discounted amounts and
// average prices per piece by grade, and the loading fees of bills that charge them.
ReportRows customerSalesSummary(const ReportRequest &request);

// "产品销售排名表（按产品规格分类）": per kind and product the boxes and discounted amounts
// of saved bills that finance has entered, the best-selling product first within a kind.
ReportRows productRanking(const ReportRequest &request);

// "产品销售排名表（按客户分）": per customer and product the boxes and undiscounted
// amounts of bills in any state.
ReportRows productRankingByCustomer(const ReportRequest &request);

// "销售金额日报表": per calendar day ("yyyy/MM/dd") the amount and the number of completed
// sales bills (state 30) entered in the accounts. Days without such a bill have no row.
ReportRows salesAmountDaily(const ReportRequest &request);

} // namespace SalesReports
