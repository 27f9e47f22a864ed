#pragma once

#include "Transaction.h"

#include <QSqlDatabase>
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

private:
    std::unique_ptr<Transaction> m_tx;
};
