/*
 * Lays out the monthly profit report in landscape: code, name and grade, then three blocks and
 * profit. Sales has quantity, price and amount, cost of goods out has quantity, price and amount,
 * and other cost has quantity and amount. Rows are grouped by kind and, inside each kind, by
 * grade, with a label at both levels and a grand total. Price columns pass false to column(),
 * where quantities and amounts pass true.
 */
#include "prnGainMon.h"

TprnGainMon::TprnGainMon(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Landscape;
    r.titleBand = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                   line(texts.dateLine, Qt::AlignLeft, 2, 9)};
    const QString m = QStringLiteral("0.00");
    BandColumn grade = textColumn(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 10);
    grade.grade = true;
    // The cost block repeats the quantity sold under its own key, so that it sums once.
    BandColumn costQty = column(QStringLiteral("COSTQTY"), QStringLiteral("数量"), 20, QStringLiteral("出仓成本"), true, m);
    // The cost quantity is read from the same row's SELLQTY, so a row selling 12 shows 12 in both
    // blocks and the two block totals agree.
    costQty.compute = [](const BandContext &c) { return c.rows->value(c.row, QStringLiteral("SELLQTY")); };
    r.columns << textColumn(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 20) << textColumn(QStringLiteral("NAME"), QStringLiteral("名称"), 36)
              << grade
              << column(QStringLiteral("SELLQTY"), QStringLiteral("数量"), 20, QStringLiteral("销售收入"), true, m)
              << column(QStringLiteral("SELLPRICE"), QStringLiteral("单价"), 18, QStringLiteral("销售收入"), false, m)
              << column(QStringLiteral("SELLAMT"), QStringLiteral("金额"), 24, QStringLiteral("销售收入"), true, m) << costQty
              << column(QStringLiteral("INPRICE"), QStringLiteral("单价"), 18, QStringLiteral("出仓成本"), false, m)
              << column(QStringLiteral("INAMT"), QStringLiteral("金额"), 24, QStringLiteral("出仓成本"), true, m)
              << column(QStringLiteral("POQTY"), QStringLiteral("数量"), 18, QStringLiteral("其它成本"), true, m)
              << column(QStringLiteral("POAMT"), QStringLiteral("金额"), 22, QStringLiteral("其它成本"), true, m)
              << column(QStringLiteral("GAINAMT"), QStringLiteral("利  润"), 24, {}, true, m);
    BandGroup byKind;
    byKind.field = QStringLiteral("KNAME");
    byKind.header = [](const BandContext &c) { return QStringLiteral("规格：") + text(c, "KNAME"); };
    byKind.footerLabel = [](const BandContext &) { return QStringLiteral("分类合计："); };
    BandGroup byGrade;
    byGrade.field = QStringLiteral("PRODCLS");
    byGrade.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    // Kind is listed before grade. This pairs 分类合计 with each kind and 小计 with each grade inside
    // it.
    r.groups = {byKind, byGrade};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("总合计："); };
}
