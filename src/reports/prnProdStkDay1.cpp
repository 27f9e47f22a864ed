/*
 * Lays out the daily stock report per product name and product code: colour and size, then four
 * grade columns under each block heading. The public constructor gives two blocks, opening and
 * closing, with 17 mm grade columns. The protected one takes any block list and width, and the
 * month report uses it for four blocks. More than two blocks switch to a smaller detail font and
 * narrower key columns. Rows group by name and then by code, with a total at each level and an
 * overall total.
 */
#include "prnProdStkDay1.h"

TprnProdStkDay1::TprnProdStkDay1(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnProdStkDay1(rows, title, texts,
                      {{QStringLiteral("上期结存"), {"LASTFQTY", "LASTSQTY", "LASTTQTY", "LastTtl"}},
                       {QStringLiteral("本期结存"), {"NowFQty", "NowSQty", "NowTQty", "NowTtl"}}},
                      17)
{
}

TprnProdStkDay1::TprnProdStkDay1(const ReportRows &rows, const QString &title, const ReportTexts &texts,
                                 const QList<Block> &blocks, double widthMm)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Portrait;
    // Example: the month report's four blocks give font 7, the day report's two give 9.
    r.detailFontSize = blocks.size() > 2 ? 7 : 9;
    // The product of the page's first row, so that a group continued from the page
    // before is named at the top.
    BandLine product = line({}, Qt::AlignLeft, 0, 9, true);
    product.dynamic = [](const BandContext &c) { return text(c, "INVNAME") + QStringLiteral("  ") + text(c, "SPEC"); };
    BandLine page = line({}, Qt::AlignRight, 0, 9);
    // The page number comes from the context as each page is printed.
    page.dynamic = [](const BandContext &c) { return QStringLiteral("第%1页").arg(c.page); };
    r.pageHeader = {product, page, line(companyLine(), Qt::AlignHCenter, 1, 10),
                    line(title, Qt::AlignHCenter, 2, 14, true), line(texts.dateLine, Qt::AlignLeft, 3, 9),
                    line(QStringLiteral("单位：箱"), Qt::AlignRight, 3, 9)};
    r.pageFooter = false;

    // Colour and size leave room for the sub-total labels before the first quantity.
    const double key = blocks.size() > 2 ? 17 : 22;
    r.columns << textColumn(QStringLiteral("COLORNO"), QStringLiteral("色号"), key)
              << textColumn(QStringLiteral("SIZENO"), QStringLiteral("尺码"), key);
    static const QString kGrades[4] = {QStringLiteral("优等品"), QStringLiteral("正品"), QStringLiteral("合格品"),
                                       QStringLiteral("小计")};
    for (const Block &b : blocks)
        for (int g = 0; g < 4; ++g)
            r.columns << column(QLatin1String(b.fields[g]), kGrades[g], widthMm, b.heading);

    BandGroup byName;
    byName.field = QStringLiteral("INVNAME");
    byName.header = [](const BandContext &c) { return text(c, "INVNAME") + QStringLiteral("  ") + text(c, "SPEC"); };
    byName.footerLabel = [](const BandContext &c) { return text(c, "INVNAME") + text(c, "SPEC") + QStringLiteral("合计："); };
    BandGroup byCode;
    byCode.field = QStringLiteral("INVNO");
    byCode.header = [](const BandContext &c) {
        return QStringLiteral("编号:") + text(c, "INVNO") + QStringLiteral("    ") + text(c, "ORDERNOTE");
    };
    byCode.footerLabel = [](const BandContext &) { return QStringLiteral("合计："); };
    r.groups = {byName, byCode};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("总计："); };
}
