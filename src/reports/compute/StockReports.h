#pragma once

#include "ReportCatalogue.h"

// Finished-goods stock by product, colour and size, the stocktaking list and the stock
// summary by product kind. Receipts move stock once confirmed (state 10 and on),
// outbound and adjustment bills in every state; sales count only through their outbound
// bills. The warehouse filter applies to every source.
//
// The opening is the stock on hand (PRODSTOCK, kept by the database after every bill
// change) less every movement dated from the first day on, so a report reads only the
// bills of its period and after, not the whole history; the figures are the same as
// summing every bill before the first day.
namespace StockReports {

// "产品库存日报表" and "产品库存月报表": per product, colour and size the opening, in and
// out per grade, the closing, and the order note (the orders of the product of the last
// five days up to "to"). Rows whose nine sums are all zero are left out.
ReportRows productStock(const ReportRequest &request);

// "产品仓盘存表": per product the stock per grade before the first day, valued at the
// product's grade prices; products that never moved before that day are left out.
ReportRows stocktaking(const ReportRequest &request);

// "产品库存汇总月报表": per product kind and product name the opening, in and out per
// grade, the closing, the defects found at intake and the outbound reasons.
ReportRows stockSummary(const ReportRequest &request);

// The order note of one product: four blanks, customer, "订", grade, colour "/" size,
// ":" quantity, per customer, grade, colour and size.
struct OrderLine {
    QString customer;
    int grade = 0;
    QString colorNo;
    QString sizeNo;
    double qty = 0;
};
QString orderNote(const QList<OrderLine> &orders);

// The outbound reasons the summary has a column of, by the bill's remark.
inline const QStringList kReasons = {QStringLiteral("破损"), QStringLiteral("换烂砖"), QStringLiteral("降级"),
                                     QStringLiteral("对调砖")};

} // namespace StockReports
