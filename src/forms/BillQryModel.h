#pragma once

#include "PagedRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

// The result set of a query window: read-only rows that arrive a page at a time as the
// grid scrolls (PagedRows), so a large result shows its first rows at once.
// Numbers and dates show in their display masks, flag columns as check boxes, and the
// window may colour whole rows.
class BillQryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { Plain, Date, Number, Check };
    struct Column {
        Kind kind = Kind::Plain;
        QString mask;          // "0.00" for numbers
        QVariant checkedWhen;  // a check column is ticked when the value equals this
    };
    static constexpr int PageSize = PagedRows::PageSize;

    explicit BillQryModel(QObject *parent = nullptr);

    // Runs sql (ORDER BY included) with the bound values and reads the first page.
    // Throws DbError; the result is then closed.
    void open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds);
    void clear();
    bool isOpen() const { return m_open; }
    // The result's fields (names as the engine returns them).
    QSqlRecord record() const { return m_record; }

    // Column title of a field (letter case ignored), kept across queries; setHeaderData
    // names a column of the current result only.
    void setTitle(const QString &field, const QString &title);
    // Display of a field (by name, letter case ignored); kept across queries.
    void setColumnKind(const QString &field, Kind kind, const QString &mask = {},
                       const QVariant &checkedWhen = {});
    void clearColumnKinds();

    // Colour of a row's text and background: (row) -> {text, background}; invalid
    // colours leave the grid's own.
    using RowColours = std::function<QPair<QColor, QColor>(int row)>;
    void setRowColours(RowColours colours) { m_colours = std::move(colours); }

    // A field whose value the model computes from other fields of the row (the query
    // returns a placeholder column of that name).
    using Computed = std::function<QVariant(const BillQryModel &model, int row)>;
    void setComputed(const QString &field, Computed compute);

    // Column of a field in the current result (letter case ignored), -1 when absent.
    int fieldIndex(const QString &field) const;
    // Raw value of a field in a fetched row.
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;
    // Text as the grid shows it.
    QString displayText(int row, int column) const;

    // Reads every remaining row (print); rowCount() is then the real count.
    void fetchAll();
    // The first row for which match holds, reading further pages only as far as that
    // row (a bill kept across a refresh); -1 when there is none.
    int locate(const std::function<bool(int row)> &match);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // Mask formatting shared with the footers: "0.00", "0.##".
    static QString formatNumber(double value, const QString &mask);

private:
    void append(std::vector<QVariantList> rows);
    void indexFields();
    const Column *columnAt(int column) const;

    PagedRows m_source;
    bool m_open = false;
    QSqlRecord m_record;
    std::vector<QVariantList> m_rows;
    QHash<int, QString> m_headers;
    QHash<QString, QString> m_titles;    // upper-case field -> title
    QHash<QString, Computed> m_computed; // upper-case field -> value
    QHash<int, Computed> m_computedAt;   // column -> value
    QHash<QString, Column> m_kinds;      // upper-case field -> display
    QHash<QString, int> m_fieldIndex;    // upper-case field -> column
    QList<const Column *> m_byColumn;
    RowColours m_colours;
};
