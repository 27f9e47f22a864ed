#pragma once

#include "ReportCatalogue.h"

// Money the cashiers took.
namespace ReceiptReports {

// "收款员每日缴款表": the sales bills paid at the counter and the order deposits taken,
// by payment time within the bounds, optionally of one cashier (staffId) and one
// warehouse (storeId). A voided bill and its negated copy are both listed, marked
// "作废", so the total is the money the cashier still holds. Sales bills come first,
// then orders, each by bill number.
ReportRows cashierRemittance(const ReportRequest &request);

// The line under the date line: "收款人：" + cashier, then "   仓库：" + warehouse, each
// only when chosen.
QString cashierLine(const QString &cashier, const QString &store);

} // namespace ReceiptReports
