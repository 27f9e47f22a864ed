/*
 * Prepares a data folder on first start. run() makes the folder and a settings file, opens the
 * server connection and installs its schema, and adds an administrator when no staff row carries
 * role A. It then installs the local database, optionally builds demo data, and writes the
 * Initialized flag. Database errors are caught and rethrown as SetupError with a readable message.
 * Because the flag is written last, a run that throws or is abandoned leaves isInitialized()
 * false, so set-up can be repeated. The server connection lives in m_server and is closed in the
 * destructor or before the demo data is made.
 */
#include "FirstRunSetup.h"

#include "Connections.h"
#include "DbError.h"
#include "DemoCompany.h"
#include "Passwords.h"
#include "Pinyin.h"
#include "RowWriter.h"
#include "SchemaInstaller.h"
#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kServerConnection = QStringLiteral("launcher-server");
const QString kLocalConnection = QStringLiteral("launcher-local");
// Every role letter the program knows, so the first administrator can open everything.
const QString kAdminRoles = QStringLiteral("ABCDEFHZ");
const QString kAdminName = QStringLiteral("系统管理员");
constexpr int kStaffNumberWidth = 10; // STAFF.NUMCODE

} // namespace

FirstRunSetup::FirstRunSetup(const QString &dataDir)
{
    DataFolder::setPath(dataDir);
    // The path is read back from DataFolder, so m_dataDir is the same path DataFolder uses.
    m_dataDir = DataFolder::path();
}

FirstRunSetup::~FirstRunSetup()
{
    // The handle is released first, because Qt can remove a named connection cleanly only when no
    // QSqlDatabase still refers to it.
    m_server = QSqlDatabase();
    Connections::close(kServerConnection);
}

QString FirstRunSetup::flagFile(const QString &dataDir)
{
    return QDir(dataDir).absoluteFilePath(QStringLiteral("QELTA.ini"));
}

bool FirstRunSetup::isInitialized(const QString &dataDir)
{
    QSettings ini(flagFile(dataDir), QSettings::IniFormat);
    // A missing file or key reads as 0, which means not initialized.
    return ini.value(QStringLiteral("QELTA/Initialized"), 0).toInt() != 0;
}

void FirstRunSetup::progress(int percent) const
{
    if (onProgress)
        onProgress(percent);
}

// Returns false, without marking the folder initialized, only when an administrator is needed and
// askAdmin is absent or gives nothing. Every other failure throws.
bool FirstRunSetup::run(const std::function<std::optional<AdminAccount>()> &askAdmin)
{
    progress(0);
    prepareServer();
    if (needsAdministrator()) {
        const std::optional<AdminAccount> admin = askAdmin ? askAdmin() : std::nullopt;
        if (!admin)
            return false;
        createAdministrator(*admin);
    }
    progress(70);
    prepareLocal();
    if (withDemoData && withDemoData())
        makeDemoData();
    markInitialized();
    return true;
}

void FirstRunSetup::makeDemoData()
{
    // The demo opens the folder as the program does, with connections of its own.
    m_server = QSqlDatabase();
    Connections::close(kServerConnection);
    QStringList lines;
    // The last reported line is kept to explain a failure.
    const int code = MakeDemoCompany(m_dataDir, DemoScale::trial(), 1, [&](const QString &line) {
        lines << line;
        if (onDemoProgress)
            onDemoProgress(line);
    });
    // Refused: a set-up repeated after a failure finds the company already there.
    if (code != 0 && code != 2)
        throw SetupError(QStringLiteral("无法建立演示数据：%1").arg(lines.isEmpty() ? QString() : lines.last()));
    progress(95);
}

void FirstRunSetup::prepareServer()
{
    if (!QDir().mkpath(m_dataDir))
        throw SetupError(QStringLiteral("无法建立数据文件夹 %1").arg(m_dataDir));
    const QString ini = DataFolder::iniFile();
    // An existing settings file is never overwritten; only a missing one gets defaults naming the
    // embedded server file.
    if (!QFileInfo::exists(ini)) {
        ServerSettings embedded;
        embedded.database = QFileInfo(DataFolder::embeddedServerFile()).fileName();
        embedded.save(ini);
        // The file's existence after saving is the check that the write worked.
        if (!QFileInfo::exists(ini))
            throw SetupError(QStringLiteral("无法写入 %1").arg(ini));
    }
    const ServerSettings settings = ServerSettings::load(ini);
    // The data layer would only say that the driver is unavailable; name the file to fix.
    if (settings.driver != QLatin1String("QSQLITE") && settings.driver != QLatin1String("QPSQL"))
        throw SetupError(QStringLiteral("%1 中的数据库驱动 \"%2\" 无法识别。可用的驱动：QSQLITE（内置数据库）、QPSQL（PostgreSQL 服务器）。")
                             .arg(ini, settings.driver));
    progress(10);

    try {
        m_server = Connections::openServer(settings, kServerConnection);
    } catch (const DbError &e) {
        throw SetupError(QStringLiteral("无法打开服务器数据库：%1").arg(e.text()));
    }
    progress(20);
    try {
        SchemaInstaller::install(m_server, SchemaInstaller::Target::Server);
    } catch (const DbError &e) {
        throw SetupError(QStringLiteral("无法建立服务器数据库的表：%1").arg(e.text()));
    }
    progress(50);
}

