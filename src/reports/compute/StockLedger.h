#pragma once

#include "ReportCatalogue.h"

// "库存产品进出存流水帐": the receipts and outbound lines of one product within the
// bounds with a running balance per grade, after an opening row. Receipts count in every
// state (a receipt still being entered shows here, not in the stock reports) and no
// warehouse filter applies.
namespace StockLedger {

ReportRows compute(const ReportRequest &request);

} // namespace StockLedger
