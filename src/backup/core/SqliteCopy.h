#pragma once

#include <QString>
#include <functional>

// One SQLite file, copied while other connections keep reading and writing it, and the
// check that a copy is whole.
namespace SqliteCopy {

// Pages copied so far and pages in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies `source` to `dest` (which must not exist) with the online backup API. The copy
// is one snapshot of the source: a read transaction is held across the steps, so
// writers carry on and the copy never restarts. The copy is left in rollback-journal
// mode, a single self-contained file. Throws BackupError; `dest` is removed then.
void copy(const QString &source, const QString &dest, const Progress &progress = {});

// Runs PRAGMA integrity_check on a file opened read-only. Empty when the file is a
// whole SQLite database holding `requiredTable` (if given), otherwise what is wrong.
QString problem(const QString &file, const QString &requiredTable = {});

// Checkpoints and switches the file out of WAL mode, which SQLite allows only to the
// last connection: false (nothing changed) when another connection, of this process
// or another one, holds the file open.
bool takeAlone(const QString &file, QString *why);

} // namespace SqliteCopy
