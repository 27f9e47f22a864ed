#include "BillQryModel.h"

#include "Dialect.h"

#include <QSqlRecord>
#include <cmath>

TBillQryModel::TBillQryModel(QObject *parent)
    : QSqlQueryModel(parent)
{
}

void TBillQryModel::setColumnKind(const QString &field, Kind kind, const QString &mask, const QVariant &checkedWhen)
{
    m_kinds.insert(field.toUpper(), Column{kind, mask, checkedWhen});
    queryChange();
}

void TBillQryModel::setComputed(const QString &field, Computed compute)
{
    m_computed.insert(field.toUpper(), std::move(compute));
    queryChange();
}

void TBillQryModel::queryChange()
{
    m_fieldIndex.clear();
    m_byColumn.clear();
    m_computedAt.clear();
    const QSqlRecord rec = record();
    for (int c = 0; c < rec.count(); ++c) {
        const QString name = rec.fieldName(c).toUpper();
        if (!m_fieldIndex.contains(name))
            m_fieldIndex.insert(name, c);
        if (m_computed.contains(name))
            m_computedAt.insert(c, m_computed.value(name));
        auto it = m_kinds.constFind(name);
        m_byColumn.append(it == m_kinds.constEnd() ? nullptr : &it.value());
    }
}

int TBillQryModel::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toUpper(), -1);
}

const TBillQryModel::Column *TBillQryModel::columnAt(int column) const
{
    return column >= 0 && column < m_byColumn.size() ? m_byColumn.at(column) : nullptr;
}

QVariant TBillQryModel::value(int row, int column) const
{
    if (column < 0 || row < 0)
        return {};
    if (auto it = m_computedAt.constFind(column); it != m_computedAt.constEnd())
        return it.value()(*this, row);
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant TBillQryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

void TBillQryModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

QString TBillQryModel::formatNumber(double value, const QString &mask)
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

QString TBillQryModel::displayText(int row, int column) const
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

QVariant TBillQryModel::data(const QModelIndex &item, int role) const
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
        return QSqlQueryModel::data(item, role);
    }
}

Qt::ItemFlags TBillQryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
