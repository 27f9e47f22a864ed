/*
 * Both supplier summaries reuse the customer summary layout. The first groups by kind with
 * suppliers in the detail, and the second swaps those two fields.
 */
#include "prnSupInMon.h"

TprnSupInMon::TprnSupInMon(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnCusSellMon(rows, title, texts, QStringLiteral("PRODKINDNM"), QStringLiteral("CUSNM"), QStringLiteral("供应商"))
{
}

TprnSupInMon2::TprnSupInMon2(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnCusSellMon(rows, title, texts, QStringLiteral("CUSNM"), QStringLiteral("PRODKINDNM"), QStringLiteral("产品规格"))
{
}
