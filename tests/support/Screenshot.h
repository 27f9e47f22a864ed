#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves a picture of a window under build/screenshots/, to be looked at.
inline QString SaveScreenshot(QWidget *w, const QString &name)
{
#ifdef KB_SCREENSHOT_DIR
    const QString dir = QStringLiteral(KB_SCREENSHOT_DIR);
#else
    const QString dir = QDir::tempPath();
#endif
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}

// Saves the picture of a window that its page of the user manual shows, so the manual's
// pictures are those of the windows as they are now.
inline QString SaveManualPicture(QWidget *w, const QString &page)
{
#ifdef KB_MANUAL_PICTURES
    const QString dir = QStringLiteral(KB_MANUAL_PICTURES);
    QDir().mkpath(dir);
    const QString path = dir + u'/' + page + QStringLiteral(".png");
    w->grab().save(path);
    return path;
#else
    return SaveScreenshot(w, page);
#endif
}
