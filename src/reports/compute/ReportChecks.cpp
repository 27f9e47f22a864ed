#include "ReportChecks.h"

#include "Dialect.h"
#include "SelectRows.h"

#include <algorithm>

namespace ReportChecks {

Refusal check(const ReportEntry &entry, const LoginContext &login, const ParamState &state)
{
    using Focus = Refusal::Focus;
    // Any one of the entry's role letters opens it, as with the menu's gates.
    if (!entry.role.isEmpty()
        && std::none_of(entry.role.cbegin(), entry.role.cend(), [&](QChar r) { return login.StaffHasRole(QString(r)); }))
        return {entry.refusal, Focus::None};
    const ParamSet &p = entry.params;
    const bool noStore = p.store && state.storeTicked && !state.storeChosen;
    // The warehouse check shared by the stock and cost reports comes first; a report that
    // asks for a staff member checks it before its own warehouse box.
    if (noStore && !p.staff)
        return {p.storeMissing, Focus::Store};
    if (p.product && !state.productChosen)
        return {p.productMissing, Focus::Product};
    if (p.staff && state.staffTicked && !state.staffChosen)
        return {p.staffMissing, Focus::Staff};
    if (noStore)
        return {p.storeMissing, Focus::Store};
    return {};
}

QStringList unenteredSales(const QSqlDatabase &db, const ReportBounds &bounds)
{
    const RowSet set = Sql::select(db,
                                   QStringLiteral("SELECT BILLNO FROM BILLSELLP WHERE BILLSTATE = 30 AND INACNTER IS NULL"
                                                  " AND BILLDATE >= :DFROM AND BILLDATE < :DTO ORDER BY BILLNO"),
                                   {{QStringLiteral(":DFROM"), Dialect::bindDate(bounds.from)},
                                    {QStringLiteral(":DTO"), Dialect::bindDate(bounds.to)}});
    QStringList out;
    for (const QVariantList &v : set.rows)
        out << v.at(0).toString().trimmed();
    return out;
}

QString unenteredQuestion(const QStringList &billNos)
{
    QString text = QStringLiteral("还有如下销售单没做入帐确认，这样将会影响到成本表和利润表的数据不一致，确认要继续做这份报表吗？")
        + QChar(u'\r') + QStringLiteral("未入帐销售单号如下：");
    for (const QString &no : billNos)
        text += QStringLiteral("  ") + no;
    return text;
}

} // namespace ReportChecks
