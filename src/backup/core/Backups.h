#pragma once

#include "BackupSettings.h"
#include "DataFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One copy in the backup folder: a folder named by the time it was taken, holding the
// server database (an SQLite file or a pg_dump archive) and the workstation's local file.
struct BackupEntry {
    QString path;
    QDateTime taken;
    bool automatic = false;
    bool postgres = false; // the server part is a pg_dump archive
    qint64 bytes = 0;

    QString serverPart() const;
    QString localPart() const;
};

namespace Backups {

// The names of the parts inside a copy.
QString serverFileName(bool postgres);
QString localFileName();

// Percent done and what is being done.
using Progress = std::function<void(int percent, const QString &step)>;

// Copies the server database and the local file into a new copy named by `now`, checks
// both, and only then gives the copy its name; afterwards the automatic copies beyond
// settings.keep are removed. A failure throws BackupError and leaves every existing
// copy as it was.
BackupEntry make(const DataFiles &files, const BackupSettings &settings, bool automatic, const QDateTime &now,
                 const Progress &progress = {});

// The copies in a folder, newest first.
QList<BackupEntry> list(const QString &folder);

// Removes the oldest automatic copies so that `keep` remain; manual copies stay.
// Returns the folders removed.
QStringList rotate(const QString &folder, int keep);

// True when no automatic copy was taken on `day`.
bool dailyDue(const QString &folder, QDate day);

// Checks every part of a copy. Empty when it is whole, otherwise what is wrong.
QString problem(const BackupEntry &entry);

} // namespace Backups
