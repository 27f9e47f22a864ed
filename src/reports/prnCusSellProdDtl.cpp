/*
 * Builds the product sales ranking layout on portrait pages: code and name, then boxes and amount
 * under each grade heading, with the grand-total block last. Rows are grouped by one field, with a
 * subtotal label per group and a month total at the end. The base report groups by product name
 * and TprnCusSellProdDtl2 groups by customer. The row order is whatever order the rows arrive in.
 */
#include "prnCusSellProdDtl.h"

TprnCusSellProdDtl::TprnCusSellProdDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnCusSellProdDtl(rows, title, texts, QStringLiteral("PRODNM"))
{
}

TprnCusSellProdDtl::TprnCusSellProdDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts,
                                       const QString &groupField)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Portrait;
    r.marginsMm = {8, 8, 8, 8};
    r.titleBand = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                   line(texts.dateLine, Qt::AlignLeft, 2, 9), line(QStringLiteral("单位：箱"), Qt::AlignRight, 2, 9)};
    r.detailFontSize = 8;
    const QString boxes = QStringLiteral("#,##0"), money = QStringLiteral("#,##0.00");
    r.columns << textColumn(QStringLiteral("INVNO"), QStringLiteral("编码"), 16) << textColumn(QStringLiteral("INVNM"), QStringLiteral("名称"), 30);
    // Each entry is heading, quantity field, amount field. The total block reads ProdAmt, where
    // the monthly summary reads SELLAMT.
    const char *grades[4][3] = {{"优等品", "FIRSTQTY", "FIRSTAMT"}, {"正品", "SECONDQTY", "SECONDAMT"}, {"合格品", "THIRDQTY", "THIRDAMT"},
                                {"合计", "ProdQty", "ProdAmt"}};
    for (const auto &g : grades)
        r.columns << column(QLatin1String(g[1]), QStringLiteral("数量"), 14, QString::fromUtf8(g[0]), true, boxes)
                  << column(QLatin1String(g[2]), QStringLiteral("金额"), 19, QString::fromUtf8(g[0]), true, money);
    BandGroup group;
    group.field = groupField;
    group.header = [groupField](const BandContext &c) { return text(c, groupField.toLatin1().constData()); };
    group.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    r.groups = {group};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("本月合计："); };
}

// Only the grouping field changes: customer name instead of product name.
TprnCusSellProdDtl2::TprnCusSellProdDtl2(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnCusSellProdDtl(rows, title, texts, QStringLiteral("CUSNM"))
{
}
