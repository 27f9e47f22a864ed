#pragma once

#include <QColor>
#include <QHash>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <functional>

// The result set of a query window: a read-only SQL model that fetches rows as the grid
// asks for them, shows numbers and dates in their display masks, renders flag columns as
// check boxes and lets the window colour whole rows.
class TBillQryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum class Kind { Plain, Date, Number, Check };
    struct Column {
        Kind kind = Kind::Plain;
        QString mask;          // "0.00" for numbers
        QVariant checkedWhen;  // a check column is ticked when the value equals this
    };

    explicit TBillQryModel(QObject *parent = nullptr);

    // Display of a field (by name, letter case ignored); kept across queries.
    void setColumnKind(const QString &field, Kind kind, const QString &mask = {},
                       const QVariant &checkedWhen = {});
    void clearColumnKinds() { m_kinds.clear(); queryChange(); }

    // Colour of a row's text and background: (row) -> {text, background}; invalid
    // colours leave the grid's own.
    using RowColours = std::function<QPair<QColor, QColor>(int row)>;
    void setRowColours(RowColours colours) { m_colours = std::move(colours); }

    // A field whose value the model computes from other fields of the row (the query
    // returns a placeholder column of that name).
    using Computed = std::function<QVariant(const TBillQryModel &model, int row)>;
    void setComputed(const QString &field, Computed compute);

    // Column of a field in the current result (letter case ignored), -1 when absent.
    int fieldIndex(const QString &field) const;
    // Raw value of a field in a row, fetching further rows when needed.
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;
    // Text as the grid shows it.
    QString displayText(int row, int column) const;

    bool isOpen() const { return query().isActive(); }
    // Fetches every remaining row (print, locate); rowCount() is then the real count.
    void fetchAll();

    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Mask formatting shared with the footers: "0.00", "0.##".
    static QString formatNumber(double value, const QString &mask);

protected:
    void queryChange() override;

private:
    const Column *columnAt(int column) const;
    QHash<QString, Computed> m_computed; // upper-case field -> value
    QHash<int, Computed> m_computedAt;   // column -> value
    QHash<QString, Column> m_kinds;      // upper-case field -> display
    QHash<QString, int> m_fieldIndex;    // upper-case field -> column
    QList<const Column *> m_byColumn;
    RowColours m_colours;
};
