#pragma once

#include "ReportLayout.h"

// "收款员每日缴款表": the bills whose money a cashier took, with the count and the sum.
class TprnSellAmt : public ReportLayout
{
public:
    TprnSellAmt(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
