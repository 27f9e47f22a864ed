#pragma once

#include <QSqlDatabase>

// The rows a new installation needs before anyone has entered data. The first
// administrator is created by the first-run set-up, not here.
namespace Seed {
void server(const QSqlDatabase &db);
// An installation made by an earlier release gets the system parameters added since,
// each one only when no row of its code exists.
void missingParams(const QSqlDatabase &db);
void local(const QSqlDatabase &db);
} // namespace Seed
