#pragma once

#include "QueryStatement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// What the journal window filters by; an empty field restricts nothing.
struct JournalFilter {
    bool period = false;
    QDate from;
    QDate to;
    QString kind;          // DOCKIND
    QString billNo;
    QString operatorName;  // the start of the name
    QString action;        // the action's code
};

// The journal's list: newest first, the conditions declared once for the window, its
// count and the benchmark.
namespace JournalQueries {

// The list shows at most this many of the newest rows; the count says how many match.
constexpr int kShownRows = 1000;

// Columns: SEQ, LOGTIME, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL.
QueryStatement list(const JournalFilter &filter);
// The statement of the shown rows (the newest kShownRows).
QString listSql(const QueryStatement &st);
// How many rows match.
int count(const QSqlDatabase &db, const JournalFilter &filter);

} // namespace JournalQueries
