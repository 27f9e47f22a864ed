/*
 * Keeps the one program-wide data module: the server and local connections, the run-wide login
 * values, and the services windows call on them. The constructor registers the instance that DM()
 * and instance() return. Opening runs local first, then server. Each half either leaves a
 * connection with its schema installed, or it resets the handle, closes the named connection and
 * rethrows a DbError naming that database. Services read the server, or the local file in local
 * mode. An installed clock replaces both time sources, for bill stamps and for the context handed
 * to stores.
 */
#include "DataModule.h"

#include "CloseDates.h"

#include "BillNumbers.h"
#include "Connections.h"
#include "SchemaInstaller.h"
#include "DbError.h"
#include "Dialect.h"
#include "LocalTransfer.h"
#include "LocalCounters.h"
#include "Sql.h"

namespace {
// The most recently constructed module; null before any is built and after the registered one is
// destroyed.
TDM *g_instance = nullptr;
}

TDM::TDM(QObject *parent) : QObject(parent), m_lists(new SharedLists(this))
{
    // A later instance, such as one a test builds, replaces the earlier one as the target of DM()
    // and instance().
    g_instance = this;
}

TDM::~TDM()
{
    // Clears only if this is still the registered instance, so destroying an older, replaced
    // module leaves the newer one reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

TDM *TDM::instance()
{
    return g_instance;
}

TDM &DM()
{
    // Callers must have constructed a TDM before the first call.
    Q_ASSERT_X(g_instance, "DM()", "the data module has not been created");
    return *g_instance;
}

void TDM::setConnections(const QSqlDatabase &server, const QSqlDatabase &local)
{
    m_server = server;
    m_local = local;
}

void TDM::OpenDatabases()
{
    // Local comes first, so a server failure throws only after the local file is open and usable
    // for a local-mode login.
    OpenLocal();
    OpenServer();
}

void TDM::OpenServer()
{
    const ServerSettings settings = ServerSettings::load(DataFolder::iniFile());
    try {
        // Any driver other than the two supported ones is refused before a connection is tried;
        // the catch below wraps this in the server error too.
        if (settings.driver != QLatin1String("QSQLITE") && settings.driver != QLatin1String("QPSQL"))
            throw DbError(QStringLiteral("kilnbook.ini 中的数据库驱动“%1”无效，应为 QSQLITE 或 QPSQL").arg(settings.driver));
        m_server = Connections::openServer(settings, QStringLiteral("dbMain"));
        SchemaInstaller::install(m_server, SchemaInstaller::Target::Server);
    } catch (const DbError &e) {
        // Resets the handle and closes the named connection so a later EnsureOpen starts from
        // nothing; the rethrown error keeps the engine's native code.
        m_server = QSqlDatabase();
        Connections::close(QStringLiteral("dbMain"));
        throw DbError(QStringLiteral("无法打开服务器数据库：%1").arg(e.text()), e.nativeCode());
    }
}

void TDM::OpenLocal()
{
    try {
        m_local = Connections::openLocal(DataFolder::localFile(), QStringLiteral("dbLocal"));
        SchemaInstaller::install(m_local, SchemaInstaller::Target::Local);
    } catch (const DbError &e) {
        m_local = QSqlDatabase();
        Connections::close(QStringLiteral("dbLocal"));
        throw DbError(QStringLiteral("无法打开本地数据库文件 %1：%2").arg(DataFolder::localFile(), e.text()), e.nativeCode());
    }
}

void TDM::EnsureOpen(bool localMode)
{
    // Opens only what is not yet open, so calling this on each login reopens nothing that already
    // works.
    if (!m_local.isOpen())
        OpenLocal();
    if (!localMode && !m_server.isOpen())
        OpenServer();
}

bool TDM::StaffHasRole(const QString &code) const
{
    // An empty code is never a role. Otherwise the check is a substring test on the ROLE text,
    // e.g. code "A" matches role text "AB".
    if (code.isEmpty())
        return false;
    const QVariant role = Sql::scalar(commandDb(), QStringLiteral("SELECT ROLE FROM STAFF WHERE ID = :STFID"),
                                      {{QStringLiteral("STFID"), Operator.StfID}});
    return role.toString().contains(code);
}

QString TDM::GetSysParam(const QString &code) const
{
    // Always asks the server, even in local mode; a missing parameter reads as empty text.
    const QVariant v = Sql::scalar(m_server, QStringLiteral("SELECT VALUE1 FROM SYSPARAM WHERE PRMCODE = :CUSCODE"),
                                   {{QStringLiteral("CUSCODE"), code}});
    return v.toString();
}

QString TDM::NextBillNo(const QString &headerTable) const
{
    if (!LocalMode)
        return BillNumbers::nextNumber(m_server, headerTable);
    // Local mode: the highest local number, or, in an empty local table, the next
    // value of the local counter; then plus one.
    if (const auto top = BillNumbers::highestNumber(m_local, headerTable))
        return QString::number(*top + 1);
    // Example: with no local bill yet and counter text " 1000 ", the next number is 1001; blank or
    // non-numeric text throws.
    const QString text = NextLocalCounter(m_local, headerTable);
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("本地单号计数器缺失，请先设置本地初始单号"));
    return QString::number(n + 1);
}

