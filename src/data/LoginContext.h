#pragma once

#include "Types.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// What a store works with after a login: the two databases, who is working, the mode,
// the last month-end close and the clocks. Stores are given one instead of reading the
// data module, so the demo generator, the reliability worker and the tests hand them
// exactly the world they mean.
struct LoginContext {
    QSqlDatabase server;
    QSqlDatabase local;
    TStaff Operator;
    TStaff Cashier;
    bool LocalMode = false;
    QDateTime LastCloseDate;
    // The computer the operator works at, as the journal names it; the host name when unset.
    QString Workstation;
    // The server's time and the workstation's (whole seconds); both fall back to the
    // workstation's clock when unset.
    std::function<QDateTime()> serverClock;
    std::function<QDateTime()> clientClock;
    // Set when serverClock asks the server itself (no replay clock): the journal then
    // reads the time with its chain head instead of sending a statement for it.
    bool serverClockIsServer = false;

    QSqlDatabase dbMain() const { return server; }
    QSqlDatabase dbLocal() const { return local; }
    // The database the shared services read: the local file after a local-mode login.
    QSqlDatabase commandDb() const { return LocalMode ? local : server; }
    QDateTime ServerNow() const;
    QDateTime ClientNow() const;
    QString workstation() const;
    // Whether the operator's stored role holds that letter (read now, so a role taken
    // away meanwhile counts).
    bool StaffHasRole(const QString &code) const;
};
