#pragma once

#include <QDate>
#include <QDateTime>

// Report periods are half-open whole days: from the first day's midnight up to, not
// including, the midnight after the last day. Openings are everything before `from`.
// A bill dated 23:59:59 on the last day is in the period; one dated exactly at the
// following midnight is in the next period's opening and nowhere else.
struct ReportBounds {
    QDateTime from; // DFROM, inclusive
    QDateTime to;   // DTO, exclusive
};

// How the pickers become bounds.
enum class BoundsKind {
    DayOfTo,  // the day of "to" alone
    Period,   // the day of "from" to the last day "to"
};

// The date parameters a report offers, with their defaults.
enum class Dates {
    Day,        // "to" only: the current date and time
    Month,      // the month that holds today - 15 days
    From26To25, // the 26th of the month that holds today - 60 days to the 25th after it
    Today,      // today to today
    Now,        // the stock as it stands: both pickers show today and are locked
};

struct DateDefaults {
    QDateTime from;
    QDateTime to;
    bool dateTicked = false; // "统计日期：" ticked (always locked)
    bool fromEnabled = false;
    bool toEnabled = false;
};

namespace ReportPeriod {

ReportBounds bounds(BoundsKind kind, const QDate &from, const QDate &to);
// The whole days [first, last].
ReportBounds days(const QDate &first, const QDate &last);

DateDefaults defaults(Dates dates, const QDateTime &now);

// "yyyy-MM-dd", the pickers' text in header lines.
QString dayText(const QDate &d);

} // namespace ReportPeriod
