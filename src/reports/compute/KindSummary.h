#pragma once

#include "ReportCatalogue.h"

#include "SelectRows.h"

// Rows of boxes, amounts and average prices per piece by grade for a product kind and a
// party (customer or supplier): the customer sales summary and both supplier summaries.
namespace KindSummary {

// What an empty price shows when its quantity or PIECE2BOX is 0: the customer summary
// leaves it empty, the supplier summaries print 0.
enum class MissingPrice { Empty, Zero };

enum class Order { KindThenParty, Party };

// Reads the grouped statement's columns KINDNM, PARTYNM, PARTYNO, PIECE2BOX, Q1..Q3,
// A1..A3, PACKAMT and returns the report rows with the derived columns: ProdQty (the three
// quantities as whole boxes), FirstPrice.. ProdPrice (amount ÷ boxes ÷ PIECE2BOX), SELLAMT
// and SellTtlAmt = SELLAMT + PACKAMT; hidden, the pieces (FirstPcs.. ProdPcs) and their
// amounts (FirstPcsAmt.. ProdPcsAmt) that the totals' prices per piece are computed from.
ReportRows rows(const RowSet &grouped, MissingPrice missing, Order order);

// The price per piece of an amount over whole boxes; null (Empty) or 0 (Zero) when the
// boxes or the pieces per box round to 0. Totals lines use it on their sums.
QVariant piecePrice(double amount, double boxes, double piece2box, MissingPrice missing);

} // namespace KindSummary
