/*
 * A table view over a BillLines model that edits bill lines in place and posts a line when the
 * cursor leaves it. The delegate creates each cell editor and records it in m_openEditor;
 * commitData and closeEditor act only on that editor, so a late call for an editor the view has
 * already let go of does nothing. After a commit, the delegate's lastAccepted() says whether the
 * model took the value. The m_moving flag keeps moves made by goTo from posting the line. The
 * m_closingQuietly flag tells closeEditor that a close came from commitEditor or a cursor move,
 * not from Enter.
 */
#include "BillGrid.h"

#include "BillGridDelegate.h"
#include "BillLines.h"
#include "Guard.h"
#include "LookupCombo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>


// The grid starts in browse state with no edit triggers; setEditing switches them on and off.
BillGrid::BillGrid(QWidget *parent) : FooterGrid(parent)
{
    setItemDelegate(new BillGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// A refused post emits focusField while its editor is still closing, so the move back is queued. A
// reset destroys the editors, so the pointer is dropped beforehand. A reset also rebuilds the
// header, so the hidden columns and their order are applied again from m_shown afterwards.
void BillGrid::setLines(BillLines *lines)
{
    m_lines = lines;
    setModel(lines);
    connect(lines, &BillLines::focusField, this, [this](int row, const QString &field) {
        // Let the refused editor close first, then put the cursor back on the field.
        QTimer::singleShot(0, this, [this, row, field] { goTo(row, field); });
    });
    connect(lines, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_openEditor.clear(); });
    connect(lines, &QAbstractItemModel::modelReset, this, [this] { showFields(m_shown); });
}

void BillGrid::setEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

void BillGrid::showFields(const QStringList &fields)
{
    // Stored even when no model is set, so the next model reset applies it.
    m_shown = fields;
    if (!m_lines)
        return;
    QHeaderView *h = horizontalHeader();
    // Every column is hidden, then each known field is shown and moved to the next visual slot.
    // Unknown fields are skipped without using a slot. Example: {"QTY", "CODE"} with CODE at model
    // column 2 and QTY at 5 puts QTY at visual 0 and CODE at visual 1.
    for (int c = 0; c < m_lines->columnCount(); ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const QString &f : fields) {
        const int c = m_lines->fieldIndex(f);
        if (c < 0)
            continue;
        setColumnHidden(c, false);
        h->moveSection(h->visualIndex(c), visual++);
    }
}

int BillGrid::columnOf(const QString &field) const
{
    return m_lines ? m_lines->fieldIndex(field) : -1;
}

void BillGrid::setFooter(const QString &field, const QString &text)
{
    const int c = columnOf(field);
    if (c >= 0)
        setFooterText(c, text);
}

QWidget *BillGrid::openEditor() const
{
    return m_openEditor.data();
}

// Returns true when there is nothing to commit. Otherwise the value goes through the delegate's
// setModelData, which sets lastAccepted. The close is marked quiet so that closeEditor does not
// move on.
bool BillGrid::commitEditor()
{
    QWidget *ed = m_openEditor.data();
    // An editor the view already released (a reload, a closed cell) is hidden.
    if (!ed || ed->isHidden()) {
        m_openEditor.clear();
        return true;
    }
    auto *d = static_cast<BillGridDelegate *>(itemDelegate());
    commitData(ed);
    const bool accepted = d->lastAccepted();
    m_closingQuietly = true;
    closeEditor(ed, QAbstractItemDelegate::NoHint);
    m_closingQuietly = false;
    return accepted;
}

// Only the tracked editor may write into the model; commits from stale editors are dropped.
void BillGrid::commitData(QWidget *editor)
{
    if (editor == m_openEditor.data())
        FooterGrid::commitData(editor);
}

void BillGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A late close of an editor the view already let go of (it moved on) does nothing.
    if (editor != m_openEditor.data())
        return;
    m_openEditor.clear();
    // The view is never asked to submit the model's cache; lines are written only by
    // BillLines::post. Enter still counts as SubmitModelCache for the move below.
    FooterGrid::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    // Enter in a cell moves on to the next cell, as it does without an editor.
    if (!m_closingQuietly && hint == QAbstractItemDelegate::SubmitModelCache &&
        static_cast<BillGridDelegate *>(itemDelegate())->lastAccepted())
        Guarded([this] { moveToNextCell(); });
}

