#pragma once

#include "ReportLayout.h"

// "产品库存汇总月报表": per product kind and product name the opening, in and out per
// grade, the closing, defects at intake and the outbound reasons, A4 landscape.
class TqrpProdSumMon : public ReportLayout
{
public:
    TqrpProdSumMon(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
