#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// The press readings of a shift (BILLPRSCNT): one row per day, work group and press,
// with the counters at the start and end of the shift and the strokes between them.
// A row is known by that key; the store checks and computes at save time from the
// values it is given, whatever order the fields were typed in.
class PressCountStore
{
public:
    explicit PressCountStore(const LoginContext &context);

    // The fields that must be filled, in the order they are checked, and the refusal of each.
    static const QStringList &requiredFields();
    static QString missingText(const QString &field);
    // The name a field is refused by ("接班压机次数必须是整数！").
    static QString fieldTitle(const QString &field);

    // A value as typed into a field: whole counters within the integer range, numbers
    // not negative and within the cell limit. Empty stays empty (null).
    static QString checkValue(const QString &field, QVariant &value);

    // Saves a new row (originalKey empty) or the row stored under originalKey (the
    // CNTDATE, SHIFT and PRSNO it was read with). The date is kept as the day; the strokes
    // are ENDCNT - LASTCNT. Refusals name the field to fix.
    Outcome save(QVariantMap row, const QVariantMap &originalKey = {});
    Outcome remove(const QVariantMap &key);

    // The rows of one day, in date, work-group and press order, with the recorder's
    // and the product kind's names (CntStfNm, ProdKindNm).
    static QString daySql();
    // The presses with the product kind each presses by default (PRSNO, PRODKINDID).
    static QString pressListSql();
    static QVariantMap dayBinds(const QDate &day);

private:
    QString keyText(const QVariantMap &row) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
};
