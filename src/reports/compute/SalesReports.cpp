/*
 * Computes the sales reports: boxes per customer and kind, customer accounts, sales summaries per
 * kind and customer, product rankings, and daily sales amounts. Each function opens a
 * ReportSnapshot, runs one grouped statement over the sales bills and their lines, copies the
 * result into plain structs, finishes the snapshot, and then fills a RowList, fields first and
 * rows after. The per-grade columns come from gradeSums, so every statement yields its quantities,
 * and amounts where it has them, in grade order 10, 20, 30. The functions that sort do so in
 * memory after finish(), so the read transaction does not stay open during that work.
 */
#include "SalesReports.h"

#include "Dialect.h"
#include "KindSummary.h"
#include "ReportColumns.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"
#include "TextOrder.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace SalesReports {

namespace {

using ReportColumns::gradeSums;
using ReportColumns::number;
using ReportColumns::periodBinds;
using ReportColumns::text;

const QString kQtyMask = QStringLiteral("#,##0");
const QString kMoney = QStringLiteral("#,##0.00");

// This matches ReportBounds: :DFROM is inclusive and :DTO, the midnight after the last day, is
// exclusive.
const QString kInPeriod = QStringLiteral("P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO");
// A bill counts as entered in the accounts only when both the entry date and the person are set.
const QString kEntered = QStringLiteral("P.INACNTDATE IS NOT NULL AND P.INACNTER IS NOT NULL");

// A product ranking: per grade boxes and amounts, their totals, keyed by two text pairs.
struct RankLine {
    // The keys depend on the report: kind, product code, name and an empty text for
    // productRanking; customer code, customer name, product code and product name for the
    // per-customer ranking.
    QString key1, key2, key3, key4;
    double qty[3], amt[3];
    // This is the raw, unrounded sum of boxes, used only to order the ranking; the printed total
    // comes from wholeSum.
    double total() const { return qty[0] + qty[1] + qty[2]; }
};

// Expects four key columns, then the quantities at 4 to 6 and the amounts at 7 to 9; the trailing
// 0 column that closes the last gradeSums comma is ignored.
std::vector<RankLine> readRanking(const RowSet &set)
{
    std::vector<RankLine> lines;
    lines.reserve(set.rows.size());
    for (const QVariantList &v : set.rows) {
        // The empty braces zero both arrays before the loop fills them.
        RankLine l{text(v.at(0)), text(v.at(1)), text(v.at(2)), text(v.at(3)), {}, {}};
        for (int g = 0; g < 3; ++g) {
            l.qty[g] = number(v.at(4 + g));
            l.amt[g] = number(v.at(7 + g));
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// Adds the grade columns as quantity and amount pairs, then the two totals; rankValues must put
// its values in this same order.
void addRankFields(RowList &r)
{
    const char *qty[3] = {"FIRSTQTY", "SECONDQTY", "THIRDQTY"};
    const char *amt[3] = {"FIRSTAMT", "SECONDAMT", "THIRDAMT"};
    for (int g = 0; g < 3; ++g) {
        r.addField(QLatin1String(qty[g]), ReportColumns::kGrades[g] + QStringLiteral("数量"), 8, true, TagSum, kQtyMask);
        r.addField(QLatin1String(amt[g]), ReportColumns::kGrades[g] + QStringLiteral("金额"), 12, true, TagSum, kMoney);
    }
    r.addField(QStringLiteral("ProdQty"), QStringLiteral("合计数量"), 8, true, TagSum, kQtyMask);
    r.addField(QStringLiteral("ProdAmt"), QStringLiteral("合计金额"), 12, true, TagSum, kMoney);
}

// The row of a ranking line: its first three or all four keys, then the grade columns,
// as one list made at its size (appending value by value cost more than the rest).
QVariantList rankValues(const RankLine &l, int keys)
{
    // Each grade's boxes are rounded before adding: 1.4, 2.6 and 0 give 1 + 3 + 0 = 4, while the
    // amount is the plain sum.
    const double total = ReportColumns::wholeSum(l.qty[0], l.qty[1], l.qty[2]), amount = l.amt[0] + l.amt[1] + l.amt[2];
    // With three keys the fourth, productRanking's empty column, is left out.
    if (keys == 3)
        return {l.key1, l.key2, l.key3, l.qty[0], l.amt[0], l.qty[1], l.amt[1], l.qty[2], l.amt[2], total, amount};
    return {l.key1, l.key2, l.key3, l.key4, l.qty[0], l.amt[0], l.qty[1], l.amt[1], l.qty[2], l.amt[2], total, amount};
}

} // namespace

// Boxes per grade grouped by kind, the first two characters of the product name and customer, over
// bills of state 10 and above.
ReportRows customerSalesDay(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT K.NAME, SUBSTR(M.NAME, 1, 2), T.NAME, %1 0"
                                                  " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
                                                  " JOIN PRODUCT M ON M.ID = C.INVID LEFT JOIN PRODKIND K ON K.ID = M.PRODKINDID"
                                                  " LEFT JOIN CUSTOMER T ON T.ID = P.CUSID"
                                                  " WHERE P.BILLSTATE >= 10 AND %2"
                                                  " GROUP BY K.NAME, SUBSTR(M.NAME, 1, 2), T.NAME")
                                       .arg(gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY"), QStringLiteral("Q")), kInPeriod),
                                   periodBinds(request));
    struct Line {
        QString kind, brand, customer;
        double qty[3];
    };
    std::vector<Line> lines;
    for (const QVariantList &v : set.rows)
        lines.push_back({text(v.at(0)), text(v.at(1)), text(v.at(2)), {number(v.at(3)), number(v.at(4)), number(v.at(5))}});
    snapshot.finish();
    // The statement has no ORDER BY, so this sort by kind, brand and customer is what fixes the
    // row order.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.kind, a.brand, a.customer) < std::tie(b.kind, b.brand, b.customer);
    });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("PRODKINDNM"), QStringLiteral("产品规格"), 14);
    r.addField(QStringLiteral("PRODNM"), QStringLiteral("产品品牌"), 8);
    r.addField(QStringLiteral("CUSNM"), QStringLiteral("销售客户"), 20);
    r.addField(QStringLiteral("FIRSTQTY"), ReportColumns::kGrades[0], 8, true, TagSum, kQtyMask);
    r.addField(QStringLiteral("SECONDQTY"), ReportColumns::kGrades[1], 8, true, TagSum, kQtyMask);
    r.addField(QStringLiteral("THIRDQTY"), ReportColumns::kGrades[2], 8, true, TagSum, kQtyMask);
    r.addField(QStringLiteral("ProdQty"), QStringLiteral("合计"), 8, true, TagSum, kQtyMask);
    for (const Line &l : lines)
        r.addRow({l.kind, l.brand, l.customer, l.qty[0], l.qty[1], l.qty[2],
                  std::round((l.qty[0] + l.qty[1] + l.qty[2]) * 100) / 100});
    return rows;
}

