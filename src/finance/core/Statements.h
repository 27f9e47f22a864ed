#pragma once

#include "Rows.h"

#include <QDate>
#include <QSqlDatabase>

// A customer's or a supplier's account over a date range: an opening row with the
// balance before the range, then the bills of the range in date order, each with the
// running balance after it.
struct Statement {
    RowList rows;
    double opening = 0;
    double sumIn = 0;   // customer: money in; supplier: amount owed
    double sumOut = 0;  // customer: sales; supplier: amount paid
    double closing() const { return opening + sumIn - sumOut; }
};

namespace Statements {

// The range covers whole days, "from" through "to": it ends before the start of the next day.
QDateTime rangeEnd(const QDate &to);

// Receipts and allowances (money in) against the sales bills finance has entered in the
// accounts. Columns INACNTDATE, INACNTER, BILLDATE, BILLNO, BILLKD, INAMT, SELLAMT,
// BALAMT, BILLER, DSPT, BillerNm, InacnterNm. A positive balance: the customer paid more.
Statement customer(const QSqlDatabase &db, int cusId, const QDate &from, const QDate &to);

// Accepted warehouse receipts (owed) against payments and allowances (paid). Columns
// APPDATE, APPSTF, BILLDATE, BILLNO, BILLKD, YINAMT, YIAMT, YUAMT, BILLER, DSPT,
// BillerNm, AppStfNm. A positive balance: money still due to the supplier.
Statement supplier(const QSqlDatabase &db, int supId, const QDate &from, const QDate &to);

// Kind texts of the rows.
inline constexpr const char *OpeningKind = "上期余额";
// The date that sorts the opening row first; it is not a bill's date and shows blank.
inline QDate openingAnchor() { return QDate(2004, 1, 1); }

} // namespace Statements
