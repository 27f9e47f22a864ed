#pragma once

#include <QElapsedTimer>
#include <QString>

// The worker's own record of what it did: one line per event, written and fsync'd before
// the next step, so that a line survives a kill -9 that comes right after it.
//   B <seq> <kind> <intent>                 before an operation
//   E <seq> <kind> <status> <facts> <text>  after it; status ok, refused, error or lost;
//                                           the facts end with ms=<milliseconds since B>
// Fields are separated by tabs and a line ends with a "." field; texts have their tabs
// and line breaks blanked.
class WorkerLog
{
public:
    explicit WorkerLog(const QString &file);
    ~WorkerLog();
    WorkerLog(const WorkerLog &) = delete;
    WorkerLog &operator=(const WorkerLog &) = delete;

    void begin(int seq, const QString &kind, const QString &intent);
    void end(int seq, const QString &kind, const QString &status, const QString &facts, const QString &text = {});
    void note(const QString &text);

private:
    void write(const QString &line);
    int m_fd = -1;
    QElapsedTimer m_since; // from the last begin
};
