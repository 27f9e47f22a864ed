#pragma once

#include "Connections.h"
#include "OpLog.h"
#include "Reconcile.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestDatabase;

// Sizes of the runs: quick in the everyday suite, heavy when KB_RELIABILITY=heavy.
struct RelySizes {
    int workers, ops, killRuns, killOps, pgRestarts, pgOps, faultOps;
    static RelySizes current();
};

// A server database prepared for workers: two products sold by the box, two customers,
// a supplier, 1000 boxes of each product in warehouse 1, and one staff row per worker
// ("W<n>", password "pw", every role). Workers reach it through kilnbook.ini in the
// run folder; each has its own local file and log there.
class Rig
{
public:
    // The engine under test, on the shared test cluster; or, for PostgreSQL, on the
    // cluster that pgPort names.
    explicit Rig(int workers, int pgPort = 0);
    ~Rig();

    QString dir() const { return m_dir.path(); }
    // Workers draw their seeds from this one; fixed, a single worker repeats its run.
    void setSeed(quint32 seed) { m_seeds.seed(seed); }
    QSqlDatabase server() const;
    const ServerSettings &settings() const { return m_settings; }
    bool isSqlite() const { return !m_settings.isPostgres(); }

    // Moves the embedded server file to folder (e.g. a small file system) and points the
    // workers at it.
    void moveSqliteServer(const QString &folder);
    // Opens the checking connection again, e.g. after the server was restarted.
    void reopenServer();

    QString localFile(int worker) const;
    QString logFile(int worker, int run) const;

    // Starts a worker; prefix runs it under another program (fiu-run). run sets the logs.
    std::unique_ptr<QProcess> start(int worker, int run, int ops, const QString &mode = QStringLiteral("mix"),
                                    const QStringList &prefix = {}, const QStringList &extra = {});
    // Waits for a worker; true when it ended by itself without a crash.
    bool finish(QProcess &p, int timeoutMs = 600000);
    // Every worker uploads what is left in its local file (after the runs, as a clerk would).
    void uploadAll(int run);

    QList<Op> ops() const;
    // uploadedSince: every workstation uploaded after the last fault (see ReconcileInput).
    Tally reconcile(bool uploadedSince = true) const;

private:
    void seed(const QSqlDatabase &db, int workers);
    void writeIni();

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;
    ServerSettings m_settings;
    int m_workers;
    QMap<int, double> m_initialStock;
    QList<std::pair<int, int>> m_logs; // worker, run
    QRandomGenerator m_seeds{QRandomGenerator::global()->generate()};
};

// Prints the row of the reliability table in the line format scripts/reliability reads.
void printReliabilityRow(const QString &row, int runs, int ops, int faults, const Tally &t, int crashes, const QElapsedTimer &clock);

// A PostgreSQL cluster of the test's own, which it may stop and start again.
class OwnPgCluster
{
public:
    OwnPgCluster();
    ~OwnPgCluster();
    int port() const { return m_port; }
    bool ok() const { return m_port > 0; }
    void stopImmediate();
    bool start();

private:
    QString m_dir;
    QString m_bin;
    int m_port = 0;
};

QString workerProgram();
