/*
 * Implements the clocks, the workstation name and the role check of LoginContext. Both clocks are
 * cut to whole seconds, and the server clock falls back to the client clock.
 */
#include "LoginContext.h"

#include "Sql.h"

#include <QSysInfo>

namespace {

QDateTime wholeSeconds(const QDateTime &t)
{
    // Subtracts the millisecond part, so 10:00:05.730 becomes 10:00:05.
    return t.addMSecs(-t.time().msec());
}

} // namespace

QDateTime LoginContext::ClientNow() const
{
    return wholeSeconds(clientClock ? clientClock() : QDateTime::currentDateTime());
}

QDateTime LoginContext::ServerNow() const
{
    return serverClock ? wholeSeconds(serverClock()) : ClientNow();
}

QString LoginContext::workstation() const
{
    return Workstation.isEmpty() ? QSysInfo::machineHostName() : Workstation;
}

bool LoginContext::StaffHasRole(const QString &code) const
{
    if (code.isEmpty())
        return false;
    const QVariant role = Sql::scalar(commandDb(), QStringLiteral("SELECT ROLE FROM STAFF WHERE ID = :STFID"),
                                      {{QStringLiteral("STFID"), Operator.StfID}});
    return role.toString().contains(code);
}
