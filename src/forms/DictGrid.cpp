/*
 * A table view over a DictModel that writes a row when the cursor leaves it and pulls the cursor
 * back to a row the store refuses. setEditing switches the model's editability, the edit triggers
 * and the header colour together. The navigator and the keys act through goToRow, postCurrent,
 * cancelCurrent, insertAtCurrent and deleteCurrent. post runs the model's write inside Guarded and
 * shows the Outcome. m_moving keeps currentChanged from posting again while it moves the cursor
 * back.
 */
#include "DictGrid.h"

#include "DictDelegate.h"
#include "DictModel.h"
#include "GridHeader.h"
#include "Guard.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

DictGrid::DictGrid(QWidget *parent) : QTableView(parent)
{
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    // openEditor casts itemDelegate() to DictDelegate, so the grid's delegate must stay a
    // DictDelegate.
    setItemDelegate(new DictDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts in browse mode; setEditing(true) turns the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(16);
    horizontalHeader()->setHighlightSections(false);
    setTabKeyNavigation(true);
}

void DictGrid::setDictModel(DictModel *model)
{
    m_model = model;
    setModel(model);
    const QFontMetrics fm = fontMetrics();
    for (int c = 0; c < model->columnCount(); ++c) {
        const DictColumn &col = model->columns().at(c);
        int chars = model->maxLength(c);
        // The width in characters of a text column is its width bounded to 4..14, so 40 gives 14
        // and 2 gives 4. A lookup column uses 10 and any other column 8.
        chars = chars > 0 ? qBound(4, chars, 14) : (col.lookup ? 10 : 8);
        // Only the first line of a "~" title counts. The column takes the wider of the title plus
        // 16 px and that many zeros plus 12 px.
        const int titleWidth = fm.horizontalAdvance(QString(col.title).section(u'~', 0, 0)) + 16;
        setColumnWidth(c, qMax(titleWidth, fm.horizontalAdvance(QString(chars, u'0')) + 12));
    }
    // Any two-line title makes the header tall enough for two text lines plus 8 px.
    for (const DictColumn &col : model->columns())
        if (col.title.contains(u'~'))
            horizontalHeader()->setMinimumHeight(fm.height() * 2 + 8);
}

void DictGrid::setEditing(bool on)
{
    m_editing = on;
    if (m_model)
        m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
    // Purple section text marks edit mode, together with the model's header foreground.
    horizontalHeader()->setStyleSheet(on ? QStringLiteral("QHeaderView::section { color: purple; }") : QString());
}

void DictGrid::goToRow(int row, int column)
{
    // Rows out of range are ignored, including -1 from an empty model.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    if (column < 0)
        column = qMax(0, currentIndex().column());
    const QModelIndex idx = m_model->index(row, column);
    // The whole row is selected. Changing the current index runs currentChanged, which posts the
    // row being left.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}

QWidget *DictGrid::openEditor() const
{
    // An editor is returned only while the view is editing and the delegate's last editor still
    // exists and is visible; the QPointer becomes null when the editor is deleted.
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget *ed = static_cast<DictDelegate *>(itemDelegate())->openEditor();
    return ed && ed->isVisible() ? ed : nullptr;
}

bool DictGrid::post(int row)
{
    // A clean row counts as written and sends no rowPosted.
    if (!m_model->isDirty(row))
        return true;
    Outcome out;
    // A throw caught by Guarded, or a refused Outcome, returns false, and rowPosted is not sent.
    if (!Guarded([&] { out = m_model->post(row); }))
        return false;
    if (!out.show())
        return false;
    emit rowPosted(row);
    return true;
}

bool DictGrid::postCurrent()
{
    if (!m_model)
        return true;
    if (QWidget *ed = openEditor()) {
        // The model holds only committed values, so the typed text is committed first. Calling the
        // base closeEditor with NoHint avoids the override's move to the next cell.
        commitData(ed);
        QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
    return post(currentRowIndex());
}

void DictGrid::cancelCurrent()
{
    if (!m_model)
        return;
    if (QWidget *ed = openEditor())
        QTableView::closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    const int row = currentRowIndex();
    const int column = qMax(0, currentIndex().column());
    // This is read before cancel, because cancel removes an inserted row and the index then names
    // the next row.
    const bool inserted = m_model->isInserted(row);
    m_model->cancel(row);
    if (inserted)
        goToRow(qMin(row, m_model->rowCount() - 1), column);
}

void DictGrid::insertAtCurrent()
{
    // The current row must be written first; if it is refused, nothing is inserted.
    if (!m_model || !postCurrent())
        return;
    const int column = qMax(0, currentIndex().column());
    // The new row goes in at the current position, or at 0 when there is no current row (-1).
    const int row = m_model->insertRecord(qMax(0, currentRowIndex()));
    goToRow(row, column);
}

void DictGrid::deleteCurrent()
{
    const int row = currentRowIndex();
    if (!m_model || row < 0)
        return;
    // beforeDelete can veto the delete; when it is unset, the row is deleted without asking.
    if (beforeDelete && !beforeDelete(row))
        return;
    const int column = qMax(0, currentIndex().column());
    // If the store's delete throws, Guarded returns false and the cursor stays where it is.
    if (Guarded([&] { m_model->remove(row); }))
        goToRow(qMin(row, m_model->rowCount() - 1), column);
}

void DictGrid::moveToNextCell()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    // The cursor moves right and wraps to the first column of the next row; on the last cell of
    // the last row it stays.
    if (cur.column() + 1 < m_model->columnCount())
        goToRow(cur.row(), cur.column() + 1);
    else if (cur.row() + 1 < m_model->rowCount())
        goToRow(cur.row() + 1, 0);
}

void DictGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F2:
        emit f2Pressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // From an open cell editor the delegate commits and then moves on (closeEditor).
        if (state() == QAbstractItemView::EditingState)
            return;
        if (m_editing)
            moveToNextCell();
        else
            emit enterWhileBrowsing();
        return;
    case Qt::Key_Insert:
        if (m_editing)
            insertAtCurrent();
        return;
    case Qt::Key_Delete:
        // Plain Delete goes to the base view; only Ctrl+Del deletes a row.
        if (m_editing && ctrl) {
            deleteCurrent();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape gives up the changes only on a dirty row; otherwise it goes to the base view.
        if (m_editing && m_model && m_model->isDirty(currentRowIndex())) {
            cancelCurrent();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void DictGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous); // commits an open editor first
    // Skipped while moving back, without a model, on the first current index, and on a move within
    // the same row.
    if (m_moving || !m_model || !previous.isValid() || previous.row() == current.row())
        return;
    // Leaving a row posts it; a refused row pulls the cursor back to its old cell.
    if (!post(previous.row())) {
        // The row stays under the cursor until it is corrected or cancelled.
        m_moving = true;
        goToRow(previous.row(), previous.column());
        m_moving = false;
    }
}

void DictGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Enter in a cell editor: the value is in, go on to the next cell.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextCell();
        return;
    }
    // Other hints keep the base behaviour.
    QTableView::closeEditor(editor, hint);
}
