#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the bill windows ask of the month-end close before they change a bill.
//
//   if (const QString r = MonthEnd::DateRefusal(billDate); !r.isEmpty())
//       return MsgBox(mbError, r), void();
//   if (MonthEnd::IsStamped(DM().dbMain(), "BILLSELLP", billNo))
//       return MsgBox(mbError, MonthEnd::StampedModifyText), void();
namespace MonthEnd {

inline constexpr const char *StampedModifyText = "已经月结的单据不允许修改.";
inline constexpr const char *StampedVoidText = "已经月结的单据不允许作废.";

// A close date as the reopen question shows it: the day, plus the time when it is not midnight.
QString DateText(const QDateTime &closeDate);

// Empty when the bill date is later than the close; otherwise the refusal
// "单据日期不能在上次月结日期…之前.". A bill dated exactly at the close is refused.
QString DateRefusal(const QDateTime &billDate, const QDateTime &lastClose);
// The same against the data module's LastCloseDate.
QString DateRefusal(const QDateTime &billDate);

// True when the bill's header carries a month-end stamp. headerTable is one of
// TBILLINP, BILLSELLP, BILLPRODOUTP, BILLORDERP (anything else throws DbError); a bill
// that does not exist is not stamped.
bool IsStamped(const QSqlDatabase &db, const QString &headerTable, const QString &billNo);

} // namespace MonthEnd
