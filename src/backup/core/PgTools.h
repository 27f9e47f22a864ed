#pragma once

#include "DataFiles.h"

#include <QString>

// The PostgreSQL server is copied and restored by the engine's own tools, run against
// the server kilnbook.ini names; the password goes to them from the password file
// through the environment, never on a command line.
namespace PgTools {

// What is missing to run pg_dump and pg_restore; empty when both are there.
QString missingTools();

// Writes a custom-format archive of the server database. Throws BackupError.
void dump(const DataFiles &files, const QString &archive);

// Reads an archive's table of contents. Empty when it is readable, otherwise why not.
QString archiveProblem(const QString &archive);

// Sessions of other programs connected to the server database. Throws BackupError.
int otherSessions(const DataFiles &files);

// Replaces the server database's objects with the archive's in one transaction, so a
// failure leaves the database as it was. Throws BackupError.
void restore(const DataFiles &files, const QString &archive);

} // namespace PgTools
