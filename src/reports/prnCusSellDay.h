#pragma once

#include "ReportLayout.h"

// "客户销售日报表": the day's boxes per product kind, brand and customer, on A5.
class TprnCusSellDay : public ReportLayout
{
public:
    TprnCusSellDay(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
