/*
 * A popup frame under an anchor field listing the rows a LookupFilter matches, through MatchModel,
 * which maps popup rows to source rows and chosen columns. setSource must come before open; with
 * no filter, refill finds no rows. open sets the text, refills, sizes the columns, selects the
 * anchor's current record and places the frame. While it is open, key presses reach the popup and
 * handleKey either uses them (movement, typed text, Escape) or passes them on to the anchor. take
 * emits taken with the source row; m_done is set whenever the popup closes.
 */
#include "LookupPopup.h"

#include "LookupFilter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

// The matching records of the source list, in the shown columns.
class MatchModel : public QAbstractTableModel
{
public:
    // Pairs of source column number and title, in the order shown.
    QAbstractItemModel *source = nullptr;
    QList<QPair<int, QString>> columns;
    QList<int> rows;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }
    // Tooltips repeat the cell's text, so the full value of an elided cell shows on hover.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!source || !index.isValid())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return source->index(rows.at(index.row()), columns.at(index.column()).first).data(Qt::DisplayRole);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns.size())
            return columns.at(section).second;
        return QAbstractTableModel::headerData(section, o, role);
    }
    // The whole model is reset on every keystroke, since a match list can reorder completely.
    void reset(const QList<int> &matches)
    {
        beginResetModel();
        rows = matches;
        endResetModel();
    }
};

