/*
 * Lays out the daily customer sales print on an A5 portrait page. The title band holds the company
 * line, the title, the date line and the unit, boxes. Below it comes one line per customer, with
 * boxes per grade and their total, grouped by product kind and then by product, and a total for
 * the day at the end.
 */
#include "prnCusSellDay.h"

TprnCusSellDay::TprnCusSellDay(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.pageSize = QPageSize(QPageSize::A5);
    r.orientation = QPageLayout::Portrait;
    r.marginsMm = {8, 8, 8, 8};
    r.titleBand = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                   line(texts.dateLine, Qt::AlignLeft, 2, 9), line(QStringLiteral("单位：箱"), Qt::AlignRight, 2, 9)};
    const QString mask = QStringLiteral("#,##0");
    r.columns << textColumn(QStringLiteral("CUSNM"), QStringLiteral("销售客户"), 48)
              << column(QStringLiteral("FIRSTQTY"), QStringLiteral("优等品"), 22, {}, true, mask)
              << column(QStringLiteral("SECONDQTY"), QStringLiteral("正品"), 22, {}, true, mask)
              << column(QStringLiteral("THIRDQTY"), QStringLiteral("合格品"), 22, {}, true, mask)
              << column(QStringLiteral("ProdQty"), QStringLiteral("合计"), 16, {}, true, mask);
    BandGroup byKind;
    byKind.field = QStringLiteral("PRODKINDNM");
    byKind.header = [](const BandContext &c) { return text(c, "PRODKINDNM"); };
    byKind.footerLabel = [](const BandContext &c) { return text(c, "PRODKINDNM") + QStringLiteral("合计："); };
    BandGroup byBrand;
    byBrand.field = QStringLiteral("PRODNM");
    byBrand.header = [](const BandContext &c) { return QStringLiteral("—— ") + text(c, "PRODNM"); };
    byBrand.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    // Kind is the outer group and product the inner one; each footer carries its own label, and
    // the summary closes the day.
    r.groups = {byKind, byBrand};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("当日销售合计："); };
}
