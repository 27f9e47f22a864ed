/*
 * Sizes the columns of one QTableView, remembering widths by column title so a title keeps its
 * width across results. fit() measures the rows in view exactly after a new result; scrolling,
 * viewport resizes and inserted rows schedule a deferred pass that only widens. Widths are summed
 * from cached per-character advances. An event filter on the header tracks mouse presses so only
 * widths the user drags are remembered, and shows a cell's full text as a tooltip when it does not
 * fit.
 */
#include "ColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <cmath>

namespace {

// Rows measured when the grid has not been laid out yet (a query run before the first show).
constexpr int kRowsBeforeLayout = 30;

} // namespace

ColumnFit::ColumnFit(QTableView *view) : QObject(view), m_view(view)
{
    view->viewport()->installEventFilter(this);
    view->horizontalHeader()->viewport()->installEventFilter(this);
    // A width the user drags (or asks for by double-clicking the divider) is kept; the
    // header also reports the sizes the grid sets itself, which are not the user's.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int now) {
        // Widths set by apply() and sizes the grid sets outside a header press are not stored; a
        // dragged width is kept under the column's title.
        if (m_applying || !m_userResizing || now <= 0)
            return;
        Column &c = m_columns[keyOf(column)];
        c.width = now;
    });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFit::scheduleWiden);
}

void ColumnFit::reset()
{
    m_columns.clear();
}

QString ColumnFit::keyOf(int column) const
{
    const QAbstractItemModel *m = m_view->model();
    // The title is the key, so columns titled alike in any result share one remembered width.
    return m ? m->headerData(column, Qt::Horizontal).toString() : QString();
}

bool ColumnFit::isFigure(const QString &text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isDigit())
            digit = true;
        else if (!QStringView(u".,-+:%/ \u2212").contains(ch))
            return false;
    }
    // At least one digit is needed: "1,234.50" is a figure, "-" and "12 kg" are not.
    return digit;
}

int ColumnFit::textWidth(const QString &text) const
{
    // Per-character advances, cached: exact for the Chinese and the figures these grids
    // show, and never narrower than the shaped text (kerning only takes room away).
    const QFontMetricsF fm(m_view->font());
    qreal w = 0;
    for (const QChar ch : text) {
        // A surrogate pair cannot be cached by one UTF-16 unit, so the whole string is measured
        // instead.
        if (ch.isSurrogate())
            return int(std::ceil(fm.horizontalAdvance(text)));
        auto it = m_advance.constFind(ch.unicode());
        if (it == m_advance.constEnd())
            it = m_advance.insert(ch.unicode(), fm.horizontalAdvance(ch));
        w += it.value();
    }
    return int(std::ceil(w));
}

int ColumnFit::cellRoom(int width) const
{
    // The delegate's text margins on both sides and the grid line.
    return width - 8;
}

void ColumnFit::apply(int column, int width)
{
    if (m_view->columnWidth(column) == width)
        return;
    m_applying = true;
    // m_applying keeps the sectionResized handler from taking this width for the user's.
    m_view->setColumnWidth(column, width);
    m_applying = false;
}

void ColumnFit::fit()
{
    // rowsInserted is connected once per model, and connections to the previous model are dropped.
    if (QAbstractItemModel *m = m_view->model(); m && m != m_watched) {
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = m;
        connect(m, &QAbstractItemModel::rowsInserted, this, &ColumnFit::scheduleWiden);
    }
    if (m_view->font() != m_font) {
        m_font = m_view->font();
        m_advance.clear();
    }
    // A queued widen pass is skipped: the exact pass below already covers it.
    m_widenPending = false;
    measureRows(true);
}

void ColumnFit::scheduleWiden()
{
    if (m_widenPending)
        return;
    m_widenPending = true;
    // A zero timer folds many scroll, resize and insert events into one pass on the next turn of
    // the event loop.
    QTimer::singleShot(0, this, [this] {
        if (!m_widenPending)
            return;
        m_widenPending = false;
        measureRows(false);
    });
}

void ColumnFit::measureRows(bool exact)
{
    const QAbstractItemModel *m = m_view->model();
    if (!m)
        return;
    const int rows = m->rowCount();
    const int first = qMax(0, m_view->rowAt(0));
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    // rowAt gives -1 before layout; the pass then measures from the first row: with first 0 that
    // is rows 0..29, cut to rows 0..9 when only 10 rows exist.
    if (last < 0 || !m_view->isVisible())
        last = qMax(last, first + kRowsBeforeLayout - 1);
    last = qMin(last, rows - 1);
    const QHeaderView *h = m_view->horizontalHeader();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        Column &col = m_columns[keyOf(c)];
        auto set = [&](int width) {
            // An exact pass sets the width outright; a widening pass only grows a column.
            if (exact || width > m_view->columnWidth(c))
                apply(c, width);
        };
        // A text column keeps its first width; only figure columns are measured again.
        if (col.width > 0 && !col.figures) {
            set(col.width); // text elides with a tooltip: measured once
            continue;
        }
        int need = 0;
        bool text = false;
        bool figures = true;
        for (int r = first; r <= last; ++r) {
            const QString s = m->index(r, c).data(Qt::DisplayRole).toString();
            if (s.isEmpty())
                continue;
            text = true;
            figures = figures && isFigure(s);
            need = qMax(need, textWidth(s));
        }
        // The 8 px margin matches cellRoom, so text measured to fit is not reported as cut.
        const int content = text ? need + 8 : 0;
        if (col.width == 0) {
            const int width = qMax(h->sectionSizeHint(c), content);
            set(width);
            // A column with no text so far is not remembered and is sized again by the next
            // result.
            if (text) {
                col.width = width;
                col.figures = figures;
            }
        } else {
            // A remembered figure width only grows: stored 80 with content 95 becomes 95, content
            // 60 keeps 80.
            col.width = qMax(col.width, content);
            set(col.width);
        }
    }
}

bool ColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A double-click on a divider also sizes a column, so its width counts as the user's.
            m_userResizing = true;
            break;
        case QEvent::MouseButtonRelease:
            m_userResizing = false;
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip && m_view->model()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = m_view->indexAt(help->pos());
        // A tooltip the model gives itself is left to the view.
        if (!at.isValid() || at.data(Qt::ToolTipRole).isValid())
            return false;
        const QString text = at.data(Qt::DisplayRole).toString();
        // The full text shows only when it is wider than the cell's room.
        if (text.isEmpty() || textWidth(text) <= cellRoom(m_view->columnWidth(at.column())))
            return false;
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(at));
        return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        scheduleWiden();
    return false;
}
