/*
 * Turns maps of column name to value into parameterised INSERT, UPDATE and DELETE statements for
 * catalogued tables. Each name is first resolved against the schema catalogue, which fixes the
 * spelling written into the SQL and the type bindValue converts the value to, and values reach the
 * engine as bound parameters. Key maps become WHERE clauses through whereClause, whose K marks
 * never collide with the V marks of the values sharing the same binds map. Inserter does the name
 * resolution once, prepares a positional INSERT and then binds and runs it per row.
 */
#include "RowWriter.h"

#include "DbError.h"
#include "Sql.h"

#include <cmath>

namespace RowWriter {

namespace {

// Matches case-insensitively and returns the catalogue's column, so "billno" is written into the
// SQL as BILLNO; an unknown name throws.
const Schema::Column &column(const Schema::Table &t, const QString &name)
{
    for (const Schema::Column &c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw DbError(QStringLiteral("表 %1 没有字段 %2").arg(t.name, name));
}

// The type a null is given for its column; Char, VarChar and DateTime fall through to QString.
QMetaType metaTypeOf(Schema::Type type)
{
    switch (type) {
    case Schema::Type::SmallInt:
    case Schema::Type::Integer: return QMetaType::fromType<int>();
    case Schema::Type::Float:
    case Schema::Type::Decimal: return QMetaType::fromType<double>();
    case Schema::Type::Blob: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// "A = :K0 AND B IS NULL …" with the key's bindings added to binds.
QString whereClause(const Schema::Table &t, const QVariantMap &key, QVariantMap &binds)
{
    QStringList terms;
    int n = 0;
    // QVariantMap iterates in key order, so terms follow the sorted column names and only non-null
    // values take a K number: {BILLNO:"A1", BILLSTATE:null} gives "BILLNO = :K0 AND BILLSTATE IS
    // NULL", since "= NULL" would match no row.
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        const Schema::Column &c = column(t, it.key());
        if (isNull(it.value())) {
            terms << c.name + QStringLiteral(" IS NULL");
            continue;
        }
        const QString mark = QStringLiteral("K%1").arg(n++);
        terms << c.name + QStringLiteral(" = :") + mark;
        binds.insert(mark, bindValue(c, it.value()));
    }
    return terms.join(QStringLiteral(" AND "));
}

} // namespace

const Schema::Table &table(const QString &name)
{
    // The table lives in the catalogue's static list, so the returned reference stays valid for
    // the life of the program.
    if (const Schema::Table *t = Schema::find(name))
        return *t;
    throw DbError(QStringLiteral("没有表 %1").arg(name));
}

QVariant bindValue(const Schema::Column &c, const QVariant &value)
{
    if (isNull(value))
        return QVariant(metaTypeOf(c.type));
    switch (c.type) {
    case Schema::Type::DateTime:
        return Dialect::bindDate(Dialect::readDate(value));
    case Schema::Type::SmallInt:
    case Schema::Type::Integer: {
        // Whole numbers only; anything else is passed on for the engine to refuse, never
        // rounded into a different value here.
        bool ok = false;
        // A double becomes an integer only when it is whole and below 9e15, inside the range where
        // doubles hold every integer exactly: 3.0 binds as 3, while 3.5 is passed on unchanged.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            return std::trunc(d) == d && std::fabs(d) < 9e15 ? QVariant(static_cast<qlonglong>(d)) : value;
        }
        if (value.typeId() == QMetaType::QString) {
            // Blanks around a typed number are ignored, so " 42 " binds as 42.
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : value;
        }
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QVariant(n) : value;
    }
    case Schema::Type::Float:
    case Schema::Type::Decimal: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : value;
    }
    case Schema::Type::Blob:
        return value.toByteArray();
    case Schema::Type::Char:
    case Schema::Type::VarChar:
        return value.toString();
    }
    return value;
}

void insert(const QSqlDatabase &db, const QString &tableName, const QVariantMap &values)
{
    const Schema::Table &t = table(tableName);
    QStringList names, marks;
    QVariantMap binds;
    int n = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Skipping nulls also keeps the V numbers consecutive over the columns actually written.
        if (isNull(it.value()))
            continue;
        const Schema::Column &c = column(t, it.key());
        const QString mark = QStringLiteral("V%1").arg(n++);
        names << c.name;
        marks << u':' + mark;
        binds.insert(mark, bindValue(c, it.value()));
    }
    // A map holding only nulls would give an INSERT with no columns at all, so it is refused.
    if (names.isEmpty())
        throw DbError(QStringLiteral("表 %1 的新记录没有任何值").arg(t.name));
    Sql::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, names.join(u','), marks.join(u',')), binds);
}

int update(const QSqlDatabase &db, const QString &tableName, const QVariantMap &key, const QVariantMap &changes)
{
    const Schema::Table &t = table(tableName);
    if (key.isEmpty())
        throw DbError(QStringLiteral("表 %1 的修改没有条件").arg(t.name));
    if (changes.isEmpty())
        return 0;
    QStringList sets;
    QVariantMap binds;
    int n = 0;
    // Unlike insert, a null change is bound as a null typed for the column, so an update can clear
    // a column.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const Schema::Column &c = column(t, it.key());
        const QString mark = QStringLiteral("V%1").arg(n++);
        sets << c.name + QStringLiteral(" = :") + mark;
        binds.insert(mark, bindValue(c, it.value()));
    }
    const QString where = whereClause(t, key, binds);
    QSqlQuery q = Sql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t.name, sets.join(u','), where), binds);
    return q.numRowsAffected();
}

int remove(const QSqlDatabase &db, const QString &tableName, const QVariantMap &key)
{
    const Schema::Table &t = table(tableName);
    if (key.isEmpty())
        throw DbError(QStringLiteral("表 %1 的删除没有条件").arg(t.name));
    QVariantMap binds;
    const QString where = whereClause(t, key, binds);
    QSqlQuery q = Sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.name, where), binds);
    return q.numRowsAffected();
}

int clear(const QSqlDatabase &db, const QString &tableName)
{
    const Schema::Table &t = table(tableName);
    // Without a key or whereClause every row goes; the count is whatever Sql::run returns.
    return Sql::run(db, QStringLiteral("DELETE FROM %1").arg(t.name));
}

Inserter::Inserter(const QSqlDatabase &db, const QString &tableName, const QStringList &columns) : m_query(db)
{
    const Schema::Table &t = table(tableName);
    QStringList names, marks;
    for (const QString &name : columns) {
        const Schema::Column &c = column(t, name);
        // The pointers point into the catalogue's static list, built once, so they outlive the
        // Inserter.
        m_columns << &c;
        names << c.name;
        marks << QStringLiteral("?");
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, names.join(u','), marks.join(u','));
    if (!m_query.prepare(m_sql))
        throw DbError::fromSql(m_query.lastError(), m_sql);
}

void Inserter::add(const QVariantList &values)
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_query.bindValue(i, Sql::bindable(bindValue(*m_columns[i], values.value(i))));
    if (!m_query.exec())
        throw DbError::fromSql(m_query.lastError(), m_sql);
}

} // namespace RowWriter
