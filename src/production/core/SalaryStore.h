#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// The monthly pay sheet of a department (BILLSALARY): one row per month, department and
// worker. Rows are generated from the active staff, typed by the clerk and their amounts
// derived on every save.
class SalaryStore
{
public:
    explicit SalaryStore(const LoginContext &context);

    // The first day of the month a date falls in, at midnight: how a month is stored.
    static QDateTime monthOf(const QDate &day);
    // To the nearest whole yuan, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static double roundYuan(double amount);
    // The columns the clerk types, and those derived from them.
    static const QStringList &enteredColumns();
    static const QStringList &derivedColumns();
    // Derives every amount of a row (empty counts as 0) at a deposit rate in percent.
    static void derive(QVariantMap &row, double depositRatePct);

    // Adds every active worker of the department without a row for the month; a second
    // run, here or at another workstation, adds nobody twice. The outcome counts the rows
    // added; with none, a notice says so.
    Outcome generate(int depId, const QDate &month);
    // Saves the typed columns of one worker's row with its derived amounts.
    Outcome save(int depId, const QDate &month, int stfId, const QVariantMap &typed, double depositRatePct);
    Outcome removeRow(int depId, const QDate &month, int stfId);
    Outcome removeAll(int depId, const QDate &month);

    // The sheet of a department and month, in sheet order, with the worker's and the
    // work kind's names.
    static QString sheetSql();

private:
    QVariantMap key(int depId, const QDate &month, int stfId) const;
    QString keyText(int depId, const QDate &month, int stfId = 0) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
};
