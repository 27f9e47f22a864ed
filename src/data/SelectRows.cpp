/*
 * Runs a SELECT and reads its whole result into a RowSet. On SQLite it goes through QSqlQuery. On
 * PostgreSQL, numberedPlaceholders turns :NAME into $n, each bound value becomes a Param in text
 * or binary form, and one PQexecParams call returns the text result. Each cell of that result is
 * converted by its column's type oid. typeOf supplies the field types of the record and the types
 * of null cells, so both agree with the non-null values of the same column. A failed PostgreSQL
 * statement becomes a DbError that carries the server's message and SQLSTATE.
 */
#include "SelectRows.h"

#include "DbError.h"
#include "Dialect.h"
#include "PgCopy.h"
#include "Sql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QTime>
#include <cmath>
#include <libpq-fe.h>
#include <memory>

namespace Sql {

namespace {

// Placeholder names are ASCII words, as the Qt drivers read them.
bool nameChar(QChar c)
{
    // Only ASCII letters, digits and underscore continue a name, so ":ID)" yields the name "ID".
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Type ids of the server's built-in types (pg_type.oid).
enum : Oid {
    // Only these oids get a typed conversion. Every other type, timestamps and text among them,
    // falls through to a string.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700,
};

// Used both for the record's fields and for typed nulls, so a null cell has the same type as the
// other cells in its column.
QMetaType typeOf(Oid oid)
{
    switch (oid) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kInt8:
        return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kOid:
        return QMetaType::fromType<int>();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QMetaType::fromType<double>();
    case kDate:
        return QMetaType::fromType<QDate>();
    case kTime:
    case kTimeTz:
        return QMetaType::fromType<QTime>();
    case kBytea:
        return QMetaType::fromType<QByteArray>();
    default: // text of every kind, timestamps included
        return QMetaType::fromType<QString>();
    }
}

// exact is true only for NUMERIC columns. Under HighPrecision a NUMERIC comes back as its unparsed
// text, so no digits are lost. FLOAT4 and FLOAT8 columns always become a double.
QVariant numeric(const char *text, QSql::NumericalPrecisionPolicy policy, bool exact)
{
    if (exact && policy == QSql::HighPrecision)
        return QString::fromLatin1(text);
    bool ok = false;
    double d = QByteArray::fromRawData(text, qstrlen(text)).toDouble(&ok);
    if (!ok) {
        if (qstricmp(text, "NaN") == 0)
            d = qQNaN();
        else if (qstricmp(text, "Infinity") == 0)
            d = qInf();
        else if (qstricmp(text, "-Infinity") == 0)
            d = -qInf();
        else
            return {};
    }
    // The conversion truncates, so "12.75" comes back as 12 under either integer policy.
    if (exact && policy == QSql::LowPrecisionInt64)
        return qlonglong(d);
    if (exact && policy == QSql::LowPrecisionInt32)
        return int(d);
    return d;
}

QVariant cell(const PGresult *res, int row, int col, QSql::NumericalPrecisionPolicy policy)
{
    const Oid oid = PQftype(res, col);
    // Checked before PQgetvalue, because a null comes back as an empty string that would otherwise
    // parse as 0 or an empty date.
    if (PQgetisnull(res, row, col))
        return QVariant(typeOf(oid), nullptr);
    const char *v = PQgetvalue(res, row, col);
    switch (oid) {
    case kBool:
        // In text format the server sends booleans as "t" or "f".
        return v[0] == 't';
    case kInt8:
        return QByteArray::fromRawData(v, qstrlen(v)).toLongLong();
    case kInt2:
    case kInt4:
    case kOid:
        return QByteArray::fromRawData(v, qstrlen(v)).toInt();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return numeric(v, policy, oid == kNumeric);
    case kDate:
        return QDate::fromString(QString::fromLatin1(v), Qt::ISODate);
    case kTime:
    case kTimeTz:
        return QTime::fromString(QString::fromLatin1(v), Qt::ISODate);
    case kBytea: {
        size_t len = 0;
        // PQunescapeBytea decodes the text form into a buffer that libpq allocates. The bytes are
        // copied into the QByteArray before PQfreemem releases that buffer.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &len);
        QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(len));
        PQfreemem(raw);
        return bytes;
    }
    default:
        // The length comes from PQgetlength instead of the terminating null.
        return QString::fromUtf8(v, PQgetlength(res, row, col));
    }
}

// A bound value as the text the server parses for the parameter's type; a null is sent
// as SQL NULL. Byte arrays go as binary.
struct Param {
    // The text or raw bytes sent for one parameter. null sends SQL NULL, and binary sets format 1
    // for this parameter only.
    QByteArray data;
    bool null = false;
    bool binary = false;
};

Param param(const QVariant &value)
{
    const QVariant v = bindable(value);
    Param p;
    // Both an invalid and a null QVariant become SQL NULL.
    if (!v.isValid() || v.isNull()) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.data = v.toBool() ? "true" : "false";
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            p.data = "NaN";
        else if (std::isinf(d))
            p.data = d > 0 ? "Infinity" : "-Infinity";
        else
            p.data = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    }
    case QMetaType::QDate:
        p.data = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QTime:
        p.data = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDateTime:
        // Sent without a zone, as local wall-clock text.
        p.data = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        // Raw bytes are sent in binary format, so no bytea escaping is needed.
        p.binary = true;
        break;
    default:
        p.data = v.toString().toUtf8();
    }
    return p;
}

