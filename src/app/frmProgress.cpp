/*
 * A dialog that, when DownloadFlag is set, copies a fixed list of base tables and then the local
 * parameters from the server database into the local one, showing each table's name and a progress
 * bar. The constructor only builds the label and the bar. showEvent starts the work once through a
 * 100 ms single-shot timer, which lets the event loop show the window before the copy blocks it.
 * tmrTimer clears DownloadFlag, runs syncTable table by table and reports any failure in one
 * message.
 */
#include "frmProgress.h"

#include "LocalTransfer.h"
#include "MsgBox.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(const QSqlDatabase &server, const QSqlDatabase &local, QWidget *parent)
    : TfrmPrtDialog(parent), m_server(server), m_local(local)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("进度条显示"));

    lbldnload = new QLabel(this);
    lbldnload->setObjectName(QStringLiteral("lbldnload"));
    pgbdnload = new QProgressBar(this);
    pgbdnload->setObjectName(QStringLiteral("pgbdnload"));
    pgbdnload->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbldnload);
    layout->addWidget(pgbdnload);
    setMinimumWidth(420);
}

void TfrmProgress::showEvent(QShowEvent *event)
{
    TfrmPrtDialog::showEvent(event);
    // m_started keeps a later show of the same dialog from starting a second copy.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(100, this, &TfrmProgress::tmrTimer);
    }
}

void TfrmProgress::tmrTimer()
{
    if (DownloadFlag) {
        DownloadFlag = false;
        bool synced = true;
        for (const char *table : {"Customer", "Dept", "Place", "ProdStock", "Product", "Staff", "Store"}) {
            // The first failing table ends the loop, so the later tables are not copied; because
            // || short-circuits, SyncLocalParams is then skipped as well.
            if (!syncTable(QString::fromLatin1(table))) {
                synced = false;
                break;
            }
        }
        // The company bills print and the month-end close saving checks, for offline work.
        if (!synced || !SyncLocalParams(m_server, m_local))
            MsgBox(mbInformation, QStringLiteral("同步本地基础数据失败"));
    }
    // accept runs after a failure too, and also when no copy was asked for.
    accept();
}

bool TfrmProgress::syncTable(const QString &table)
{
    lbldnload->setText(QStringLiteral("正在同步") + table + QStringLiteral("表数据，请稍候......"));
    lbldnload->repaint();
    // Repainting after every one of 200 000 rows would cost more than the copy; a few
    // times a second looks the same.
    QElapsedTimer sincePaint;
    sincePaint.start();
    return SyncBaseData(m_server, m_local, table, [&](int done, int total) {
        // A call with done == 0 announces the new table's total and resets the bar.
        if (done == 0) {
            pgbdnload->setRange(0, total);
            pgbdnload->setValue(0);
            pgbdnload->repaint();
            return;
        }
        // The total can grow during the copy; the maximum is raised so that setValue(done) stays
        // within the range.
        if (total > pgbdnload->maximum())
            pgbdnload->setMaximum(total);
        pgbdnload->setValue(done);
        // For example, 200 000 rows reported one by one repaint about 20 times a second, plus once
        // on the last row so the bar ends full.
        if (done == total || sincePaint.elapsed() >= 50) {
            pgbdnload->repaint();
            sincePaint.restart();
        }
    });
}
