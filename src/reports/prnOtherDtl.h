#pragma once

#include "ReportLayout.h"

// "其它出仓成本表": goods that left without a sale, per reason, valued at the purchase
// price; the date line names the warehouse.
class TprnOtherDtl : public ReportLayout
{
public:
    TprnOtherDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
