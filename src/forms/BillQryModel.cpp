/*
 * Presents a query result as a read-only Qt table model over a PagedRows source. open() runs the
 * query and reads the first page, the view pulls later pages through canFetchMore/fetchMore, and
 * fetchAll and locate read ahead on demand. Fetched rows sit in m_rows, and every read goes
 * through value(), which answers computed columns from their callbacks instead of the stored cell.
 * Titles, display kinds and computed callbacks are keyed by upper-case field name and kept across
 * queries; indexFields maps them onto the current result's column numbers and must run whenever
 * the record or those maps change.
 */
#include "BillQryModel.h"

#include "Dialect.h"

#include <cmath>

BillQryModel::BillQryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void BillQryModel::clear()
{
    beginResetModel();
    m_source.close();
    m_rows.clear();
    m_record = QSqlRecord();
    m_headers.clear();
    m_open = false;
    // With the record emptied this leaves the column maps empty, so columnAt and fieldIndex find
    // nothing until the next result.
    indexFields();
    endResetModel();
}

void BillQryModel::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds)
{
    // One reset for the old result and the new: each reset makes the grid lay out anew.
    beginResetModel();
    m_source.close();
    m_rows.clear();
    // Headers from setHeaderData name columns of the old result and are dropped; titles set by
    // field name stay.
    m_headers.clear();
    try {
        m_source.open(db, sql, binds);
        m_record = m_source.record();
        m_open = true;
        // Kinds and computed callbacks are tied to this result's column numbers before the first
        // row is read, so the first page already shows in its masks.
        indexFields();
        m_rows = m_source.read(PageSize);
    } catch (...) {
        // A failed query leaves the model empty and closed, and the reset is still ended before
        // rethrowing so attached views are not left inside an unfinished reset.
        m_source.close();
        m_rows.clear();
        m_record = QSqlRecord();
        m_open = false;
        indexFields();
        endResetModel();
        throw;
    }
    endResetModel();
}

void BillQryModel::append(std::vector<QVariantList> rows)
{
    // An empty batch returns early: beginInsertRows with a last row below the first is not a valid
    // range.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // New rows go at the end: with 100 rows held and 50 arriving, the inserted range is 100..149.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (auto &r : rows)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

bool BillQryModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the root has rows to fetch, and only while a result is open and the source has rows
    // left.
    return !parent.isValid() && m_open && !m_source.atEnd();
}

void BillQryModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        append(m_source.read(PageSize));
}

void BillQryModel::fetchAll()
{
    if (canFetchMore())
        append(m_source.read(-1));
}

int BillQryModel::locate(const std::function<bool(int row)> &match)
{
    // Each further read takes twice the rows of the one before: a row far down (or
    // none at all) costs a few statements on PostgreSQL, not one per page.
    int step = PageSize;
    // Rows already held are tested first; a read happens only when the scan reaches the end of
    // m_rows.
    for (int r = 0;; ++r) {
        if (r >= rowCount()) {
            if (!canFetchMore())
                return -1;
            append(m_source.read(step));
            step *= 2;
            // A read that brings no rows ends the search here instead of looping on the same row.
            if (r >= rowCount())
                return -1;
        }
        if (match(r))
            return r;
    }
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_record.count()) {
        // A header set for this section wins, then a title for the field, then the field name as
        // the engine returns it.
        if (auto it = m_headers.constFind(section); it != m_headers.constEnd())
            return it.value();
        const QString field = m_record.fieldName(section);
        return m_titles.value(field.toUpper(), field);
    }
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

