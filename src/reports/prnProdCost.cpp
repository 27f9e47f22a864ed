/*
 * Lays out the stock cost report on A3 landscape pages: code, name and grade, then five blocks of
 * quantity, weighted amount and weighted price. Rows are grouped by kind, with a subtotal per kind
 * and a grand total. The title opens the page header, and the date line and company line share its
 * second row.
 */
#include "prnProdCost.h"

TprnProdCost::TprnProdCost(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.pageSize = QPageSize(QPageSize::A3);
    r.orientation = QPageLayout::Landscape;
    r.pageHeader = {line(title, Qt::AlignHCenter, 0, 14, true), line(texts.dateLine, Qt::AlignLeft, 1, 9),
                    line(companyLine(), Qt::AlignHCenter, 1, 10)};
    const QString m = QStringLiteral("0.00");
    BandColumn grade = textColumn(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 10);
    grade.grade = true;
    r.columns << textColumn(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 22) << textColumn(QStringLiteral("NAME"), QStringLiteral("名称"), 40)
              << grade;
    // Each entry is heading, quantity field, amount field, price field. Both outbound blocks take
    // their price from OUTPRICE.
    const char *blocks[5][4] = {{"上期结存", "LASTQTY", "LASTAMT", "LASTPRICE"},
                                {"本月入仓", "INQTY", "INAMT", "INPRICE"},
                                {"本月销售出仓", "OUTQTY", "OUTAMT", "OUTPRICE"},
                                {"其它出仓", "OTHERQTY", "OTHERAMT", "OUTPRICE"},
                                {"本月结存", "REMAINQTY", "REMAINAMT", "REMAINPRICE"}};
    for (const auto &b : blocks) {
        const QString group = QString::fromUtf8(b[0]);
        r.columns << column(QLatin1String(b[1]), QStringLiteral("数量"), 20, group, true, m)
                  << column(QLatin1String(b[2]), QStringLiteral("加权金额"), 25, group, true, m)
                  << column(QLatin1String(b[3]), QStringLiteral("加权单价"), 17, group, false, m);
    }
    BandGroup byName;
    byName.field = QStringLiteral("KNAME");
    byName.header = [](const BandContext &c) { return QStringLiteral("规格") + text(c, "KNAME"); };
    byName.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    r.groups = {byName};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("合计："); };
}
