/*
 * Implements the per-engine helpers. The engine is picked by driver name: QPSQL is PostgreSQL and
 * anything else is SQLite. Each helper returns either a value to bind or a SQL fragment for that
 * engine. Dates are written as fixed "yyyy-MM-dd HH:mm:ss" text and read back through a fast
 * fixed-position parser, with Qt's general parsers as fallbacks. The remaining helpers build
 * expressions for now, day and date-time text, bill-number values, and the start of a write
 * transaction.
 */
#include "Dialect.h"

#include <QSqlDriver>

namespace Dialect {

static const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QVariant bindDate(const QDateTime &dt)
{
    // An invalid date binds a string-typed null rather than an invalid QVariant, so the parameter
    // still carries a type.
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return dt.toString(kDateFormat);
}

QVariant bindDate(const QDate &d)
{
    // A date binds as its midnight, i.e. with time 00:00:00.
    return bindDate(d.isValid() ? d.startOfDay() : QDateTime());
}

QString dateText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(kDateFormat) : QString();
}

// The form the program stores, "yyyy-MM-dd HH:mm:ss" (anything may follow), read
// without the general parser, which costs several times more; invalid for any other
// text.
static QDateTime storedForm(const QString &s)
{
    // Needs at least 19 characters with the separators at offsets 4, 7, 10, 13 and 16; trailing
    // text is ignored.
    if (s.size() < 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return {};
    int parts[6];
    // Start offsets of year, month, day, hour, minute and second; the year has four digits, the
    // rest have two.
    static const int at[6] = {0, 5, 8, 11, 14, 17};
    for (int p = 0; p < 6; ++p) {
        int n = 0;
        const int width = p == 0 ? 4 : 2;
        for (int i = at[p]; i < at[p] + width; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            n = n * 10 + (c - u'0');
        }
        parts[p] = n;
    }
    const QDate d(parts[0], parts[1], parts[2]);
    const QTime t(parts[3], parts[4], parts[5]);
    // Digits that form no real date or time, such as month 13 or second 60, give an invalid
    // result.
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

QDateTime readDate(const QVariant &v)
{
    // Null or invalid values read as an invalid date-time.
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    if (const QDateTime stored = storedForm(s); stored.isValid())
        return stored;
    // Fallbacks in order: the stored format on the first 19 characters, ISO with milliseconds,
    // plain ISO, then the date part alone at start of day. Text none of them accepts stays
    // invalid.
    QDateTime dt = QDateTime::fromString(s.left(19), kDateFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QString nowExpr(const QSqlDatabase &db)
{
    // SQLite's localtime matches the workstation clock; LOCALTIMESTAMP(0) gives PostgreSQL's local
    // time with no fractional seconds.
    return isSqlite(db) ? QStringLiteral("datetime('now','localtime')")
                        : QStringLiteral("LOCALTIMESTAMP(0)");
}

QString dayTextExpr(const QSqlDatabase &db, const QString &column)
{
    // SQLite keeps the stored text, whose first ten characters are the day.
    return isSqlite(db) ? QStringLiteral("substr(%1,1,10)").arg(column)
                        : QStringLiteral("to_char(%1,'YYYY-MM-DD')").arg(column);
}

QString dateTimeTextExpr(const QSqlDatabase &db, const QString &column)
{
    return isSqlite(db) ? column : QStringLiteral("to_char(%1,'YYYY-MM-DD HH24:MI:SS')").arg(column);
}

QString billNoValueExpr(Engine engine, const QString &column)
{
    if (engine == Engine::SQLite) {
        // The GLOBs accept text that starts with a digit and contains no non-digit. The 18-digit
        // limit keeps the cast within a 64-bit integer. Example: " 0042 " gives 42, "12A" gives
        // -1, and blank text gives -1.
        return QStringLiteral(
                   "(CASE WHEN %1 IS NULL THEN NULL"
                   " WHEN trim(%1) GLOB '[0-9]*' AND trim(%1) NOT GLOB '*[^0-9]*' AND length(trim(%1)) <= 18"
                   " THEN CAST(trim(%1) AS INTEGER) ELSE -1 END)")
            .arg(column);
    }
    // The pattern allows surrounding whitespace and 1 to 18 digits, so it gives the same values as
    // the SQLite form.
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL"
                          " WHEN %1 ~ '^\\s*[0-9]{1,18}\\s*$' THEN CAST(trim(%1) AS BIGINT)"
                          " ELSE -1 END)")
        .arg(column);
}

QString billNoValueExpr(const QSqlDatabase &db, const QString &column)
{
    return billNoValueExpr(engineOf(db), column);
}

QString beginWriteSql(const QSqlDatabase &db)
{
    return isSqlite(db) ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString lockReadSuffix(const QSqlDatabase &db)
{
    return isSqlite(db) ? QString() : QStringLiteral(" FOR UPDATE");
}

} // namespace Dialect
