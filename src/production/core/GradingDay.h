#pragma once

#include "QueryStatement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What the grading window reads for one day and one product: the day's intake lines of
// the product with their sums, and the grading lines with theirs. The intake list and its
// sums cover the same whole day (midnight to the next midnight, that one excluded).
namespace GradingDay {

QueryStatement intakeLines(const QDate &day, int invId);
// FIRSTQTY, SECONDQTY, THIRDQTY, FOURTHQTY summed (nulls when there is no intake).
QVariantList intakeTotals(const QSqlDatabase &db, const QDate &day, int invId);

QueryStatement gradingLines(const QDate &day, int invId);
// FIRSTQTY, SECONDQTY, THIRDQTY summed.
QVariantList gradingTotals(const QSqlDatabase &db, const QDate &day, int invId);

// The keeper's name of the day's record; empty when the day has none.
QString keeperName(const QSqlDatabase &db, const QDate &day);
bool hasRecord(const QSqlDatabase &db, const QDate &day);

} // namespace GradingDay

namespace GradingDay {
// The product drop-down: ID, NUMCODE, NAME, SPEC and SHOWN (code, name and size).
QString productListSql();
// The position drop-down: NUMCODE, NAME.
QString positionListSql();
} // namespace GradingDay
