/*
 * Builds the supplier receipt reports straight from the receipt bill tables. byProduct and
 * bySupplier run one grouped query whose per-grade box and amount sums are shaped by KindSummary,
 * and they differ only in the order they ask for. transportVolume groups its own query by haulier,
 * supplier and product kind and sorts the result in memory. Each report reads inside a
 * ReportSnapshot and finishes it before it shapes the rows.
 */
#include "SupplierReports.h"

#include "KindSummary.h"
#include "ReportColumns.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace SupplierReports {

namespace {

// The %1 columns sum the quantity and the %2 columns the amount (quantity times price) per grade
// of C.PRODCLS, with the prefixes Q and A, ahead of the fee sum. A line's fee counts only when the
// bill's PACKAMT is nonzero, and a null PACKAMT is taken as 0.
ReportRows summary(const ReportRequest &request, KindSummary::Order order)
{
    using ReportColumns::gradeSums;
    ReportSnapshot snapshot(request.db);
    // The loading fee is the line's fee as entered, not per box.
    const RowSet set = Sql::select(
        request.db,
        QStringLiteral("SELECT K.NAME, S.NAME, S.NUMCODE, K.PIECE2BOX, %1 %2"
                       " SUM(CASE WHEN COALESCE(P.PACKAMT, 0) <> 0 THEN COALESCE(C.PACKFEE, 0) ELSE 0 END)"
                       " FROM TBILLINP P JOIN TBILLINC C ON C.BILLNO = P.BILLNO"
                       " JOIN PRODUCT M ON M.ID = C.INVID LEFT JOIN PRODKIND K ON K.ID = M.PRODKINDID"
                       " LEFT JOIN SUPPLIER S ON S.ID = P.SUPPID"
                       " WHERE P.BILLSTATE >= 20 AND P.APPSTF IS NOT NULL AND P.APPDATE IS NOT NULL"
                       " AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO"
                       " GROUP BY K.NAME, S.NAME, S.NUMCODE, K.PIECE2BOX")
            .arg(gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY"), QStringLiteral("Q")),
                 gradeSums(QStringLiteral("C.PRODCLS"), QStringLiteral("C.QTY * C.PRICE"), QStringLiteral("A"))),
        ReportColumns::periodBinds(request));
    ReportRows rows = KindSummary::rows(set, KindSummary::MissingPrice::Zero, order);
    snapshot.finish();
    // The shared summary's party column, CUSNM, is relabelled here as the supplier.
    rows->field(QStringLiteral("CUSNM")).label = QStringLiteral("供应商");
    return rows;
}

} // namespace

ReportRows byProduct(const ReportRequest &request)
{
    return summary(request, KindSummary::Order::KindThenParty);
}

ReportRows bySupplier(const ReportRequest &request)
{
    return summary(request, KindSummary::Order::Party);
}

ReportRows transportVolume(const ReportRequest &request)
{
    ReportSnapshot snapshot(request.db);
    const RowSet set = Sql::select(request.db,
                                   QStringLiteral("SELECT T.NAME, S.NAME, D.NAME, SUM(B.QTY) FROM TBILLINP A"
                                                  " LEFT JOIN TRANSPORT T ON A.TRANSPID = T.ID LEFT JOIN SUPPLIER S ON A.SUPPID = S.ID"
                                                  " JOIN TBILLINC B ON B.BILLNO = A.BILLNO JOIN PRODUCT C ON C.ID = B.INVID"
                                                  " JOIN PRODKIND D ON D.ID = C.PRODKINDID"
                                                  " WHERE A.BILLDATE >= :DFROM AND A.BILLDATE < :DTO GROUP BY T.NAME, S.NAME, D.NAME"),
                                   ReportColumns::periodBinds(request));
    // noTeam records a null haulier before the name becomes text, so the sort can put those lines
    // last and the output can print them as 无数据.
    struct Line {
        bool noTeam;
        QString team, supplier, kind;
        double qty;
    };
    std::vector<Line> lines;
    for (const QVariantList &v : set.rows)
        lines.push_back({v.at(0).isNull(), ReportColumns::text(v.at(0)), ReportColumns::text(v.at(1)),
                         ReportColumns::text(v.at(2)), ReportColumns::number(v.at(3))});
    snapshot.finish();
    // Hauliers by name descending, the receipts without one last.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        // A line without a haulier sorts after one with a haulier: the result is true only when b
        // is the one lacking it.
        if (a.noTeam != b.noTeam)
            return b.noTeam;
        // Hauliers are compared descending: for hauliers named B and A, B's lines come first.
        if (a.team != b.team)
            return a.team > b.team;
        // Within one haulier the lines go by supplier, then by kind, ascending.
        return std::tie(a.supplier, a.kind) < std::tie(b.supplier, b.kind);
    });
    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("TRANSPNM"), QStringLiteral("运输车队"), 14);
    r.addField(QStringLiteral("SUPNM"), QStringLiteral("供应商"), 20);
    r.addField(QStringLiteral("NAME"), QStringLiteral("瓷砖规格"), 14);
    r.addField(QStringLiteral("PRICE"), QStringLiteral("单价"), 8, true);
    r.addField(QStringLiteral("QTY"), QStringLiteral("数量"), 10, true, 0, QStringLiteral("0.00"));
    r.addField(QStringLiteral("TTLAMT"), QStringLiteral("总价"), 10, true);
    // A null double, so the price and total cells stay empty in every row.
    const QVariant empty(QMetaType::fromType<double>());
    for (const Line &l : lines)
        r.addRow({l.noTeam ? QStringLiteral("无数据") : l.team, l.supplier, l.kind, empty, l.qty, empty});
    return rows;
}

} // namespace SupplierReports