bool FirstRunSetup::needsAdministrator() const
{
    try {
        // Any staff row whose ROLE contains A counts, whatever its ISACTIVE. An empty table always
        // needs an administrator.
        QSqlQuery q = Sql::exec(m_server, QStringLiteral("SELECT ROLE FROM STAFF"));
        while (q.next())
            if (q.value(0).toString().contains(u'A'))
                return false;
        return true;
    } catch (const DbError &e) {
        throw SetupError(QStringLiteral("无法读取员工表：%1").arg(e.text()));
    }
}

QString FirstRunSetup::adminProblem(const AdminAccount &admin)
{
    const QString number = admin.number.trimmed();
    if (number.isEmpty())
        return QStringLiteral("系统管理员的工号不能为空。");
    // The limit applies after trimming: "  123  " is three characters.
    if (number.size() > kStaffNumberWidth)
        return QStringLiteral("系统管理员的工号最多 %1 个字符。").arg(kStaffNumberWidth);
    if (admin.password.trimmed().isEmpty())
        return QStringLiteral("系统管理员的密码不能为空。");
    // An empty string means the account is acceptable.
    return {};
}

void FirstRunSetup::createAdministrator(const AdminAccount &admin)
{
    if (const QString problem = adminProblem(admin); !problem.isEmpty())
        throw SetupError(problem);
    const QString number = admin.number.trimmed();
    try {
        // Two rows with one number would lock both people out of the login.
        if (Sql::scalar(m_server, QStringLiteral("SELECT COUNT(*) FROM STAFF WHERE NUMCODE = :NO"), {{"NO", number}}).toInt() > 0)
            throw SetupError(QStringLiteral("工号 %1 已被其他员工使用，请换一个工号。").arg(number));
        // COALESCE gives 1 for an empty table; with a highest ID of 5 the new one is 6.
        const int id = Sql::scalar(m_server, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM STAFF")).toInt();
        RowWriter::insert(m_server, QStringLiteral("STAFF"),
                          {{QStringLiteral("ID"), id}, {QStringLiteral("NUMCODE"), number}, {QStringLiteral("NAME"), kAdminName},
                           {QStringLiteral("PYCODE"), PinyinInitials(kAdminName)},
                           {QStringLiteral("PSW"), Passwords::hash(admin.password.trimmed())},
                           {QStringLiteral("ROLE"), kAdminRoles}, {QStringLiteral("ISACTIVE"), 1}});
    } catch (const DbError &e) {
        throw SetupError(QStringLiteral("无法建立系统管理员：%1").arg(e.text()));
    }
}

void FirstRunSetup::prepareLocal()
{
    const QString file = DataFolder::localFile();
    try {
        SchemaInstaller::install(Connections::openLocal(file, kLocalConnection), SchemaInstaller::Target::Local);
    } catch (const DbError &e) {
        // The local connection is closed on the failure path too, before the error is rethrown.
        Connections::close(kLocalConnection);
        throw SetupError(QStringLiteral("无法建立本地数据库 %1：%2").arg(file, e.text()));
    }
    Connections::close(kLocalConnection);
    progress(90);
}

void FirstRunSetup::markInitialized()
{
    QSettings ini(flagFile(m_dataDir), QSettings::IniFormat);
    ini.setValue(QStringLiteral("QELTA/Initialized"), 1);
    // Syncing before reading status() catches a failed write here, rather than silently when the
    // object is destroyed.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw SetupError(QStringLiteral("无法写入 %1").arg(ini.fileName()));
    progress(100);
}

QString ReadAdminPasswordFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw SetupError(QStringLiteral("无法读取系统管理员的密码文件 %1：%2").arg(file, f.errorString()));
    // Trimming drops a trailing newline, so it never becomes part of the password.
    return QString::fromUtf8(f.readAll()).trimmed();
}
