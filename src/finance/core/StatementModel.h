#pragma once

#include "Statements.h"

#include <QAbstractTableModel>
#include <QStringList>

// The statement as its grid shows it: the chosen columns in order, dates "yy-MM-dd",
// amounts "#,##0.00"; money columns marked blank-when-zero stay empty where the amount
// rounds to 0 yuan.
class StatementModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        bool blankWhenZero = false;
    };

    StatementModel(const QList<Column> &columns, QObject *parent = nullptr);

    void setStatement(Statement statement);
    const Statement &statement() const { return m_statement; }
    const QList<Column> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows as shown, for the report viewer: the grid's columns and titles, numbers
    // kept as numbers so the viewer's formats and zero hiding apply.
    RowList shownRows() const;

private:
    QList<Column> m_columns;
    QList<int> m_source; // field index in the statement rows
    Statement m_statement;
};
