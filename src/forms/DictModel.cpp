/*
 * A table model over a dictionary table known to Schema. Rows are read in pages from PagedRows and
 * held as shared Row records with current and original values and a Clean, Modified or Inserted
 * state. m_all keeps every row read, and m_rows the rows the keyword filter shows; both hold the
 * same Row objects, so an edit is seen through either. Edits change only memory: post writes a
 * dirty row through a DictionaryStore, cancel restores it, and remove deletes it. setColumns must
 * come before any column-indexed call, and setSelect before open.
 */
#include "DictModel.h"

#include "CellChecks.h"
#include "DbError.h"
#include "Dialect.h"
#include "SelectRows.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <limits>
#include <stdexcept>

namespace {

bool isText(Schema::Type t) { return t == Schema::Type::Char || t == Schema::Type::VarChar; }
bool isWhole(Schema::Type t) { return t == Schema::Type::SmallInt || t == Schema::Type::Integer; }
bool isReal(Schema::Type t) { return t == Schema::Type::Float || t == Schema::Type::Decimal; }

} // namespace

DictModel::DictModel(const QSqlDatabase &db, const QString &table, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(Schema::find(table))
{
    // Schema::find gives null for a table it does not know.
    if (!m_table)
        throw std::invalid_argument("unknown dictionary table");
    // m_fields fixes the order of every Row's values list.
    m_fields = m_table->columnNames();
}

void DictModel::setSelect(const QString &where, const QString &orderBy, const QVariantMap &binds)
{
    m_where = where;
    m_order = orderBy;
    m_binds = binds;
}

void DictModel::setColumns(const QList<DictColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_columnField.clear();
    for (const DictColumn &c : columns) {
        // m_columnField maps each grid column to its position in m_fields; an unknown field
        // throws.
        const int f = fieldIndex(c.field);
        if (f < 0)
            throw std::invalid_argument("unknown dictionary column");
        m_columnField << f;
    }
    endResetModel();
}

int DictModel::fieldIndex(const QString &field) const
{
    // The name is upper-cased before the search, so "name" finds "NAME". The result is -1 when the
    // field is absent.
    return int(m_fields.indexOf(field.toUpper()));
}

int DictModel::columnOf(const QString &field) const
{
    // -1 when the field is not shown as a column.
    return int(m_columnField.indexOf(fieldIndex(field)));
}

QVariant DictModel::normalized(int field, const QVariant &v) const
{
    // Null and invalid both become an invalid QVariant. Other values are converted to the column's
    // type, so comparisons in setData and findRow see like types; a SmallInt read as "7" becomes
    // the int 7.
    if (v.isNull() || !v.isValid())
        return {};
    const Schema::Type t = m_table->columns.at(field).type;
    if (isWhole(t))
        return v.toInt();
    if (isReal(t))
        return v.toDouble();
    if (t == Schema::Type::DateTime)
        return Dialect::readDate(v);
    if (isText(t))
        return v.toString();
    return v;
}

void DictModel::open()
{
    // m_where follows the table name as given, and the same FROM text is reused for the count.
    const QString from = QStringLiteral("FROM %1 %2").arg(m_table->name, m_where);
    beginResetModel();
    m_all.clear();
    m_rows.clear();
    // m_open stays false until the statement opens, so canFetchMore is false after a failure.
    m_open = false;
    try {
        m_source.open(m_db, QStringLiteral("SELECT %1 %2 %3").arg(m_fields.join(QStringLiteral(", ")), from, m_order), m_binds);
        m_open = true;
        // The first page is added without row-insert signals; the reset covers it.
        append(m_source.read(PagedRows::PageSize), false);
        // A table read whole in the first page is counted by its rows.
        if (m_source.atEnd()) {
            m_counted = int(m_all.size());
        } else {
            // Otherwise a COUNT with the same filter and binds gives the total that totalRows
            // reports while paging.
            m_counted = Sql::selectValue(m_db, QStringLiteral("SELECT COUNT(*) ") + from, m_binds).toInt();
        }
    } catch (...) {
        m_source.close();
        m_all.clear();
        m_rows.clear();
        m_open = false;
        endResetModel();
        throw;
    }
    endResetModel();
}

void DictModel::append(std::vector<QVariantList> rows, bool announce)
{
    const int n = int(m_fields.size());
    QList<RowPtr> shown;
    for (QVariantList &read : rows) {
        auto r = std::make_shared<Row>();
        r->values.reserve(n);
        for (int i = 0; i < n; ++i)
            r->values << normalized(i, read.at(i));
        r->original = r->values;
        m_all << r;
        // A row that fails the keyword filter stays in m_all for clearFilter.
        if (passes(*r))
            shown << r;
    }
    if (shown.isEmpty())
        return;
    if (announce)
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + shown.size()) - 1);
    m_rows << shown;
    if (announce)
        endInsertRows();
}

