/*
 * Runs one backup or restore job on a worker thread while the calling thread waits in a local
 * event loop that keeps painting but does not process user input. Progress calls from the worker
 * are queued back to this widget. Any BackupError, DbError or standard exception the job throws
 * becomes the returned text.
 */
#include "JobProgress.h"

#include "BackupError.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

JobProgress::JobProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlJob"));
    lbStep = new QLabel(this);
    lbStep->setObjectName(QStringLiteral("lbStep"));
    pgbJob = new QProgressBar(this);
    pgbJob->setObjectName(QStringLiteral("pgbJob"));
    pgbJob->setRange(0, 100);
    pgbJob->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbStep);
    layout->addWidget(pgbJob);
}

QString JobProgress::run(const std::function<void(const Backups::Progress &)> &job)
{
    m_busy = true;
    QString failure;
    // Each queued update checks this pointer first, so an update that arrives after the widget is
    // gone does nothing instead of touching freed labels.
    QPointer<JobProgress> self(this);
    auto progress = [self](int percent, const QString &step) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, percent, step] {
                if (!self)
                    return;
                self->pgbJob->setValue(percent);
                self->lbStep->setText(step);
            },
            Qt::QueuedConnection);
    };
    // The lambda captures job, progress and failure by reference. This holds because run() waits
    // for the thread to end before those locals go out of scope.
    QThread *worker = QThread::create([&] {
        try {
            job(progress);
        } catch (const BackupError &e) {
            failure = e.text();
        } catch (const DbError &e) {
            failure = e.text();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    });
    QEventLoop wait;
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // ExcludeUserInputEvents stops clicks and keys from being processed during the job. Paint
    // events and the queued progress updates still run.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    // The last queued step texts arrive before the outcome is shown.
    QCoreApplication::sendPostedEvents(this);
    m_busy = false;
    return failure;
}
