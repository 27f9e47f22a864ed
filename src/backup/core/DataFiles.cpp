#include "DataFiles.h"

#include <QDir>
#include <QFileInfo>

DataFiles DataFiles::of(const QString &dataDir)
{
    DataFiles f;
    f.dataDir = QDir(dataDir).absolutePath();
    f.server = ServerSettings::load(QDir(f.dataDir).filePath(QStringLiteral("kilnbook.ini")));
    return f;
}

QString DataFiles::serverFile() const
{
    if (serverIsPostgres())
        return {};
    // The same rule the connection follows: a relative name lives in the data folder.
    const QString name = server.database.isEmpty() ? QStringLiteral("kilnbook.db") : server.database;
    return QDir::cleanPath(QDir(dataDir).absoluteFilePath(name));
}

QString DataFiles::localFile() const
{
    return QDir(dataDir).absoluteFilePath(QStringLiteral("local.db"));
}
