#pragma once

#include <QString>

class QTextStream;

// `kilnbook-launcher --move-to-server --data-dir DIR --target-ini FILE`: the move without
// a window, for a script or a terminal. Prints one line per stage and per table (rows,
// seconds, rows per second); a terminal also sees the table's rows go up. Returns the
// process exit code: 0 moved, 1 refused or failed (the reason on err).
int RunMoveCommand(const QString &dataDir, const QString &targetIni, QTextStream &out, QTextStream &err);
