/*
 * Lays out the monthly stock summary on landscape pages: product name and opening, four grade
 * columns each for incoming and normal outgoing, then closing and six defect and adjustment
 * quantities. Rows group by product kind, with a subtotal per kind and a grand total. The title
 * opens the title band, and the page footer is switched on.
 */
#include "qrpProdSumMon.h"

TqrpProdSumMon::TqrpProdSumMon(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Landscape;
    r.titleBand = {line(title, Qt::AlignHCenter, 0, 14, true), line(texts.dateLine, Qt::AlignLeft, 1, 9),
                   line(companyLine(), Qt::AlignHCenter, 1, 10), line(QStringLiteral("单位：箱"), Qt::AlignRight, 1, 9)};
    r.pageFooter = true;

    // All 15 numeric columns share this width: 15 × 14.5 = 217.5 mm beside the 36 mm name.
    const double w = 14.5;
    r.columns << textColumn(QStringLiteral("TRADEMARK"), QStringLiteral("产品名称"), 36)
              << column(QStringLiteral("LASTQTY"), QStringLiteral("上期结存"), w);
    // Both loops below pair these headings by index with the field arrays, so the arrays must keep
    // the same grade order.
    const QString grades[4] = {QStringLiteral("优等"), QStringLiteral("正品"), QStringLiteral("合格品"), QStringLiteral("小计")};
    const char *in[4] = {"INFQTY", "INSQTY", "INTQTY", "InTtl"};
    const char *out[4] = {"OUTFQTY", "OUTSQTY", "OUTTQTY", "OutTtl"};
    for (int g = 0; g < 4; ++g)
        r.columns << column(QLatin1String(in[g]), grades[g], w, QStringLiteral("本月进仓"));
    for (int g = 0; g < 4; ++g)
        r.columns << column(QLatin1String(out[g]), grades[g], w, QStringLiteral("正常出仓"));
    r.columns << column(QStringLiteral("NOWQTY"), QStringLiteral("本月结存"), w)
              << column(QStringLiteral("FOURTHQTY"), QStringLiteral("次品数"), w)
              << column(QStringLiteral("WASTEQTY"), QStringLiteral("破损数"), w)
              << column(QStringLiteral("CHANGEQTY"), QStringLiteral("换烂砖"), w)
              << column(QStringLiteral("DEGRADEQTY"), QStringLiteral("降级"), w)
              << column(QStringLiteral("OTHQTY"), QStringLiteral("对调砖"), w);

    BandGroup byKind;
    byKind.field = QStringLiteral("PRODKINDNM");
    byKind.header = [](const BandContext &c) { return text(c, "PRODKINDNM"); };
    byKind.footerLabel = [](const BandContext &) { return QStringLiteral("产品小计："); };
    r.groups = {byKind};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("总计："); };
}
