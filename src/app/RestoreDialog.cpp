/*
 * Lists the backup copies in the configured folder and restores the chosen one in two runs of the
 * progress panel. The first run checks the copy. Only if that passes and every document window has
 * closed does the second run restore it, between releasing and reopening the database connections.
 * Both buttons are disabled during this work, and reject() is ignored while a job runs.
 */
#include "RestoreDialog.h"

#include "BackupError.h"
#include "BackupSettings.h"
#include "Connections.h"
#include "DataModule.h"
#include "DbError.h"
#include "JobProgress.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "Restore.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

RestoreDialog::RestoreDialog(const QString &dataDir, QWidget *parent) : TfrmPrtDialog(parent), m_dataDir(dataDir)
{
    setObjectName(QStringLiteral("dlgRestore"));
    setWindowTitle(QStringLiteral("恢复数据"));

    lbFolder = new QLabel(this);
    lbFolder->setObjectName(QStringLiteral("lbFolder"));
    lbFolder->setWordWrap(true);
    tvCopies = new QTableWidget(0, 4, this);
    tvCopies->setObjectName(QStringLiteral("tvCopies"));
    tvCopies->setHorizontalHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("方式"), QStringLiteral("大小"), QStringLiteral("名称")});
    tvCopies->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvCopies->setSelectionMode(QAbstractItemView::SingleSelection);
    tvCopies->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvCopies->verticalHeader()->hide();
    tvCopies->horizontalHeader()->setStretchLastSection(true);
    tvCopies->setWordWrap(false);
    tvCopies->setTextElideMode(Qt::ElideMiddle);
    // A double click goes through the same confirmation and restore as the button.
    connect(tvCopies, &QTableWidget::cellDoubleClicked, this, &RestoreDialog::btnRestoreClick);

    pnlJob = new JobProgress(this);
    btnRestore = new QPushButton(QStringLiteral("恢复所选备份"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnRestore, &QPushButton::clicked, this, &RestoreDialog::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &RestoreDialog::reject);

    auto *note = new QLabel(QStringLiteral("恢复会用所选备份替换现在的全部数据；恢复前请让其他电脑退出本系统。恢复后需要重新登录。"),
                            this);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbFolder);
    layout->addWidget(tvCopies, 1);
    layout->addWidget(note);
    layout->addWidget(pnlJob);
    layout->addLayout(buttons);
    resize(720, 440);
    fillCopies();
}

void RestoreDialog::fillCopies()
{
    const BackupSettings settings = BackupSettings::load(m_dataDir);
    lbFolder->setText(QStringLiteral("备份文件夹：%1").arg(QDir::toNativeSeparators(settings.folder)));
    // Row n of the table shows m_copies[n]. btnRestoreClick relies on this to map the current row
    // to a copy.
    m_copies = Backups::list(settings.folder);
    tvCopies->setRowCount(int(m_copies.size()));
    const QLocale locale;
    for (int row = 0; row < m_copies.size(); ++row) {
        const BackupEntry &e = m_copies.at(row);
        auto cell = [&](int column, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(align);
            tvCopies->setItem(row, column, item);
        };
        cell(0, e.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        cell(1, QString(e.automatic ? QStringLiteral("每日自动") : QStringLiteral("手动")) + (e.postgres ? QStringLiteral("（PostgreSQL）") : QString()));
        cell(2, locale.formattedDataSize(e.bytes), Qt::AlignRight | Qt::AlignVCenter);
        cell(3, QFileInfo(e.path).fileName());
        tvCopies->item(row, 3)->setToolTip(QDir::toNativeSeparators(e.path));
    }
    tvCopies->resizeColumnsToContents();
    // When copies exist, the first row is preselected. When there are none, the button stays
    // disabled and the step label says the folder is empty.
    if (!m_copies.isEmpty())
        tvCopies->selectRow(0);
    btnRestore->setEnabled(!m_copies.isEmpty());
    pnlJob->lbStep->setText(m_copies.isEmpty() ? QStringLiteral("备份文件夹中还没有备份") : QString());
}

// Closes the document windows first. If any window stays open, it returns false before the data
// module is detached or any connection is closed, so the current data stays in use.
bool RestoreDialog::releaseDatabases()
{
    if (QMdiArea *area = MdiHost::area()) {
        area->closeAllSubWindows();
        // A window with unsaved work may have asked to stay.
        if (!area->subWindowList().isEmpty())
            return false;
    }
    // Detached before Connections::close, so the data module no longer refers to the connections
    // being closed.
    if (TDM *dm = TDM::instance())
        dm->setConnections(QSqlDatabase(), QSqlDatabase());
    Connections::close(QStringLiteral("dbMain"));
    Connections::close(QStringLiteral("dbLocal"));
    return true;
}

// Called after the restore whatever its outcome. A DbError while reopening is shown in a message
// box and not passed on.
void RestoreDialog::reopenDatabases()
{
    if (TDM *dm = TDM::instance()) {
        try {
            dm->OpenDatabases();
            // The lookup lists read the connections just closed.
            dm->RefreshBaseData();
        } catch (const DbError &e) {
            MsgBox(mbError, e.text());
        }
    }
}

void RestoreDialog::btnRestoreClick()
{
    const int row = tvCopies->currentRow();
    if (row < 0 || row >= m_copies.size()) {
        MsgBox(mbInformation, QStringLiteral("请先选择一份备份"));
        tvCopies->setFocus();
        return;
    }
    const BackupEntry copy = m_copies.at(row);
    const QString when = copy.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (MsgBox(mbOkCancel, QStringLiteral("确实要用 %1 的备份替换现在的全部数据吗？恢复后需要重新登录。").arg(when)) != mrOk)
        return;

    btnRestore->setEnabled(false);
    btnClose->setEnabled(false);
    // A damaged copy is refused before any window or connection is touched.
    QString failure = pnlJob->run([&](const Backups::Progress &progress) {
        progress(0, QStringLiteral("正在检查备份…"));
        // An empty text means the copy passed. Any other text is thrown as a BackupError, which
        // run() catches and returns as the failure.
        const QString bad = Backups::problem(copy);
        if (!bad.isEmpty())
            throw BackupError(QStringLiteral("备份检查未通过：%1").arg(bad));
    });
    // Windows and connections are released only after the check passes. A window that refuses to
    // close becomes the failure, and the restore never runs.
    if (failure.isEmpty() && !releaseDatabases())
        failure = QStringLiteral("请先保存并关闭所有单据窗口");
    else if (failure.isEmpty()) {
        const DataFiles files = DataFiles::of(m_dataDir);
        failure = pnlJob->run([&](const Backups::Progress &progress) { Restore::run(files, copy, progress); });
        reopenDatabases();
    }
    btnRestore->setEnabled(true);
    btnClose->setEnabled(true);
    // Every failure ends here with the buttons enabled again and the dialog still open: a failed
    // check, a window that would not close, or a failed restore.
    if (!failure.isEmpty()) {
        pnlJob->lbStep->setText(QStringLiteral("没有恢复"));
        MsgBox(mbError, QStringLiteral("没有恢复，现在的数据没有改动：%1").arg(failure));
        return;
    }
    // m_restored is set on this path and no other, so restored() is true only after a completed
    // restore, just before accept() closes the dialog.
    m_restored = true;
    MsgBox(mbInformation, QStringLiteral("数据已恢复到 %1 的备份，请重新登录。").arg(when));
    accept();
}

// Any reject() while the progress panel is busy is dropped, so the dialog stays open during a
// check or a restore.
void RestoreDialog::reject()
{
    if (!pnlJob->busy())
        TfrmPrtDialog::reject();
}
