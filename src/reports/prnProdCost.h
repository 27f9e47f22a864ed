#pragma once

#include "ReportLayout.h"

// "产品库存成本表": per product the opening, purchases, sales outbound, other outbound
// and closing with weighted values and prices, on A3 landscape.
class TprnProdCost : public ReportLayout
{
public:
    TprnProdCost(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
