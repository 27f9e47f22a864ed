#pragma once

#include "OpLog.h"

#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

// Compares the databases after a run with the workers' own logs: every operation that
// reported success is stored whole, none that reported failure left a trace, no number
// or bill is stored twice, and stock and customer balances equal a replay of the logs.
struct Tally {
    int lost = 0;        // a success that is not stored (whole)
    int duplicated = 0;  // a bill stored twice, a number shared, or a failure that left a trace
    int corrupt = 0;     // a file failing its integrity check, a half bill, a wrong figure
    int lockedTexts = 0; // "database is locked" or "busy" texts an operator saw
    int errorsSeen = 0;  // errors and upload notices that reached an operator
    QStringList problems;
    QStringList lockTexts; // what the lockedTexts were
    QStringList errorTexts; // what the errorsSeen were, to name them when a run fails
    double p95Ms = 0;      // 95th percentile of the operations' times, as the workers timed them
};

struct ReconcileInput {
    QSqlDatabase server;
    bool serverIsSqlite = false;
    QStringList localFiles;      // every workstation's local file
    QList<Op> ops;               // of every worker and run
    QMap<int, double> initialStock; // boxes of each product in warehouse 1 before the runs
    // Before the last upload a bill may be both on the server and in the local file its
    // interrupted upload could not yet clear; the next upload removes the local copy.
    bool uploadedSince = true;
};

Tally reconcile(const ReconcileInput &in);