QDateTime TDM::ClientNow() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Drops milliseconds, e.g. 10:15:30.742 becomes 10:15:30, so stamps match the whole-second
    // text that is stored.
    return now.addMSecs(-now.time().msec());
}

QDateTime TDM::ServerNow() const
{
    // In local mode or under a replay clock the server is not asked; otherwise each call runs a
    // query.
    if (LocalMode || m_clock)
        return ClientNow();
    return Dialect::readDate(Sql::scalar(m_server, QStringLiteral("SELECT %1").arg(Dialect::nowExpr(m_server))));
}

LoginContext TDM::context() const
{
    LoginContext c;
    c.server = m_server;
    c.local = m_local;
    c.Operator = Operator;
    c.Cashier = Cashier;
    c.LocalMode = LocalMode;
    c.LastCloseDate = LastCloseDate;
    c.Workstation = Workstation;
    // The clocks as they are now: a replay's clock, else the workstation's and the server's.
    c.clientClock = m_clock;
    if (m_clock)
        c.serverClock = m_clock;
    else if (!LocalMode) {
        // The lambda holds its own copy of the server handle taken when the context was built.
        c.serverClock = [server = m_server] {
            return Dialect::readDate(Sql::scalar(server, QStringLiteral("SELECT %1").arg(Dialect::nowExpr(server))));
        };
        // Lets the journal take the time read with its head instead of calling this clock.
        c.serverClockIsServer = true;
    }
    return c;
}

QDateTime TDM::ReadLastCloseDate() const
{
    const QDateTime last = CloseDates::latestClose(m_server);
    // With no close on record, about 27 years before now, so every bill date falls after the last
    // close.
    return last.isValid() ? last : ServerNow().addDays(-10000);
}

void TDM::RefreshBaseData()
{
    m_lists->refresh(m_server, m_local, !LocalMode);
    if (LocalMode) {
        // Offline: what the last base-data download copied into the local file.
        LastCloseDate = Dialect::readDate(LocalParam(m_local, QStringLiteral("LastCloseDate")));
        Company.ComName = LocalParam(m_local, QStringLiteral("ComName"));
        Company.ComAddr = LocalParam(m_local, QStringLiteral("ComAddr"));
        Company.ComTel = LocalParam(m_local, QStringLiteral("ComTel"));
        Company.ComEmail = LocalParam(m_local, QStringLiteral("ComEmail"));
        Company.ReportName = LocalParam(m_local, QStringLiteral("ReportName"));
        return;
    }
    LastCloseDate = ReadLastCloseDate();
    Company.ComName = GetSysParam(QStringLiteral("ComName"));
    Company.ComAddr = GetSysParam(QStringLiteral("ComAddr"));
    Company.ComTel = GetSysParam(QStringLiteral("ComTel"));
    Company.ComEmail = GetSysParam(QStringLiteral("ComEmail"));
    Company.ReportName = GetSysParam(QStringLiteral("ReportName"));
}
