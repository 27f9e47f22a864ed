#pragma once

#include "frmPrtDialog.h"

class JobProgress;
class QLabel;
class QPushButton;

// "备份数据": copies the server database and this workstation's local file into the
// backup folder of kilnbook.ini, showing the progress and the outcome.
class BackupDialog : public TfrmPrtDialog
{
    Q_OBJECT
public:
    BackupDialog(const QString &dataDir, QWidget *parent = nullptr);

    QLabel *lbFolder;
    QLabel *lbEngine;
    JobProgress *pnlJob;
    QPushButton *btnStart;
    QPushButton *btnClose;

    void btnStartClick();

protected:
    void reject() override;

private:
    QString m_dataDir;
};

// The automatic copy of the day, made at the day's first login when none was made yet
// (embedded engine only). A failure is reported and the work goes on.
void RunDailyBackup(const QString &dataDir, QWidget *parent);
