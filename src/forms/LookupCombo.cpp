/*
 * A combo box whose drop-down is a multi-column table over a proxy of a list model: the box shows
 * one field while its value is another, the key. setList installs a TitledColumns proxy,
 * reloadList picks and orders the visible columns each time the drop-down opens, and keyValue,
 * setKeyValue and field translate between the current row and fields found by the source model's
 * header names. m_setting suppresses keyChanged while the code itself changes the index, so only
 * the operator's choice or typing emits it.
 */
#include "LookupCombo.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// The drop-down's column titles come from the combo's column list, not the model.
class TitledColumns : public QSortFilterProxyModel
{
public:
    // Pairs of field header and title; a header not listed here keeps the source model's own text.
    QList<QPair<QString, QString>> titles;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = sourceModel()->headerData(section, o, role).toString();
            for (const auto &c : titles)
                if (c.first.compare(field, Qt::CaseInsensitive) == 0)
                    return c.second;
        }
        return QSortFilterProxyModel::headerData(section, o, role);
    }
};

} // namespace

// setView below hands the parentless table to the combo box, which then owns it.
LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent), m_view(new QTableView)
{
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Widths from the first rows only: a product list has thousands.
    m_view->horizontalHeader()->setResizeContentsPrecision(50);
    setView(m_view);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    // activated fires on every operator choice, even of the row already chosen;
    // currentIndexChanged emits only for pick-only combos, since editable ones emit from the line
    // edit's textEdited instead.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { emit keyChanged(keyValue()); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_setting && !isEditable())
            emit keyChanged(keyValue());
    });
}

// Looks the name up in the proxy's source model; the proxy set here has no filter, so its columns
// match the source's one to one.
int LookupCombo::fieldColumn(const QString &name) const
{
    // Fields are named by the source list's headers; the drop-down shows titles instead.
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model());
    const QAbstractItemModel *m = proxy ? proxy->sourceModel() : model();
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void LookupCombo::setList(QAbstractItemModel *source, const QString &keyField, const QString &displayField,
                           const QList<QPair<QString, QString>> &columns)
{
    m_keyField = keyField;
    m_displayField = displayField;
    m_columns = columns;
    auto *proxy = new TitledColumns;
    proxy->setParent(this);
    proxy->titles = columns;
    proxy->setSourceModel(source);
    // m_setting stays on while the model is installed and the choice cleared, so setList itself
    // emits no keyChanged; a missing display field falls back to column 0.
    m_setting = true;
    setModel(proxy);
    setModelColumn(qMax(0, fieldColumn(displayField)));
    setCurrentIndex(-1);
    m_setting = false;
    reloadList();
}

void LookupCombo::reloadList()
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    // Every column is hidden first, so only those named in m_columns come back.
    for (int c = 0; c < m->columnCount(); ++c)
        m_view->setColumnHidden(c, true);
    // Shown columns in the order the combo lists them.
    QHeaderView *h = m_view->horizontalHeader();
    int visual = 0;
    int width = 0;
    for (const auto &col : m_columns) {
        const int c = fieldColumn(col.first);
        if (c < 0)
            continue;
        m_view->setColumnHidden(c, false);
        // With m_columns [("NAME", title), ("CODE", title)] and NAME in logical column 3, NAME
        // moves to visual position 0 and CODE to 1.
        h->moveSection(h->visualIndex(c), visual++);
        m_view->resizeColumnToContents(c);
        // Each shown column counts at least 60 pixels: widths 40 and 100 give 60 + 100 + 24 = 184
        // as the view's minimum width.
        width += qMax(m_view->columnWidth(c), 60);
    }
    m_view->setMinimumWidth(width + 24);
}

void LookupCombo::setAcceptsTypedValues(bool on)
{
    setEditable(on);
    // The property keeps the textEdited connection to one, however often typed values are switched
    // on.
    if (on && !lineEdit()->property("lookupHooked").toBool()) {
        lineEdit()->setProperty("lookupHooked", true);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit keyChanged(keyValue()); });
    }
}

int LookupCombo::rowOfKey(const QVariant &key) const
{
    const QAbstractItemModel *m = model();
    const int kc = fieldColumn(m_keyField);
    if (!m || kc < 0 || !key.isValid() || key.isNull())
        return -1;
    // Compares trimmed text, so an integer key 7 finds a row whose key reads "7 "; the scan is
    // linear in the list's rows.
    const QString wanted = key.toString().trimmed();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, kc).data(Qt::EditRole).toString().trimmed() == wanted)
            return r;
    return -1;
}

QVariant LookupCombo::keyValue() const
{
    const int row = currentIndex();
    if (isEditable()) {
        const QString typed = currentText();
        // Typed text equal to the current row's shown text stands for that row's key; any other
        // text is the value itself, and empty text gives an invalid value.
        if (row >= 0 && itemText(row) == typed)
            return model()->index(row, fieldColumn(m_keyField)).data(Qt::EditRole);
        return typed.isEmpty() ? QVariant() : QVariant(typed);
    }
    if (row < 0)
        return {};
    return model()->index(row, fieldColumn(m_keyField)).data(Qt::EditRole);
}

QVariant LookupCombo::field(const QString &name) const
{
    const int row = currentIndex();
    const int c = fieldColumn(name);
    if (row < 0 || c < 0)
        return {};
    // Once the typed text no longer matches the current row, the row's other fields no longer
    // apply.
    if (isEditable() && itemText(row) != currentText())
        return {};
    return model()->index(row, c).data(Qt::EditRole);
}

void LookupCombo::setKeyValue(const QVariant &key)
{
    m_setting = true;
    const int row = rowOfKey(key);
    setCurrentIndex(row);
    // An editable combo given a key that names no record shows the key as its text, so keyValue
    // returns it unchanged.
    if (isEditable() && row < 0)
        setEditText(key.isNull() ? QString() : key.toString().trimmed());
    m_setting = false;
}

void LookupCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    emit entered();
}

void LookupCombo::showPopup()
{
    // Columns are re-chosen before every opening, in case the list's model was reopened since.
    reloadList();
    QComboBox::showPopup();
}

QVariant LookupCombo::keyOfRow(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return model()->index(row, fieldColumn(m_keyField)).data(Qt::EditRole);
}
