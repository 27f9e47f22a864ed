#pragma once

#include "ReportLayout.h"

// "客户销售汇总表": per product kind and customer the boxes, prices per piece and amounts
// by grade, the loading and the month's total, on A4 landscape. The supplier summaries
// print the same columns with the supplier or the kind in the detail.
class TprnCusSellMon : public ReportLayout
{
public:
    TprnCusSellMon(const ReportRows &rows, const QString &title, const ReportTexts &texts);

protected:
    // groupField groups the rows; detailField and its heading name each row.
    TprnCusSellMon(const ReportRows &rows, const QString &title, const ReportTexts &texts, const QString &groupField,
                   const QString &detailField, const QString &detailHeading);
};
