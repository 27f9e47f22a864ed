#pragma once

#include "ReportCatalogue.h"

// Goods received from suppliers and the hauliers that brought them.
namespace SupplierReports {

// "供应商入仓汇总表(按产品规格分)": lines of accepted receipts (state 20 on, APPSTF and
// APPDATE set) in the bounds, per product kind and supplier: boxes, amounts and prices
// per piece by grade (0 where the boxes or PIECE2BOX are 0), and the loading fees.
ReportRows byProduct(const ReportRequest &request);

// "供应商入仓汇总表(按供应商分)": the same figures per supplier and product kind.
ReportRows bySupplier(const ReportRequest &request);

// "运输车队运输量统计报表": boxes received per haulier, supplier and product kind, from
// receipts in any state; receipts without a haulier come last under "无数据". The price
// and total columns stay empty, to be written in by hand.
ReportRows transportVolume(const ReportRequest &request);

} // namespace SupplierReports
