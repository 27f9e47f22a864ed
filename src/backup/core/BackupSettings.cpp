/*
 * Reads and writes the Backup group of kilnbook.ini in the data folder through QSettings. load
 * falls back to defaults for a missing or unusable value, and save writes both keys and syncs the
 * file at once.
 */
#include "BackupSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QString iniOf(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("kilnbook.ini"));
}
} // namespace

BackupSettings BackupSettings::load(const QString &dataDir)
{
    QSettings ini(iniOf(dataDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Backup"));
    BackupSettings s;
    QString folder = ini.value(QStringLiteral("Folder")).toString().trimmed();
    if (folder.isEmpty())
        folder = QStringLiteral("backup");
    // A missing or blank Folder gives "<data folder>/backup". An absolute path is only cleaned, so
    // "/srv/copies/../bk" becomes "/srv/bk".
    s.folder = QFileInfo(folder).isAbsolute() ? QDir::cleanPath(folder) : QDir(dataDir).absoluteFilePath(folder);
    bool ok = false;
    // A Keep that is missing, not a number, or below 1 leaves kDefaultKeep (14).
    const int keep = ini.value(QStringLiteral("Keep")).toInt(&ok);
    // Fewer than one copy would delete the copy just made.
    if (ok && keep >= 1)
        s.keep = keep;
    return s;
}

void BackupSettings::save(const QString &dataDir) const
{
    QSettings ini(iniOf(dataDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Backup"));
    ini.setValue(QStringLiteral("Folder"), folder);
    ini.setValue(QStringLiteral("Keep"), keep);
    ini.endGroup();
    ini.sync();
}
