#pragma once

#include <QString>

// A line in the main window's status bar saying what an action just did ("出库确认：单据
// 1001 已出库"). It stays a while and needs no click, unlike a message box. The last note
// is kept, so a window used without the main window (tests, a dialog) still has one.
namespace StatusNote {
void show(const QString &text);
QString last();
}
