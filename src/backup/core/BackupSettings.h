#pragma once

#include <QString>

// The [Backup] group of kilnbook.ini: where the copies go and how many daily copies
// are kept. A relative folder is taken inside the data folder.
struct BackupSettings {
    static constexpr int kDefaultKeep = 14;

    QString folder;        // absolute
    int keep = kDefaultKeep;

    static BackupSettings load(const QString &dataDir);
    void save(const QString &dataDir) const;
};
