/*
 * Sets the Chinese (China) locale as default on every call and installs Qt's own Chinese
 * translations into the application once.
 */
#include "ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ChineseLocale {

bool install(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);

    // Installed once even when a test calls this again.
    static QTranslator *qtTexts = nullptr;
    // Later calls only reset the locale; a failed load leaves qtTexts null, so the next call tries
    // again.
    if (qtTexts)
        return true;
    auto *translator = new QTranslator(&app);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    qtTexts = translator;
    return true;
}

} // namespace ChineseLocale
