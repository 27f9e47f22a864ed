/*
 * Checks and writes rows of one catalogued master-data table. Every write runs in a transaction.
 * In insert and update, check() first tests required columns and whether the NUMCODE code is
 * already taken, and only then does RowWriter write. Insert can move an ID key to the next free
 * value. Update writes only the changed columns. Both update and remove find the row by the key
 * values it was read with.
 */
#include "DictionaryStore.h"

#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <stdexcept>

// Schema::find gives null for a table the catalogue lacks, so the store refuses to exist for it.
DictionaryStore::DictionaryStore(const QSqlDatabase &db, const QString &table) : m_db(db), m_table(Schema::find(table))
{
    if (!m_table)
        throw std::invalid_argument("unknown dictionary table");
}

QString DictionaryStore::title(const QString &field) const
{
    // Lookup is by upper-cased name; without a title the upper-cased name itself is shown.
    return m_titles.value(field.toUpper(), field.toUpper());
}

Outcome DictionaryStore::check(const QVariantMap &row, const QVariant &keptCode) const
{
    for (const Schema::Column &c : m_table->columns) {
        const QVariant v = row.value(c.name);
        // A required column fails when null or blank after trimming; the first such column in
        // catalogue order is the one reported.
        if (c.required && (v.isNull() || v.toString().trimmed().isEmpty()))
            return Outcome::refused(QStringLiteral("%1不能为空！").arg(title(c.name)), c.name);
    }
    // The exact search by code finds one row: a code already used in the table is refused.
    // A row keeping its own code is no duplicate of itself.
    const QString numCode = QStringLiteral("NUMCODE");
    // Tables without a NUMCODE column skip the duplicate test.
    if (!m_table->columnNames().contains(numCode))
        return Outcome::done();
    const QString code = row.value(numCode).toString().trimmed();
    // A blank code, or one equal to the row's code before the change (e.g. "C01" kept as "C01"),
    // needs no query.
    if (code.isEmpty() || (keptCode.isValid() && keptCode.toString().trimmed() == code))
        return Outcome::done();
    // Stored codes are trimmed too, so " C01" in the table counts as the code "C01".
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TRIM(NUMCODE) = :CODE").arg(m_table->name);
    if (Sql::scalar(m_db, sql, {{QStringLiteral("CODE"), code}}).toInt() > 0)
        return Outcome::refused(QStringLiteral("%1“%2”已经存在，不能重复录入！").arg(m_titles.value(numCode, QStringLiteral("编码")), code),
                                numCode);
    return Outcome::done();
}

Outcome DictionaryStore::insert(QVariantMap &values)
{
    Outcome out;
    // ID reassignment applies only when the key is exactly the single ID column.
    const bool idKey = m_table->primaryKey == QStringList{QStringLiteral("ID")};
    RunInTransaction(
        m_db,
        [&] {
            QVariantMap row = values;
            out = check(row, QVariant());
            if (!out.ok)
                return;
            if (idKey) {
                // The ID was MAX(ID)+1 when the row was begun; another workstation may have
                // taken it since. Then the row takes the next free ID instead of failing.
                QVariant id = row.value(QStringLiteral("ID"));
                // Example: ID 7 is taken and MAX(ID) is 9, so the row gets 10. A null ID also
                // takes MAX+1, and in an empty table the null MAX reads as 0, giving 1.
                if (id.isNull() || Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(m_table->name),
                                               {{QStringLiteral("ID"), id}}).toInt() > 0)
                    id = Sql::scalar(m_db, QStringLiteral("SELECT MAX(ID) FROM %1").arg(m_table->name)).toInt() + 1;
                row.insert(QStringLiteral("ID"), id.toInt());
            }
            RowWriter::insert(m_db, m_table->name, row);
            // The caller's map is replaced only after the insert, so it holds the ID actually
            // stored.
            values = row;
        },
        Retry::OnNumberRace);
    return out;
}

QVariantMap DictionaryStore::keyOf(const QVariantMap &row) const
{
    // A table without a primary key is matched on every column.
    const QStringList names = m_table->primaryKey.isEmpty() ? m_table->columnNames() : m_table->primaryKey;
    QVariantMap key;
    for (const QString &k : names)
        key.insert(k, row.value(k));
    return key;
}

Outcome DictionaryStore::update(const QVariantMap &before, const QVariantMap &after)
{
    QVariantMap changes;
    for (const QString &c : m_table->columnNames()) {
        const QVariant was = before.value(c);
        const QVariant now = after.value(c);
        // A change between null and non-null counts even where the two values might compare equal.
        if (was.isNull() != now.isNull() || was != now)
            changes.insert(c, now);
    }
    // Nothing differs, so no transaction is started and nothing is written.
    if (changes.isEmpty())
        return Outcome::unchanged();
    Outcome out;
    RunInTransaction(m_db, [&] {
        // The old code is passed so the row is not refused as a duplicate of its own code.
        out = check(after, before.value(QStringLiteral("NUMCODE")));
        if (out.ok)
            RowWriter::update(m_db, m_table->name, keyOf(before), changes);
    });
    return out;
}

Outcome DictionaryStore::remove(const QVariantMap &row)
{
    RunInTransaction(m_db, [&] { RowWriter::remove(m_db, m_table->name, keyOf(row)); });
    // Returns done whenever the transaction call returns.
    return Outcome::done();
}
