#pragma once

#include <QList>
#include <QString>
#include <functional>

// Moving an installation that runs on the embedded database onto a PostgreSQL server:
// every table copied into an empty database, checked, and the data folder switched.
//
// The whole load is one PostgreSQL transaction, committed only after the check, so a
// move that fails or is killed leaves the target as empty as it found it. The embedded
// file is only read, under its write lock, so nobody changes it while it is copied and
// it stays usable as it was. The data folder's kilnbook.ini changes last, in one rename.
namespace ServerMove {

struct Request {
    QString dataDir;   // the installation to move
    QString targetIni; // a kilnbook.ini whose [Server] group names the PostgreSQL database
};

struct TableProgress {
    QString table;
    qint64 rows = 0;  // copied so far
    qint64 total = 0; // rows of the table in the embedded file
    double rowsPerSecond = 0;
    bool done = false;
    qint64 allRows = 0;   // rows of every table to move
    qint64 allCopied = 0; // rows of every table copied so far, this one included
};

struct Report {
    QList<TableProgress> tables;
    qint64 rows = 0;
    double seconds = 0;     // the whole move
    double copySeconds = 0; // the COPY of the rows alone
    QString backupIni;      // the data folder's former kilnbook.ini, kept under this name
};

struct Callbacks {
    // What the move is doing now, in words for the operator.
    std::function<void(const QString &stage)> onStage;
    // A table's copy has begun, advanced or ended.
    std::function<void(const TableProgress &)> onTable;
};

// Moves the installation. Throws DbError with the reason when the move is refused or
// fails; the embedded installation is then unchanged and the target empty. A callback
// that throws stops the move the same way.
Report run(const Request &request, const Callbacks &callbacks = {});

// The embedded database file of a data folder, as its kilnbook.ini names it. Throws
// DbError when the folder already uses a server or the file is missing.
QString embeddedFile(const QString &dataDir);

// The name the former kilnbook.ini is kept under: "kilnbook.ini.embedded-<when>".
QString backupPrefix();

} // namespace ServerMove
