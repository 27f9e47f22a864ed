#pragma once

#include "DictColumn.h"
#include "DictionaryStore.h"
#include "Outcome.h"
#include "PagedRows.h"
#include "SchemaCatalog.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

// A live dictionary table. Rows are read a page at a time as the grid scrolls, so a long
// table (20 000 customers) opens at once; the count comes from the engine. Each row is
// edited in a buffer and handed to the dictionary store by post(), or given up by
// cancel(). A filter, a search and every write read the remaining rows first: the filter
// and the search look at all of them, and no row is read twice after a write moved the
// rows under the open statement.
class DictModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DictModel(const QSqlDatabase &db, const QString &table, QObject *parent = nullptr);

    QString tableName() const { return m_table->name; }
    QSqlDatabase database() const { return m_db; }
    const Schema::Table &schema() const { return *m_table; }

    // The rows read: "WHERE ..." (may be empty) and "ORDER BY ..." texts, with bound values.
    void setSelect(const QString &where, const QString &orderBy, const QVariantMap &binds = {});
    void setBinds(const QVariantMap &binds) { m_binds = binds; }
    void setColumns(const QList<DictColumn> &columns);
    const QList<DictColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const; // grid column of a field, -1 when not shown

    // Reads the rows anew (throws DbError). Pending changes are dropped.
    void open();
    bool isOpen() const { return m_open; }
    // Rows of the table (or of the filter), also those not read yet.
    int totalRows() const;
    // Reads every row not read yet (throws DbError).
    void fetchAll();

    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    // Field values of a row, by table column name.
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &v);

    bool isDirty(int row) const;
    bool isInserted(int row) const;
    int insertRecord(int row); // a blank row in the insert state; returns its row
    // Writes the row through the store: refused (the focus naming the field) or done; the
    // row keeps its buffer when refused. Throws DbError.
    Outcome post(int row);
    void cancel(int row);
    void remove(int row);      // throws DbError

    // In-memory filter: rows whose display text in that column contains the keyword.
    void setFilter(int column, const QString &keyword);
    void clearFilter();
    bool isFiltered() const { return m_filterColumn >= 0; }
    // First shown row whose column equals the keyword, trailing blanks ignored; -1 when none.
    int findExact(int column, const QString &keyword);
    int findRow(const QString &field, const QVariant &value);

    // Turns typed text into the field's value; false with a refusal text naming the column.
    bool parse(int column, const QString &text, QVariant *out, QString *refusal) const;
    QString displayText(int row, int column) const;
    int maxLength(int column) const; // characters a text column holds; 0 for others
    int maxLengthOf(const QString &field) const;

    // Hooks of the owner window.
    std::function<void(int row)> onNewRecord;
    std::function<bool(int row, const QString &field, const QVariant &v)> beforeChange;
    std::function<void(int row, const QString &field)> afterChange;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    struct Row {
        QVariantList values;
        QVariantList original;
        enum class State { Clean, Modified, Inserted } state = State::Clean;
    };
    using RowPtr = std::shared_ptr<Row>;

    int fieldIndex(const QString &field) const;
    QVariantMap valuesOf(const QVariantList &values) const;
    DictionaryStore store() const;
    void append(std::vector<QVariantList> rows, bool announce = true); // false inside a reset
    // First shown row for which match holds, reading further pages as far as needed.
    int locate(const std::function<bool(int row)> &match);
    bool passes(const Row &r) const;
    QVariant normalized(int field, const QVariant &v) const;

    QSqlDatabase m_db;
    const Schema::Table *m_table;
    QStringList m_fields;
    QString m_where;
    QString m_order;
    QVariantMap m_binds;
    QList<DictColumn> m_columns;
    QList<int> m_columnField;
    QList<RowPtr> m_all;
    QList<RowPtr> m_rows; // the rows shown
    int m_filterColumn = -1;
    QString m_keyword;
    PagedRows m_source;
    int m_counted = 0; // rows the engine counted when the table was opened
    bool m_open = false;
    bool m_editable = false;
};
