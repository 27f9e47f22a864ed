#pragma once

#include <QJsonObject>
#include <QString>

// Times a figure's statements in the engine's own command-line client on the database
// they ran on, bound values written in as literals.
//  - psql: its own timer (\timing), the statements of one operation summed;
//  - sqlite3: its .timer shows whole milliseconds only, so the statements run K times
//    in one client run and the run time of an empty run (start-up, opening the file)
//    is taken off, divided by K.
// Each operation runs in a transaction that is rolled back, so a repeat finds the same
// data. The figure is the median of `runs` after a warm-up. Returns milliseconds per
// operation, or a negative number with *error set.
namespace ClientTiming {

double time(const QJsonObject &figure, int runs, QString *error);
QString clientName(const QString &engine); // "sqlite3" / "psql"

// The statement with its bound values written in as SQL literals.
QString inlineBinds(const QString &sql, const QJsonObject &binds);

} // namespace ClientTiming
