/*
 * Lays out the other-outbound cost list on portrait pages: kind, code, name, grade, quantity,
 * purchase price and amount. Rows are grouped by the description field DSPT, with a subtotal per
 * description and a total at the end. The heading lines go in the page header, not a title band,
 * so each page repeats them.
 */
#include "prnOtherDtl.h"

TprnOtherDtl::TprnOtherDtl(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Portrait;
    r.pageHeader = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                    line(texts.dateLine, Qt::AlignLeft, 2, 9)};
    const QString m = QStringLiteral("0.00");
    BandColumn grade = textColumn(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 10);
    grade.grade = true;
    r.columns << textColumn(QStringLiteral("KNAME"), QStringLiteral("规格"), 26) << textColumn(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 20)
              << textColumn(QStringLiteral("NAME"), QStringLiteral("名称"), 36) << grade
              << column(QStringLiteral("POQTY"), QStringLiteral("数量"), 20, {}, true, m)
              << column(QStringLiteral("INPRICE"), QStringLiteral("单价"), 18, {}, false, m)
              << column(QStringLiteral("OTHERAMT"), QStringLiteral("金额"), 24, {}, true, m);
    BandGroup byReason;
    byReason.field = QStringLiteral("DSPT");
    // The description text follows its label directly, with no separator between them.
    byReason.header = [](const BandContext &c) { return QStringLiteral("出仓描述") + text(c, "DSPT"); };
    byReason.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    r.groups = {byReason};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("合计："); };
}
