#pragma once

#include "Transaction.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

// A report reads all its statements inside one snapshot, so that a run beside
// workstations that write returns the figures of one moment: a read transaction, on
// PostgreSQL at REPEATABLE READ (its default gives every statement a snapshot of its own).
class ReportSnapshot
{
public:
    explicit ReportSnapshot(const QSqlDatabase &db);
    // Ends the read; nothing was written, so ending never loses anything.
    void finish();

    // The reliability run checks a report's figures against the bills read inside the
    // report's own snapshot: while a Probe lives, every snapshot hands its connection to
    // it just before the read ends. One at a time; the program never makes one.
    class Probe
    {
    public:
        explicit Probe(std::function<void(const QSqlDatabase &)> atEnd);
        ~Probe();
        Probe(const Probe &) = delete;
        Probe &operator=(const Probe &) = delete;
    };

private:
    std::unique_ptr<Transaction> m_tx;
    QSqlDatabase m_db;
};
