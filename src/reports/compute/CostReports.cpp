/*
 * Computes three cost reports from the sales, other-outbound and receipt bills: monthly profit per
 * product and grade, stock movement valued at weighted purchase prices, and other outbound cost by
 * description. Each runs SQL for the period's bounds, copies the result into plain lines, sorts
 * them, then fills a row list whose fields are declared first and whose row values must follow
 * that field order. Profit and other outbound read under a snapshot and price goods by one
 * weighted purchase price subquery; the stock report builds its rows in a per-operator work table
 * inside a transaction.
 */
#include "CostReports.h"

#include "Dialect.h"
#include "ReportColumns.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"
#include "Sql.h"
#include "Transaction.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace CostReports {

namespace {

using ReportColumns::number;
using ReportColumns::text;

// A two-decimal mask used for quantities as well as amounts.
const QString kMoney = QStringLiteral("0.00");

// The weighted purchase price per product and grade before :DTO.
const QString kPurchasePrice = QStringLiteral(
    "SELECT C.PRODCLS, C.INVID, SUM(C.PRICE * C.QTY) / (CASE COALESCE(SUM(C.QTY), 0) WHEN 0 THEN 1 ELSE SUM(C.QTY) END) AS INPRICE"
    " FROM TBILLINP P JOIN TBILLINC C ON C.BILLNO = P.BILLNO"
    " WHERE P.BILLSTATE = 20 AND P.APPSTF IS NOT NULL AND P.APPDATE IS NOT NULL AND P.BILLDATE < :DTO"
    " GROUP BY C.PRODCLS, C.INVID");

QVariant nullable(const QVariant &v)
{
    // A null stays null but typed as double, so an empty figure keeps the same type as a present
    // one.
    return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
}

QString trimmedStaffNo(const ReportRequest &request)
{
    // Trimmed so a staff number with padding still matches the same work-table rows.
    return request.staffNo.trimmed();
}

} // namespace

double unitPrice(double amount, double qty)
{
    // Zero quantity gives a price of 0, e.g. (520, 80) gives 6.5 and (0, 0) gives 0.
    return qty == 0 ? 0.0 : amount / qty;
}

