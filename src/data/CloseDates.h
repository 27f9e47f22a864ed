#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The month-end close as every bill sees it: which headers carry its stamp, the latest
// close over all of them, and the refusal for a bill dated on or before it.
namespace CloseDates {

// Header tables the close stamps (MONDATE, MONSTF).
const QStringList &stampedTables();

// The latest close over every stamped table; invalid when nothing was ever closed. A close
// that stamped no sales bill is still the latest close.
QDateTime latestClose(const QSqlDatabase &db);

// Empty when the bill date is later than the close (or there is no close); otherwise
// "单据日期不能在上次月结日期" + the close as date-time text + "之前.".
QString dateRefusal(const QDateTime &billDate, const QDateTime &lastClose);

} // namespace CloseDates
