/*
 * Lays out the cashier's daily payment list on portrait pages: bill date, number, amount received,
 * kind and state. It has no grouping, and its summary line gives the bill count before the summed
 * amount.
 */
#include "prnSellAmt.h"

TprnSellAmt::TprnSellAmt(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Portrait;
    // The cashier line (the report's sub-title) under the date line.
    r.pageHeader = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                    line(texts.dateLine, Qt::AlignLeft, 2, 9), line(texts.subTitle, Qt::AlignLeft, 3, 9)};
    r.columns << textColumn(QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), 26)
              << textColumn(QStringLiteral("BILLNO"), QStringLiteral("单据号"), 30)
              << column(QStringLiteral("AMT"), QStringLiteral("收款金额"), 32, {}, true, QStringLiteral("0.00"))
              << textColumn(QStringLiteral("BILLKIND"), QStringLiteral("类"), 12)
              << textColumn(QStringLiteral("STATE"), QString(), 16);
    r.summaryLabel = [](const BandContext &c) {
        // The count falls back to 0 when the context carries no totals.
        return QStringLiteral("合计共%1张单  金额合计：").arg(c.totals ? c.totals->count : 0);
    };
}