ReportRows monthlyProfit(const ReportRequest &request)
{
    // Booked sales (state 30 with a booker and date) and other outbound bills (no sales bill
    // linked) are summed per grade and product within the period; the full outer join keeps
    // products that only one side has, with the other side's figures null.
    const QString sql = QStringLiteral(
        "SELECT K.NAME, A.PRODCLS, B.NUMCODE, B.NAME, A.SELLQTY, A.SELLAMT, A.POQTY, D.INPRICE"
        " FROM (SELECT COALESCE(S.PRODCLS, O.PRODCLS) PRODCLS, COALESCE(S.INVID, O.INVID) INVID, S.SELLQTY, S.SELLAMT, O.POQTY"
        " FROM (SELECT C.PRODCLS, C.INVID, SUM(C.QTY) AS SELLQTY, SUM(C.PRICE * COALESCE(P.DISCONT, 1) * C.QTY) AS SELLAMT"
        " FROM BILLSELLP P JOIN BILLSELLC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE = 30 AND P.INACNTER IS NOT NULL AND P.INACNTDATE IS NOT NULL"
        " AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO GROUP BY C.PRODCLS, C.INVID) S"
        " FULL OUTER JOIN (SELECT C.PRODCLS, C.INVID, SUM(C.QTY) AS POQTY FROM BILLPRODOUTP P JOIN BILLPRODOUTC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE >= 10 AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO AND P.BILLSELLNO IS NULL"
        " GROUP BY C.PRODCLS, C.INVID) O ON S.PRODCLS = O.PRODCLS AND S.INVID = O.INVID) A"
        " LEFT JOIN (%1) D ON D.PRODCLS = A.PRODCLS AND D.INVID = A.INVID"
        " LEFT JOIN PRODUCT B ON B.ID = A.INVID LEFT JOIN PRODKIND K ON K.ID = B.PRODKINDID")
        .arg(kPurchasePrice);
    // The rows are copied out before finish(), so sorting and building the list happen after the
    // read.
    ReportSnapshot snapshot(request.db);
    const RowSet set = Sql::select(request.db, sql, ReportColumns::periodBinds(request));
    struct Line {
        QString kind;
        int grade;
        QString no, name;
        QVariant sellQty, sellAmt, poQty, inPrice;
    };
    std::vector<Line> lines;
    lines.reserve(set.rows.size());
    for (const QVariantList &v : set.rows)
        lines.push_back({text(v.at(0)), v.at(1).toInt(), text(v.at(2)), text(v.at(3)), nullable(v.at(4)), nullable(v.at(5)),
                         nullable(v.at(6)), nullable(v.at(7))});
    snapshot.finish();
    // Ordered by kind, then grade, then code, the order the layout shows them in.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.kind, a.grade, a.no) < std::tie(b.kind, b.grade, b.no);
    });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("KNAME"), QStringLiteral("规格"), 14);
    r.addField(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 4, true);
    r.addField(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("NAME"), QStringLiteral("名称"), 20);
    r.addField(QStringLiteral("SELLQTY"), QStringLiteral("销售数量"), 10, true, TagSum, kMoney);
    r.addField(QStringLiteral("SELLAMT"), QStringLiteral("销售金额"), 12, true, TagSum, kMoney);
    r.addField(QStringLiteral("INAMT"), QStringLiteral("出仓成本"), 12, true, TagSum, kMoney);
    r.addField(QStringLiteral("POQTY"), QStringLiteral("其它数量"), 10, true, TagSum, kMoney);
    r.addField(QStringLiteral("POAMT"), QStringLiteral("其它成本"), 12, true, TagSum, kMoney);
    r.addField(QStringLiteral("GAINAMT"), QStringLiteral("利润"), 12, true, TagSum, kMoney);
    r.addField(QStringLiteral("SELLPRICE"), QStringLiteral("销售单价"), 10, true, 0, kMoney);
    r.addField(QStringLiteral("INPRICE"), QStringLiteral("成本单价"), 10, true, 0, kMoney);
    // A null double that marks a figure that could not be worked out.
    const QVariant none(QMetaType::fromType<double>());
    for (const Line &l : lines) {
        // A missing figure stays empty in its column and counts as 0 in the profit.
        const bool priced = !l.inPrice.isNull();
        const double price = l.inPrice.toDouble();
        // Cost is the sold quantity at the weighted purchase price, e.g. 10 sold at a price of 8
        // gives 80; without a price or without sales it stays empty.
        const QVariant inAmt = priced && !l.sellQty.isNull() ? QVariant(l.sellQty.toDouble() * price) : none;
        const QVariant poAmt = priced && !l.poQty.isNull() ? QVariant(l.poQty.toDouble() * price) : none;
        // The average sale price; a zero quantity divides by 1, e.g. 150 for 10 gives 15.
        const QVariant sellPrice = l.sellQty.isNull() ? none : QVariant(l.sellAmt.toDouble() / (l.sellQty.toDouble() == 0 ? 1 : l.sellQty.toDouble()));
        // Continuing the example with 150 sold and 2 other units at 8: 150 − 80 − 16 = 54; without
        // a price the profit is the whole 150.
        const double gain = l.sellAmt.toDouble() - inAmt.toDouble() - poAmt.toDouble();
        // The values follow the field order above, one value per field.
        r.addRow({l.kind, l.grade, l.no, l.name, l.sellQty, l.sellAmt, inAmt, l.poQty, poAmt, gain, sellPrice, l.inPrice});
    }
    return rows;
}

