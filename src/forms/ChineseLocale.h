#pragma once

class QCoreApplication;

// Every window speaks Chinese, whatever the desktop's language: Qt's own texts (message
// box buttons, file and print dialogs, the calendar) come from Qt's Chinese translations,
// and dates, month names and numbers follow the Chinese (China) locale.
namespace ChineseLocale {
// Sets the default locale and installs Qt's translations into the application. Returns
// false when the translation files are missing (the windows then show Qt's English).
bool install(QCoreApplication &app);
}
