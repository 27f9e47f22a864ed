#include "BackupDialog.h"

#include "BackupSettings.h"
#include "Backups.h"
#include "JobProgress.h"
#include "MsgBox.h"
#include "PgTools.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

BackupDialog::BackupDialog(const QString &dataDir, QWidget *parent) : TfrmPrtDialog(parent), m_dataDir(dataDir)
{
    setObjectName(QStringLiteral("dlgBackup"));
    setWindowTitle(QStringLiteral("备份数据"));
    const DataFiles files = DataFiles::of(dataDir);
    const BackupSettings settings = BackupSettings::load(dataDir);

    lbEngine = new QLabel(this);
    lbEngine->setObjectName(QStringLiteral("lbEngine"));
    lbEngine->setWordWrap(true);
    if (files.serverIsPostgres()) {
        const QString missing = PgTools::missingTools();
        lbEngine->setText(missing.isEmpty()
                              ? QStringLiteral("服务器数据库是 PostgreSQL（%1:%2 上的 %3）：由 pg_dump 导出，连同本机的本地数据文件一起保存。")
                                    .arg(files.server.host)
                                    .arg(files.server.port)
                                    .arg(files.server.database)
                              : missing);
    } else {
        lbEngine->setText(QStringLiteral("备份单机数据库 %1 和本地数据文件 %2。其他电脑可以照常工作。")
                              .arg(QDir::toNativeSeparators(files.serverFile()), QDir::toNativeSeparators(files.localFile())));
    }
    lbFolder = new QLabel(QStringLiteral("备份文件夹：%1（每日自动备份保留最近 %2 份）")
                              .arg(QDir::toNativeSeparators(settings.folder))
                              .arg(settings.keep),
                          this);
    lbFolder->setObjectName(QStringLiteral("lbFolder"));
    lbFolder->setWordWrap(true);
    lbFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    pnlJob = new JobProgress(this);
    btnStart = new QPushButton(QStringLiteral("开始备份"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnStart->setEnabled(!files.serverIsPostgres() || PgTools::missingTools().isEmpty());
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnStart, &QPushButton::clicked, this, &BackupDialog::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &BackupDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbEngine);
    layout->addWidget(lbFolder);
    layout->addSpacing(8);
    layout->addWidget(pnlJob);
    layout->addLayout(buttons);
    setMinimumWidth(560);
}

void BackupDialog::btnStartClick()
{
    btnStart->setEnabled(false);
    btnClose->setEnabled(false);
    BackupEntry made;
    const DataFiles files = DataFiles::of(m_dataDir);
    const BackupSettings settings = BackupSettings::load(m_dataDir);
    const QString failure = pnlJob->run([&](const Backups::Progress &progress) {
        made = Backups::make(files, settings, false, QDateTime::currentDateTime(), progress);
    });
    btnStart->setEnabled(true);
    btnClose->setEnabled(true);
    if (!failure.isEmpty()) {
        pnlJob->lbStep->setText(QStringLiteral("备份失败"));
        MsgBox(mbError, QStringLiteral("备份失败，原有的备份没有改动：%1").arg(failure));
        return;
    }
    MsgBox(mbInformation, QStringLiteral("备份完成：%1（%2）")
                              .arg(QDir::toNativeSeparators(made.path), QLocale().formattedDataSize(made.bytes)));
}

void BackupDialog::reject()
{
    if (!pnlJob->busy())
        TfrmPrtDialog::reject();
}

void RunDailyBackup(const QString &dataDir, QWidget *parent)
{
    const DataFiles files = DataFiles::of(dataDir);
    const BackupSettings settings = BackupSettings::load(dataDir);
    const QDateTime now = QDateTime::currentDateTime();
    if (files.serverIsPostgres() || !Backups::dailyDue(settings.folder, now.date()))
        return;
    TfrmPrtDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgDailyBackup"));
    dlg.setWindowTitle(QStringLiteral("每日自动备份"));
    auto *job = new JobProgress(&dlg);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(job);
    dlg.setMinimumWidth(420);
    dlg.show();
    const QString failure = job->run([&](const Backups::Progress &progress) {
        Backups::make(files, settings, true, now, progress);
    });
    dlg.hide();
    if (!failure.isEmpty())
        MsgBox(mbError, QStringLiteral("今天的自动备份没有完成：%1").arg(failure));
}
