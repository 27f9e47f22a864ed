/*
 * Streams one SQLite table into PostgreSQL through COPY and checks that the copy matches. copy
 * reads each row with the SQLite API and converts every value to the form the server column
 * stores. Sink writes that same converted value to the COPY writer and to a TableDigest, so the
 * digest describes exactly what was sent. serverDigest reads the table back with COPY and digests
 * each field in the same canonical kind, so the two digests can be compared. Both sides take the
 * column order from selectSql.
 */
#include "TableCopy.h"

#include "DbError.h"
#include "Dialect.h"
#include "PgCopy.h"
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace TableCopy {

namespace {

using Schema::Type;

// The column order here is the order copy sends values in and serverDigest pairs fields with
// columns.
QString selectSql(const QString &table, const QList<Schema::Column> &columns)
{
    QStringList names;
    for (const Schema::Column &c : columns)
        names << c.name;
    return QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table);
}

bool isInteger(Type t) { return t == Type::SmallInt || t == Type::Integer; }
// Decimal columns are treated as doubles both when sent and when read back.
bool isFloating(Type t) { return t == Type::Float || t == Type::Decimal; }

// "yyyy-MM-dd HH:mm:ss", the form the program stores; anything else is parsed first.
bool isStoredDateForm(const char *s, int size)
{
    // Checks only the layout: 19 characters, '-' at positions 4 and 7, a space at 10, ':' at 13
    // and 16, digits everywhere else. The values are not checked, so a month of 13 passes.
    if (size != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const char c = s[i];
        const bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == ' ' : (i == 13 || i == 16) ? c == ':' : (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// Writes and digests values in the form PostgreSQL keeps them.
struct Sink {
    PgCopy::Writer &out;
    TableDigest &digest;
    // 64 bytes holds any qint64 in decimal (at most 20 characters) and the shortest form of any
    // double.
    char num[64];

    void integer(qint64 v)
    {
        const auto r = std::to_chars(num, num + sizeof num, v);
        out.plain(num, r.ptr - num);
        digest.addInt(v);
    }
    void floating(double v)
    {
        // The shortest text that reads back as the very same double.
        if (std::isnan(v))
            out.plain("NaN", 3);
        else if (std::isinf(v))
            v > 0 ? out.plain("Infinity", 8) : out.plain("-Infinity", 9);
        else {
            const auto r = std::to_chars(num, num + sizeof num, v);
            out.plain(num, r.ptr - num);
        }
        // The digest gets the double itself, not the text, so serverDigest must parse the server's
        // text back to the same value to match.
        digest.addDouble(v);
    }
    void text(const char *s, int size)
    {
        out.text(s, size);
        digest.addText(s, size);
    }
};

// The order of checks matters. NULL is handled first for every type. Whole-number floats in
// integer columns become integers, and numbers in floating columns become doubles. Blobs go out as
// bytes, dates are normalised, and everything else goes out as text.
void copyValue(Sink &sink, sqlite3_stmt *st, int i, const Schema::Column &c, const QString &table, qint64 row)
{
    const int kind = sqlite3_column_type(st, i);
    if (kind == SQLITE_NULL) {
        sink.out.null();
        sink.digest.addNull();
        return;
    }
    if (isInteger(c.type) && kind == SQLITE_INTEGER)
        return sink.integer(sqlite3_column_int64(st, i));
    if (isInteger(c.type) && kind == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(st, i);
        // A whole number stored as a float is that number; a fraction is left for
        // the server to refuse with its reason.
        if (v == std::floor(v) && std::abs(v) < 9.0e15)
            return sink.integer(qint64(v));
        return sink.floating(v);
    }
    // An integer stored in a floating column is sent and digested as a double, so it matches the
    // double parsed back from the server.
    if (isFloating(c.type) && (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT))
        return sink.floating(sqlite3_column_double(st, i));
    if (c.type == Type::Blob) {
        const char *b = static_cast<const char *>(sqlite3_column_blob(st, i));
        const int size = sqlite3_column_bytes(st, i);
        sink.out.bytes(b, size);
        sink.digest.addBytes(b, size);
        return;
    }
    // sqlite3_column_text is called before sqlite3_column_bytes so that the size is that of the
    // UTF-8 text.
    const char *s = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    const int size = sqlite3_column_bytes(st, i);
    if (c.type == Type::DateTime) {
        // Text already in the stored form is sent unchanged. Other text goes through
        // Dialect::readDate and is written back with Dialect::dateText. A non-text value, such as
        // a number in a date column, gets an invalid date and throws with the table, the row
        // counted from 1, the column and the raw text.
        if (kind == SQLITE_TEXT && isStoredDateForm(s, size)) {
            sink.out.plain(s, size);
            sink.digest.addText(s, size);
            return;
        }
        const QString raw = QString::fromUtf8(s, size);
        const QDateTime dt = kind == SQLITE_TEXT ? Dialect::readDate(raw) : QDateTime();
        if (!dt.isValid())
            throw DbError(QStringLiteral("表 %1 第 %2 行的 %3 不是日期：“%4”").arg(table).arg(row).arg(c.name, raw));
        const QByteArray stored = Dialect::dateText(dt).toUtf8();
        sink.out.plain(stored.constData(), stored.size());
        sink.digest.addText(stored.constData(), stored.size());
        return;
    }
    // Text columns, and text where a number belongs (the server refuses it, naming the
    // table, the line and the column).
    sink.text(s, size);
}

qint64 parseInt(const PgCopy::Field &f)
{
    qint64 v = 0;
    // Reads the server's decimal text; when no number can be read, v stays 0.
    std::from_chars(f.data, f.data + f.size, v);
    return v;
}

double parseDouble(const PgCopy::Field &f)
{
    double v = 0;
    // from_chars also reads the NaN and Infinity spellings that Sink::floating writes.
    std::from_chars(f.data, f.data + f.size, v);
    return v;
}

int hexDigit(char c)
{
    // Lowercases letters with | 0x20, so 'B' and 'b' both give 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

} // namespace

qint64 count(const QSqlDatabase &source, const QString &table)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
    SqliteStatement st(sqliteHandle(source), sql);
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        throw st.error();
    return sqlite3_column_int64(st.get(), 0);
}

TableDigest copy(const QSqlDatabase &source, const QSqlDatabase &target, const QString &table,
                 const QList<Schema::Column> &columns, const Progress &progress)
{
    const QString sql = selectSql(table, columns);
    SqliteStatement st(sqliteHandle(source), sql);
    QStringList names;
    for (const Schema::Column &c : columns)
        names << c.name;
    PgCopy::Writer out(target, table, names);
    TableDigest digest(int(columns.size()));
    // The num buffer starts zeroed; integer and floating overwrite it for each value.
    Sink sink{out, digest, {}};
    const int n = int(columns.size());
    qint64 row = 0;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        ++row;
        for (int i = 0; i < n; ++i)
            copyValue(sink, st.get(), i, columns.at(i), table, row);
        out.endRow();
        digest.endRow();
        // Progress is reported every 16384 rows, and once more after finish with the final total.
        if (progress && row % 16384 == 0)
            progress(row);
    }
    // Any result other than SQLITE_DONE ends the copy with the statement's error before finish, so
    // no partial COPY is completed.
    if (rc != SQLITE_DONE)
        throw st.error();
    out.finish();
    if (progress)
        progress(row);
    return digest;
}

TableDigest serverDigest(const QSqlDatabase &target, const QString &table, const QList<Schema::Column> &columns)
{
    TableDigest digest(int(columns.size()));
    QByteArray bytes;
    // Each callback gets one row's fields, and each must be digested in the same kind that copy
    // used for that column.
    PgCopy::read(target, selectSql(table, columns), [&](const QList<PgCopy::Field> &fields) {
        if (fields.size() != columns.size())
            throw DbError(QStringLiteral("读回表 %1 时列数不符").arg(table));
        for (int i = 0; i < fields.size(); ++i) {
            const PgCopy::Field &f = fields.at(i);
            const Type type = columns.at(i).type;
            if (f.null)
                digest.addNull();
            else if (isInteger(type))
                digest.addInt(parseInt(f));
            else if (isFloating(type))
                digest.addDouble(parseDouble(f));
            else if (type == Type::Blob) {
                // "\x" then two hex digits per byte.
                bytes.resize(qMax<qsizetype>(0, (f.size - 2) / 2));
                // The bytea text comes in hex form: "\x0aff" has size 6 and gives the two bytes
                // 0x0a and 0xff. The buffer is reused from row to row.
                for (qsizetype k = 0; k < bytes.size(); ++k)
                    bytes[k] = char(hexDigit(f.data[2 + 2 * k]) * 16 + hexDigit(f.data[3 + 2 * k]));
                digest.addBytes(bytes.constData(), bytes.size());
            } else
                digest.addText(f.data, f.size);
        }
        digest.endRow();
    });
    return digest;
}

} // namespace TableCopy
