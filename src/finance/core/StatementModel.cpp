/*
 * Shows a Statement as a Qt table limited to a chosen list of columns. setStatement resolves each
 * Column's field name to an index in the statement's rows once and keeps it in m_source, so data()
 * and shownRows() read cells by that index; a negative index means the statement has no such field
 * and the cell stays empty. data() formats values for the grid, while shownRows() copies the same
 * columns with the values left unformatted.
 */
#include "StatementModel.h"

#include "NumberFormat.h"

#include <QDateTime>
#include <cmath>

StatementModel::StatementModel(const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns)
{
    // Gives m_source one entry per column from the start, since data() and shownRows() index it by
    // column.
    setStatement(Statement{});
}

void StatementModel::setStatement(Statement statement)
{
    // The reset brackets both the new statement and the rebuilt m_source, so attached views never
    // read rows through a stale column mapping.
    beginResetModel();
    m_statement = std::move(statement);
    m_source.clear();
    for (const Column &c : m_columns)
        m_source << m_statement.rows.indexOf(c.field);
    endResetModel();
}

int StatementModel::columnOf(const QString &field) const
{
    // Case-insensitive and first match wins: "inamt" finds a column whose field is "INAMT"; -1
    // when none matches.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int StatementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_statement.rows.rowCount();
}

int StatementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant StatementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int src = m_source.at(index.column());
    if (src < 0)
        return {};
    const QVariant v = m_statement.rows.value(index.row(), src);
    const RowField &f = m_statement.rows.fields().at(src);
    // Alignment is answered for every role-independent cell before the null check, so empty
    // numeric cells still align right.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(f.numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // Edit values stay raw, so sorting compares numbers and dates instead of their display text.
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yy-MM-dd"));
    if (f.numeric && !f.format.isEmpty()) {
        const double d = v.toDouble();
        // lround is 0 only for amounts under half a yuan either way: 0.49 and -0.3 show blank,
        // while 0.5 rounds to 1 and is shown.
        if (m_columns.at(index.column()).blankWhenZero && std::lround(d) == 0)
            return QString();
        return NumberFormat::format(d, f.format);
    }
    return v.toString();
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

RowList StatementModel::shownRows() const
{
    RowList out;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int src = m_source.at(c);
        RowField f = src >= 0 ? m_statement.rows.fields().at(src) : RowField{};
        f.label = m_columns.at(c).title;
        f.visible = true;
        // addField takes no alignment, so it is copied onto the returned field afterwards.
        RowField &added = out.addField(f.name, f.label, f.width, f.numeric, f.tag, f.format);
        added.alignment = f.alignment;
    }
    out.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m_columns.size(); ++c) {
            const int src = m_source.at(c);
            row << (src >= 0 ? m_statement.rows.value(r, src) : QVariant());
        }
        out.addRow(row);
    }
    return out;
}
