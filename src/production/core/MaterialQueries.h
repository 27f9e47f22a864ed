#pragma once

#include "MaterialBillStore.h"
#include "QueryStatement.h"

#include <QSqlDatabase>

// The lists of material receipts and issues: one row per bill line with the header's
// store, partner and keeper (alias P: the header, C: its line, I: the material). Periods
// cover exactly the days picked.
namespace MaterialQueries {

inline const QueryCondition BillNo{QStringLiteral("AND P.BILLNO=:BILLNO "), QueryCondition::Bind::Text};
inline const QueryCondition Period{QStringLiteral("AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO "),
                                   QueryCondition::Bind::Period};
inline const QueryCondition Store{QStringLiteral("AND P.STOREID=:STOREID ")};
inline const QueryCondition Material{QStringLiteral("AND C.INVID=:INVID ")};

QueryStatement lines(MaterialBill kind);

// Bills in the order of their numbers' values ("999" before "1000"), lines in order;
// or by date, or by material first.
QString orderByNumber(const QSqlDatabase &db);
QString orderByDate(const QSqlDatabase &db);
QString orderByMaterial(const QSqlDatabase &db);

} // namespace MaterialQueries
