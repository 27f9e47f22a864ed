#include "BillQryModel.h"

#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"

#include <QSqlError>

#include <cmath>

BillQryModel::BillQryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void BillQryModel::clear()
{
    beginResetModel();
    m_stream = QSqlQuery();
    m_rows.clear();
    m_record = QSqlRecord();
    m_headers.clear();
    m_open = false;
    m_atEnd = true;
    indexFields();
    endResetModel();
}

QSqlQuery BillQryModel::execPage(int limit, int offset)
{
    QString text = m_sql;
    if (m_paged && limit >= 0)
        text += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    else if (m_paged && offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(offset);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw DbError::fromSql(q.lastError(), text);
    for (auto it = m_binds.constBegin(); it != m_binds.constEnd(); ++it)
        q.bindValue(u':' + it.key(), Sql::bindable(it.value()));
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), text);
    return q;
}

void BillQryModel::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    clear();
    m_db = db;
    m_sql = sql;
    m_binds = binds;
    m_paged = !Dialect::isSqlite(db);
    beginResetModel();
    try {
        m_stream = execPage(PageSize, 0);
        m_record = m_stream.record();
        m_open = true;
        m_atEnd = false;
        indexFields();
        m_rows = readRows(PageSize);
    } catch (...) {
        m_stream = QSqlQuery();
        m_rows.clear();
        m_record = QSqlRecord();
        m_open = false;
        m_atEnd = true;
        indexFields();
        endResetModel();
        throw;
    }
    endResetModel();
}

std::vector<QVariantList> BillQryModel::readRows(int limit)
{
    // PostgreSQL runs one statement per page (the first page's has run already).
    if (m_paged && !m_stream.isActive())
        m_stream = execPage(limit, int(m_rows.size()));
    std::vector<QVariantList> rows;
    const int cols = m_record.count();
    int n = 0;
    while ((limit < 0 || n < limit) && m_stream.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << m_stream.value(c);
        rows.push_back(std::move(row));
        ++n;
    }
    if (limit < 0 || n < limit)
        m_atEnd = true;
    if (m_paged || m_atEnd)
        m_stream = QSqlQuery();
    return rows;
}

void BillQryModel::append(std::vector<QVariantList> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (auto &r : rows)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

bool BillQryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void BillQryModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        append(readRows(PageSize));
}

void BillQryModel::fetchAll()
{
    if (canFetchMore())
        append(readRows(-1));
}

int BillQryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BillQryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_record.count();
}

QVariant BillQryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_record.count())
        return m_headers.value(section, m_record.fieldName(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool BillQryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= m_record.count())
        return false;
    m_headers.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

void BillQryModel::setColumnKind(const QString &field, Kind kind, const QString &mask, const QVariant &checkedWhen)
{
    m_kinds.insert(field.toUpper(), Column{kind, mask, checkedWhen});
    indexFields();
}

void BillQryModel::clearColumnKinds()
{
    m_kinds.clear();
    indexFields();
}

void BillQryModel::setComputed(const QString &field, Computed compute)
{
    m_computed.insert(field.toUpper(), std::move(compute));
    indexFields();
}

void BillQryModel::indexFields()
{
    m_fieldIndex.clear();
    m_byColumn.clear();
    m_computedAt.clear();
    for (int c = 0; c < m_record.count(); ++c) {
        const QString name = m_record.fieldName(c).toUpper();
        if (!m_fieldIndex.contains(name))
            m_fieldIndex.insert(name, c);
        if (m_computed.contains(name))
            m_computedAt.insert(c, m_computed.value(name));
        auto it = m_kinds.constFind(name);
        m_byColumn.append(it == m_kinds.constEnd() ? nullptr : &it.value());
    }
}

int BillQryModel::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toUpper(), -1);
}

const BillQryModel::Column *BillQryModel::columnAt(int column) const
{
    return column >= 0 && column < m_byColumn.size() ? m_byColumn.at(column) : nullptr;
}

QVariant BillQryModel::value(int row, int column) const
{
    if (column < 0 || row < 0 || row >= int(m_rows.size()) || column >= m_record.count())
        return {};
    if (auto it = m_computedAt.constFind(column); it != m_computedAt.constEnd())
        return it.value()(*this, row);
    return m_rows[size_t(row)].at(column);
}

QVariant BillQryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QString BillQryModel::formatNumber(double value, const QString &mask)
{
    if (mask == QLatin1String("0.##")) {
        QString s = QString::number(std::round(value * 100) / 100, 'f', 2);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) {
            const bool dot = s.endsWith(u'.');
            s.chop(1);
            if (dot)
                break;
        }
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    const int decimals = mask.contains(u'.') ? int(mask.size() - mask.indexOf(u'.') - 1) : 0;
    QString s = QString::number(value, 'f', decimals);
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u'.').isEmpty())
        s.remove(0, 1); // no "-0.00"
    return s;
}

QString BillQryModel::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    const Column *kind = columnAt(column);
    if (!kind)
        return v.toString().trimmed();
    switch (kind->kind) {
    case Kind::Date: {
        const QDateTime dt = Dialect::readDate(v);
        return dt.isValid() ? dt.toString(kind->mask.isEmpty() ? QStringLiteral("yyyy-MM-dd") : kind->mask) : QString();
    }
    case Kind::Number:
        return formatNumber(v.toDouble(), kind->mask.isEmpty() ? QStringLiteral("0.00") : kind->mask);
    case Kind::Check:
        return v.toInt() == kind->checkedWhen.toInt() ? QStringLiteral("√") : QString();
    case Kind::Plain:
        break;
    }
    return v.toString().trimmed();
}

QVariant BillQryModel::data(const QModelIndex &item, int role) const
{
    if (!item.isValid())
        return {};
    const Column *kind = columnAt(item.column());
    switch (role) {
    case Qt::DisplayRole:
        if (kind && kind->kind == Kind::Check)
            return {};
        return displayText(item.row(), item.column());
    case Qt::CheckStateRole:
        if (kind && kind->kind == Kind::Check) {
            const QVariant v = value(item.row(), item.column());
            return !v.isNull() && v.toInt() == kind->checkedWhen.toInt() ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (kind && kind->kind == Kind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (kind && kind->kind == Kind::Check)
            return int(Qt::AlignCenter);
        return {};
    case Qt::ForegroundRole:
        if (m_colours) {
            const QColor c = m_colours(item.row()).first;
            if (c.isValid())
                return c;
        }
        return {};
    case Qt::BackgroundRole:
        if (m_colours) {
            const QColor c = m_colours(item.row()).second;
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags BillQryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