// The first shown field that is editable. If none is, the first shown field's column, or 0 when
// nothing is shown. An unknown field gives -1, which goTo clamps to column 0.
int BillGrid::firstEditableColumn() const
{
    for (const QString &f : m_shown)
        if (m_lines->isFieldEditable(f) || m_lines->isFieldEditable(QString()))
            return m_lines->fieldIndex(f);
    return m_shown.isEmpty() ? 0 : m_lines->fieldIndex(m_shown.first());
}

void BillGrid::goTo(int row, const QString &field, bool openEditor)
{
    if (!m_lines || row < 0 || row >= m_lines->rowCount())
        return;
    const int c = field.isEmpty() ? firstEditableColumn() : m_lines->fieldIndex(field);
    // Keeps currentChanged from treating this programmatic move as leaving the line under edit.
    m_moving = true;
    setCurrentIndex(m_lines->index(row, qMax(0, c)));
    m_moving = false;
    setFocus();
    // An editor opens only in edit state and only on a cell whose flags allow editing.
    if (openEditor && m_editing && (m_lines->flags(currentIndex()) & Qt::ItemIsEditable))
        edit(currentIndex());
}

bool BillGrid::addLine()
{
    if (!m_editing || !m_lines)
        return false;
    // The line under edit must post first. A refusal stops the add and leaves the cursor on the
    // refused field.
    if (!postLine())
        return false;
    if (!m_lines->insertLine())
        return false;
    goTo(m_lines->rowCount() - 1, QString());
    return true;
}

bool BillGrid::deleteCurrentLine()
{
    if (!m_editing || !m_lines || !currentIndex().isValid())
        return false;
    return m_lines->deleteLine(currentIndex().row());
}

bool BillGrid::postLine()
{
    // The open editor's value is committed first, so a post never misses a typed value. A refused
    // value stops here.
    if (!commitEditor())
        return false;
    if (!m_lines || !m_lines->isEditingLine())
        return true;
    return m_lines->post();
}

void BillGrid::moveToNextCell()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    // The next shown editable column of the line; after the last, the line is posted.
    const int at = m_shown.indexOf(m_lines->fieldName(cur.column()));
    for (int i = at + 1; i < m_shown.size(); ++i) {
        const int c = m_lines->fieldIndex(m_shown[i]);
        if (c >= 0 && m_lines->isFieldEditable(m_shown[i])) {
            goTo(cur.row(), m_shown[i]);
            return;
        }
    }
    postLine();
}

void BillGrid::keyPressEvent(QKeyEvent *event)
{
    // Qt hands key events over already accepted, so F3 stops here unless a receiver of
    // keyPressedInGrid ignored the event.
    emit keyPressedInGrid(event);
    if (event->isAccepted() && event->key() == Qt::Key_F3)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m_editing) {
        if (event->key() == Qt::Key_Insert) {
            Guarded([this] { addLine(); });
            return;
        }
        if (event->key() == Qt::Key_Delete && ctrl) {
            Guarded([this] { deleteCurrentLine(); });
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Enter inside a cell editor: the editor's own close moves on.
            if (state() != QAbstractItemView::EditingState)
                Guarded([this] { moveToNextCell(); });
            return;
        }
        // Escape only gives up a line under edit. An inserted line is removed and an edited one
        // gets its values back. Otherwise Escape goes to the base view.
        if (event->key() == Qt::Key_Escape && m_lines->isEditingLine()) {
            m_lines->cancel();
            return;
        }
        // Down on the last line adds a line instead of doing nothing.
        if (event->key() == Qt::Key_Down && currentIndex().row() == m_lines->rowCount() - 1) {
            Guarded([this] { addLine(); });
            return;
        }
    }
    FooterGrid::keyPressEvent(event);
}

void BillGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Moving the cursor closes the open editor; that close is not an Enter.
    m_closingQuietly = true;
    FooterGrid::currentChanged(current, previous);
    m_closingQuietly = false;
    // Moves made by goTo and moves within the line under edit never post.
    if (m_moving || !m_lines || !m_lines->isEditingLine())
        return;
    if (current.isValid() && current.row() == m_lines->editRow())
        return;
    // Leaving the line under edit posts it; a refusal brings the cursor back.
    const int editRow = m_lines->editRow();
    bool posted = false;
    Guarded([this, &posted] { posted = postLine(); });
    if (!posted)
        QTimer::singleShot(0, this, [this, editRow] {
            if (m_lines->isEditingLine())
                goTo(editRow, QString());
        });
}
