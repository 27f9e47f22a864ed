/*
 * Holds one bill header row of a schema-described table as a map from upper-case field name to
 * value, beside a copy of the values as last read or posted. open() reads the row by BILLNO,
 * append() starts an empty insert row, and edit() snapshots the values; post() hands the changed
 * columns to the writer callback, and cancel() restores the snapshot or drops the new row. Each of
 * these ends in recalc, so the owner's calcFields can refill computed fields, which are any names
 * set through setValue that are not stored columns.
 */
#include "BillRecord.h"

#include "DbError.h"
#include "Dialect.h"
#include "SchemaCatalog.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const Schema::Column *columnOf(const QString &table, const QString &field)
{
    // Field names match without regard to letter case; an unknown table or field gives nullptr.
    const Schema::Table *t = Schema::find(table);
    if (!t)
        return nullptr;
    for (const Schema::Column &c : t->columns)
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

BillRecord::BillRecord(QObject *parent) : QObject(parent) {}

void BillRecord::open(const QSqlDatabase &db, const QString &table, const QString &billNo)
{
    const Schema::Table *t = Schema::find(table);
    if (!t)
        throw DbError(QStringLiteral("未知的单据表：%1").arg(table));
    m_db = db;
    m_table = t->name;
    m_columns = t->columnNames();
    m_values.clear();
    m_hasRow = false;
    m_key.clear();
    // The columns are listed in schema order, so q.value(i) belongs to m_columns[i]; the table
    // name is the schema's, not the caller's text.
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM %2 WHERE BILLNO = :BILLNO").arg(m_columns.join(u','), m_table),
                            {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    if (q.next()) {
        m_hasRow = true;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Schema::Column *c = columnOf(m_table, m_columns[i]);
            QVariant v = q.value(i);
            // Dates become QDateTime and character columns are trimmed, so a padded stored value
            // compares equal to the same value typed again.
            if (c && c->type == Schema::Type::DateTime)
                v = v.isNull() ? QVariant() : QVariant(Dialect::readDate(v));
            else if (c && (c->type == Schema::Type::Char || c->type == Schema::Type::VarChar) && !v.isNull())
                v = v.toString().trimmed();
            m_values.insert(m_columns[i].toUpper(), v);
        }
        // The key comes from the row as read; post() uses it to address the UPDATE.
        m_key = m_values.value(QStringLiteral("BILLNO")).toString();
    }
    m_original = m_values;
    m_state = State::Browse;
    recalc();
    emit stateChanged();
    emit refreshed();
}

void BillRecord::close()
{
    m_values.clear();
    m_original.clear();
    m_hasRow = false;
    m_key.clear();
    m_state = State::Browse;
    recalc();
    emit refreshed();
}

QVariant BillRecord::value(const QString &field) const
{
    return m_values.value(field.toUpper());
}

bool BillRecord::hasField(const QString &field) const
{
    return m_columns.contains(field, Qt::CaseInsensitive) || m_values.contains(field.toUpper());
}

int BillRecord::width(const QString &field) const
{
    const Schema::Column *c = columnOf(m_table, field);
    return c ? c->width : 0;
}

void BillRecord::setValue(const QString &field, const QVariant &value)
{
    const QString f = field.toUpper();
    // Changing a stored field reruns recalc; setting a computed field does not, so calcFields can
    // set computed fields without calling itself again.
    if (m_columns.contains(f, Qt::CaseInsensitive)) {
        if (!isEditing())
            throw DbError(QStringLiteral("单据不在编辑状态，不能修改 %1。").arg(f));
        m_values.insert(f, value);
        recalc();
    } else {
        m_values.insert(f, value);
    }
}

void BillRecord::append()
{
    m_values.clear();
    // Every stored column starts as null, so value() and changes() see all of them on the new row.
    for (const QString &c : m_columns)
        m_values.insert(c.toUpper(), QVariant());
    m_original.clear();
    m_key.clear();
    m_hasRow = true;
    m_state = State::Insert;
    recalc();
    emit stateChanged();
    emit refreshed();
}

void BillRecord::edit()
{
    // A second edit() is ignored so it cannot overwrite the snapshot taken by the first.
    if (!m_hasRow || isEditing())
        return;
    m_original = m_values;
    m_state = State::Edit;
    emit stateChanged();
}

QVariantMap BillRecord::changes() const
{
    QVariantMap values;
    for (const QString &c : m_columns) {
        const QVariant now = m_values.value(c.toUpper());
        if (m_state == State::Insert) {
            if (!now.isNull())
                values.insert(c, now);
            continue;
        }
        const QVariant was = m_original.value(c.toUpper());
        // The null check counts a change between null and a value that compares equal to it, such
        // as an empty string.
        if (now == was && now.isNull() == was.isNull())
            continue;
        values.insert(c, now);
    }
    return values;
}

void BillRecord::post()
{
    if (!isEditing())
        return;
    const QVariantMap values = changes();
    const QString key = m_state == State::Insert ? QString() : m_key;
    if (!m_writer)
        throw DbError(QStringLiteral("单据表 %1 没有保存它的单据处理").arg(m_table));
    // If the writer throws, state, key and snapshot stay as they were, so the user can retry or
    // cancel.
    m_writer(key, values);
    // The key is re-read from the values, so a new or renumbered bill is addressed by its BILLNO
    // from now on.
    m_key = m_values.value(QStringLiteral("BILLNO")).toString();
    m_original = m_values;
    m_state = State::Browse;
    recalc();
    emit stateChanged();
    emit refreshed();
}

void BillRecord::cancel()
{
    if (m_state == State::Insert) {
        m_values.clear();
        m_hasRow = false;
    } else if (m_state == State::Edit) {
        // Only stored columns are restored; computed ones are refilled by recalc below.
        for (const QString &c : m_columns)
            m_values.insert(c.toUpper(), m_original.value(c.toUpper()));
    }
    m_state = State::Browse;
    recalc();
    emit stateChanged();
    emit refreshed();
}

void BillRecord::recalc()
{
    if (calcFields)
        calcFields(*this);
}