bool DictModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the root has rows. False before open and once the statement is exhausted.
    return !parent.isValid() && m_open && !m_source.atEnd();
}

void DictModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        append(m_source.read(PagedRows::PageSize));
}

void DictModel::fetchAll()
{
    if (canFetchMore())
        append(m_source.read(-1));
}

int DictModel::totalRows() const
{
    // Once every row is read, this is the shown count; before then, the COUNT taken at open.
    return m_source.atEnd() ? int(m_rows.size()) : m_counted;
}

int DictModel::locate(const std::function<bool(int row)> &match)
{
    // Rows are tried by shown index, and a page is fetched whenever they run out, until match
    // holds or no more can be read.
    for (int row = 0;; ++row) {
        if (row >= m_rows.size()) {
            if (!canFetchMore())
                return -1;
            fetchMore();
            // Returns -1 when the fetch added no shown row.
            if (row >= m_rows.size())
                return -1;
        }
        if (match(row))
            return row;
    }
}

void DictModel::setEditable(bool on)
{
    if (m_editable == on)
        return;
    m_editable = on;
    // Every cell is refreshed so the new flags apply; this is skipped when there are no cells to
    // index.
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // The header colour follows m_editable.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant DictModel::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    // An unknown field or a row out of range gives an invalid QVariant.
    if (row < 0 || row >= m_rows.size() || f < 0)
        return {};
    return m_rows.at(row)->values.at(f);
}

void DictModel::setValue(int row, const QString &field, const QVariant &v)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return;
    Row &r = *m_rows[row];
    // Unlike setData, no beforeChange or afterChange is called. An inserted row stays Inserted.
    r.values[f] = normalized(f, v);
    if (r.state == Row::State::Clean)
        r.state = Row::State::Modified;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool DictModel::isDirty(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row)->state != Row::State::Clean;
}

bool DictModel::isInserted(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row)->state == Row::State::Inserted;
}

int DictModel::insertRecord(int row)
{
    fetchAll(); // the new row is written later; nothing may be read after it
    // The row is clamped to 0..size; size appends at the end.
    row = qBound(0, row, int(m_rows.size()));
    auto r = std::make_shared<Row>();
    for (int i = 0; i < m_fields.size(); ++i)
        r->values << QVariant();
    r->state = Row::State::Inserted;
    // The row goes into m_all just before the shown row it displaces, so m_all keeps the shown
    // order; otherwise it goes at the end.
    const qsizetype at = row < m_rows.size() ? m_all.indexOf(m_rows.at(row)) : m_all.size();
    beginInsertRows({}, row, row);
    m_all.insert(at, r);
    m_rows.insert(row, r);
    endInsertRows();
    // onNewRecord, when set, runs once the row is in the model, with its shown index.
    if (onNewRecord)
        onNewRecord(row);
    return row;
}

QVariantMap DictModel::valuesOf(const QVariantList &values) const
{
    QVariantMap map;
    // Fields are keyed by name in m_fields order, so values needs one entry per field.
    for (int f = 0; f < m_fields.size(); ++f)
        map.insert(m_fields.at(f), values.at(f));
    return map;
}

DictionaryStore DictModel::store() const
{
    DictionaryStore store(m_db, m_table->name);
    QHash<QString, QString> titles;
    for (int c = 0; c < m_columns.size(); ++c)
        titles.insert(m_fields.at(m_columnField.at(c)), QString(m_columns.at(c).title).remove(u'~'));
    store.setTitles(titles);
    return store;
}

Outcome DictModel::post(int row)
{
    if (!isDirty(row))
        return Outcome::unchanged();
    fetchAll(); // before the table changes under the open statement
    Row &r = *m_rows[row];
    Outcome out;
    if (r.state == Row::State::Inserted) {
        QVariantMap values = valuesOf(r.values);
        // After a successful insert the map is read back and normalized into the row, so whatever
        // it then holds replaces the row's values.
        out = store().insert(values);
        if (out.ok)
            for (int f = 0; f < m_fields.size(); ++f)
                r.values[f] = normalized(f, values.value(m_fields.at(f)));
    } else {
        // The original values identify the record; the current values are written.
        out = store().update(valuesOf(r.original), valuesOf(r.values));
    }
    // A refused row stays dirty and keeps its edits.
    if (!out.ok)
        return out;
    // On success the current values become the original, and the row is Clean.
    r.original = r.values;
    r.state = Row::State::Clean;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return out;
}

