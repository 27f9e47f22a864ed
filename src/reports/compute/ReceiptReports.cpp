/*
 * Builds the cashier remittance rows. One UNION ALL statement reads the paid sales bills and the
 * order deposits inside a snapshot. The rows are copied into Lines, sorted in memory by kind and
 * then bill number, and formatted. The kind column and the state column come from the kind value
 * and bill state carried through each Line.
 */
#include "ReceiptReports.h"

#include "Dialect.h"
#include "ReportColumns.h"
#include "ReportSnapshot.h"
#include "SelectRows.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace ReceiptReports {

ReportRows cashierRemittance(const ReportRequest &request)
{
    const ReportParams &p = request.params;
    QString filters;
    QVariantMap binds = ReportColumns::periodBinds(request);
    // A staffId or storeId of 0 or less adds no filter. Because filters is appended to the shared
    // template, each condition applies to both halves of the union, so each named bind appears
    // twice.
    if (p.staffId > 0) {
        filters += QStringLiteral(" AND A.AMTER = :AMTER");
        binds.insert(QStringLiteral(":AMTER"), p.staffId);
    }
    if (p.storeId > 0) {
        filters += QStringLiteral(" AND A.STOREID = :STORE");
        binds.insert(QStringLiteral(":STORE"), p.storeId);
    }
    // Kind 0 sales, 1 orders: the sort key, so sales come first whatever the collation.
    const QString part = QStringLiteral(
        "SELECT %1, S.NAME, A.BILLDATE, A.BILLNO, %2, B.NAME, A.BILLSTATE FROM %3 A"
        " LEFT JOIN STAFF S ON A.AMTER = S.ID LEFT JOIN STORE B ON A.STOREID = B.ID"
        " WHERE A.BILLSTATE >= 10 AND %4 AND A.AMTDATE >= :DFROM AND A.AMTDATE < :DTO") + filters;
    // The template is filled twice. Kind 0 reads SELLAMT from sales bills with PAYSTATE 0. Kind 1
    // reads ORDERATM from orders whose state is not 50.
    const QString sql = part.arg(QStringLiteral("0"), QStringLiteral("A.SELLAMT"), QStringLiteral("BILLSELLP"), QStringLiteral("A.PAYSTATE = 0"))
        + QStringLiteral(" UNION ALL ")
        + part.arg(QStringLiteral("1"), QStringLiteral("A.ORDERATM"), QStringLiteral("BILLORDERP"), QStringLiteral("A.BILLSTATE <> 50"));

    // The snapshot covers only the read. It is finished after the rows are copied into Lines and
    // before sorting.
    ReportSnapshot snapshot(request.db);
    const RowSet set = Sql::select(request.db, sql, binds);
    struct Line {
        int kind;
        QString cashier;
        QDateTime date;
        QString billNo;
        double amt;
        QString store;
        int state;
    };
    std::vector<Line> lines;
    for (const QVariantList &v : set.rows)
        lines.push_back({v.at(0).toInt(), ReportColumns::text(v.at(1)), Dialect::readDate(v.at(2)), ReportColumns::text(v.at(3)),
                         ReportColumns::number(v.at(4)), ReportColumns::text(v.at(5)), v.at(6).toInt()});
    snapshot.finish();
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.kind, a.billNo) < std::tie(b.kind, b.billNo);
    });

    auto rows = std::make_shared<RowList>();
    RowList &r = *rows;
    r.addField(QStringLiteral("AMTERNM"), QStringLiteral("收款人"), 10);
    r.addField(QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), 10);
    r.addField(QStringLiteral("BILLNO"), QStringLiteral("单据号"), 10);
    r.addField(QStringLiteral("AMT"), QStringLiteral("收款金额"), 12, true, TagSum, QStringLiteral("0.00"));
    r.addField(QStringLiteral("STORENM"), QStringLiteral("仓库"), 10);
    r.addField(QStringLiteral("BILLKIND"), QStringLiteral("类"), 4);
    r.addField(QStringLiteral("STATE"), QStringLiteral("状态"), 6);
    r.reserve(int(lines.size()));
    for (const Line &l : lines)
        r.addRow({l.cashier, l.date.toString(QStringLiteral("yy-MM-dd")), l.billNo, l.amt, l.store,
                  l.kind == 0 ? QStringLiteral("售") : QStringLiteral("订"), l.state == 60 ? QStringLiteral("作废") : QString()});
    return rows;
}

QString cashierLine(const QString &cashier, const QString &store)
{
    QString line;
    // When neither value is chosen, the result is an empty string. When only the warehouse is
    // chosen, the line begins with its three spaces.
    if (!cashier.isEmpty())
        line += QStringLiteral("收款人：") + cashier;
    if (!store.isEmpty())
        line += QStringLiteral("   仓库：") + store;
    return line;
}

} // namespace ReceiptReports
