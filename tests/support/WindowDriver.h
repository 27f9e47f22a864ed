#pragma once

#include "BillGrid.h"
#include "BillLines.h"
#include "DictGrid.h"
#include "DictModel.h"
#include "LookupCombo.h"
#include "MdiHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>
#include <memory>

// Drives windows as the operator does: finds controls by name, clicks, types key by key,
// edits grid cells through their editors. Answers to questions go through the message
// spy of the fixture.

// A named control of a window, or nullptr.
template <typename T>
T *child(const QObject *w, const QString &name)
{
    return w->findChild<T *>(name);
}
template <typename T>
T *child(const QObject *w, const char *name)
{
    return child<T>(w, QString::fromLatin1(name));
}

// Clicks a named button (push, tool, check or radio button).
inline void click(const QWidget *w, const char *button)
{
    auto *b = child<QAbstractButton>(w, button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Shows a window (not modal, so keys and focus work) at the given size and waits for it.
template <typename W>
std::unique_ptr<W> shown(std::unique_ptr<W> w, int width = 0, int height = 0)
{
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (width > 0)
        w->resize(width, height);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

// Types text key by key, as typed; QTest::keyClicks knows no Chinese characters.
inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// Chinese text as the input method commits it, as it arrives at the keyboard.
inline void commitText(QWidget *target, const QString &text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(target, &e);
}

// Picks the record with that key in a drop-down as a click in its list would.
inline void pick(LookupCombo *c, const QVariant &key)
{
    c->setCurrentIndex(c->rowOfKey(key));
    emit c->activated(c->currentIndex());
}

// Gives a control the focus event it gets when the operator tabs into it.
inline void enter(QWidget *w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Replaces an edit's text by typing (Latin text; see typeText for Chinese).
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// ---- bill grids ----------------------------------------------------------------------

// Types into a bill line's cell: the cell's editor, the text, Enter.
inline void typeCell(BillGrid *grid, int row, const QString &field, const QString &text)
{
    grid->goTo(row, field);
    QWidget *ed = grid->openEditor();
    QVERIFY2(ed, qPrintable(QStringLiteral("no editor for ") + field));
    if (auto *combo = qobject_cast<LookupCombo *>(ed)) {
        if (combo->isEditable()) {
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), text);
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        } else {
            combo->setCurrentIndex(combo->findText(text));
            QTest::keyClick(combo, Qt::Key_Return);
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(ed)) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
}

// Adds a line with a product code and a quantity: Insert, code, quantity, post.
inline void addLine(BillGrid *grid, BillLines *lines, const QString &code, const QString &qty)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    const int row = lines->rowCount() - 1;
    typeCell(grid, row, QStringLiteral("InvNo"), code);
    typeCell(grid, row, QStringLiteral("QTY"), qty);
    grid->postLine();
    QCoreApplication::processEvents();
}

// ---- dictionary grids ----------------------------------------------------------------

inline DictGrid *gridOf(QWidget *w, const char *name = "dbgResult") { return child<DictGrid>(w, name); }

// The cell editor the grid opens on a cell.
inline QWidget *openEditor(DictGrid *g, int row, int column)
{
    g->setFocus();
    g->goToRow(row, column);
    g->edit(g->currentIndex());
    const auto editors = g->viewport()->findChildren<QWidget *>();
    for (QWidget *e : editors)
        if (e->isVisible() && (qobject_cast<QLineEdit *>(e) || qobject_cast<QComboBox *>(e)))
            return e;
    return nullptr;
}

// Types into a cell and confirms it with Enter.
inline void typeCell(DictGrid *g, int row, int column, const QString &text)
{
    auto *ed = qobject_cast<QLineEdit *>(openEditor(g, row, column));
    QVERIFY2(ed, "no cell editor");
    ed->selectAll();
    typeText(ed, text);
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline void typeCell(DictGrid *g, int row, const QString &field, const QString &text)
{
    typeCell(g, row, g->dictModel()->columnOf(field), text);
}

// Chooses the drop-down entry whose ID is given.
inline void chooseCell(DictGrid *g, int row, const QString &field, const QVariant &id)
{
    auto *cb = qobject_cast<QComboBox *>(openEditor(g, row, g->dictModel()->columnOf(field)));
    QVERIFY2(cb, "no drop-down");
    cb->setCurrentIndex(cb->findData(id));
    QTest::keyClick(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The dictionary window's search: keyword by number code (exact) or by name.
inline void search(QWidget *w, const QString &keyword, bool exact)
{
    child<QRadioButton>(w, exact ? "rbNumCode" : "rbName")->setChecked(true);
    auto *ed = child<QLineEdit>(w, "edKeyWord");
    ed->setText(keyword);
    QTest::keyClick(ed, Qt::Key_Return);
}

inline QString countText(QWidget *w) { return child<QLabel>(w, "lbCount")->text(); }

inline void pressModify(QWidget *w) { click(w, "btnModify"); }

// ---- windows opened from the program's openers -----------------------------------

// A main window with an MDI area that the openers place their windows in.
struct MdiTestHost {
    QMainWindow main;
    QMdiArea *area = new QMdiArea(&main);

    MdiTestHost()
    {
        main.setCentralWidget(area);
        main.resize(1300, 700);
        MdiHost::setHost(&main, area);
        main.show();
    }
    ~MdiTestHost() { area->closeAllSubWindows(); }
};