// Per customer: an opening balance of all payments before the period minus sales and packing
// before it, the period's boxes, sales, packing, allowances (BILLKD 10) and payments (BILLKD 0),
// then the balance.
ReportRows customerAccounts(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    // One branch per source, each already summed per customer; the outer query adds them.
    // Columns: opening, boxes per grade, sales, loading, allowances, payments.
    const QString sql = QStringLiteral(
        "SELECT U.CUSID, T.NUMCODE, T.NAME, SUM(U.B), SUM(U.Q1), SUM(U.Q2), SUM(U.Q3), SUM(U.S), SUM(U.K), SUM(U.D), SUM(U.G)"
        " FROM ("
        " SELECT CUSID, SUM(AMT) B, 0 Q1, 0 Q2, 0 Q3, 0 S, 0 K, 0 D, 0 G FROM BILLPAY"
        " WHERE BILLDATE < :DFROM GROUP BY CUSID"
        " UNION ALL SELECT CUSID, -SUM(COALESCE(SELLAMT, 0) + COALESCE(PACKAMT, 0)), 0, 0, 0, 0, 0, 0, 0 FROM BILLSELLP"
        " WHERE BILLSTATE >= 10 AND BILLDATE < :DFROM GROUP BY CUSID"
        " UNION ALL SELECT P.CUSID, 0, %1 0, 0, 0, 0 FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE >= 10 AND %2 GROUP BY P.CUSID"
        " UNION ALL SELECT P.CUSID, 0, 0, 0, 0, SUM(COALESCE(P.SELLAMT, 0)), SUM(COALESCE(P.PACKAMT, 0)), 0, 0 FROM BILLSELLP P"
        " WHERE P.BILLSTATE >= 10 AND %2 GROUP BY P.CUSID"
        " UNION ALL SELECT P.CUSID, 0, 0, 0, 0, 0, 0, SUM(CASE WHEN P.BILLKD = 10 THEN P.AMT ELSE 0 END),"
        " SUM(CASE WHEN P.BILLKD = 0 THEN P.AMT ELSE 0 END) FROM BILLPAY P"
        " WHERE %2 GROUP BY P.CUSID"
        ") U LEFT JOIN CUSTOMER T ON T.ID = U.CUSID GROUP BY U.CUSID, T.NUMCODE, T.NAME")
        .arg(QStringLiteral("SUM(CASE WHEN C.PRODCLS = 10 THEN C.QTY ELSE 0 END), SUM(CASE WHEN C.PRODCLS = 20 THEN C.QTY ELSE 0 END),"
                            " SUM(CASE WHEN C.PRODCLS = 30 THEN C.QTY ELSE 0 END),"),
             kInPeriod);
    // Every UNION branch returns the same nine columns with zeros in the others' places, so the
    // outer SUMs put each source into its own column.
    const RowSet set = Sql::select(request.db, sql, periodBinds(request));
    struct Line {
        QString no, name;
        // v holds the opening, the three grade quantities, sales, packing, allowances and
        // payments, in the statement's column order from 3 on.
        double v[8];
    };
    std::vector<Line> lines;
    lines.reserve(set.rows.size());
    for (const QVariantList &row : set.rows) {
        // Column 0, the customer id, is only grouped on; a customer missing from CUSTOMER keeps an
        // empty code and name through the LEFT JOIN.
        Line l{text(row.at(1)), text(row.at(2)), {}};
        for (int i = 0; i < 8; ++i)
            l.v[i] = number(row.at(3 + i));
        lines.push_back(std::move(l));
    }
    snapshot.finish();
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return std::tie(a.no, a.name) < std::tie(b.no, b.name); });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("CUSNM"), QStringLiteral("客户名称"), 20);
    r.addField(QStringLiteral("BEGINAMT"), QStringLiteral("上月借贷货款"), 14, true, TagSum, kMoney);
    r.addField(QStringLiteral("SellQty"), QStringLiteral("销售箱数"), 10, true, TagSum, kQtyMask);
    r.addField(QStringLiteral("SELLAMT"), QStringLiteral("本月销售额"), 14, true, TagSum, kMoney);
    r.addField(QStringLiteral("PACKAMT"), QStringLiteral("装车金额"), 12, true, TagSum, kMoney);
    r.addField(QStringLiteral("SellTtlAmt"), QStringLiteral("本月总额"), 14, true, TagSum, kMoney);
    r.addField(QStringLiteral("DISAMT"), QStringLiteral("本月折让货款"), 14, true, TagSum, kMoney);
    r.addField(QStringLiteral("GATAMT"), QStringLiteral("本月已付货款"), 14, true, TagSum, kMoney);
    r.addField(QStringLiteral("BalAmt"), QStringLiteral("本月借贷贷款"), 14, true, TagSum, kMoney);
    r.reserve(int(lines.size()));
    for (const Line &l : lines) {
        const double begin = l.v[0], sell = l.v[4], pack = l.v[5], dis = l.v[6], got = l.v[7];
        const double total = sell + pack;
        // With an opening of -500, sales of 1000, packing of 50, allowances of 20 and payments of
        // 800, the balance is -500 - 1050 + 20 + 800 = -730.
        r.addRow({l.no, l.name, begin, ReportColumns::wholeSum(l.v[1], l.v[2], l.v[3]), sell, pack, total, dis, got,
                  begin - total + dis + got});
    }
    return rows;
}

