#pragma once

#include "prnCusSellMon.h"

// "供应商入仓汇总表(按产品规格分)": per product kind the suppliers' receipts.
class TprnSupInMon : public TprnCusSellMon
{
public:
    TprnSupInMon(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};

// "供应商入仓汇总表(按供应商分)": per supplier the product kinds received.
class TprnSupInMon2 : public TprnCusSellMon
{
public:
    TprnSupInMon2(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
