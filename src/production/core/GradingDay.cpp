/*
 * Builds the reads of the grading window for one day and product. Intake lines and their sums
 * share one filter on bill date and product. Grading lines and the day's header row are found
 * through the day code from GradingStore::dayCode, not by date range. The totals go through row,
 * which always returns a list of the asked width. The list queries feed the product and position
 * drop-downs.
 */
#include "GradingDay.h"

#include "Dialect.h"
#include "GradingStore.h"
#include "Sql.h"

#include <QSqlQuery>

namespace GradingDay {

namespace {

// A half-open range: DFROM is the day at 00:00 and DTO the next day at 00:00, so a bill at 23:59
// is included and one at the following midnight is not.
QVariantMap dayBinds(const QDate &day, int invId)
{
    return {{QStringLiteral("DFROM"), Dialect::bindDate(QDateTime(day, QTime(0, 0)))},
            {QStringLiteral("DTO"), Dialect::bindDate(QDateTime(day.addDays(1), QTime(0, 0)))},
            {QStringLiteral("INVID"), invId}};
}

// Shared by intakeLines and intakeTotals so the list and its sums filter alike; the leading
// space-free FROM relies on the select text ending in a space.
const QString kIntakeFrom = QStringLiteral(
    "FROM BILLPRODINP P JOIN BILLPRODINC C ON P.BILLNO = C.BILLNO "
    "WHERE P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO AND C.INVID = :INVID ");

// Always exactly columns values: when the query returns no row, each is a null QVariant.
QVariantList row(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds, int columns)
{
    QSqlQuery q = Sql::exec(db, sql, binds);
    QVariantList out;
    const bool found = q.next();
    for (int i = 0; i < columns; ++i)
        out << (found ? q.value(i) : QVariant());
    return out;
}

} // namespace

QueryStatement intakeLines(const QDate &day, int invId)
{
    QueryStatement s;
    s.base = QStringLiteral("SELECT P.BILLNO, P.BILLDATE, P.WORKGRP, C.SNO, C.FIRSTQTY, C.SECONDQTY, C.THIRDQTY, "
                            "C.FOURTHQTY ") + kIntakeFrom;
    s.binds = dayBinds(day, invId);
    // Grouped by work group, then in time and bill order, then by line number within a bill.
    s.order = QStringLiteral("ORDER BY P.WORKGRP, P.BILLDATE, P.BILLNO, C.SNO");
    return s;
}

QVariantList intakeTotals(const QSqlDatabase &db, const QDate &day, int invId)
{
    return row(db,
               QStringLiteral("SELECT SUM(C.FIRSTQTY), SUM(C.SECONDQTY), SUM(C.THIRDQTY), SUM(C.FOURTHQTY) ") + kIntakeFrom,
               dayBinds(day, invId), 4);
}

QueryStatement gradingLines(const QDate &day, int invId)
{
    QueryStatement s;
    s.base = QStringLiteral("SELECT SNO, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY, POS FROM BILLPRODCLSC "
                            "WHERE BILLNO = :BILLNO AND INVID = :INVID ");
    // Grading lines are keyed by the day code and product, so any bill time within the day maps to
    // the same record.
    s.binds = {{QStringLiteral("BILLNO"), GradingStore::dayCode(day)}, {QStringLiteral("INVID"), invId}};
    s.order = QStringLiteral("ORDER BY SNO");
    return s;
}

QVariantList gradingTotals(const QSqlDatabase &db, const QDate &day, int invId)
{
    return row(db,
               QStringLiteral("SELECT SUM(FIRSTQTY), SUM(SECONDQTY), SUM(THIRDQTY) FROM BILLPRODCLSC "
                              "WHERE BILLNO = :BILLNO AND INVID = :INVID"),
               {{QStringLiteral("BILLNO"), GradingStore::dayCode(day)}, {QStringLiteral("INVID"), invId}}, 3);
}

QString keeperName(const QSqlDatabase &db, const QDate &day)
{
    // LEFT JOIN keeps the header even when BILLER matches no staff row; toString().trimmed() then
    // yields an empty name.
    return Sql::scalar(db,
                       QStringLiteral("SELECT S.NAME FROM BILLPRODCLSP P LEFT JOIN STAFF S ON S.ID = P.BILLER "
                                      "WHERE P.BILLNO = :BILLNO"),
                       {{QStringLiteral("BILLNO"), GradingStore::dayCode(day)}})
        .toString()
        .trimmed();
}

bool hasRecord(const QSqlDatabase &db, const QDate &day)
{
    // True when at least one header row carries the day code.
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BILLPRODCLSP WHERE BILLNO = :BILLNO"),
                       {{QStringLiteral("BILLNO"), GradingStore::dayCode(day)}})
               .toInt() > 0;
}

} // namespace GradingDay

namespace GradingDay {

QString productListSql()
{
    // In SQL, concatenating a null gives null, so COALESCE keeps SHOWN filled when SPEC is null.
    return QStringLiteral("SELECT ID, NUMCODE, NAME, SPEC, RTRIM(NUMCODE) || ' ' || RTRIM(NAME) || ' ' || "
                          "RTRIM(COALESCE(SPEC, '')) AS SHOWN FROM PRODUCT ORDER BY NUMCODE");
}

QString positionListSql()
{
    return QStringLiteral("SELECT NUMCODE, NAME FROM STOREPOS ORDER BY NUMCODE");
}

} // namespace GradingDay