ReportRows stockCost(const ReportRequest &request)
{
    const QString staffNo = trimmedStaffNo(request);
    // The opening and closing are valued as GetTotalAmt values them (quantity times the
    // weighted price of the accepted receipts before the date), but with both prices taken
    // in the one pass over the receipts that also sums the period's intake: calling the
    // function per product and grade searched the receipts twice per row. The outbound and
    // receipt sums meet through UNION ALL and one grouping (a full outer join of the two
    // made SQLite compare every product and grade of one side with every one of the other).
    const QString insert = QStringLiteral(
        "INSERT INTO PRODCOSTTEMP (KNAME, PRODCLS, NUMCODE, NAME, INVID, LASTQTY, LASTAMT, INQTY, INAMT, OUTQTY, OTHERQTY,"
        " REMAINQTY, REMAINAMT, STFNO)"
        " SELECT K.NAME, X.PRODCLS, M.NUMCODE, M.NAME, X.INVID, X.LASTQTY, X.LASTQTY * X.FROMPRICE,"
        " X.INQTY, X.INAMT, X.OUTQTY, X.OTHERQTY, X.LASTQTY + X.INQTY - X.OUTQTY - X.OTHERQTY,"
        " (X.LASTQTY + X.INQTY - X.OUTQTY - X.OTHERQTY) * X.TOPRICE, :STFNO"
        " FROM (SELECT U.PRODCLS, U.INVID, COALESCE(SUM(U.ORGINQTY), 0) - COALESCE(SUM(U.ORGOUTQTY), 0) LASTQTY,"
        " COALESCE(SUM(U.INQTY), 0) INQTY, COALESCE(SUM(U.INAMT), 0) INAMT, COALESCE(SUM(U.OUTQTY), 0) OUTQTY,"
        " COALESCE(SUM(U.OTHERQTY), 0) OTHERQTY, COALESCE(SUM(U.FROMPRICE), 0) FROMPRICE, COALESCE(SUM(U.TOPRICE), 0) TOPRICE"
        " FROM (SELECT C.PRODCLS, C.INVID, SUM(CASE WHEN P.BILLDATE < :DFROM THEN C.QTY ELSE 0 END) ORGOUTQTY,"
        " SUM(CASE WHEN P.BILLSELLNO IS NOT NULL AND P.BILLDATE >= :DFROM THEN C.QTY ELSE 0 END) OUTQTY,"
        " SUM(CASE WHEN P.BILLSELLNO IS NULL AND P.BILLDATE >= :DFROM THEN C.QTY ELSE 0 END) OTHERQTY,"
        " NULL ORGINQTY, NULL INQTY, NULL INAMT, NULL FROMPRICE, NULL TOPRICE"
        " FROM BILLPRODOUTP P JOIN BILLPRODOUTC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE >= 10 AND P.BILLDATE < :DTO GROUP BY C.PRODCLS, C.INVID"
        " UNION ALL SELECT C.PRODCLS, C.INVID, NULL, NULL, NULL,"
        " SUM(CASE WHEN P.BILLDATE < :DFROM THEN C.QTY ELSE 0 END),"
        " SUM(CASE WHEN P.BILLDATE >= :DFROM THEN C.QTY ELSE 0 END),"
        " SUM(CASE WHEN P.BILLDATE >= :DFROM THEN C.PRICE * C.QTY ELSE 0 END),"
        " SUM(CASE WHEN P.BILLDATE < :DFROM THEN C.PRICE * C.QTY END) / NULLIF(SUM(CASE WHEN P.BILLDATE < :DFROM THEN C.QTY END), 0),"
        " SUM(C.PRICE * C.QTY) / NULLIF(SUM(C.QTY), 0)"
        " FROM TBILLINP P JOIN TBILLINC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE = 20 AND P.APPSTF IS NOT NULL AND P.APPDATE IS NOT NULL AND P.BILLDATE < :DTO"
        " GROUP BY C.PRODCLS, C.INVID) U GROUP BY U.PRODCLS, U.INVID) X"
        " JOIN PRODUCT M ON M.ID = X.INVID LEFT JOIN PRODKIND K ON K.ID = M.PRODKINDID");

    struct Line {
        QString name, no;
        int grade;
        double lastQty, lastAmt, inQty, inAmt, outQty, otherQty, remainQty, remainAmt;
    };
    std::vector<Line> lines;
    // The delete, insert and read run in one transaction, so the read sees only this run's rows.
    RunInTransaction(request.db, [&] {
        // The list is cleared first so that it starts empty each time the body runs.
        lines.clear();
        // One run of an operator at a time: a second workstation of the same operator waits
        // on the operator's staff row and then replaces the first run's rows whole.
        Sql::select(request.db, QStringLiteral("SELECT ID FROM STAFF WHERE NUMCODE = :STFNO") + Dialect::lockReadSuffix(request.db),
                    {{QStringLiteral(":STFNO"), staffNo}});
        Sql::run(request.db, QStringLiteral("DELETE FROM PRODCOSTTEMP WHERE STFNO = :STFNO"), {{QStringLiteral(":STFNO"), staffNo}});
        QVariantMap binds = ReportColumns::periodBinds(request);
        binds.insert(QStringLiteral(":STFNO"), staffNo);
        Sql::exec(request.db, insert, binds);
        const RowSet set = Sql::select(request.db,
                                       QStringLiteral("SELECT NAME, NUMCODE, PRODCLS, LASTQTY, LASTAMT, INQTY, INAMT, OUTQTY, OTHERQTY,"
                                                      " REMAINQTY, REMAINAMT FROM PRODCOSTTEMP WHERE STFNO = :STFNO"),
                                       {{QStringLiteral(":STFNO"), staffNo}});
        lines.reserve(set.rows.size());
        for (const QVariantList &v : set.rows)
            lines.push_back({text(v.at(0)), text(v.at(1)), v.at(2).toInt(), number(v.at(3)), number(v.at(4)), number(v.at(5)),
                             number(v.at(6)), number(v.at(7)), number(v.at(8)), number(v.at(9)), number(v.at(10))});
    });
    // Sorted by product name, grade and code.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.name, a.grade, a.no) < std::tie(b.name, b.grade, b.no);
    });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    // KNAME is the product name here: the layout groups by it.
    r.addField(QStringLiteral("KNAME"), QStringLiteral("规格"), 20);
    r.addField(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 4, true);
    r.addField(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("NAME"), QStringLiteral("名称"), 20);
    // Adds a quantity and an amount column, and a price column only when a price name is given, so
    // the other outbound block has no price column.
    auto block = [&](const char *qty, const char *amt, const char *price, const QString &group) {
        r.addField(QLatin1String(qty), group + QStringLiteral("数量"), 10, true, TagSum, kMoney);
        r.addField(QLatin1String(amt), group + QStringLiteral("加权金额"), 12, true, TagSum, kMoney);
        if (price)
            r.addField(QLatin1String(price), group + QStringLiteral("加权单价"), 10, true, 0, kMoney);
    };
    block("LASTQTY", "LASTAMT", "LASTPRICE", QStringLiteral("上期结存"));
    block("INQTY", "INAMT", "INPRICE", QStringLiteral("本月入仓"));
    block("OUTQTY", "OUTAMT", "OUTPRICE", QStringLiteral("本月销售出仓"));
    block("OTHERQTY", "OTHERAMT", nullptr, QStringLiteral("其它出仓"));
    block("REMAINQTY", "REMAINAMT", "REMAINPRICE", QStringLiteral("本月结存"));
    r.reserve(int(lines.size()));
    for (const Line &l : lines) {
        const double left = l.lastAmt + l.inAmt - l.remainAmt; // the value of everything that went out
        const double outTotal = l.outQty + l.otherQty;
        // What went out is shared by quantity: with 300 opening, 400 intake and 180 closing, 520
        // went out, and 70 sold with 10 other gives 455 and 65, at an out price of 6.5.
        const double outAmt = outTotal == 0 ? 0.0 : left * l.outQty / outTotal;
        const double otherAmt = outTotal == 0 ? 0.0 : left * l.otherQty / outTotal;
        // The 18 values follow the 18 fields declared above; the name fills both the KNAME and
        // NAME columns.
        r.addRow({l.name, l.grade, l.no, l.name, l.lastQty, l.lastAmt, unitPrice(l.lastAmt, l.lastQty), l.inQty, l.inAmt,
                  unitPrice(l.inAmt, l.inQty), l.outQty, outAmt, unitPrice(left, outTotal), l.otherQty, otherAmt, l.remainQty,
                  l.remainAmt, unitPrice(l.remainAmt, l.remainQty)});
    }
    return rows;
}

