/*
 * Turns picked dates into half-open whole-day bounds, and gives each date mode its default picker
 * values and which pickers are enabled.
 */
#include "ReportPeriod.h"

namespace ReportPeriod {

ReportBounds days(const QDate &first, const QDate &last)
{
    // The end is the midnight after the last day, so a bill at any time on that day falls before
    // the exclusive DTO.
    return {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))};
}

ReportBounds bounds(BoundsKind kind, const QDate &from, const QDate &to)
{
    // DayOfTo drops from: both ends come from to, giving that one day.
    return days(kind == BoundsKind::DayOfTo ? to : from, to);
}

DateDefaults defaults(Dates dates, const QDateTime &now)
{
    const QDate today = now.date();
    DateDefaults d;
    switch (dates) {
    case Dates::Day:
        d.to = now;
        d.from = now;
        d.toEnabled = true;
        break;
    case Dates::Month: {
        // Stepping back 15 days first makes the default the previous month up to the 15th, and the
        // current month from the 16th on.
        const QDate back = today.addDays(-15);
        const QDate first(back.year(), back.month(), 1);
        d.from = QDateTime(first, QTime(0, 0));
        d.to = QDateTime(first.addMonths(1).addDays(-1), QTime(0, 0));
        d.dateTicked = d.fromEnabled = d.toEnabled = true;
        break;
    }
    case Dates::From26To25: {
        const QDate back = today.addDays(-60);
        // This runs from the 26th of the month 60 days back to the 25th of the month after it.
        const QDate first(back.year(), back.month(), 26);
        d.from = QDateTime(first, QTime(0, 0));
        d.to = QDateTime(first.addMonths(1).addDays(-1), QTime(0, 0));
        d.dateTicked = d.fromEnabled = true;
        d.toEnabled = true;
        break;
    }
    case Dates::Today:
        d.from = d.to = QDateTime(today, QTime(0, 0));
        d.dateTicked = d.fromEnabled = d.toEnabled = true;
        break;
    case Dates::Now:
        // Now leaves every flag false, so both pickers stay locked.
        d.from = d.to = now;
        break;
    }
    return d;
}

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace ReportPeriod
