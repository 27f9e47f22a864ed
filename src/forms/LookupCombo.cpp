#include "LookupCombo.h"

#include "LookupPopup.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// The drop-down's column titles come from the combo's column list, not the model.
class TitledColumns : public QSortFilterProxyModel
{
public:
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
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { emit keyChanged(keyValue()); });
    // A field too narrow for its record (a name with the phone) still tells it whole.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) { setToolTip(text); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_setting && !isEditable())
            emit keyChanged(keyValue());
    });
}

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
    // The filter reads the list again after any change to it.
    connect(proxy, &QAbstractItemModel::modelReset, this, [this] { m_filterStale = true; });
    connect(proxy, &QAbstractItemModel::layoutChanged, this, [this] { m_filterStale = true; });
    connect(proxy, &QAbstractItemModel::rowsInserted, this, [this] { m_filterStale = true; });
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, [this] { m_filterStale = true; });
    connect(proxy, &QAbstractItemModel::dataChanged, this, [this] { m_filterStale = true; });
    m_filterStale = true;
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
        h->moveSection(h->visualIndex(c), visual++);
        m_view->resizeColumnToContents(c);
        width += qMax(m_view->columnWidth(c), 60);
    }
    m_view->setMinimumWidth(width + 24);
}

void LookupCombo::setAcceptsTypedValues(bool on)
{
    setEditable(on);
    if (on && !lineEdit()->property("lookupHooked").toBool()) {
        lineEdit()->setProperty("lookupHooked", true);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
            emit keyChanged(keyValue());
            if (isLookupOpen())
                m_popup->setFilterText(text);
            else if (hasFocus() && !text.trimmed().isEmpty())
                openLookup(text);
        });
        lineEdit()->installEventFilter(this);
    }
}

int LookupCombo::rowOfKey(const QVariant &key) const
{
    const QAbstractItemModel *m = model();
    const int kc = fieldColumn(m_keyField);
    if (!m || kc < 0 || !key.isValid() || key.isNull())
        return -1;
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
    if (isEditable() && itemText(row) != currentText())
        return {};
    return model()->index(row, c).data(Qt::EditRole);
}

void LookupCombo::setKeyValue(const QVariant &key)
{
    m_setting = true;
    const int row = rowOfKey(key);
    setCurrentIndex(row);
    if (isEditable() && row < 0)
        setEditText(key.isNull() ? QString() : key.toString().trimmed());
    m_setting = false;
    m_heldText = currentText();
}

void LookupCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // Focus comes back from the list: the field was never left.
    if (event->reason() != Qt::PopupFocusReason) {
        m_heldText = currentText();
        emit entered();
    }
}

LookupPopup *LookupCombo::lookupPopup()
{
    if (!m_popup) {
        m_popup = new LookupPopup(this);
        connect(m_popup, &LookupPopup::taken, this, &LookupCombo::takeRow);
        connect(m_popup, &LookupPopup::cancelled, this, [this] {
            if (isEditable() && currentText() != m_heldText) {
                setEditText(m_heldText);
                emit keyChanged(keyValue());
            }
        });
    }
    return m_popup;
}

bool LookupCombo::isLookupOpen() const
{
    return m_popup && m_popup->isVisible();
}

void LookupCombo::openLookup(const QString &text)
{
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model());
    QAbstractItemModel *source = proxy ? proxy->sourceModel() : model();
    if (!source)
        return;
    if (m_filterStale) {
        QStringList more{m_displayField};
        for (const auto &c : m_columns)
            more << c.first;
        m_filter.build(source, more);
        m_filterStale = false;
    }
    QList<QPair<int, QString>> shown;
    for (const auto &c : m_columns)
        if (const int col = fieldColumn(c.first); col >= 0)
            shown.append({col, c.second});
    LookupPopup *popup = lookupPopup();
    popup->setSource(source, shown, &m_filter);
    popup->setShowsTypedText(!isEditable());
    if (!isLookupOpen() && text.isEmpty())
        m_heldText = currentText();
    popup->open(text, currentIndex());
}

void LookupCombo::takeRow(int row)
{
    m_setting = true;
    setCurrentIndex(row);
    m_setting = false;
    m_heldText = currentText();
    emit activated(row);
}

void LookupCombo::showPopup()
{
    openLookup(QString());
}

void LookupCombo::hidePopup()
{
    if (m_popup)
        m_popup->dismiss();
    QComboBox::hidePopup();
}

void LookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (isLookupOpen() && m_popup->handleKey(event))
        return;
    const QString t = event->text();
    if (!isEditable() && !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isSpace()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        openLookup(t);
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool LookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && isLookupOpen()
        && m_popup->handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

QVariant LookupCombo::keyOfRow(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return model()->index(row, fieldColumn(m_keyField)).data(Qt::EditRole);
}
