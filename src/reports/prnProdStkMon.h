#pragma once

#include "prnProdStkDay1.h"

// "产品库存月报表": the day report's layout with what came in and went out per grade.
class TprnProdStkMon : public TprnProdStkDay1
{
public:
    TprnProdStkMon(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
