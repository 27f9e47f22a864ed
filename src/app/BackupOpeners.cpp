#include "AppOpeners.h"

#include "BackupDialog.h"
#include "Connections.h"
#include "RestoreDialog.h"
#include "frmLogin.h"
#include "frmMain.h"

// "备份数据" and "恢复数据" of the system menu. After a restore the operator logs in
// again, on the restored data; giving up the login ends the program.
void WireBackupOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nBackup"), [&main] {
        BackupDialog dlg(DataFolder::path(), &main);
        dlg.exec();
    });
    main.setOpener(QStringLiteral("nRestore"), [&main] {
        RestoreDialog dlg(DataFolder::path(), &main);
        dlg.exec();
        if (!dlg.restored())
            return;
        if (RunLogin(&main))
            main.applyLogin();
        else
            main.close();
    });
}
