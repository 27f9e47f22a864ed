#pragma once

#include <QStringList>

// Indexes the stock reports read through: a report walks the bills of its period by date
// and their lines by bill number, and these let it take each line's product, grade,
// colour, size and quantity from the index alone instead of fetching every line row.
namespace ReportIndexes {

QStringList statements();

// The sales reports' counterpart: a month's sales bills by date, their lines by bill
// number with product, grade, boxes, price and loading fee from the index, instead of a
// pass over every sales line ever written.
QStringList salesStatements();

} // namespace ReportIndexes
