/*
 * Supplies the cell editors of a DictModel: a combo box of lookup items for a lookup column,
 * otherwise a line edit held to the column's text width. setEditorData loads the edit-role value,
 * and setModelData writes it back, passing line-edit text through DictModel::parse and showing its
 * refusal. m_refusing blocks commits while a message box has the focus, and m_openEditor remembers
 * the last editor so the grid's confirm can commit it.
 */
#include "DictDelegate.h"

#include "DictModel.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <memory>

QWidget *DictDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The column's settings come from the DictModel that the index belongs to.
    const auto *model = qobject_cast<const DictModel *>(index.model());
    const DictColumn &c = model->columns().at(index.column());
    QWidget *editor;
    if (c.lookup) {
        auto *cb = new QComboBox(parent);
        // The first item has null data, so the operator can clear the value; setEditorData selects
        // it for a null value.
        cb->addItem(QString(), QVariant());
        for (const DictLookup::Item &it : std::as_const(c.lookup->items))
            cb->addItem(it.code + QStringLiteral("  ") + it.name, it.id);
        cb->setToolTip(c.lookup->codeTitle + QStringLiteral(" / ") + c.lookup->nameTitle);
        editor = cb;
    } else {
        auto *ed = new QLineEdit(parent);
        // No maxLength: it would cut a pasted text without a word. A key typed past the
        // width is dropped, as maxLength would; a longer insertion (a paste) is cut and
        // the operator told what was dropped.
        if (const int n = model->maxLength(index.column()); n > 0) {
            const QString title = QString(c.title).remove(u'~');
            // Shared so it lives across signal calls; it holds the last text that fitted.
            auto previous = std::make_shared<QString>();
            connect(ed, &QLineEdit::textChanged, ed, [this, ed, n, title, previous](const QString &text) {
                if (text.size() <= n) {
                    *previous = text;
                    return;
                }
                // One more character than before counts as a typed key. With n 5, "abcde" plus a
                // key gives "abcdeX", and it is restored to "abcde". Pasting "xyz" into "abc"
                // gives "abcxyz", which is cut to "abcxy" with a message.
                const bool oneKey = text.size() == previous->size() + 1;
                const int cursor = ed->cursorPosition();
                ed->setText(oneKey ? *previous : text.left(n));
                // A refused key puts the cursor back one place; a cut puts it at the end. Both are
                // capped at n.
                ed->setCursorPosition(qMin(oneKey ? cursor - 1 : n, n));
                if (oneKey)
                    return;
                // The message takes the focus from the editor; the flag keeps setModelData from
                // committing in the meantime.
                m_refusing = true;
                MsgBox(mbInformation, QStringLiteral("%1最多只能输入%2个字，超出的部分已删去！").arg(title).arg(n));
                m_refusing = false;
            });
        }
        editor = ed;
    }
    m_openEditor = editor;
    return editor;
}

void DictDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        // findData gives -1 for an ID that is not among the items, and qMax then selects the empty
        // item.
        const int i = v.isNull() ? 0 : cb->findData(v);
        cb->setCurrentIndex(qMax(0, i));
    } else if (auto *ed = qobject_cast<QLineEdit *>(editor)) {
        ed->setText(v.toString());
    }
}

void DictDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Commits that arrive while a message box is up are dropped.
    if (m_refusing)
        return;
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, cb->currentData(), Qt::EditRole);
        return;
    }
    auto *ed = qobject_cast<QLineEdit *>(editor);
    auto *dict = qobject_cast<DictModel *>(model);
    if (!ed || !dict)
        return;
    QVariant v;
    QString refusal;
    // Text is parsed by the column's type into v. On refusal nothing is written, and the model
    // keeps its old value.
    if (!dict->parse(index.column(), ed->text(), &v, &refusal)) {
        // The message takes the focus from the editor, which would commit again.
        m_refusing = true;
        MsgBox(mbError, refusal);
        m_refusing = false;
        return;
    }
    dict->setData(index, v, Qt::EditRole);
}
