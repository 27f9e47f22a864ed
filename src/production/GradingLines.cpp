/*
 * A table model of one day's grading lines for one product. Rows are QVariantMaps keyed by
 * fields(). Only one row is edited at a time: m_editRow, m_inserting, m_modified and m_original
 * track it. setData opens an edit, first posting any other row being typed. post sends the row to
 * GradingStore and reloads. cancel drops a new row or restores the snapshot. focusField marks a
 * refused cell, and stored reports a write or delete.
 */
#include "GradingLines.h"

#include "CellChecks.h"
#include "GradingDay.h"
#include "GradingStore.h"
#include "MsgBox.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// These three count columns are shown with up to 12 significant digits and aligned right; a blank
// typed into one is stored as 0.
bool isCount(const QString &f)
{
    return f == QLatin1String("FIRSTQTY") || f == QLatin1String("SECONDQTY") || f == QLatin1String("THIRDQTY");
}
} // namespace

GradingLines::GradingLines(QObject *parent) : QAbstractTableModel(parent) {}

const QStringList &GradingLines::fields()
{
    static const QStringList f = {QStringLiteral("SNO"),       QStringLiteral("COLORNO"),  QStringLiteral("SIZENO"),
                                  QStringLiteral("FIRSTQTY"),  QStringLiteral("SECONDQTY"), QStringLiteral("THIRDQTY"),
                                  QStringLiteral("POS")};
    return f;
}

QString GradingLines::title(const QString &field)
{
    // SNO has its own heading; every other field uses GradingStore::title, which returns the field
    // name when it knows no title.
    return field == QLatin1String("SNO") ? QStringLiteral("序") : GradingStore::title(field);
}

void GradingLines::open(const LoginContext &context, const QDate &day, const QVariant &invId)
{
    m_ctx = context;
    m_day = day;
    m_invId = invId;
    reload();
}

void GradingLines::reload()
{
    beginResetModel();
    m_rows.clear();
    m_editRow = -1;
    m_inserting = m_modified = false;
    // An invalid or null product, or an invalid day, leaves the model empty.
    if (m_invId.isValid() && !m_invId.isNull() && m_day.isValid()) {
        const QueryStatement s = GradingDay::gradingLines(m_day, m_invId.toInt());
        QSqlQuery q = Sql::exec(m_ctx.server, s.full(), s.binds);
        while (q.next()) {
            QVariantMap r;
            for (const QString &f : fields()) {
                QVariant v = q.value(f);
                // Text is trimmed, so surrounding spaces neither show nor count when setData
                // compares a typed value.
                if (v.typeId() == QMetaType::QString)
                    v = v.toString().trimmed();
                r.insert(f, v);
            }
            m_rows << r;
        }
    }
    endResetModel();
}

QVariant GradingLines::value(int row, const QString &field) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(field) : QVariant();
}

int GradingLines::rowOfSno(int sno) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].value(QStringLiteral("SNO")).toInt() == sno)
            return r;
    return -1;
}

bool GradingLines::insertLine()
{
    if (!m_editable || !m_invId.isValid() || m_invId.isNull())
        return false;
    // A line being typed is posted first; if that is refused, no new line is added.
    if (isTyping() && !post())
        return false;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // With three rows shown the new SNO is 4. The store numbers the line itself from MAX(SNO)+1,
    // and the reload after post shows that number.
    m_rows << QVariantMap{{QStringLiteral("SNO"), row + 1},
                          {QStringLiteral("FIRSTQTY"), 0.0},
                          {QStringLiteral("SECONDQTY"), 0.0},
                          {QStringLiteral("THIRDQTY"), 0.0}};
    endInsertRows();
    m_editRow = row;
    m_inserting = true;
    // Left unmodified, the new row is dropped by post instead of written.
    m_modified = false;
    return true;
}

