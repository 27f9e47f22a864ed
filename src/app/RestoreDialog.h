#pragma once

#include "Backups.h"
#include "frmPrtDialog.h"

class JobProgress;
class QLabel;
class QPushButton;
class QTableWidget;

// "恢复数据": lists the copies in the backup folder with their dates and sizes and puts
// the chosen one back. The copy is checked first; the document windows are closed and
// this program's connections let go; the restore is refused while another workstation
// holds the databases open. Afterwards the databases are open again, and restored()
// tells the caller to ask for a new login.
class RestoreDialog : public TfrmPrtDialog
{
    Q_OBJECT
public:
    RestoreDialog(const QString &dataDir, QWidget *parent = nullptr);

    bool restored() const { return m_restored; }
    void fillCopies();
    void btnRestoreClick();

    QLabel *lbFolder;
    QTableWidget *tvCopies;
    JobProgress *pnlJob;
    QPushButton *btnRestore;
    QPushButton *btnClose;

protected:
    void reject() override;

private:
    bool releaseDatabases();
    void reopenDatabases();

    QString m_dataDir;
    QList<BackupEntry> m_copies;
    bool m_restored = false;
};
