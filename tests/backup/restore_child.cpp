// One restore in a process of its own: kb_restore_child DATADIR COPY N runs the restore
// of COPY into DATADIR and kills itself with SIGKILL after the N-th step (counting
// from 1). Exit code 0 and "done" when the restore ran through before step N.
#include "BackupError.h"
#include "Backups.h"
#include "Restore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 64;
    const DataFiles files = DataFiles::of(args.at(1));
    BackupEntry copy;
    for (const BackupEntry &e : Backups::list(QFileInfo(args.at(2)).absolutePath()))
        if (e.path == QFileInfo(args.at(2)).absoluteFilePath())
            copy = e;
    if (copy.path.isEmpty())
        return 65;
    const int stopAt = args.at(3).toInt();
    int steps = 0;
    try {
        Restore::run(files, copy, {}, [&](const QString &step) {
            if (++steps == stopAt) {
                std::printf("killed after %s\n", qPrintable(step));
                std::fflush(stdout);
                ::kill(::getpid(), SIGKILL);
            }
        });
    } catch (const BackupError &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
