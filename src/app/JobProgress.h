#pragma once

#include "Backups.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

// A step text and a progress bar for one backup or restore job. run() does the job on a
// worker thread: the window keeps painting its progress but takes no input until the
// job is over.
class JobProgress : public QWidget
{
    Q_OBJECT
public:
    explicit JobProgress(QWidget *parent = nullptr);

    // Empty when the job finished, otherwise why it did not.
    QString run(const std::function<void(const Backups::Progress &)> &job);
    bool busy() const { return m_busy; }

    QLabel *lbStep;
    QProgressBar *pgbJob;

private:
    bool m_busy = false;
};
