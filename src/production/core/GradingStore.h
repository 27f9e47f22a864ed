#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The grading of finished goods (BILLPRODCLSP / BILLPRODCLSC): per day, the boxes of a
// product the keeper counted by colour, size and position. Every product graded on a day
// shares the day's record, created by the day's first line. A line is written when it
// is posted; each change runs in one transaction on the server.
class GradingStore
{
public:
    explicit GradingStore(const LoginContext &context);

    // The day's code: the date as "yymmdd" (two dates a century apart share it).
    static QString dayCode(const QDate &day);
    // A day may be graded until 15 whole days have passed since it; a future day may too.
    static bool editable(const QDate &day, const QDate &today);
    bool editable(const QDate &day) const;

    // The columns a line carries besides its key, and their titles.
    static QString title(const QString &column);
    static constexpr int kTextWidth = 10; // COLORNO, SIZENO, POS

    // A new line of the product on the day: numbered one above the highest line of that
    // day and product, the day's record created when missing (at the picker's time,
    // with the operator as keeper). Two workstations racing for the number or the
    // day's record: the later one is done again and takes the next number and the record
    // the first created. The outcome's line is the number stored.
    Outcome insertLine(const QDateTime &dayValue, int invId, const QVariantMap &values);
    // The fields of a stored line.
    Outcome updateLine(const QDate &day, int invId, int sno, const QVariantMap &values);
    Outcome deleteLine(const QDate &day, int invId, int sno);

    // The line as it will be stored: colour and size trimmed and required, the three
    // counts numbers (empty: 0, not negative), texts within their columns. A refusal
    // names the column to fix.
    static Outcome prepareLine(QVariantMap &values);

private:
    Outcome refuseClosed(const QDate &day) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
};
