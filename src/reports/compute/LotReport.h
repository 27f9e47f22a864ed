#pragma once

#include "ReportCatalogue.h"
#include "Rows.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

// The lots in stock, product by product: per warehouse, grade, colour and size the
// sellable and the actual boxes, the first confirmed receipt and its age in days, and
// the remnants (fewer sellable boxes than the company's threshold) that clerks should
// sell first.
//
// Read from the stock on hand (PRODSTOCK, kept by the database with the same rules as
// the sellable figures: confirmed receipts add, outbound and adjustment bills take
// away) less the saved sales not yet shipped, and the first receipt of each lot: three
// small reads instead of a walk over every bill line, inside one snapshot.
namespace LotReport {

// Rows: NUMCODE, NAME, STORE, GRADE, COLORNO, SIZENO, SELLABLE, ACTUAL, FIRSTIN, AGE,
// REMNANT ("零头先销" or empty); products by code, then warehouse, grade and the oldest
// lot first. Lots with nothing sellable and nothing on hand are left out. storeId 0:
// every warehouse.
RowList rows(const QSqlDatabase &server, const QDateTime &asOf, double remnantBoxes, int storeId = 0);

// The report centre's computation: every warehouse or the one chosen, aged to the end of
// the chosen day, with the company's remnant threshold.
ReportRows compute(const ReportRequest &request);

// The statements behind rows(), for the benchmark to hand to the engine's client.
QStringList statements();

} // namespace LotReport
