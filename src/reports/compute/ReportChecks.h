#pragma once

#include "ReportCatalogue.h"

#include <QStringList>

// The checks between " 查  询" and the computation, in the order the operator meets them.
namespace ReportChecks {

// What the box "查询条件：" holds when the report runs.
struct ParamState {
    bool storeTicked = false;
    bool storeChosen = false;
    bool productTicked = false;
    bool productChosen = false;
    bool staffTicked = false;
    bool staffChosen = false;
};

struct Refusal {
    enum class Focus { None, Store, Product, Staff };
    QString text;       // empty: the report may run
    Focus focus = Focus::None;
    explicit operator bool() const { return !text.isEmpty(); }
};

// Role first (the catalogue's letter and refusal), then the parameters the report
// uses. A parameter the report does not use is never checked: a warehouse box left
// ticked by an earlier report does not refuse a report that does not filter by it.
Refusal check(const ReportEntry &entry, const LoginContext &login, const ParamState &state);

// Sales shipped (state 30) but not yet entered in the accounts within the bounds, by
// bill number: the cost and profit reports ask before they run when there are any.
QStringList unenteredSales(const QSqlDatabase &db, const ReportBounds &bounds);
// The question listing them.
QString unenteredQuestion(const QStringList &billNos);

} // namespace ReportChecks
