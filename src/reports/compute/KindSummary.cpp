/*
 * Turns the rows of a grouped statement (one per kind and party) into report rows. Each row
 * becomes a Line. The kind, party name and party number texts are ranked with TextOrder, the lines
 * are sorted by those ranks, and then the columns are declared and one row is added per line.
 * Every price cell goes through piecePrice, so the grade and total prices follow the same
 * missing-price rule. Hidden piece and amount columns hold what a totals line needs to work out
 * its own price per piece.
 */
#include "KindSummary.h"

#include "ReportColumns.h"
#include "TextOrder.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace KindSummary {

using ReportColumns::number;
using ReportColumns::text;

QVariant piecePrice(double amount, double boxes, double piece2box, MissingPrice missing)
{
    // Both values are rounded, so a value under one half, such as a PIECE2BOX of 0.4, counts as 0
    // and gives the missing value rather than a huge price. For example, 1200 over 10 boxes of 6
    // pieces gives 1200 / 10 / 6 = 20.
    if (std::round(piece2box) == 0 || std::round(boxes) == 0)
        return missing == MissingPrice::Zero ? QVariant(0.0) : QVariant(QMetaType::fromType<double>());
    return amount / boxes / piece2box;
}

ReportRows rows(const RowSet &grouped, MissingPrice missing, Order order)
{
    // key holds the three ranks, which can be filled only after every text has been added to its
    // TextOrder and ranked.
    struct Line {
        QString kind, party, partyNo;
        double p2b, qty[3], amt[3], pack;
        int key[3]; // places of kind, party number and party name in text order
    };
    std::vector<Line> lines;
    lines.reserve(grouped.rows.size());
    TextOrder kinds, parties, partyNos;
    for (const QVariantList &v : grouped.rows) {
        // The columns read are 0 to 3 for kind, party, party number and PIECE2BOX, 4 to 6 for the
        // grade quantities, 7 to 9 for the grade amounts, and 10 for the loading amount. qty, amt
        // and key start at zero.
        Line l{text(v.at(0)), text(v.at(1)), text(v.at(2)), number(v.at(3)), {}, {}, number(v.at(10)), {}};
        for (int g = 0; g < 3; ++g) {
            l.qty[g] = number(v.at(4 + g));
            l.amt[g] = number(v.at(7 + g));
        }
        kinds.add(l.kind);
        parties.add(l.party);
        partyNos.add(l.partyNo);
        lines.push_back(std::move(l));
    }
    // Sorted here rather than by the engines, whose text orders differ.
    kinds.rank();
    parties.rank();
    partyNos.rank();
    for (Line &l : lines)
        l.key[0] = kinds(l.kind), l.key[1] = partyNos(l.partyNo), l.key[2] = parties(l.party);
    std::vector<const Line *> sorted;
    sorted.reserve(lines.size());
    for (const Line &l : lines)
        sorted.push_back(&l);
    // Party order compares party number, party name, kind, then PIECE2BOX. The other order
    // compares kind first. Pointers are sorted, so the Lines are not moved.
    std::sort(sorted.begin(), sorted.end(), [order](const Line *a, const Line *b) {
        if (order == Order::Party)
            return std::tie(a->key[1], a->key[2], a->key[0], a->p2b) < std::tie(b->key[1], b->key[2], b->key[0], b->p2b);
        return std::tie(a->key[0], a->key[1], a->key[2], a->p2b) < std::tie(b->key[0], b->key[1], b->key[2], b->p2b);
    });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    const QString qtyMask = QStringLiteral("#,##0");
    const QString money = QStringLiteral("#,##0.00");
    r.addField(QStringLiteral("PRODKINDNM"), QStringLiteral("产品规格"), 14);
    r.addField(QStringLiteral("CUSNM"), QStringLiteral("名称"), 20);
    r.addField(QStringLiteral("CUSNO"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("PIECE2BOX"), QStringLiteral("每箱片数"), 6, true).visible = false;
    const char *qtyNames[3] = {"FIRSTQTY", "SECONDQTY", "THIRDQTY"};
    const char *priceNames[3] = {"FirstPrice", "SecondPrice", "ThirdPrice"};
    const char *amtNames[3] = {"FIRSTAMT", "SECONDAMT", "THIRDAMT"};
    for (int g = 0; g < 3; ++g) {
        const QString &grade = ReportColumns::kGrades[g];
        // Quantities and amounts carry TagSum, but prices do not, because a sum of prices means
        // nothing. A total's price comes from piecePrice over its summed hidden columns.
        r.addField(QLatin1String(qtyNames[g]), grade + QStringLiteral("数量"), 8, true, TagSum, qtyMask);
        r.addField(QLatin1String(priceNames[g]), grade + QStringLiteral("件均价"), 8, true, 0, money);
        r.addField(QLatin1String(amtNames[g]), grade + QStringLiteral("金额"), 12, true, TagSum, money);
    }
    r.addField(QStringLiteral("ProdQty"), QStringLiteral("合计数量"), 8, true, TagSum, qtyMask);
    r.addField(QStringLiteral("ProdPrice"), QStringLiteral("合计件均价"), 8, true, 0, money);
    r.addField(QStringLiteral("SELLAMT"), QStringLiteral("合计金额"), 12, true, TagSum, money);
    r.addField(QStringLiteral("PACKAMT"), QStringLiteral("本月装车"), 10, true, TagSum, money);
    r.addField(QStringLiteral("SellTtlAmt"), QStringLiteral("本月总额"), 12, true, TagSum, money);
    // Pieces per grade and the amounts they were sold for, so that a total's price per
    // piece is an amount over its pieces; a kind without pieces per box adds neither.
    const char *pieceNames[8] = {"FirstPcs", "SecondPcs", "ThirdPcs", "ProdPcs", "FirstPcsAmt", "SecondPcsAmt", "ThirdPcsAmt", "ProdPcsAmt"};
    for (const char *n : pieceNames)
        r.addField(QLatin1String(n), QStringLiteral("片数"), 8, true).visible = false;
    r.reserve(int(sorted.size()));
    for (const Line *line : sorted) {
        const Line &l = *line;
        const double prodQty = ReportColumns::wholeSum(l.qty[0], l.qty[1], l.qty[2]);
        const double sellAmt = l.amt[0] + l.amt[1] + l.amt[2];
        // p2b is zeroed when PIECE2BOX rounds to 0. Such a kind then adds 0 pieces and, through
        // the conditionals below, 0 amounts to the hidden columns. price() still gets the raw
        // l.p2b and applies its own rounding.
        const double p2b = std::round(l.p2b) == 0 ? 0.0 : l.p2b;
        auto price = [&](double amount, double boxes) { return piecePrice(amount, boxes, l.p2b, missing); };
        // One list made at its size: appending value by value cost more than the rest of the row.
        r.addRow({l.kind, l.party, l.partyNo, l.p2b,
                  l.qty[0], price(l.amt[0], l.qty[0]), l.amt[0],
                  l.qty[1], price(l.amt[1], l.qty[1]), l.amt[1],
                  l.qty[2], price(l.amt[2], l.qty[2]), l.amt[2],
                  prodQty, price(sellAmt, prodQty), sellAmt, l.pack, sellAmt + l.pack,
                  l.qty[0] * p2b, l.qty[1] * p2b, l.qty[2] * p2b, prodQty * p2b,
                  p2b ? l.amt[0] : 0.0, p2b ? l.amt[1] : 0.0, p2b ? l.amt[2] : 0.0, p2b ? sellAmt : 0.0});
    }
    return rows;
}

} // namespace KindSummary