LookupPopup::LookupPopup(QWidget *anchor)
    : QFrame(anchor, Qt::Popup), m_anchor(anchor), m_typed(new QLineEdit(this)), m_table(new QTableView(this)),
      m_model(new MatchModel)
{
    setObjectName(QStringLiteral("lookupPopup"));
    setFrameShape(QFrame::Box);
    // The field keeps the keyboard focus (its text and cursor stay), as a completer's does.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(anchor);
    // The model is created without a parent, then handed to the popup so it is destroyed with it.
    m_model->setParent(this);
    m_typed->setObjectName(QStringLiteral("lookupTyped"));
    m_typed->setReadOnly(true);
    m_typed->setFocusPolicy(Qt::NoFocus);
    m_typed->setPlaceholderText(QStringLiteral("输入编码、拼音码或名称查找"));
    m_table->setObjectName(QStringLiteral("lookupList"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setWordWrap(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setTextElideMode(Qt::ElideRight);
    // Filtering its own events lets eventFilter see key presses before the frame's own handling.
    installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(m_typed);
    layout->addWidget(m_table);
    connect(m_table, &QAbstractItemView::clicked, this, [this] { take(); });
}

void LookupPopup::setSource(QAbstractItemModel *source, const QList<QPair<int, QString>> &columns,
                            const LookupFilter *filter)
{
    m_model->source = source;
    m_model->columns = columns;
    m_filter = filter;
}

void LookupPopup::setShowsTypedText(bool on)
{
    m_typed->setVisible(on);
}

void LookupPopup::open(const QString &text, int currentRow)
{
    m_done = false;
    m_text = text;
    m_typed->setText(text);
    refill();
    fitColumns();
    // refill selected match 0; with empty text every row matches in list order, so current row 57
    // sits at position 57 and is selected instead.
    if (text.isEmpty() && currentRow >= 0) {
        const int at = int(m_matches.indexOf(currentRow));
        if (at >= 0)
            m_table->selectRow(at);
    }
    place();
    show();
    m_table->scrollTo(m_table->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void LookupPopup::setFilterText(const QString &text)
{
    m_text = text;
    m_typed->setText(text);
    refill();
    // Only a visible popup is re-placed, so its height follows the number of matches as the text
    // changes.
    if (isVisible())
        place();
}

void LookupPopup::refill()
{
    m_matches = m_filter ? m_filter->match(m_text) : QList<int>();
    m_model->reset(m_matches);
    if (!m_matches.isEmpty())
        m_table->selectRow(0);
}

void LookupPopup::fitColumns()
{
    // Widths from the header and the first rows: enough to read every column without
    // measuring thousands of records.
    const QFontMetrics fm(m_table->font());
    const QFontMetrics hfm(m_table->horizontalHeader()->font());
    // Each column is as wide as its title plus 24 or its widest text among the first 200 matches
    // plus 16, capped at 420 pixels.
    const int sample = int(qMin<qsizetype>(m_matches.size(), 200));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int w = hfm.horizontalAdvance(m_model->columns.at(c).second) + 24;
        for (int r = 0; r < sample; ++r)
            w = qMax(w, fm.horizontalAdvance(m_model->index(r, c).data().toString()) + 16);
        m_table->setColumnWidth(c, qMin(w, 420));
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void LookupPopup::place()
{
    const QRect screen = (m_anchor->screen() ? m_anchor->screen() : QApplication::primaryScreen())->availableGeometry();
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // Zero matches still leave room for one row; more than kMaxRows scroll.
    const int rows = qBound(1, int(m_matches.size()), int(kMaxRows));
    int width = 2 * frameWidth() + 4;
    for (int c = 0; c < m_model->columnCount(); ++c)
        width += m_table->columnWidth(c);
    if (m_matches.size() > kMaxRows)
        width += m_table->verticalScrollBar()->sizeHint().width();
    // The popup is at least as wide as the anchor and at most as wide as the screen.
    width = qBound(m_anchor->width(), width, screen.width());
    int height = m_table->horizontalHeader()->sizeHint().height() + rows * rowHeight + 2 * m_table->frameWidth() + 4;
    if (m_typed->isVisibleTo(this))
        height += m_typed->sizeHint().height() + 1;

    QPoint at = m_anchor->mapToGlobal(QPoint(0, m_anchor->height()));
    // On a screen 1080 pixels high, a 300-pixel popup below an anchor ending at 900 would reach
    // 1200, so it moves above the anchor; if it fits neither way, it is pinned to the screen's
    // bottom, or its top when taller.
    if (at.y() + height > screen.bottom() + 1) {
        const int above = m_anchor->mapToGlobal(QPoint(0, 0)).y() - height;
        at.setY(above >= screen.top() ? above : qMax(screen.top(), screen.bottom() + 1 - height));
    }
    at.setX(qBound(screen.left(), at.x(), screen.right() + 1 - width));
    setGeometry(QRect(at, QSize(width, height)));
}

int LookupPopup::chosenRow() const
{
    const QModelIndex i = m_table->currentIndex();
    if (i.isValid())
        return m_matches.value(i.row(), -1);
    // With no current row the first match is taken; with no matches, -1.
    return m_matches.value(0, -1);
}

bool LookupPopup::take()
{
    const int row = chosenRow();
    // The popup is hidden before taken is emitted, so a handler sees it closed.
    m_done = true;
    hide();
    if (row < 0)
        return false;
    emit taken(row);
    return true;
}

void LookupPopup::dismiss()
{
    m_done = true;
    hide();
}

bool LookupPopup::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key goes on to the field as well: a grid cell commits, a bill header moves
        // to its next field, a typed value that matches nothing stays.
        take();
        // Returning false makes eventFilter pass the key on to the anchor.
        return false;
    case Qt::Key_Escape:
        m_done = true;
        hide();
        emit cancelled();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        dismiss(); // leaving the field keeps what it holds
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Movement keys move the table's current row, which chosenRow then reads.
        QApplication::sendEvent(m_table, event);
        return true;
    case Qt::Key_Backspace:
        // Without the typed-text line, Backspace goes to the anchor and edits the field itself.
        if (m_typed->isVisibleTo(this)) {
            setFilterText(m_text.left(m_text.size() - 1));
            return true;
        }
        return false;
    default:
        break;
    }
    const QString t = event->text();
    // Printable characters typed without Ctrl or Alt extend the filter text; other keys go to the
    // anchor.
    if (m_typed->isVisibleTo(this) && !t.isEmpty() && t.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        setFilterText(m_text + t);
        return true;
    }
    return false;
}

bool LookupPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the list while it is open; those it does not use go to the field (typing
    // into a look-up that takes typed values, Tab, the Enter that moves on).
    if (watched == this && event->type() == QEvent::KeyPress) {
        if (!handleKey(static_cast<QKeyEvent *>(event)))
            QApplication::sendEvent(m_anchor, event);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void LookupPopup::hideEvent(QHideEvent *event)
{
    // Any hide counts as closing, so m_done is set even when no key or click chose a row.
    QFrame::hideEvent(event);
    // Closed by a click elsewhere: the field keeps what it holds.
    m_done = true;
}
