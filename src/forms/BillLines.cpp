/*
 * Holds the lines of one bill in memory as a table model: the stored columns of the line table
 * first, then computed fields. The window's BillLineEvents supplies the checks, defaults,
 * calculated fields and the store that writes a line. At most one row is under edit (m_editRow).
 * m_original keeps its values from before the edit, for cancel and for the SNO that addresses it;
 * m_inserting marks a new row. setTable must come before open. setValue puts a line into edit,
 * fires lineFieldChanged and recalculates. post hands the stored values to lineStore, and cancel
 * restores or removes the row.
 */
#include "BillLines.h"

#include <QColor>

#include "DbError.h"
#include "Dialect.h"
#include "NumberFormat.h"
#include "SchemaCatalog.h"
#include "SelectRows.h"


namespace {

// A case-insensitive lookup. An unknown table or column counts as VarChar, so its value is trimmed
// as text.
Schema::Type typeOf(const QString &table, const QString &field)
{
    if (const Schema::Table *t = Schema::find(table))
        for (const Schema::Column &c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return c.type;
    return Schema::Type::VarChar;
}

} // namespace

BillLines::BillLines(BillLineEvents *events, QObject *parent) : QAbstractTableModel(parent), m_events(events) {}

void BillLines::setTable(const QString &table, const QStringList &computedFields)
{
    const Schema::Table *t = Schema::find(table);
    // An unknown table throws before the reset, leaving the model as it was.
    if (!t)
        throw DbError(QStringLiteral("未知的单据表：%1").arg(table));
    beginResetModel();
    m_table = t->name;
    m_fields = t->columnNames();
    m_storedCount = m_fields.size();
    for (const QString &c : computedFields)
        m_fields << c;
    m_rows.clear();
    m_editRow = -1;
    m_inserting = false;
    endResetModel();
}

void BillLines::setTitle(const QString &field, const QString &title)
{
    // Keys are upper-cased; data and headerData upper-case the field before looking it up.
    m_titles.insert(field.toUpper(), title);
}

void BillLines::setFormat(const QString &field, const QString &mask)
{
    m_formats.insert(field.toUpper(), mask);
}

bool BillLines::isFieldEditable(const QString &field) const
{
    return m_editable.contains(field, Qt::CaseInsensitive);
}

int BillLines::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool BillLines::isStored(const QString &field) const
{
    const int i = fieldIndex(field);
    // Stored fields are the first m_storedCount columns; computed fields and unknown names are not
    // stored.
    return i >= 0 && i < m_storedCount;
}

void BillLines::open(const QSqlDatabase &db, const QString &billNo)
{
    // Read failures come from reload.
    m_db = db;
    m_billNo = billNo.trimmed();
    reload();
}

void BillLines::reload()
{
    QVector<QVector<QVariant>> rows;
    // An empty bill number gives no lines. Only stored columns are selected, in model order, so
    // result column i is model column i.
    if (!m_billNo.isEmpty()) {
        const QStringList stored = m_fields.mid(0, m_storedCount);
        const RowSet lines = Sql::select(m_db,
                                         QStringLiteral("SELECT %1 FROM %2 WHERE BILLNO = :BILLNO ORDER BY SNO").arg(stored.join(u','), m_table),
                                         {{QStringLiteral("BILLNO"), m_billNo}});
        for (const QVariantList &line : lines.rows) {
            QVector<QVariant> r(m_fields.size());
            for (int i = 0; i < m_storedCount; ++i) {
                QVariant v = line.value(i);
                const Schema::Type t = typeOf(m_table, m_fields[i]);
                // Dates go through Dialect::readDate; text is trimmed of padding. Computed columns
                // stay invalid until recalc fills them.
                if (t == Schema::Type::DateTime)
                    v = v.isNull() ? QVariant() : QVariant(Dialect::readDate(v));
                else if ((t == Schema::Type::Char || t == Schema::Type::VarChar) && !v.isNull())
                    v = v.toString().trimmed();
                r[i] = v;
            }
            rows.push_back(r);
        }
    }
    // The rows are read before the reset, so a failing select leaves the model untouched. Edit
    // state and marks are dropped.
    beginResetModel();
    m_rows = rows;
    m_editRow = -1;
    m_inserting = false;
    m_modified = false;
    m_marks.clear();
    endResetModel();
    for (int r = 0; r < m_rows.size(); ++r)
        recalc(r);
}

QVariant BillLines::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

// Calling this again for the same row keeps the snapshot taken before its first change.
void BillLines::beginLine(int row)
{
    if (m_editRow == row)
        return;
    m_editRow = row;
    m_inserting = false;
    m_modified = false;
    m_original = m_rows[row];
}

void BillLines::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return;
    // A computed field gets no events and does not put the line into edit.
    if (c >= m_storedCount) {
        setComputed(row, field, value);
        return;
    }
    if (m_editRow != row)
        beginLine(row);
    m_rows[row][c] = value;
    m_modified = true;
    // m_inEvent keeps setValue calls made by the window's handler, or by lineNewRecord, from
    // firing lineFieldChanged again.
    if (!m_inEvent) {
        m_inEvent = true;
        m_events->lineFieldChanged(row, m_fields[c]);
        m_inEvent = false;
    }
    recalc(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Writes any column without events or dataChanged; the recalc that follows repaints.
void BillLines::setComputed(int row, const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return;
    m_rows[row][c] = value;
}

void BillLines::recalc(int row)
{
    m_events->lineCalcFields(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool BillLines::insertLine()
{
    if (m_readOnly)
        return false;
    // A new line may only begin after the line under edit has posted.
    if (isEditingLine() && !post())
        return false;
    if (!m_events->lineBeforeInsert())
        return false;
    const int row = m_rows.size();
    beginInsertRows({}, row, row);
    m_rows.push_back(QVector<QVariant>(m_fields.size()));
    endInsertRows();
    m_editRow = row;
    m_inserting = true;
    m_modified = false;
    // A new line has no stored version, so there is nothing to restore or address.
    m_original.clear();
    m_inEvent = true;
    m_events->lineNewRecord(row);
    m_inEvent = false;
    recalc(row);
    return true;
}

QVariantMap BillLines::storedValues(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= m_rows.size())
        return values;
    for (int i = 0; i < m_storedCount; ++i)
        values.insert(m_fields[i], m_rows[row][i]);
    return values;
}

bool BillLines::post()
{
    if (m_editRow < 0)
        return true;
    const int row = m_editRow;
    // An existing line that was not changed just leaves edit without reaching the store.
    if (!m_inserting && !m_modified) {
        m_editRow = -1;
        return true;
    }
    if (!m_events->lineBeforePost(row))
        return false;
    // The line goes to the document's store, which applies the line rule (limit,
    // numbering, checks) and writes it: a new line with its values, an edited one with
    // every stored field as shown.
    const QVariantMap values = storedValues(row);
    const int snoAt = fieldIndex(QStringLiteral("SNO"));
    // A new line goes with sno 0. An edited one goes with the SNO from before the edit, so a
    // changed SNO still addresses the stored line.
    const Outcome out = m_inserting ? m_events->lineStore(LineChange::Insert, 0, values)
                                    : m_events->lineStore(LineChange::Update, m_original.value(snoAt).toInt(), values);
    // A refused line stays under edit, and the grid is asked to show the refused field.
    if (!out.ok) {
        out.show();
        emit focusField(row, out.focus);
        return false;
    }
    // The store's line number is written back into the new line.
    if (m_inserting && out.line > 0 && snoAt >= 0)
        m_rows[row][snoAt] = out.line;
    // If lineStore throws, these steps are never reached and the line stays under edit.
    m_editRow = -1;
    m_inserting = false;
    m_modified = false;
    m_events->lineAfterPost(row);
    return true;
}

void BillLines::cancel()
{
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    m_editRow = -1;
    m_modified = false;
    // An inserted row never reached the store, so it is removed. An edited row gets its snapshot
    // back and is recalculated.
    if (m_inserting) {
        m_inserting = false;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        return;
    }
    m_rows[row] = m_original;
    recalc(row);
}

bool BillLines::deleteLine(int row)
{
    if (m_readOnly || row < 0 || row >= m_rows.size())
        return false;
    // Giving up a row that is being inserted needs no store call.
    if (row == m_editRow && m_inserting) {
        cancel();
        return true;
    }
    if (!m_events->lineBeforeDelete(row))
        return false;
    // The line under edit is addressed by its SNO from before the edit.
    const QVariant key = (row == m_editRow) ? m_original.value(fieldIndex(QStringLiteral("SNO"))) : value(row, QStringLiteral("SNO"));
    if (const Outcome out = m_events->lineStore(LineChange::Delete, key.toInt(), {}); !out.ok) {
        out.show();
        return false;
    }
    if (row == m_editRow) {
        m_editRow = -1;
        m_inserting = false;
        m_modified = false;
    } else if (m_editRow > row) {
        --m_editRow;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

int BillLines::maxSno() const
{
    // 0 when there are no lines or no SNO field (QVector::value gives a null value for -1).
    int best = 0;
    const int c = fieldIndex(QStringLiteral("SNO"));
    for (const auto &r : m_rows)
        best = qMax(best, r.value(c).toInt());
    return best;
}

int BillLines::rowOfSno(int sno) const
{
    const int c = fieldIndex(QStringLiteral("SNO"));
    // The first row with that number, or -1.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].value(c).toInt() == sno)
            return r;
    return -1;
}

int BillLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BillLines::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant BillLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant v = m_rows[index.row()][index.column()];
    const QString field = m_fields[index.column()].toUpper();
    switch (role) {
    case Qt::DisplayRole: {
        const QString mask = m_formats.value(field);
        // Fields with a mask are shown as formatted numbers; null values skip the mask.
        if (!mask.isEmpty() && !v.isNull() && v.isValid())
            return NumberFormat::format(v.toDouble(), mask);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        return v;
    }
    case Qt::EditRole:
        return v;
    // Marked rows are tinted, with their note as the tooltip.
    case Qt::BackgroundRole:
        if (m_marks.contains(index.row()))
            return QColor(255, 221, 214);
        return {};
    case Qt::ToolTipRole:
        return m_marks.value(index.row());
    case Qt::TextAlignmentRole:
        if (m_formats.contains(field))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

void BillLines::setMarks(const QHash<int, QString> &notesByRow)
{
    // An unchanged set sends no signal. Otherwise every cell is repainted for background and
    // tooltip only.
    if (notesByRow == m_marks)
        return;
    m_marks = notesByRow;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_fields.size()) - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

bool BillLines::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    const QString field = m_fields[index.column()];
    QVariant v = value;
    // The window's check may normalise v before it is stored.
    const QString refusal = m_events->lineCheckValue(index.row(), field, v);
    if (!refusal.isEmpty())
        return false;
    // A value equal to the stored one (with the same nullness) is accepted without putting the
    // line into edit.
    if (v == m_rows[index.row()][index.column()] && v.isNull() == m_rows[index.row()][index.column()].isNull())
        return true;
    setValue(index.row(), field, v);
    return true;
}

Qt::ItemFlags BillLines::flags(const QModelIndex &index) const
{
    // The root index is no cell: it has no flags.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A field is editable only when listed and the model is not read-only (the default).
    if (index.isValid() && !m_readOnly && isFieldEditable(m_fields[index.column()]))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BillLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size()) {
        if (role == Qt::DisplayRole)
            return m_titles.value(m_fields[section].toUpper(), m_fields[section]);
        if (role == Qt::UserRole)
            return m_fields[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
