#pragma once

#include <QString>

// The answers every program gives to --help and --version. They are given before any
// window system is touched, so they work on a machine without a display.
namespace ProgramInfo {

QString version();

// Names the program and its version for QCommandLineParser's --version.
void setApplication(const QString &applicationName);

// True when the command line asks only for --help, --help-all or --version: the
// program then needs no QApplication.
bool wantsInfoOnly(int argc, char **argv);

} // namespace ProgramInfo
