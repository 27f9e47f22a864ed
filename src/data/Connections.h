#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the data lives: the data folder holds kilnbook.ini, the embedded server file and
// the workstation's local file. `--data-dir DIR` chooses it; otherwise the platform's
// application data location.
namespace DataFolder {
QString path();
void setPath(const QString &dir);
QString iniFile();          // kilnbook.ini
QString embeddedServerFile(); // default server database when no PostgreSQL is configured
QString localFile();        // the workstation's local file
} // namespace DataFolder

// The [Server] group of kilnbook.ini.
struct ServerSettings {
    QString driver = QStringLiteral("QSQLITE"); // QSQLITE or QPSQL
    QString database;     // SQLite: file (relative to the data folder); PostgreSQL: database name
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString passwordFile; // a file holding the password; never the password itself

    static ServerSettings load(const QString &iniFile);
    void save(const QString &iniFile) const;
    bool isPostgres() const { return driver == QLatin1String("QPSQL"); }
};

namespace Connections {

// How long an SQLite statement waits for another workstation's write before it fails.
constexpr int kSqliteBusyTimeoutMs = 30000;

// Opens (or creates) an SQLite file: WAL journal, busy timeout, and the server's own
// functions when it serves as the server database. Throws DbError.
QSqlDatabase openSqlite(const QString &file, const QString &connectionName, bool asServer);

// Opens the server database the settings describe. Throws DbError.
QSqlDatabase openServer(const ServerSettings &s, const QString &connectionName);
// The session settings of a server connection: the windows' (short reads and writes) or
// the report worker's (long reads).
enum class Session { Interactive, Reports };
void applyServerSession(const QSqlDatabase &db, Session kind = Session::Interactive);

// Opens the workstation's local file. Throws DbError.
QSqlDatabase openLocal(const QString &file, const QString &connectionName);

void close(const QString &connectionName);

// The password kept in a password file (relative to the data folder); empty for no file.
// Throws DbError.
QString readPasswordFile(const QString &file);

} // namespace Connections
