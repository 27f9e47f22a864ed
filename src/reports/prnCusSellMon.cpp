/*
 * Lays out the customer sales summary as a landscape band report. It prints one text column naming
 * each row, then four blocks (three grades and their total) of boxes, price per piece and amount,
 * then loading and the month's total. The public constructor groups by product kind and shows
 * customers in the detail. The protected one takes the group field, detail field and heading, so
 * the supplier summaries reuse the same columns. Each block's price total is worked out from
 * hidden per-piece sums, not from a column sum.
 */
#include "prnCusSellMon.h"

#include <cmath>

TprnCusSellMon::TprnCusSellMon(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : TprnCusSellMon(rows, title, texts, QStringLiteral("PRODKINDNM"), QStringLiteral("CUSNM"), QStringLiteral("客户名称"))
{
}

TprnCusSellMon::TprnCusSellMon(const ReportRows &rows, const QString &title, const ReportTexts &texts, const QString &groupField,
                               const QString &detailField, const QString &detailHeading)
    : ReportLayout(rows, title, texts)
{
    BandReport &r = m_report;
    r.orientation = QPageLayout::Landscape;
    r.marginsMm = {8, 8, 8, 8};
    r.titleBand = {line(companyLine(), Qt::AlignHCenter, 0, 10), line(title, Qt::AlignHCenter, 1, 14, true),
                   line(texts.dateLine, Qt::AlignLeft, 2, 9), line(QStringLiteral("单位：箱"), Qt::AlignRight, 2, 9)};
    r.detailFontSize = 8;
    const QString boxes = QStringLiteral("#,##0"), money = QStringLiteral("#,##0.00");
    r.columns << textColumn(detailField, detailHeading, 34);
    struct Grade {
        const char *heading, *qty, *price, *amt, *pieces;
    };
    const Grade grades[4] = {{"优等品", "FIRSTQTY", "FirstPrice", "FIRSTAMT", "FirstPcs"},
                             {"正品", "SECONDQTY", "SecondPrice", "SECONDAMT", "SecondPcs"},
                             {"合格品", "THIRDQTY", "ThirdPrice", "THIRDAMT", "ThirdPcs"},
                             {"合计", "ProdQty", "ProdPrice", "SELLAMT", "ProdPcs"}};
    for (const Grade &g : grades) {
        const QString group = QString::fromUtf8(g.heading);
        const QString qty = QLatin1String(g.qty), amt = QLatin1String(g.amt), pieces = QLatin1String(g.pieces);
        const QString pieceAmt = pieces + QStringLiteral("Amt");
        r.columns << column(qty, QStringLiteral("数量"), 14, group, true, boxes);
        BandColumn price = column(QLatin1String(g.price), QStringLiteral("件均价"), 13, group, false, money);
        // From the sums, never by adding row prices: the amount over the pieces it paid
        // for (amount ÷ boxes ÷ PIECE2BOX within one kind), 0 when no boxes were sold.
        price.total = [qty, pieceAmt, pieces](const BandTotals &t) {
            // Example: hidden sums of 400 pieces and 3000.00 piece amount give 7.50. A box sum
            // under 0.5 rounds to 0 and prints 0, whatever the pieces.
            const double p = t.sum(pieces);
            return QVariant(std::round(t.sum(qty)) == 0 || p == 0 ? 0.0 : t.sum(pieceAmt) / p);
        };
        r.columns << price << column(amt, QStringLiteral("金额"), 20, group, true, money);
        // Both per-piece fields go into the hidden sums so the totals hold the values the price
        // lambda above reads by name.
        r.hiddenSums << pieces << pieceAmt;
    }
    r.columns << column(QStringLiteral("PACKAMT"), QStringLiteral("本月装车"), 16, {}, true, money)
              << column(QStringLiteral("SellTtlAmt"), QStringLiteral("本月总额"), 20, {}, true, money);

    BandGroup group;
    group.field = groupField;
    // text() takes a char pointer, hence toLatin1(). groupField is captured by value, so the
    // header still has it after the constructor returns.
    group.header = [groupField](const BandContext &c) { return text(c, groupField.toLatin1().constData()); };
    group.footerLabel = [](const BandContext &) { return QStringLiteral("小计："); };
    r.groups = {group};
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("本月合计："); };
}