bool GradingLines::post()
{
    if (!isTyping())
        return true;
    const int row = m_editRow;
    // Nothing typed since the edit began: cancel removes a new row or puts the stored values back.
    if (!m_modified) {
        cancel();
        return true;
    }
    QVariantMap values = m_rows[row];
    // SNO is kept out of the values: insertLine numbers the line, and updateLine gets it as a
    // separate key argument.
    values.remove(QStringLiteral("SNO"));
    GradingStore store(m_ctx);
    // An insert passes the day at midnight, which becomes BILLDATE if the store creates the day's
    // header.
    const Outcome out = m_inserting ? store.insertLine(QDateTime(m_day, QTime(0, 0)), m_invId.toInt(), values)
                                    : store.updateLine(m_day, m_invId.toInt(), m_rows[row].value(QStringLiteral("SNO")).toInt(), values);
    if (!out.ok) {
        out.show();
        // focusField is emitted only when the outcome names a column.
        if (!out.focus.isEmpty())
            emit focusField(row, out.focus);
        return false;
    }
    // Reloading clears the edit state and shows the stored numbering; stored carries the line
    // number from the outcome.
    reload();
    emit stored(out.line);
    return true;
}

void GradingLines::cancel()
{
    if (!isTyping())
        return;
    const int row = m_editRow;
    if (m_inserting) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else {
        // m_original is the snapshot taken by setData when the edit on this row began.
        m_rows[row] = m_original;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    m_editRow = -1;
    m_inserting = m_modified = false;
}

bool GradingLines::deleteLine(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_editable)
        return false;
    // An unsaved new row is simply dropped; the store is not called.
    if (row == m_editRow && m_inserting) {
        cancel();
        return true;
    }
    const Outcome out = GradingStore(m_ctx).deleteLine(m_day, m_invId.toInt(), m_rows[row].value(QStringLiteral("SNO")).toInt());
    // Only when out.show() returns true is the model reloaded; reloading also drops any line being
    // typed.
    if (!out.show())
        return false;
    reload();
    // A delete has no line to report, so stored carries 0.
    emit stored(0);
    return true;
}

int GradingLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GradingLines::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant GradingLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString f = fields().at(index.column());
    const QVariant v = m_rows[index.row()].value(f);
    if (role == Qt::DisplayRole) {
        if (isCount(f))
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 12);
        return v;
    }
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && (isCount(f) || f == QLatin1String("SNO")))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool GradingLines::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags decides editability: column 0 (SNO) never, and nothing while the model is not
    // editable.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString f = fields().at(index.column());
    QVariant v = value;
    if (isCount(f)) {
        // Blank becomes 0.0; otherwise CellChecks::number must return an empty refusal, and the
        // trimmed text is converted, so " 7 " becomes 7.0.
        if (v.toString().trimmed().isEmpty()) {
            v = 0.0;
        } else if (const QString refusal = CellChecks::number(v, title(f), false); !refusal.isEmpty()) {
            MsgBox(mbError, refusal);
            emit focusField(row, f);
            return false;
        } else {
            v = v.toString().trimmed().toDouble();
        }
    } else {
        v = v.toString(); // trimmed by the store when posted, so a blank is seen as typed
    }
    // Moving to another row posts the one being typed first; if that post is refused, this edit is
    // refused too. The new row's values are kept in m_original so cancel can restore them.
    if (m_editRow != row) {
        if (isTyping() && !post())
            return false;
        m_editRow = row;
        m_inserting = false;
        m_original = m_rows[row];
    }
    // Re-entering the same value does not set m_modified, so a later post of an untouched row
    // cancels instead of writing.
    if (m_rows[row].value(f) != v) {
        m_rows[row].insert(f, v);
        m_modified = true;
        emit dataChanged(index, index);
    }
    return true;
}

Qt::ItemFlags GradingLines::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Column 0 is SNO, which only the store assigns.
    if (m_editable && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GradingLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields().size())
        return title(fields().at(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}
