#pragma once

#include "ReportLayout.h"

// "产品销售排名表（按产品规格分类）": per kind the products, best-selling first, with boxes
// and amounts by grade.
class TprnCusSellProdDtl : public ReportLayout
{
public:
    TprnCusSellProdDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts);

protected:
    TprnCusSellProdDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts, const QString &groupField);
};

// "产品销售排名表（按客户分）": the same columns per customer.
class TprnCusSellProdDtl2 : public TprnCusSellProdDtl
{
public:
    TprnCusSellProdDtl2(const ReportRows &rows, const QString &title, const ReportTexts &texts);
};
