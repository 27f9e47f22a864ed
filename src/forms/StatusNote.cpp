/*
 * Keeps the last note in a function-local static, and shows it for 15 seconds when the main window
 * is a QMainWindow.
 */
#include "StatusNote.h"

#include "MdiHost.h"

#include <QMainWindow>
#include <QStatusBar>

namespace StatusNote {

namespace {
QString &lastNote()
{
    static QString note;
    return note;
}
} // namespace

void show(const QString &text)
{
    lastNote() = text;
    if (auto *main = qobject_cast<QMainWindow *>(MdiHost::mainWindow()))
        main->statusBar()->showMessage(text, 15000);
}

QString last()
{
    return lastNote();
}

} // namespace StatusNote