ReportRows otherOutboundCost(const ReportRequest &request)
{
    QVariantMap binds = ReportColumns::periodBinds(request);
    QString store;
    // A store filter is added only for a positive store id, and its bind is added with it.
    if (request.params.storeId > 0) {
        store = QStringLiteral(" AND P.STOREID = :STOREID");
        binds.insert(QStringLiteral(":STOREID"), request.params.storeId);
    }
    // Other outbound bills (no sales bill linked) are grouped by their description as well as
    // grade and product, and groups that net to zero quantity are left out.
    const QString sql = QStringLiteral(
        "SELECT A.DSPT, K.NAME, A.PRODCLS, B.NUMCODE, B.NAME, A.POQTY, D.INPRICE"
        " FROM (SELECT P.DSPT, C.PRODCLS, C.INVID, SUM(C.QTY) AS POQTY FROM BILLPRODOUTP P JOIN BILLPRODOUTC C ON C.BILLNO = P.BILLNO"
        " WHERE P.BILLSTATE >= 10 AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO%1 AND P.BILLSELLNO IS NULL"
        " GROUP BY P.DSPT, C.PRODCLS, C.INVID) A"
        " LEFT JOIN PRODUCT B ON B.ID = A.INVID LEFT JOIN PRODKIND K ON K.ID = B.PRODKINDID"
        " LEFT JOIN (%2) D ON D.PRODCLS = A.PRODCLS AND D.INVID = A.INVID"
        " WHERE A.POQTY <> 0")
        .arg(store, kPurchasePrice);
    ReportSnapshot snapshot(request.db);
    const RowSet set = Sql::select(request.db, sql, binds);
    struct Line {
        QString reason, kind;
        int grade;
        QString no, name;
        double qty;
        QVariant price;
    };
    std::vector<Line> lines;
    for (const QVariantList &v : set.rows)
        lines.push_back({text(v.at(0)), text(v.at(1)), v.at(2).toInt(), text(v.at(3)), text(v.at(4)), number(v.at(5)),
                         nullable(v.at(6))});
    snapshot.finish();
    // Sorted by description, then kind, grade and code.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.reason, a.kind, a.grade, a.no) < std::tie(b.reason, b.kind, b.grade, b.no);
    });
    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("DSPT"), QStringLiteral("出仓描述"), 20);
    r.addField(QStringLiteral("KNAME"), QStringLiteral("规格"), 14);
    r.addField(QStringLiteral("PRODCLS"), QStringLiteral("等级"), 4, true);
    r.addField(QStringLiteral("NUMCODE"), QStringLiteral("编码"), 10);
    r.addField(QStringLiteral("NAME"), QStringLiteral("名称"), 20);
    r.addField(QStringLiteral("POQTY"), QStringLiteral("数量"), 10, true, TagSum, kMoney);
    r.addField(QStringLiteral("INPRICE"), QStringLiteral("单价"), 10, true, 0, kMoney);
    r.addField(QStringLiteral("OTHERAMT"), QStringLiteral("金额"), 12, true, TagSum, kMoney);
    for (const Line &l : lines)
        r.addRow({l.reason, l.kind, l.grade, l.no, l.name, l.qty, l.price, l.qty * l.price.toDouble()});
    return rows;
}

} // namespace CostReports
