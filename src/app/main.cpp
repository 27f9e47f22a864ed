// Kilnbook: start picture, data module, hidden main window, login, then the work.
#include "AppOpeners.h"
#include "BackupDialog.h"
#include "BackupError.h"
#include "Connections.h"
#include "DataModule.h"
#include "DbError.h"
#include "ChineseLocale.h"
#include "HelpWindow.h"
#include "HouseStyle.h"
#include "MessageBoxPresenter.h"
#include "MsgBox.h"
#include "ProgramInfo.h"
#include "Restore.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <memory>

int main(int argc, char **argv)
{
    // --help and --version need no display.
    const std::unique_ptr<QCoreApplication> app(ProgramInfo::wantsInfoOnly(argc, argv)
                                                    ? new QCoreApplication(argc, argv)
                                                    : new QApplication(argc, argv));
    ProgramInfo::setApplication(QStringLiteral("Kilnbook"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Kilnbook 陶瓷进销存：登录后进入销售、仓库、财务等各项工作。"));
    args.addHelpOption();
    args.addVersionOption();
    args.addOption({QStringLiteral("data-dir"), QStringLiteral("数据文件夹"), QStringLiteral("DIR")});
    args.process(*app);
    if (args.isSet(QStringLiteral("data-dir")))
        DataFolder::setPath(args.value(QStringLiteral("data-dir")));

    ChineseLocale::install(*qApp);
    HouseStyle::apply(*qApp);
    MessageBoxPresenter::install();
    HelpKey::install();

    auto *splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    {
        // The start picture stays 2 s; it keeps painting but takes no input.
        QEventLoop wait;
        QTimer::singleShot(2000, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // A restore cut off by a crash or a power cut is finished or undone before any
    // database is opened.
    try {
        Restore::recover(DataFolder::path());
    } catch (const BackupError &e) {
        delete splash;
        MsgBox(mbError, QStringLiteral("上次恢复数据没有完成，无法整理数据文件：%1").arg(e.text()));
        return 1;
    }

    TDM dm;
    // The local file is needed in both modes; a server that cannot be opened now is
    // tried again at login, so a shop can still work offline.
    try {
        dm.OpenLocal();
    } catch (const DbError &e) {
        delete splash;
        MsgBox(mbError, e.text());
        return 1;
    }
    QString serverError;
    try {
        dm.OpenServer();
    } catch (const DbError &e) {
        serverError = e.text();
    }

    TfrmMain main;
    WireOpeners(main);
    delete splash;
    if (!serverError.isEmpty())
        MsgBox(mbError, serverError);

    if (!RunLogin(&main))
        return 0;
    main.applyLogin();
    main.showMaximized();
    RunDailyBackup(DataFolder::path(), &main);
    return app->exec();
}
