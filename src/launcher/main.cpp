/*
 * Parses the launcher's command line and picks one of four paths. --help or --version runs with a
 * console application only. A scripted move needs both --move-to-server and --target-ini, runs
 * without a display and prints to stdout and stderr. --move-to-server alone opens the move window.
 * Everything else builds LaunchOptions and hands over to Launch. Every path sets the same
 * application name first, so the default data folder matches the main program's.
 */
#include "ChineseLocale.h"
#include "HouseStyle.h"
#include "Launcher.h"
#include "MessageBoxPresenter.h"
#include "MoveCommand.h"
#include "MoveToServerDialog.h"
#include "ProgramInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

// The option definitions live together, so help, parsing and folder lookup share the same
// QCommandLineOption objects.
struct Options {
    QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("The data folder."), QStringLiteral("DIR")};
    QCommandLineOption adminNumber{QStringLiteral("admin-number"), QStringLiteral("Staff number of the first administrator."),
                                   QStringLiteral("N")};
    QCommandLineOption adminPasswordFile{QStringLiteral("admin-password-file"),
                                         QStringLiteral("File holding the first administrator's password."), QStringLiteral("FILE")};
    QCommandLineOption demoData{QStringLiteral("demo-data"), QStringLiteral("Make the trial demo company in a new data folder.")};
    QCommandLineOption moveToServer{QStringLiteral("move-to-server"),
                                    QStringLiteral("Move the folder's embedded database into an empty PostgreSQL database, then "
                                                   "switch the folder to it. Without --target-ini a window asks.")};
    QCommandLineOption targetIni{QStringLiteral("target-ini"),
                                 QStringLiteral("A kilnbook.ini whose [Server] group names the empty PostgreSQL database."),
                                 QStringLiteral("FILE")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("Prepares a new data folder once, then starts Kilnbook."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({dataDir, adminNumber, adminPasswordFile, demoData, moveToServer, targetIni});
    }
    QString folder(const QCommandLineParser &parser) const
    {
        // --data-dir is made absolute. Without it the folder is the application-data location,
        // which depends on the application name set in main.
        return parser.isSet(dataDir) ? QDir(parser.value(dataDir)).absolutePath()
                                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
};

// The scripted move needs no display, so it runs without a GUI application.
bool scriptedMove(int argc, char *argv[])
{
    // The raw arguments are scanned before any application object exists, because that decision
    // picks which kind of application to create.
    bool move = false, target = false;
    for (int i = 1; i < argc; ++i) {
        move = move || std::strcmp(argv[i], "--move-to-server") == 0;
        // Comparing only 12 characters also matches the form "--target-ini=FILE".
        target = target || std::strncmp(argv[i], "--target-ini", 12) == 0;
    }
    return move && target;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    // The same names as kilnbook, so both find the same default data folder.
    const QString name = QStringLiteral("Kilnbook");

    // --help and --version need no display.
    if (ProgramInfo::wantsInfoOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        ProgramInfo::setApplication(name);
        // process prints the help or version text and ends the process itself; the return is
        // reached only if it does not.
        parser.process(app);
        return 0;
    }

    if (scriptedMove(argc, argv)) {
        QCoreApplication app(argc, argv);
        ProgramInfo::setApplication(name);
        parser.process(app);
        QTextStream out(stdout), err(stderr);
        // Its exit code becomes the launcher's: 0 when moved, 1 when refused or failed.
        return RunMoveCommand(o.folder(parser), parser.value(o.targetIni), out, err);
    }

    QApplication app(argc, argv);
    ProgramInfo::setApplication(name);
    ChineseLocale::install(app);
    HouseStyle::apply(app);
    MessageBoxPresenter::install();
    parser.process(app);

    // This path is taken when --target-ini is missing, because scriptedMove already handled the
    // case with both options.
    if (parser.isSet(o.moveToServer)) {
        MoveToServerDialog dialog(o.folder(parser));
        return dialog.exec() == QDialog::Accepted ? 0 : 1;
    }

    LaunchOptions options;
    options.dataDir = o.folder(parser);
    // The main program is expected in the launcher's own directory.
    options.program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kilnbook"));
    options.adminNumber = parser.value(o.adminNumber);
    options.adminPasswordFile = parser.value(o.adminPasswordFile);
    options.demoData = parser.isSet(o.demoData);
    return Launch(options);
}