ReportRows customerSalesSummary(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    // Amounts apply the bill's discount, counted as 1 when it is NULL; the packing fee is summed
    // only on bills whose PACKAMT is not zero.
    const RowSet set = Sql::select(
        request.db,
        QStringLiteral("SELECT K.NAME, T.NAME, T.NUMCODE, K.PIECE2BOX, %1 %2"
                       " SUM(CASE WHEN COALESCE(P.PACKAMT, 0) <> 0 THEN C.QTY * COALESCE(C.PACKFEE, 0) ELSE 0 END)"
                       " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
                       " JOIN PRODUCT M ON M.ID = C.INVID LEFT JOIN PRODKIND K ON K.ID = M.PRODKINDID"
                       " LEFT JOIN CUSTOMER T ON T.ID = P.CUSID"
                       " WHERE P.BILLSTATE >= 10 AND %3"
                       " GROUP BY K.NAME, T.NAME, T.NUMCODE, K.PIECE2BOX")
            .arg(gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY"), QStringLiteral("Q")),
                 gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY * C.PRICE * COALESCE(P.DISCONT, 1)"), QStringLiteral("A")),
                 kInPeriod),
        periodBinds(request));
    // KindSummary::rows shapes the set into rows; this report only relabels its customer field
    // afterwards.
    ReportRows rows = KindSummary::rows(set, KindSummary::MissingPrice::Empty, KindSummary::Order::KindThenParty);
    snapshot.finish();
    rows->field(QStringLiteral("CUSNM")).label = QStringLiteral("客户名称");
    return rows;
}

