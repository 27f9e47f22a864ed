/*
 * Reuses the day report's layout with four blocks, putting incoming and outgoing between opening
 * and closing, at 9 mm per grade column. Having more than two blocks selects the smaller font and
 * key width.
 */
#include "prnProdStkMon.h"

TprnProdStkMon::TprnProdStkMon(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnProdStkDay1(rows, title, texts,
                      {{QStringLiteral("上期结存"), {"LASTFQTY", "LASTSQTY", "LASTTQTY", "LastTtl"}},
                       {QStringLiteral("本期进仓"), {"INFQTY", "INSQTY", "INTQTY", "InTtl"}},
                       {QStringLiteral("本期出仓"), {"OUTFQTY", "OUTSQTY", "OUTTQTY", "OutTtl"}},
                       {QStringLiteral("本期结存"), {"NowFQty", "NowSQty", "NowTQty", "NowTtl"}}},
                      9)
{
}
