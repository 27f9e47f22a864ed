/*
 * Runs the PostgreSQL client programs pg_dump and pg_restore, looked up on the executable search
 * path, against the server the DataFiles settings name. It also opens one short SQL connection to
 * count other sessions. dump and restore build the connection arguments and hand them to run,
 * which passes the password through PGPASSWORD and turns a missing program, a failed start, a
 * timeout or a failed exit into a BackupError carrying the tool's error output. archiveProblem
 * calls pg_restore directly, with no connection settings, to read an archive back, and reports
 * missing programs with the same text as missingTools.
 */
#include "PgTools.h"

#include "BackupError.h"
#include "DbError.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace PgTools {

namespace {

// Three hours in milliseconds: 3*60*60*1000 = 10,800,000, which still fits an int. Both a tool run
// and an archive check wait this long before giving up.
constexpr int kToolTimeoutMs = 3 * 60 * 60 * 1000;

// An empty result means the program is not on the search path, and every caller treats that as a
// missing tool.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QStringList connectionArgs(const ServerSettings &s)
{
    // --no-password makes the tools fail instead of waiting at a prompt when no password is
    // supplied, since nothing answers their terminal. --username is added only when the settings
    // name a user, so an empty user leaves the choice to the tool.
    QStringList args{QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                     QStringLiteral("--no-password")};
    if (!s.user.isEmpty())
        args << QStringLiteral("--username") << s.user;
    return args;
}

// Runs a tool to its end; its error output becomes the message of a failure.
void run(const char *name, const QStringList &args, const DataFiles &files)
{
    const QString program = tool(name);
    if (program.isEmpty())
        throw BackupError(missingTools());
    // Starts from the whole system environment so PATH and any PG variables already set still
    // reach the tool. PGPASSWORD is added only for a non-empty password.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    try {
        const QString password = Connections::readPasswordFile(files.server.passwordFile);
        if (!password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), password);
    } catch (const DbError &e) {
        // Reading the password file can fail with a DbError. Rethrowing it as a BackupError lets
        // callers of dump and restore catch a single type.
        throw BackupError(e.text());
    }
    // Limits only the connection attempt, to 10 seconds, apart from the three-hour limit on the
    // whole run.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        throw BackupError(QStringLiteral("无法启动 %1：%2").arg(program, p.errorString()));
    // With standard input closed at once, a tool that tries to read input sees end of file instead
    // of waiting forever.
    p.closeWriteChannel();
    if (!p.waitForFinished(kToolTimeoutMs)) {
        // After a timeout the child is killed and then waited for, so the QProcess is not
        // destroyed while the process is still running.
        p.kill();
        p.waitForFinished();
        throw BackupError(QStringLiteral("%1 未能在规定时间内完成").arg(QString::fromLatin1(name)));
    }
    // A crash counts as a failure just like a non-zero exit code. When the error output is empty,
    // the exit code is reported instead.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        throw BackupError(QStringLiteral("%1 失败：%2").arg(QString::fromLatin1(name), err.isEmpty() ? QStringLiteral("退出码 %1").arg(p.exitCode()) : err));
    }
}

} // namespace

// Both programs are looked up on each call, so the message names only those not found, for example
// just pg_restore.
QString missingTools()
{
    QStringList missing;
    for (const char *name : {"pg_dump", "pg_restore"})
        if (tool(name).isEmpty())
            missing << QString::fromLatin1(name);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("找不到 PostgreSQL 的工具 %1：请在本机安装 postgresql-client 软件包，且其版本不低于服务器的版本")
        .arg(missing.join(QStringLiteral("、")));
}

void dump(const DataFiles &files, const QString &archive)
{
    QStringList args = connectionArgs(files.server);
    // After the run the archive's existence is checked as well, so a zero exit code alone does not
    // count as success.
    args << QStringLiteral("--format=custom") << QStringLiteral("--file") << archive << QStringLiteral("--dbname")
         << files.server.database;
    run("pg_dump", args, files);
    if (!QFileInfo(archive).isFile())
        throw BackupError(QStringLiteral("pg_dump 没有写出备份文件 %1").arg(archive));
}

QString archiveProblem(const QString &archive)
{
    if (!QFileInfo(archive).isFile())
        return QStringLiteral("文件 %1 不存在").arg(archive);
    const QString program = tool("pg_restore");
    if (program.isEmpty())
        return missingTools();
    // Reading the whole archive, data included, is the check: the table of contents
    // alone says nothing about the rows behind it.
    QProcess p;
    // The SQL text rebuilt from the archive is discarded. Only the exit status and the error
    // output decide the result.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, {QStringLiteral("--file=-"), archive});
    // Failing to start or running past the limit is reported as "could not check", kept apart from
    // a damaged archive.
    if (!p.waitForStarted() || !p.waitForFinished(kToolTimeoutMs))
        return QStringLiteral("无法检查备份文件 %1").arg(archive);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 已损坏：%2").arg(archive, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return {};
}

int otherSessions(const DataFiles &files)
{
    // A fresh UUID in the connection name keeps this temporary connection from clashing with any
    // other named connection in the process.
    const QString name = QStringLiteral("kbSessions-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int count = 0;
    try {
        QSqlDatabase db = Connections::openServer(files.server, name);
        QSqlQuery q(db);
        // pg_backend_pid() leaves out this query's own session, so 0 means nobody else is
        // connected to the same database.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()")))
            throw DbError::fromSql(q.lastError());
        q.next();
        count = q.value(0).toInt();
    } catch (const DbError &e) {
        // The named connection is closed on the failure path and on the normal path alike, and the
        // DbError leaves as a BackupError.
        Connections::close(name);
        throw BackupError(QStringLiteral("无法连接服务器数据库：%1").arg(e.text()));
    }
    Connections::close(name);
    return count;
}

void restore(const DataFiles &files, const QString &archive)
{
    QStringList args = connectionArgs(files.server);
    // --clean with --if-exists drops each object before recreating it, without failing on objects
    // that are absent. --single-transaction with --exit-on-error rolls everything back at the
    // first error. --no-owner and --no-privileges skip the source server's owners and grants.
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--single-transaction")
         << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << QStringLiteral("--dbname") << files.server.database << archive;
    run("pg_restore", args, files);
}

} // namespace PgTools
