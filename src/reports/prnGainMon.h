#pragma once

#include "ReportLayout.h"

// "每月销售利润表": per kind and grade the products' sales, cost of sales, other cost and
// profit, on A4 landscape.
class TprnGainMon : public ReportLayout
{
public:
    TprnGainMon(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
