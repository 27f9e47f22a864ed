#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>

// One bill header as a bill window holds it: the stored columns of the header table
// (dates as QDateTime) plus computed fields, in browse, edit or insert state. Posting
// writes the stored columns; the computed ones are filled by the owner's calc step.
class BillRecord : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit BillRecord(QObject *parent = nullptr);

    // Reads the header of that bill from the table (empty when there is none). Throws DbError.
    void open(const QSqlDatabase &db, const QString &table, const QString &billNo);
    void close();

    QString table() const { return m_table; }
    QSqlDatabase database() const { return m_db; }
    bool isEmpty() const { return !m_hasRow; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }

    QVariant value(const QString &field) const;
    // Sets a stored or computed field; stored fields only while editing.
    void setValue(const QString &field, const QVariant &value);
    bool hasField(const QString &field) const;
    QStringList storedFields() const { return m_columns; }
    int width(const QString &field) const;

    // A new empty row in insert state.
    void append();
    void edit();
    // Writes the row (INSERT or UPDATE of the changed columns); throws DbError and
    // stays in its state when the database refuses.
    void post();
    // Gives up the changes: an appended row disappears, an edited one is read back.
    void cancel();

    // The stored fields changed since edit() began (all non-null ones of a new row).
    QVariantMap changes() const;

    // Where post() hands the row (the document's store): an empty key for a new row,
    // else the stored BILLNO; the changed columns.
    using Writer = std::function<void(const QString &key, const QVariantMap &values)>;
    void setWriter(Writer writer) { m_writer = std::move(writer); }

    // Computed fields (names shown, states) are refilled after every change.
    std::function<void(BillRecord &)> calcFields;

signals:
    // The values changed (opened, appended, cancelled, posted): controls refresh.
    void refreshed();
    void stateChanged();

private:
    void recalc();

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QHash<QString, QVariant> m_values;     // upper-case field name -> value
    QHash<QString, QVariant> m_original;
    QString m_key;                          // BILLNO as stored
    bool m_hasRow = false;
    Writer m_writer;
    State m_state = State::Browse;
};