RowSet selectPostgres(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    PGconn *conn = PgCopy::connection(db);
    QStringList names;
    const QByteArray text = numberedPlaceholders(sql, &names).toUtf8();
    std::vector<Param> params;
    params.reserve(size_t(names.size()));
    // Values are ordered by the numbers numberedPlaceholders assigned. A bind is looked up as "ID"
    // first and then as ":ID", and an unmatched name binds NULL.
    for (const QString &name : names) {
        auto it = binds.constFind(name);
        if (it == binds.constEnd())
            it = binds.constFind(u':' + name);
        params.push_back(param(it == binds.constEnd() ? QVariant() : it.value()));
    }
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    for (const Param &p : params) {
        // libpq reads the length only for binary parameters. Text ones are read up to their
        // terminating null.
        values.push_back(p.null ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    // Parameter types are left to the server, which infers them as it does for PREPARE.
    std::unique_ptr<PGresult, void (*)(PGresult *)> res(
        PQexecParams(conn, text.constData(), int(params.size()), nullptr, values.data(), lengths.data(), formats.data(), 0),
        PQclear);
    // A null result, which libpq returns when it cannot build one, is handled like a fatal error,
    // and its message comes from the connection instead.
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
        const QString message = QString::fromUtf8(res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn)).trimmed();
        // An empty message is replaced by a generic one, and a missing SQLSTATE becomes an empty
        // string.
        throw DbError(message.isEmpty() ? QStringLiteral("数据库错误") : message, QString::fromLatin1(state ? state : ""), sql);
    }
    RowSet out;
    const int cols = PQnfields(res.get());
    for (int c = 0; c < cols; ++c)
        out.record.append(QSqlField(QString::fromUtf8(PQfname(res.get(), c)), typeOf(PQftype(res.get(), c))));
    const int rows = PQntuples(res.get());
    // Read once from the connection and applied to every NUMERIC and float cell.
    const QSql::NumericalPrecisionPolicy policy = db.numericalPrecisionPolicy();
    out.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << cell(res.get(), r, c, policy);
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace

// Example: "SELECT :A, :B, :A, x::int, ':C'" becomes "SELECT $1, $2, $1, x::int, ':C'", and names
// receives [A, B].
QString numberedPlaceholders(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // In 'it''s' the second quote closes the string and the third reopens it, so nothing
            // between them is scanned for placeholders.
            if (c == quote)
                quote = QChar(); // a doubled quote closes and reopens at once
            out += c;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        // In "x::int" the first colon is followed by a colon, which is not a name character, and
        // the second is preceded by one. Neither starts a placeholder.
        if (c == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n && nameChar(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && nameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype at = names->indexOf(name);
            if (at < 0) {
                names->append(name);
                at = names->size() - 1;
            }
            // A name seen before reuses its position, and the numbers start at 1 as PostgreSQL
            // expects.
            out += u'$' + QString::number(at + 1);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

RowSet select(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    if (!Dialect::isSqlite(db))
        return selectPostgres(db, sql, binds);
    // The SQLite path reads the driver's values unchanged, and the field types come from the
    // query's own record.
    QSqlQuery q = exec(db, sql, binds);
    RowSet out;
    out.record = q.record();
    const int cols = out.record.count();
    while (q.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << q.value(c);
        out.rows.push_back(std::move(row));
    }
    return out;
}

QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    const RowSet set = select(db, sql, binds);
    // An empty result, or a row with no columns, gives an invalid QVariant instead of an
    // out-of-range read.
    return set.rows.empty() || set.rows.front().isEmpty() ? QVariant() : set.rows.front().front();
}

} // namespace Sql