void BillQryModel::setTitle(const QString &field, const QString &title)
{
    m_titles.insert(field.toUpper(), title);
    // The title is stored even when the current result lacks the field; it applies to the next
    // result that has it.
    if (const int c = fieldIndex(field); c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

void BillQryModel::setColumnKind(const QString &field, Kind kind, const QString &mask, const QVariant &checkedWhen)
{
    m_kinds.insert(field.toUpper(), Column{kind, mask, checkedWhen});
    // m_byColumn holds pointers into m_kinds, and an insert into a QHash can move its entries, so
    // the column map is rebuilt after every change to m_kinds.
    indexFields();
}

void BillQryModel::clearColumnKinds()
{
    m_kinds.clear();
    // Rebuilt so no column keeps a pointer into the emptied hash.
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
        // When two columns share a name, fieldIndex finds the first, while kinds and computed
        // callbacks apply to each of them.
        if (!m_fieldIndex.contains(name))
            m_fieldIndex.insert(name, c);
        if (m_computed.contains(name))
            m_computedAt.insert(c, m_computed.value(name));
        auto it = m_kinds.constFind(name);
        // m_byColumn gets one entry per column, nullptr where the field has no kind.
        m_byColumn.append(it == m_kinds.constEnd() ? nullptr : &it.value());
    }
}

int BillQryModel::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toUpper(), -1);
}

const BillQryModel::Column *BillQryModel::columnAt(int column) const
{
    // Out-of-range columns, including any column while no result is open, have no kind.
    return column >= 0 && column < m_byColumn.size() ? m_byColumn.at(column) : nullptr;
}

QVariant BillQryModel::value(int row, int column) const
{
    if (column < 0 || row < 0 || row >= int(m_rows.size()) || column >= m_record.count())
        return {};
    // A computed column ignores the stored placeholder; the callback gets the model so it can read
    // other fields of the row through value().
    if (auto it = m_computedAt.constFind(column); it != m_computedAt.constEnd())
        return it.value()(*this, row);
    return m_rows[size_t(row)].at(column);
}

QVariant BillQryModel::value(int row, const QString &field) const
{
    // An unknown field gives column -1, so the result is an invalid QVariant.
    return value(row, fieldIndex(field));
}

QString BillQryModel::formatNumber(double value, const QString &mask)
{
    if (mask == QLatin1String("0.##")) {
        // Rounds to two places, then strips trailing zeros and at most the dot: 12.50 gives
        // "12.5", 3.00 gives "3", 10.00 gives "10", since the loop stops once the dot is removed.
        QString s = QString::number(std::round(value * 100) / 100, 'f', 2);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) {
            const bool dot = s.endsWith(u'.');
            s.chop(1);
            if (dot)
                break;
        }
        // A small negative such as -0.001 rounds to "-0", shown as "0".
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    // The decimals are the characters after the dot: "0.00" gives 2, "0" gives 0.
    const int decimals = mask.contains(u'.') ? int(mask.size() - mask.indexOf(u'.') - 1) : 0;
    QString s = QString::number(value, 'f', decimals);
    // Drops the sign when only zeros and the dot follow it: -0.004 with "0.00" gives "0.00".
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u'.').isEmpty())
        s.remove(0, 1); // no "-0.00"
    return s;
}

QString BillQryModel::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    // A null shows as empty whatever the column's kind.
    if (v.isNull())
        return {};
    const Column *kind = columnAt(column);
    if (!kind)
        return v.toString().trimmed();
    switch (kind->kind) {
    case Kind::Date: {
        const QDateTime dt = Dialect::readDate(v);
        // An unreadable date shows as empty, and an empty mask means yyyy-MM-dd.
        return dt.isValid() ? dt.toString(kind->mask.isEmpty() ? QStringLiteral("yyyy-MM-dd") : kind->mask) : QString();
    }
    case Kind::Number:
        return formatNumber(v.toDouble(), kind->mask.isEmpty() ? QStringLiteral("0.00") : kind->mask);
    case Kind::Check:
        // Values are compared as integers, so a checkedWhen of 1 ticks a stored 1 or "1".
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
        // Check columns show no text; the view draws the tick from CheckStateRole.
        if (kind && kind->kind == Kind::Check)
            return {};
        return displayText(item.row(), item.column());
    case Qt::CheckStateRole:
        if (kind && kind->kind == Kind::Check) {
            const QVariant v = value(item.row(), item.column());
            // A null counts as unchecked even when checkedWhen is 0, though a null reads as 0
            // through toInt.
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
        // The colour callback runs for each cell, once for the text and once for the background;
        // an invalid colour leaves the view's default.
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
    // No ItemIsEditable: cells can be selected but never edited through the view.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
