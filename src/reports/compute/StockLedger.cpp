/*
 * Builds the stock ledger of one product. It first sums the receipts and outbound lines dated
 * before the lower bound into an opening balance per grade. It then reads the moves within the
 * bounds in order and emits one row per move, carrying the running balance after that move. Both
 * queries run between constructing the ReportSnapshot and its finish(), before any row is built.
 * movesSql supplies one union to both queries, with KIND 1 for receipts and 2 for outbound lines,
 * and the caller's date clause is appended to each half.
 */
#include "StockLedger.h"

#include "Dialect.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"
#include "StockMoves.h"


namespace StockLedger {

namespace {

// Maps grade codes 10, 20 and 30 to array slots 0, 1 and 2. Any other code gives -1, and callers
// skip it, so such a line moves no balance.
int gradeIndex(int grade)
{
    return grade == 10 ? 0 : grade == 20 ? 1 : grade == 30 ? 2 : -1;
}

// Receipts (in) and outbound lines (out) of the product; the caller adds the date bounds.
QString movesSql(const QString &dates)
{
    // %1 appears in both WHERE clauses, so one date clause filters both halves and must start with
    // " AND". compute reads the columns by position: 0 date, 1 kind, 2 bill number, 4 staff, 5
    // party, 6 grade, 7 quantity, 8 remark.
    return QStringLiteral(
               "SELECT P.BILLDATE, 1 KIND, P.BILLNO, C.SNO, S.NAME STFNM, SP.NAME DEPNM, C.PRODCLS, C.QTY,"
               " COALESCE(P.DSPT, '') || COALESCE(C.DSPT, '') DSPT"
               " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
               " LEFT JOIN STAFF S ON S.ID = P.BILLER LEFT JOIN SUPPLIER SP ON SP.ID = P.SUPPID"
               " WHERE C.INVID = :INVID%1"
               " UNION ALL "
               "SELECT P.BILLDATE, 2 KIND, P.BILLNO, C.SNO, S.NAME, CU.NAME, C.PRODCLS, C.QTY,"
               " COALESCE(P.DSPT, '') || COALESCE(C.DSPT, '')"
               " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
               " LEFT JOIN STAFF S ON S.ID = P.BILLER LEFT JOIN CUSTOMER CU ON CU.ID = P.CUSID"
               " WHERE C.INVID = :INVID%1")
        .arg(dates);
}

} // namespace

ReportRows compute(const ReportRequest &request)
{
    const QVariant invId = request.params.productId;
    const QVariant from = Dialect::bindDate(request.bounds.from);
    const QVariant to = Dialect::bindDate(request.bounds.to);

    ReportSnapshot snapshot(request.db);
    // Running balance per grade slot. It starts as the opening and each move row below advances
    // it, so add() always shows the balance after the current move.
    double balance[3] = {0, 0, 0};
    {
        const RowSet set = Sql::select(request.db,
                                       QStringLiteral("SELECT M.KIND, M.PRODCLS, SUM(M.QTY) FROM (%1) M GROUP BY M.KIND, M.PRODCLS")
                                           .arg(movesSql(QStringLiteral(" AND P.BILLDATE < :DFROM"))),
                                       {{QStringLiteral(":INVID"), invId}, {QStringLiteral(":DFROM"), from}});
        // KIND 1 (receipt) adds and any other kind subtracts. Example: receipts of 100 FIRST and
        // outbound lines of 30 FIRST before the lower bound give balance[0] = 70.
        for (const QVariantList &v : set.rows) {
            const int g = gradeIndex(v.at(1).toInt());
            if (g >= 0)
                balance[g] += (v.at(0).toInt() == 1 ? 1 : -1) * v.at(2).toDouble();
        }
    }
    // Ordered by date, then kind (receipts before outbound lines of the same date), bill number
    // and line number. The running balance follows this order.
    const RowSet moves = Sql::select(request.db,
                                     movesSql(QStringLiteral(" AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO"))
                                         + QStringLiteral(" ORDER BY 1, 2, 3, 4"),
                                     {{QStringLiteral(":INVID"), invId}, {QStringLiteral(":DFROM"), from}, {QStringLiteral(":DTO"), to}});
    snapshot.finish();

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    const QString fmt = QStringLiteral("0.00");
    r.addField(QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), 16);
    r.addField(QStringLiteral("BILLNO"), QStringLiteral("单据号"), 10);
    r.addField(QStringLiteral("STFNM"), QStringLiteral("制单人"), 8);
    r.addField(QStringLiteral("DEPNM"), QStringLiteral("供货商/客户"), 16);
    const char *grades[3] = {"优等品", "正品", "合格品"};
    const char *stems[3] = {"FIRST", "SECOND", "THIRD"};
    for (int g = 0; g < 3; ++g) {
        r.addField(QLatin1String(stems[g]) + QStringLiteral("IN"), QString::fromUtf8(grades[g]) + QStringLiteral("入库"), 10, true, 0, fmt);
        r.addField(QLatin1String(stems[g]) + QStringLiteral("OUT"), QString::fromUtf8(grades[g]) + QStringLiteral("出库"), 10, true, 0, fmt);
        r.addField(QLatin1String(stems[g]) + QStringLiteral("BAL"), QString::fromUtf8(grades[g]) + QStringLiteral("结余"), 10, true, 0, fmt);
    }
    r.addField(QStringLiteral("TtlQtyIn"), QStringLiteral("合计入库"), 10, true, 0, fmt);
    r.addField(QStringLiteral("TtlQtyOut"), QStringLiteral("合计出库"), 10, true, 0, fmt);
    r.addField(QStringLiteral("TtlQtyBal"), QStringLiteral("合计结余"), 10, true, 0, fmt);
    r.addField(QStringLiteral("DSPT"), QStringLiteral("备注"), 20);

    // add reads balance through the capture when it is called, so each row shows the balance as it
    // stands at that moment. tin, tout and tbal are the three grades added together.
    auto add = [&](const QString &date, const QString &billNo, const QString &staff, const QString &party, const double in[3],
                   const double out[3], const QString &dspt) {
        QVariantList v{date, billNo, staff, party};
        double tin = 0, tout = 0, tbal = 0;
        for (int g = 0; g < 3; ++g) {
            v << in[g] << out[g] << balance[g];
            tin += in[g];
            tout += out[g];
            tbal += balance[g];
        }
        v << tin << tout << tbal << dspt;
        r.addRow(v);
    };
    const double zero[3] = {0, 0, 0};
    // Opening row: zero in and out, the balance from before the lower bound, and its label in the
    // party column.
    add(QString(), QString(), QString(), QStringLiteral("上期余额"), zero, zero, QString());
    for (const QVariantList &v : moves.rows) {
        double in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
        const int g = gradeIndex(v.at(6).toInt());
        const double qty = v.at(7).toDouble();
        const bool isIn = v.at(1).toInt() == 1;
        // A line of an unknown grade still gets a row, with zero in and out and an unchanged
        // balance.
        if (g >= 0) {
            (isIn ? in : out)[g] = qty;
            balance[g] += isIn ? qty : -qty;
        }
        // Only the date is reformatted. The text columns are trimmed because CHAR values can come
        // padded.
        add(Dialect::readDate(v.at(0)).toString(QStringLiteral("yyyy-MM-dd HH:mm")), StockMoves::text(v.at(2)),
            StockMoves::text(v.at(4)), StockMoves::text(v.at(5)), in, out, StockMoves::text(v.at(8)));
    }
    return rows;
}

} // namespace StockLedger
