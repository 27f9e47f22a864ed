#pragma once

#include "Rows.h"

#include <QDateTime>
#include <QSqlDatabase>

// The lots in stock, product by product: per warehouse, grade, colour and size the
// sellable and the actual boxes, the first confirmed receipt and its age in days, and
// the remnants (fewer sellable boxes than the company's threshold) that clerks should
// sell first. One grouped statement over the bills and one read of PRODSTOCK.
namespace LotReport {

// Rows: NUMCODE, NAME, STORE, GRADE, COLORNO, SIZENO, SELLABLE, ACTUAL, FIRSTIN, AGE,
// REMNANT ("零头先销" or empty); products by code, then warehouse, grade and the oldest
// lot first. Lots with nothing sellable and nothing on hand are left out.
RowList compute(const QSqlDatabase &server, const QDateTime &asOf, double remnantBoxes);

// The statement over the bills, for the benchmark to hand to the engine's client.
QString sellableSql();

} // namespace LotReport
