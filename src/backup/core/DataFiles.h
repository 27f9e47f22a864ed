#pragma once

#include "Connections.h"

#include <QString>

// The files a data folder's databases live in, as kilnbook.ini names them.
struct DataFiles {
    QString dataDir;
    ServerSettings server;

    static DataFiles of(const QString &dataDir);

    bool serverIsPostgres() const { return server.isPostgres(); }
    // The embedded server database (empty on PostgreSQL).
    QString serverFile() const;
    QString localFile() const;
};