void DictModel::cancel(int row)
{
    if (!isDirty(row))
        return;
    Row &r = *m_rows[row];
    // An inserted row was never written, so cancelling removes it from both lists.
    if (r.state == Row::State::Inserted) {
        beginRemoveRows({}, row, row);
        m_all.removeOne(m_rows.at(row));
        m_rows.removeAt(row);
        endRemoveRows();
        return;
    }
    r.values = r.original;
    r.state = Row::State::Clean;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DictModel::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    fetchAll();
    const Row &r = *m_rows.at(row);
    // An inserted row is only dropped locally; any other row is deleted from the store by its
    // original values. If the store call throws, the row stays.
    if (r.state != Row::State::Inserted)
        store().remove(valuesOf(r.original));
    beginRemoveRows({}, row, row);
    m_all.removeOne(m_rows.at(row));
    m_rows.removeAt(row);
    endRemoveRows();
}

bool DictModel::passes(const Row &r) const
{
    // With no filter or an empty keyword every row passes, and unsaved inserted rows always pass,
    // so a new row is not hidden.
    if (m_filterColumn < 0 || m_keyword.isEmpty() || r.state == Row::State::Inserted)
        return true;
    const DictColumn &c = m_columns.at(m_filterColumn);
    const QVariant v = r.values.at(m_columnField.at(m_filterColumn));
    // A lookup column matches on its shown name, not its ID; the match is a case-sensitive
    // substring test.
    const QString text = c.lookup ? c.lookup->nameOf(v) : v.toString();
    return text.contains(m_keyword, Qt::CaseSensitive);
}

void DictModel::setFilter(int column, const QString &keyword)
{
    fetchAll(); // the filter looks at every row
    beginResetModel();
    // The column is clamped into range, so 9 with 4 columns becomes 3.
    m_filterColumn = qBound(0, column, int(m_columns.size()) - 1);
    m_keyword = keyword;
    m_rows.clear();
    for (const RowPtr &r : std::as_const(m_all))
        if (passes(*r))
            m_rows << r;
    endResetModel();
}

void DictModel::clearFilter()
{
    beginResetModel();
    m_filterColumn = -1;
    m_keyword.clear();
    // Every row read comes back, in m_all's order.
    m_rows = m_all;
    endResetModel();
}

int DictModel::findExact(int column, const QString &keyword)
{
    // Trailing blanks are removed from both sides, so "AB  " matches "AB".
    const QString key = DictLookup::trimEnd(keyword);
    return locate([&](int row) { return DictLookup::trimEnd(displayText(row, column)) == key; });
}

int DictModel::findRow(const QString &field, const QVariant &v)
{
    const int f = fieldIndex(field);
    // Stored values are compared by QVariant equality; the result is -1 for an unknown field or no
    // match.
    return f < 0 ? -1 : locate([&](int row) { return m_rows.at(row)->values.at(f) == v; });
}

int DictModel::maxLength(int column) const
{
    const Schema::Column &c = m_table->columns.at(m_columnField.at(column));
    // Only text columns have a length. 0 means no limit to the delegate, and a default width to
    // the grid.
    return isText(c.type) ? c.width : 0;
}

int DictModel::maxLengthOf(const QString &field) const
{
    const int f = fieldIndex(field);
    // Unlike maxLength, this gives the schema width for a column of any type.
    return f < 0 ? 0 : m_table->columns.at(f).width;
}

