/*
 * Builds what each move test needs. A trial demo company is generated once per process into a
 * static temporary folder. Each fixture copies those files into its own temporary folder and
 * creates a uniquely named, empty PostgreSQL database through an admin connection to the cluster's
 * postgres database. The constructor runs in a fixed order: copy the data, name the target,
 * recreate it, then write the target's kilnbook.ini. The destructor closes every "fixture-"
 * connection before dropping the database.
 */
#include "MoveFixture.h"

#include "DemoCompany.h"
#include "Passwords.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUuid>
#include <stdexcept>

namespace {

// Per-process sequence, so two fixtures created in one process under the same pid still get
// different database names.
int g_counter = 0;

// The admin connection goes to the postgres database because PostgreSQL cannot drop a database
// from a session connected to it. A missing or non-numeric KB_PG_PORT gives 0 from toInt, so the
// check below catches both cases.
ServerSettings adminSettings()
{
    ServerSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = qEnvironmentVariable("KB_PG_HOST");
    s.port = qEnvironmentVariable("KB_PG_PORT").toInt();
    s.user = qEnvironmentVariable("KB_PG_USER");
    s.database = QStringLiteral("postgres");
    if (s.host.isEmpty() || s.port == 0)
        throw std::runtime_error("the move needs the PostgreSQL test cluster: KB_PG_HOST and KB_PG_PORT (scripts/test sets them)");
    return s;
}

// Copies only the files directly in the folder, without recursion. QFile::copy never overwrites,
// so the destination is expected to be fresh.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!QFile::copy(f, to + u'/' + it.fileName()))
            throw std::runtime_error("cannot copy the trial company");
    }
}

} // namespace

// The static locals make the company once per program, and the folder is removed when the program
// exits. A caller always gets the same path.
QString MoveFixture::trialFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        // Set before MakeDemoCompany so the company's passwords are made at this cost.
        Passwords::setCost(Passwords::Cost::Minimal);
        const QString folder = dir.filePath(QStringLiteral("trial"));
        QStringList lines;
        // The log lines are collected only to be quoted in the exception if generation fails.
        if (MakeDemoCompany(folder, DemoScale::trial(), 1, [&](const QString &l) { lines << l; }) != 0)
            throw std::runtime_error(("the trial company was not made: " + lines.join(u'\n')).toStdString());
        // Embedded with a kilnbook.ini naming the file, as the launcher's set-up leaves it.
        ServerSettings embedded;
        embedded.database = QStringLiteral("kilnbook.db");
        embedded.save(folder + QStringLiteral("/kilnbook.ini"));
        made = true;
    }
    return dir.filePath(QStringLiteral("trial"));
}

MoveFixture::MoveFixture()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    copyFolder(trialFolder(), dataDir());

    m_target = adminSettings();
    // For example, pid 4321, the second fixture in the process and the first 8 hex digits of a
    // UUID give kbmove_4321_2_ab12cd34. The UUID part keeps names apart when a pid is reused
    // across runs.
    m_target.database = QStringLiteral("kbmove_%1_%2_%3")
                            .arg(QCoreApplication::applicationPid())
                            .arg(++g_counter)
                            .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Drops any database that is left over under the same name before creating it.
    recreateTarget();
    // The target's own kilnbook.ini, its password file named relative to it.
    QDir().mkpath(m_dir.filePath(QStringLiteral("target")));
    QFile password(m_dir.filePath(QStringLiteral("target/password")));
    if (!password.open(QIODevice::WriteOnly) || password.write("unused\n") < 0)
        throw std::runtime_error("cannot write the password file");
    // Only the written ini names the password file. m_target keeps none, and the fixture's own
    // connections use it.
    ServerSettings ini = m_target;
    ini.passwordFile = QStringLiteral("password");
    ini.save(targetIni());
}

// Connections are closed first so no open Qt handle outlives the dropped database. Errors from the
// drop are swallowed because a destructor must not throw.
MoveFixture::~MoveFixture()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("fixture-")))
            Connections::close(name);
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_target.database));
    } catch (...) {
    }
}

// The inner scope destroys the QSqlDatabase handle before the connection is removed, since Qt
// expects no live handle at removal. Every call opens a new admin connection and closes it again.
void MoveFixture::adminExec(const QString &sql) const
{
    {
        QSqlDatabase admin = Connections::openServer(adminSettings(), QStringLiteral("fixture-admin"));
        Sql::runScript(admin, sql);
    }
    Connections::close(QStringLiteral("fixture-admin"));
}

// Closes the fixture's own server connection before the forced drop. template0 is used because a
// database cannot be created with an encoding that differs from template1's unless it is made from
// template0.
void MoveFixture::recreateTarget()
{
    Connections::close(QStringLiteral("fixture-server"));
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_target.database));
    adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_target.database));
}

QSqlDatabase MoveFixture::source(const QString &name) const
{
    return Connections::openSqlite(embeddedFile(), name, true);
}

QSqlDatabase MoveFixture::server(const QString &name) const
{
    return Connections::openServer(m_target, name);
}

QByteArray MoveFixture::readFile(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file yields an empty array, so fileHash hashes empty input instead
    // of failing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray MoveFixture::fileHash(const QString &file)
{
    return QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex();
}

// Sums the pg_class rows (tables, indexes, views, sequences) and the pg_proc rows in the current
// schema. A result of 0 means the target holds nothing.
int MoveFixture::targetObjectCount() const
{
    const QSqlDatabase db = server();
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                                          " WHERE n.nspname = current_schema()")).toInt()
        + Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                                         " WHERE n.nspname = current_schema()")).toInt();
}
