#pragma once

#include "Backups.h"
#include "DataFiles.h"

#include <QString>
#include <functional>

// Puts a copy back in place of the data folder's databases. The current files are moved
// aside, not deleted, until the restored ones are in place and pass the check; a journal
// in the data folder records how far it got, so a restore cut off at any point is
// finished or undone by recover() before the databases are next opened.
namespace Restore {

// Called after each step that changes a file, with the step's name: a test stops the
// process there to see that recover() always leaves whole data.
using StepHook = std::function<void(const QString &step)>;

// The caller has closed its own connections to the databases. Throws BackupError, with
// the current data as it was, when the copy is damaged or from the other engine, when
// another program holds the databases open, or when a step fails.
void run(const DataFiles &files, const BackupEntry &entry, const Backups::Progress &progress = {},
         const StepHook &hook = {});

// Finishes a restore that reached its commit, undoes one that did not. Returns true
// when there was one. Throws BackupError when a file cannot be moved back.
bool recover(const QString &dataDir);

// The journal file of a data folder.
QString journalFile(const QString &dataDir);

} // namespace Restore
