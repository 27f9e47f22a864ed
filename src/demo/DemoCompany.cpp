/*
 * Builds a demo company in a new server database. It refuses to run when any bill or master table
 * already has rows, and it relaxes commit durability on its own two connections. It then writes
 * master data, months of trade, production and plant records in a fixed order, all from one seeded
 * random generator, and finally copies PRODSTOCK to the local database. Progress lines carry the
 * seconds elapsed since make began. MakeDemoCompany sets the data folder, opens the databases,
 * turns failures into an exit code and closes both named connections.
 */
#include "DemoCompany.h"

#include "Connections.h"
#include "DataModule.h"
#include "DbError.h"
#include "DemoError.h"
#include "DemoMasterData.h"
#include "DemoPlant.h"
#include "DemoProduction.h"
#include "DemoRandom.h"
#include "DemoTrade.h"
#include "LocalTransfer.h"
#include "Sql.h"

#include <QDateTime>

namespace {

double secondsSince(qint64 startMs)
{
    return double(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;
}

} // namespace

// scale is moved into the member, since the object keeps its own copy.
DemoCompany::DemoCompany(TDM &dm, DemoScale scale, quint64 seed) : m_dm(dm), m_scale(std::move(scale)), m_seed(seed) {}

double DemoCompany::elapsed() const
{
    return secondsSince(m_startMs);
}

void DemoCompany::say(const QString &line) const
{
    // Does nothing without an onProgress; otherwise appends the elapsed time with one decimal,
    // such as "(12.3 s)".
    if (onProgress)
        onProgress(QStringLiteral("demo: %1  (%2 s)").arg(line).arg(elapsed(), 0, 'f', 1));
}

void DemoCompany::refuseFilledDatabase() const
{
    // The bill tables are checked first, then the master tables. The first table with rows is
    // named in the refusal, and the Refused kind becomes exit code 2.
    for (const char *table : {"BILLSELLP", "BILLORDERP", "BILLPRODOUTP", "TBILLINP", "BILLPAY", "TBILLPAYOUT"})
        if (Sql::scalar(m_dm.dbMain(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt() > 0)
            throw DemoError(QStringLiteral("服务器数据库中已经有单据（%1），演示数据只能建在新的数据库中。").arg(QString::fromLatin1(table)),
                            DemoError::Kind::Refused);
    for (const char *table : {"PRODUCT", "CUSTOMER"})
        if (Sql::scalar(m_dm.dbMain(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt() > 0)
            throw DemoError(QStringLiteral("服务器数据库中已经有基础数据（%1），演示数据只能建在新的数据库中。").arg(QString::fromLatin1(table)),
                            DemoError::Kind::Refused);
}

// Only this run's own connections: a crash of the generator may lose the company, which
// is simply made again; the stores' transactions stay as they are.
void DemoCompany::speedUpConnections() const
{
    for (const QSqlDatabase &db : {m_dm.dbMain(), m_dm.dbLocal()}) {
        // Not prepared: PostgreSQL cannot prepare a SET.
        Sql::runScript(db, db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("SET synchronous_commit = off")
                                                                      : QStringLiteral("PRAGMA synchronous = OFF"));
    }
}

void DemoCompany::make()
{
    // The clock starts before the checks, so every progress line counts from the start of make.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    refuseFilledDatabase();
    speedUpConnections();
    // One generator is passed to every stage in turn, so the order of the stages below is part of
    // the sequence each stage draws.
    DemoRandom rnd(m_seed);

    say(QStringLiteral("%1 company, seed %2: master data").arg(m_scale.name).arg(m_seed));
    const DemoMasters masters = DemoMasterData::write(m_dm.dbMain(), m_dm.dbLocal(), m_scale, rnd);
    // Switches the shared TDM to the server and to the generated clerk and cashier, then reloads
    // its base data, before the trade stages are given the same TDM.
    m_dm.LocalMode = false;
    m_dm.Operator = masters.clerk;
    m_dm.Cashier = masters.cashier;
    m_dm.RefreshBaseData();
    say(QStringLiteral("master data: %1 products, %2 customers, %3 suppliers, %4 hauliers, %5 staff logins")
            .arg(masters.products.size()).arg(masters.customers.size()).arg(masters.suppliers.size())
            .arg(masters.hauliers.size()).arg(DemoMasterData::logins().size()));

    DemoTrade trade(m_dm, m_scale, masters, rnd);
    int dayNo = 0;
    // Large companies report every day; smaller ones every tenth day. The current date is always
    // reported, so with every = 10 days 1 to 9 stay quiet unless one of them is today.
    const int every = m_scale.sellBills >= 10000 ? 1 : 10;
    trade.onDay = [&](const QDate &day, const DemoTrade::Counts &c) {
        if (++dayNo % every != 0 && day != QDate::currentDate())
            return;
        say(QStringLiteral("trade %1: sales %2 (%3 lines), shipped %4, receipts %5 (%6 lines), orders %7, closes %8")
                .arg(day.toString(Qt::ISODate)).arg(c.sales).arg(c.salesLines).arg(c.shipped).arg(c.receipts)
                .arg(c.receiptLines).arg(c.orders).arg(c.closes));
    };
    say(QStringLiteral("trade over %1 months").arg(m_scale.months));
    trade.run();
    const DemoTrade::Counts &c = trade.counts();
    say(QStringLiteral("sales %1 bills / %2 lines: shipped %3, undone %4, voided %5, modified %6, paid later %7, "
                       "amounts corrected %8, entered into the accounts %9")
            .arg(c.sales).arg(c.salesLines).arg(c.shipped).arg(c.undone).arg(c.voidedSales).arg(c.modified)
            .arg(c.paymentsConfirmed).arg(c.amountsCorrected).arg(c.enteredAccounts));
    say(QStringLiteral("orders %1: converted %2, voided %3; receipts %4 / %5 lines: keeper %6, finance %7")
            .arg(c.orders).arg(c.converted).arg(c.voidedOrders).arg(c.receipts).arg(c.receiptLines)
            .arg(c.keeperConfirmed).arg(c.financeConfirmed));
    say(QStringLiteral("adjustments %1, customer receipts %2, supplier payments %3, month-end closes %4")
            .arg(c.adjustments).arg(c.customerReceipts).arg(c.supplierPayments).arg(c.closes));

    // Production and plant records are both dated today.
    const DemoProduction::Counts p = DemoProduction::write(m_dm, masters, rnd, QDate::currentDate());
    say(QStringLiteral("intake bills %1 / %2 lines, grading lines %3").arg(p.intakeBills).arg(p.intakeLines).arg(p.gradingLines));
    const DemoPlant::Counts plant = DemoPlant::write(m_dm, masters, rnd, QDate::currentDate());
    say(QStringLiteral("material receipts %1, issues %2, press readings %3, pay-sheet rows %4")
            .arg(plant.materialReceipts).arg(plant.materialIssues).arg(plant.pressReadings).arg(plant.salaryRows));

    // The workstation's copy of the stock follows the trade.
    if (!SyncBaseData(m_dm.dbMain(), m_dm.dbLocal(), QStringLiteral("PRODSTOCK")))
        throw DemoError(QStringLiteral("无法把库存复制到本地数据库。"));
    say(QStringLiteral("local stock copy refreshed"));
}

// Returns 0 on success, 2 when the database already holds data, and 1 on any other demo or
// database error.
int MakeDemoCompany(const QString &dataDir, const DemoScale &scale, quint64 seed,
                    const std::function<void(const QString &line)> &out)
{
    auto say = [&](const QString &line) {
        if (out)
            out(line);
    };
    int code = 0;
    {
        // The data folder is set before the TDM is constructed and before its databases are
        // opened.
        DataFolder::setPath(dataDir);
        TDM dm;
        DemoCompany company(dm, scale, seed);
        // The company's progress goes through the same say, so both its lines and the final line
        // reach out only when out is set.
        company.onProgress = say;
        try {
            dm.OpenDatabases();
            company.make();
            say(QStringLiteral("demo: done %1 in %2 s").arg(scale.name).arg(company.elapsed(), 0, 'f', 1));
        } catch (const DemoError &e) {
            say(QStringLiteral("demo: %1").arg(e.text()));
            code = e.kind() == DemoError::Kind::Refused ? 2 : 1;
        } catch (const DbError &e) {
            say(QStringLiteral("demo: 数据库错误：%1").arg(e.text()));
            code = 1;
        }
    }
    Connections::close(QStringLiteral("dbMain"));
    Connections::close(QStringLiteral("dbLocal"));
    return code;
}