ReportRows productRanking(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    // Only bills entered in the accounts count, and amounts apply the bill's discount; the ''
    // column stands in as the fourth key that readRanking reads.
    const RowSet set = Sql::select(
        request.db,
        QStringLiteral("SELECT K.NAME, M.NUMCODE, M.NAME, '', %1 %2 0"
                       " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
                       " JOIN PRODUCT M ON M.ID = C.INVID LEFT JOIN PRODKIND K ON K.ID = M.PRODKINDID"
                       " WHERE P.BILLSTATE >= 10 AND %3 AND %4"
                       " GROUP BY K.NAME, M.NUMCODE, M.NAME")
            .arg(gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY"), QStringLiteral("Q")),
                 gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY * C.PRICE * COALESCE(P.DISCONT, 1)"), QStringLiteral("A")),
                 kEntered, kInPeriod),
        periodBinds(request));
    std::vector<RankLine> lines = readRanking(set);
    snapshot.finish();
    // The ranking: within a kind, the most boxes first.
    std::sort(lines.begin(), lines.end(), [](const RankLine &a, const RankLine &b) {
        // Kinds come in ascending order; within a kind, more boxes come first, so a product with
        // 120 boxes comes before one with 80.
        if (a.key1 != b.key1)
            return a.key1 < b.key1;
        if (a.total() != b.total())
            return a.total() > b.total();
        // Equal totals fall back to code and then name, so ties still come out in a fixed order.
        return std::tie(a.key2, a.key3) < std::tie(b.key2, b.key3);
    });
    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("PRODNM"), QStringLiteral("产品规格"), 14);
    r.addField(QStringLiteral("INVNO"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("INVNM"), QStringLiteral("名称"), 20);
    addRankFields(r);
    for (const RankLine &l : lines)
        r.addRow(rankValues(l, 3));
    return rows;
}

ReportRows productRankingByCustomer(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    // Counts every bill in the period whatever its state, with amounts taken as quantity times
    // price without any discount.
    const RowSet set = Sql::select(
        request.db,
        QStringLiteral("SELECT T.NUMCODE, T.NAME, M.NUMCODE, M.NAME, %1 %2 0"
                       " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
                       " JOIN PRODUCT M ON M.ID = C.INVID LEFT JOIN CUSTOMER T ON T.ID = P.CUSID"
                       " WHERE %3"
                       " GROUP BY T.NUMCODE, T.NAME, M.NUMCODE, M.NAME")
            .arg(gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY"), QStringLiteral("Q")),
                 gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY * C.PRICE"), QStringLiteral("A")), kInPeriod),
        periodBinds(request));
    const std::vector<RankLine> lines = readRanking(set);
    snapshot.finish();
    // A month's customers times products: sorted by the texts' places, not the texts.
    const std::vector<const RankLine *> sorted =
        sortedByTexts(lines, [](const RankLine &l) { return std::array{&l.key1, &l.key2, &l.key3, &l.key4}; });
    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("CUSNO"), QStringLiteral("客户编码"), 10);
    r.addField(QStringLiteral("CUSNM"), QStringLiteral("客户名称"), 20);
    r.addField(QStringLiteral("INVNO"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("INVNM"), QStringLiteral("名称"), 20);
    addRankFields(r);
    r.reserve(int(sorted.size()));
    for (const RankLine *l : sorted)
        r.addRow(rankValues(*l, 4));
    return rows;
}

ReportRows salesAmountDaily(const ReportRequest &request)
{
    // Only shipped bills (state 30) that are entered in the accounts count.
    ReportSnapshot snapshot(request.db);
    // The day comes from the dialect's one day expression, so both engines cut days alike.
    const QString day = Dialect::dayTextExpr(request.db, QStringLiteral("P.BILLDATE"));
    // There is no join to the lines, so COUNT(*) counts the bills of each day; ORDER BY 1 orders
    // the days by their text, and no sort follows.
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT %1, SUM(COALESCE(P.SELLAMT, 0)), COUNT(*) FROM BILLSELLP P"
                                                  " WHERE P.BILLSTATE = 30 AND %2 AND %3 GROUP BY %1 ORDER BY 1")
                                       .arg(day, kEntered, kInPeriod),
                                   periodBinds(request));
    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("BILLDATE"), QStringLiteral("日期"), 12);
    r.addField(QStringLiteral("SELLAMT"), QStringLiteral("销售金额"), 14, true, TagSum, QStringLiteral("0.00"));
    r.addField(QStringLiteral("TOTAL"), QStringLiteral("销售单数"), 8, true);
    for (const QVariantList &v : set.rows)
        r.addRow({text(v.at(0)).replace(u'-', u'/'), number(v.at(1)), v.at(2).toInt()});
    snapshot.finish();
    return rows;
}

} // namespace SalesReports
