/*
 * Builds the cell editors of a BillGrid and moves values between them and the BillLines model.
 * Each editor is tagged with the stored field it writes, so a cell can load and write a different
 * column (a code cell writing an ID). createEditor also records the editor as the grid's open
 * editor. setModelData stores in m_accepted whether the model took the value, which the grid reads
 * right after committing.
 */
#include "BillGridDelegate.h"

#include "BillGrid.h"
#include "BillLines.h"
#include "Guard.h"
#include "LookupCombo.h"

#include <QLineEdit>
#include <QPointer>

namespace {
const char *kTargetProperty = "billTargetField";
}

BillGridDelegate::BillGridDelegate(BillGrid *grid) : GridDelegate(grid), m_grid(grid) {}

// A factory editor comes first; an empty target means the field writes itself.
QWidget *BillGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BillLines *lines = m_grid->lines();
    const QString field = lines->fieldName(index.column());
    if (m_grid->editorFactory()) {
        BillGrid::Editor e = m_grid->editorFactory()(parent, field, index.row());
        if (e.widget) {
            e.widget->setProperty(kTargetProperty, e.target.isEmpty() ? field : e.target);
            e.widget->setProperty("billTypedToTarget", e.typedToTarget);
            m_grid->m_openEditor = e.widget;
            return e.widget;
        }
    }
    // A non-QLineEdit default editor (such as a spin box for a number) is replaced by a QLineEdit,
    // so the cast below is valid.
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    // Numbers are typed as text so that a wrong entry reaches the window's check.
    if (!qobject_cast<QLineEdit *>(w)) {
        delete w;
        w = new QLineEdit(parent);
    }
    // A max length of 0 or less leaves the editor's own limit.
    if (const int max = m_grid->maxLength(field); max > 0)
        static_cast<QLineEdit *>(w)->setMaxLength(max);
    w->setProperty(kTargetProperty, field);
    m_grid->m_openEditor = w;
    return w;
}

void BillGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const BillLines *lines = m_grid->lines();
    // The editor is loaded from its target field, not from the cell it sits on.
    const QString target = editor->property(kTargetProperty).toString();
    const QVariant v = lines->value(index.row(), target);
    if (auto *combo = qobject_cast<LookupCombo *>(editor)) {
        combo->setKeyValue(v);
        // When the key matches no list entry, an editable combo shows the cell's text instead (a
        // typed code kept without an ID).
        if (combo->isEditable() && combo->currentIndex() < 0)
            combo->setEditText(index.data(Qt::DisplayRole).toString());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A null target gives an empty editor. Otherwise the text is the target column's raw
        // EditRole value, without the display mask.
        edit->setText(v.isNull() ? QString() : index.model()->index(index.row(), lines->fieldIndex(target)).data(Qt::EditRole).toString());
        edit->selectAll();
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void BillGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    BillLines *lines = m_grid->lines();
    const QString target = editor->property(kTargetProperty).toString();
    // at is the target column, which may differ from the edited cell.
    const QModelIndex at = model->index(index.row(), lines->fieldIndex(target));
    QVariant v;
    if (auto *combo = qobject_cast<LookupCombo *>(editor)) {
        if (combo->isEditable()) {
            // A typed value picks the record it names; a typed code that names nothing
            // stays visible (without an ID) so the line check can name the fault.
            const QString typed = combo->currentText().trimmed();
            const int row = typed.isEmpty() ? -1 : combo->findText(typed, Qt::MatchFixedString);
            if (row >= 0) {
                v = combo->keyOfRow(row);
            } else if (target != lines->fieldName(index.column()) && !editor->property("billTypedToTarget").toBool()) {
                m_accepted = model->setData(at, QVariant(), Qt::EditRole);
                lines->setComputed(index.row(), lines->fieldName(index.column()), typed.isEmpty() ? QVariant() : QVariant(typed));
                return;
            } else {
                v = typed.isEmpty() ? QVariant() : QVariant(typed);
            }
        } else {
            v = combo->keyValue();
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString text = edit->text().trimmed();
        v = text.isEmpty() ? QVariant() : QVariant(text);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        m_accepted = true;
        return;
    }
    // An unchanged value (same validity and same text) is not written, so merely visiting a cell
    // never puts a line into edit. While a line is being inserted, the value is always written so
    // that its check runs.
    const QVariant before = lines->value(index.row(), target);
    if (v.isValid() == before.isValid() && v.toString() == before.toString() && !lines->isInserting()) {
        m_accepted = true;
        return;
    }
    // False when the window's check refused the value or the lines are read-only.
    m_accepted = model->setData(at, v, Qt::EditRole);
}
