/*
 * Passes the program's version, fixed at build time through KB_VERSION, to Qt's application data,
 * and spots command lines that only ask for help or the version.
 */
#include "ProgramInfo.h"

#include <QCoreApplication>
#include <cstring>

#ifndef KB_VERSION
#define KB_VERSION "0"
#endif

namespace ProgramInfo {

QString version()
{
    return QStringLiteral(KB_VERSION);
}

void setApplication(const QString &applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(version());
}

bool wantsInfoOnly(int argc, char **argv)
{
    // Any argument counts wherever it stands: "app x --version" gives true.
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h") || !std::strcmp(a, "--help-all")
            || !std::strcmp(a, "--version") || !std::strcmp(a, "-v") || !std::strcmp(a, "-?"))
            return true;
    }
    return false;
}

} // namespace ProgramInfo
