/*
 * Finds and drives the widgets an operator can type into under a window. Line edits are mapped to
 * the drop-down or spin box that owns them, and writable plain-text edits are added after them.
 * Values go in as synthetic key events, or as a paste when they cannot be typed. Fields are left
 * by Tab, or by losing focus for a remark. Callers find a field by fieldName, can read it with
 * textOf, then call typeInto and after it leave.
 */
#include "FieldWalker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace FieldWalker {

namespace {

// isVisible is false when the widget or any ancestor is hidden, so controls on hidden pages are
// skipped along with disabled ones.
bool usable(QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

// Inner line edits belong to their drop-down or spin box.
QWidget *ownerOf(QLineEdit *e)
{
    // Only the direct parent is checked: a line edit nested deeper inside a combo or spin box
    // stands for itself.
    QWidget *p = e->parentWidget();
    if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
        return p;
    return e;
}

// The field itself if it is a line edit. For a drop-down, its line edit, which is null when the
// drop-down is not editable. Otherwise a direct child line edit, as a spin box has, or null.
QLineEdit *editOf(QWidget *field)
{
    if (auto *e = qobject_cast<QLineEdit *>(field))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(field))
        return c->lineEdit();
    return field->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// The empty string counts as typable. A value over 200 characters, or with any character that is
// neither printable nor a surrogate, is pasted instead.
bool typable(const QString &value)
{
    if (value.size() > 200)
        return false;
    for (const QChar c : value)
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    return true;
}

} // namespace

QList<QWidget *> typableFields(QWidget *root)
{
    QList<QWidget *> out;
    const auto edits = root->findChildren<QLineEdit *>();
    for (QLineEdit *e : edits) {
        QWidget *f = ownerOf(e);
        // A drop-down or spin box has one inner line edit but is listed once; out.contains stops a
        // second entry.
        if (!usable(f) || e->isReadOnly() || out.contains(f))
            continue;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(f); spin && spin->isReadOnly())
            continue;
        out << f;
    }
    // Remarks typed over several lines.
    const auto memos = root->findChildren<QPlainTextEdit *>();
    for (QPlainTextEdit *m : memos)
        if (usable(m) && !m->isReadOnly())
            out << m;
    return out;
}

QString fieldName(QWidget *field)
{
    // An unnamed field with a parent takes the parent's name. A named or parentless field keeps
    // its own name, which may be empty.
    return field->objectName().isEmpty() && field->parentWidget() ? field->parentWidget()->objectName()
                                                                    : field->objectName();
}

QString textOf(QWidget *field)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        return memo->toPlainText();
    const QLineEdit *edit = editOf(field);
    return edit ? edit->text() : QString();
}

void typeInto(QWidget *field, const QString &value)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(field);
    QLineEdit *edit = memo ? nullptr : editOf(field);
    // Remarks and spin boxes receive the events themselves; other fields receive them through
    // their line edit, which may be null.
    QWidget *target = memo || qobject_cast<QAbstractSpinBox *>(field) ? field : static_cast<QWidget *>(edit);
    if (!(edit || memo) || !target)
        return;
    // Selecting everything first makes the typed value replace the current text instead of adding
    // to it.
    target->setFocus();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->selectAll();
    else if (memo)
        memo->selectAll();
    else
        edit->selectAll();
    if (!typable(value)) {
        // This overwrites whatever the system clipboard held.
        QGuiApplication::clipboard()->setText(value);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    if (value.isEmpty()) {
        // Delete removes the selection, so an empty value leaves the field empty.
        QTest::keyClick(target, Qt::Key_Delete);
        return;
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A high surrogate with a character after it goes out with that character as one event. A
        // high surrogate at the very end goes alone. i then skips the second half.
        const qsizetype n = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QString text = value.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

void leave(QWidget *field)
{
    // Tab in a remark is a character; the operator leaves it with the mouse.
    if (qobject_cast<QPlainTextEdit *>(field)) {
        field->clearFocus();
        return;
    }
    // The Tab press is sent to the field itself, which moves focus on as the operator's key would.
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace FieldWalker
