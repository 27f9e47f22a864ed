#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

// The whole result of one SELECT, read at once: its fields and rows.
struct RowSet {
    QSqlRecord record;
    std::vector<QVariantList> rows;
};

namespace Sql {

// Runs a SELECT with its :NAME parameters bound and reads every row. Throws DbError.
// On PostgreSQL the statement goes over the connection's own libpq handle as one
// parameterised statement, a single round trip: the driver's way (PREPARE, EXECUTE,
// DEALLOCATE, then a result per row) costs three round trips and a result object per
// row, which is most of the time a short list takes. Values come back as the driver
// gives them, except timestamps, which come as the text the server sends
// ("2026-11-13 08:30:00"), as SQLite stores them: parsing every one into a local
// QDateTime costs more than reading the row, and only shown rows need it.
RowSet select(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds = {});
// The first column of the first row (a count), or an invalid QVariant when there is no row.
QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds = {});

// ":NAME" placeholders as "$1", "$2" … (a name used twice gets one number), skipping
// quoted text and "::" casts; names gets the placeholder names in number order.
QString numberedPlaceholders(const QString &sql, QStringList *names);

} // namespace Sql