bool DictModel::parse(int column, const QString &text, QVariant *out, QString *refusal) const
{
    const DictColumn &c = m_columns.at(column);
    const Schema::Column &sc = m_table->columns.at(m_columnField.at(column));
    const QString title = QString(c.title).remove(u'~');
    const QString t = text.trimmed();
    *out = QVariant();
    if (isText(sc.type)) {
        // Text columns use the untrimmed text, so with width 10, eleven characters including a
        // trailing blank are refused. Empty text stores null.
        if (text.size() > sc.width) {
            *refusal = QStringLiteral("%1最多只能输入%2个字！").arg(title).arg(sc.width);
            return false;
        }
        if (!text.isEmpty())
            *out = text;
        return true;
    }
    // For other types, text that is blank after trimming stores null.
    if (t.isEmpty())
        return true;
    bool ok = false;
    QVariant v = t;
    if (isWhole(sc.type)) {
        // The limit is 32767 for SmallInt and 2147483647 for Integer.
        const qlonglong limit = sc.type == Schema::Type::SmallInt ? std::numeric_limits<qint16>::max()
                                                                  : std::numeric_limits<qint32>::max();
        *refusal = CellChecks::wholeNumber(v, title, limit);
        ok = refusal->isEmpty();
        if (ok)
            *out = v.toInt();
    } else if (isReal(sc.type)) {
        *refusal = CellChecks::number(v, title);
        ok = refusal->isEmpty();
        if (ok)
            *out = v;
    } else if (sc.type == Schema::Type::DateTime) {
        // Only yyyy-MM-dd is accepted, and the date is stored at midnight.
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        ok = d.isValid();
        if (ok)
            *out = QDateTime(d, QTime(0, 0));
        else
            *refusal = QStringLiteral("%1必须是日期（年-月-日）！").arg(title);
    } else {
        // Any other type stores the trimmed text.
        ok = true;
        *out = t;
    }
    return ok;
}

QString DictModel::displayText(int row, int column) const
{
    const DictColumn &c = m_columns.at(column);
    const QVariant v = m_rows.at(row)->values.at(m_columnField.at(column));
    // A password shows a fixed mask whatever its value; a check column shows no text, only its box
    // from CheckStateRole.
    if (c.kind == DictColumn::Kind::Password)
        return QStringLiteral("****");
    if (c.kind == DictColumn::Kind::Check)
        return {};
    if (c.lookup)
        return c.lookup->nameOf(v);
    if (v.isNull())
        return {};
    switch (m_table->columns.at(m_columnField.at(column)).type) {
    case Schema::Type::Float:
    case Schema::Type::Decimal:
        // Twelve significant digits hide binary noise: 0.30000000000000004 shows as "0.3".
        return QString::number(v.toDouble(), 'g', 12);
    case Schema::Type::DateTime:
        return Dialect::readDate(v).toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

int DictModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DictModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DictModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DictColumn &c = m_columns.at(index.column());
    const QVariant v = m_rows.at(index.row())->values.at(m_columnField.at(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    // Lookups and checks hand over the raw value, which the combo box matches by ID; other columns
    // give the shown text, which the line edit parses back.
    case Qt::EditRole:
        if (c.lookup || c.kind == DictColumn::Kind::Check)
            return v;
        return displayText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (c.kind == DictColumn::Kind::Check)
            return v.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        const Schema::Type t = m_table->columns.at(m_columnField.at(index.column())).type;
        // Numbers are right-aligned unless a lookup shows them as names.
        if (!c.lookup && (isWhole(t) || isReal(t)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c.kind == DictColumn::Kind::Check)
            return int(Qt::AlignCenter);
        return {};
    }
    default:
        return {};
    }
}

bool DictModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    const DictColumn &c = m_columns.at(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole && c.kind == DictColumn::Kind::Check)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role != Qt::EditRole)
        return false;
    const int f = m_columnField.at(index.column());
    v = normalized(f, v);
    Row &r = *m_rows[index.row()];
    // An unchanged value returns true without marking the row dirty; the null test keeps a null
    // and a non-null value from counting as equal.
    if (r.values.at(f) == v && r.values.at(f).isNull() == v.isNull())
        return true;
    // beforeChange sees the normalized value and can veto; on false the row is left as it was.
    if (beforeChange && !beforeChange(index.row(), c.field, v))
        return false;
    r.values[f] = v;
    if (r.state == Row::State::Clean)
        r.state = Row::State::Modified;
    if (afterChange)
        afterChange(index.row(), c.field);
    // The whole row is refreshed.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags DictModel::flags(const QModelIndex &index) const
{
    // The root index is no cell: it has no flags.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_editable)
        return f;
    const DictColumn &c = m_columns.at(index.column());
    // Read-only and password columns never take edits.
    if (c.readOnly || c.kind == DictColumn::Kind::Password)
        return f;
    // A check column gets a checkbox instead of an editor.
    return f | (c.kind == DictColumn::Kind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant DictModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString(m_columns.at(section).title).replace(u'~', u'\n');
    if (role == Qt::ForegroundRole)
        return QBrush(m_editable ? QColor(0x80, 0x00, 0x80) : QColor(Qt::black));
    return {};
}
