/*
 * Sets up and drives reliability runs. Rig seeds a server database, saves the ini the workers
 * read, and launches kb-rely-worker child processes, each with its own local file and a log per
 * run; it then gathers those logs and local files for reconcile. The expected order is: construct
 * (which seeds and writes the ini), start and finish workers, optionally uploadAll, then
 * reconcile. moveSqliteServer and reopenServer repoint or reopen the checking connection between
 * runs. OwnPgCluster drives the shell functions of scripts/pg-cluster to start, abruptly stop and
 * restart a private PostgreSQL cluster, and printReliabilityRow writes the pipe-separated result
 * line.
 */
#include "Rig.h"

#include "Dialect.h"
#include "Passwords.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <stdexcept>

RelySizes RelySizes::current()
{
    // Values follow the field order workers, ops, killRuns, killOps, pgRestarts, pgOps, faultOps;
    // heavy means e.g. 8 workers with 1000 ops each, the everyday suite 4 workers with 60.
    if (qEnvironmentVariable("KB_RELIABILITY") == QLatin1String("heavy"))
        return {8, 1000, 50, 40, 10, 60, 200};
    return {4, 60, 5, 30, 1, 60, 60};
}

QString workerProgram()
{
    // The worker executable is looked for beside the running test binary.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kb-rely-worker");
}

// Order matters here: the database must exist before its settings are copied, the seed rows need
// that database, and the ini is saved only after the settings are final.
Rig::Rig(int workers, int pgPort) : m_workers(workers)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    // For a look at the logs and files after a failed run.
    if (qEnvironmentVariableIsSet("KB_RELY_KEEP")) {
        m_dir.setAutoRemove(false);
        std::printf("run folder %s\n", qPrintable(m_dir.path()));
    }
    // The three variables hold the private cluster only while TestDatabase is constructed;
    // afterwards they are put back to the values read beforehand.
    if (pgPort > 0) {
        // TestDatabase reaches PostgreSQL through the environment; point it at our cluster.
        const QByteArray saved = qgetenv("KB_PG_PORT"), savedHost = qgetenv("KB_PG_HOST"), savedUser = qgetenv("KB_PG_USER");
        qputenv("KB_PG_PORT", QByteArray::number(pgPort));
        qputenv("KB_PG_HOST", "127.0.0.1");
        qputenv("KB_PG_USER", "postgres");
        m_db = std::make_unique<TestDatabase>();
        qputenv("KB_PG_PORT", saved);
        qputenv("KB_PG_HOST", savedHost);
        qputenv("KB_PG_USER", savedUser);
    } else {
        m_db = std::make_unique<TestDatabase>();
    }
    m_settings = m_db->settings();
    seed(m_db->server(), workers);
    writeIni();
}

Rig::~Rig() = default;

QSqlDatabase Rig::server() const
{
    return m_db->server();
}

// Product 1 and product 2 get 1000 boxes each through receipt bill '1' in store 1, with state 20,
// grade 10 and a date two days before now.
void Rig::seed(const QSqlDatabase &db, int workers)
{
    Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, "
                                "THIRDPRICE, KG2PIECE) VALUES (1, 'P600', '抛光砖', '600x600', '箱', 4, 40, 36, 30, 8), "
                                "(2, 'P800', '仿古砖', '800x800', '箱', 3, 60, 50, 45, 12)"));
    Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C01', '散客', 'SK'), "
                                "(2, 'C02', '陶然建材', 'TRJC')"));
    Sql::run(db, QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S01', '石湾瓷厂')"));
    Sql::run(db, QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID) VALUES ('1', :D, 1, 20, 1, 1)"),
             {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime().addDays(-2))}});
    Sql::run(db, QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) VALUES "
                                "('1', 1, 1, 10, 'A1', 'S1', 1000, 30), ('1', 2, 2, 10, 'A1', 'S1', 1000, 45)"));
    // Must equal the QTY values inserted above, because reconcile replays the logs starting from
    // these figures.
    m_initialStock = {{1, 1000}, {2, 1000}};
    Passwords::setCost(Passwords::Cost::Minimal);
    // Worker w gets staff id 10 + w and code W<w>; for example, worker 3 is id 13 with code W3.
    for (int w = 1; w <= workers; ++w)
        TestStaff::add(db, 10 + w, QStringLiteral("W%1").arg(w), QStringLiteral("店员%1").arg(w), QStringLiteral("ABCDE"), QStringLiteral("pw"));
}

void Rig::writeIni()
{
    m_settings.save(m_dir.filePath(QStringLiteral("kilnbook.ini")));
}

void Rig::moveSqliteServer(const QString &folder)
{
    const QString from = m_settings.database;
    // The TRUNCATE checkpoint folds the write-ahead log into the main file, so that copying
    // server.db alone carries every committed row; rows still in the -wal file would otherwise be
    // left behind. The old file is not removed.
    Sql::scalar(server(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString to = QDir(folder).filePath(QStringLiteral("server.db"));
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the server file");
    m_settings.database = to;
    // The checks read the moved file from here on.
    Connections::openServer(m_settings, server().connectionName());
    writeIni();
}

void Rig::reopenServer()
{
    Connections::openServer(m_settings, server().connectionName());
}

QString Rig::localFile(int worker) const
{
    return m_dir.filePath(QStringLiteral("local-%1.db").arg(worker));
}

QString Rig::logFile(int worker, int run) const
{
    return m_dir.filePath(QStringLiteral("w%1-r%2.log").arg(worker).arg(run));
}

std::unique_ptr<QProcess> Rig::start(int worker, int run, int ops, const QString &mode, const QStringList &prefix,
                                     const QStringList &extra)
{
    // Each (worker, run) pair is recorded once, so ops() reads each log only once even when the
    // same pair is started again, as uploadAll does.
    if (!m_logs.contains(std::pair(worker, run)))
        m_logs << std::pair(worker, run);
    auto p = std::make_unique<QProcess>();
    // Forwarding passes the worker's stderr straight through to the test's output.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each start draws a fresh seed from m_seeds, so a fixed setSeed reproduces the whole sequence
    // of worker seeds.
    QStringList args{QStringLiteral("--ini"), m_dir.filePath(QStringLiteral("kilnbook.ini")),
                     QStringLiteral("--local"), localFile(worker),
                     QStringLiteral("--log"), logFile(worker, run),
                     QStringLiteral("--worker"), QString::number(worker),
                     QStringLiteral("--run"), QString::number(run),
                     QStringLiteral("--seed"), QString::number(m_seeds.generate()),
                     QStringLiteral("--ops"), QString::number(ops),
                     QStringLiteral("--mode"), mode};
    args << extra;
    if (prefix.isEmpty()) {
        p->start(workerProgram(), args);
    } else {
        // With prefix {"A", "B"}, the program run is A, and its arguments are B, then the worker
        // path, then the worker arguments.
        p->start(prefix.first(), prefix.mid(1) + QStringList(workerProgram()) + args);
    }
    if (!p->waitForStarted(10000))
        throw std::runtime_error("worker did not start");
    return p;
}

bool Rig::finish(QProcess &p, int timeoutMs)
{
    // On timeout the worker is killed and reaped, and the call reports false.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // Exit code 0 or 3 after a normal exit counts as success; a crash or any other code gives
    // false.
    return p.exitStatus() == QProcess::NormalExit && (p.exitCode() == 0 || p.exitCode() == 3);
}

void Rig::uploadAll(int run)
{
    // Only workstations that have a local file upload. Each runs in mode "upload" with 0 ops, and
    // the result of finish is not checked.
    for (int w = 1; w <= m_workers; ++w)
        if (QFile::exists(localFile(w))) {
            auto p = start(w, run, 0, QStringLiteral("upload"));
            finish(*p);
        }
}

QList<Op> Rig::ops() const
{
    QList<Op> all;
    // Logs are read in the order their pairs were first started, and each op is tagged with its
    // worker.
    for (const auto &[w, r] : m_logs)
        all << readOpLog(logFile(w, r), w);
    return all;
}

Tally Rig::reconcile(bool uploadedSince) const
{
    ReconcileInput in;
    in.server = server();
    in.serverIsSqlite = isSqlite();
    // Only local files that exist are passed on for checking.
    for (int w = 1; w <= m_workers; ++w)
        if (QFile::exists(localFile(w)))
            in.localFiles << localFile(w);
    in.ops = ops();
    in.initialStock = m_initialStock;
    in.uploadedSince = uploadedSince;
    return ::reconcile(in);
}

void printReliabilityRow(const QString &row, int runs, int ops, int faults, const Tally &t, int crashes, const QElapsedTimer &clock)
{
    for (const QString &p : t.problems)
        std::printf("  problem: %s\n", qPrintable(p));
    // Fields in order: row, runs, ops, faults, lost, duplicated, corrupt, crashes, elapsed seconds
    // to one decimal, and p95 in whole milliseconds.
    std::printf("RELIABILITY|%s|%d|%d|%d|%d|%d|%d|%d|%.1f|%.0f\n", qPrintable(row), runs, ops, faults, t.lost, t.duplicated,
                t.corrupt, crashes, double(clock.elapsed()) / 1000.0, t.p95Ms);
    // Flushed at once, so the row is written out before any later output or an abnormal end of the
    // process.
    std::fflush(stdout);
}

namespace {

QString clusterScript(const QString &body)
{
    // Every script first sources scripts/pg-cluster from the source tree, whose shell functions
    // the callers below use.
    return QStringLiteral("source '%1/scripts/pg-cluster' && %2").arg(QStringLiteral(KB_SOURCE_DIR), body);
}

// env entries override the inherited environment. The call waits up to 120 s and returns the
// trimmed stdout. The exit code is written only when a pointer is given.
QString bash(const QString &script, const QMap<QString, QString> &env = {}, int *exitCode = nullptr)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), *it);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), clusterScript(script)});
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

OwnPgCluster::OwnPgCluster()
{
    // The script is expected to print one line, "folder port bin".
    const QStringList out = bash(QStringLiteral("pg_cluster_start >/dev/null && echo \"$PG_TMP $PG_PORT $(pg_bin)\"")).split(u' ');
    // With any other shape the port stays 0, so ok() reports false.
    if (out.size() == 3) {
        m_dir = out[0];
        m_port = out[1].toInt();
        m_bin = out[2];
    }
}

OwnPgCluster::~OwnPgCluster()
{
    // Passes the cluster's folder as PG_TMP to pg_cluster_stop. Nothing is stopped when
    // construction got no folder.
    if (!m_dir.isEmpty())
        bash(QStringLiteral("pg_cluster_stop"), {{QStringLiteral("PG_TMP"), m_dir}});
}

void OwnPgCluster::stopImmediate()
{
    // Immediate mode aborts the server without a clean shutdown, so the next start must go through
    // crash recovery.
    bash(QStringLiteral("pg_as_owner '%1/pg_ctl' -D '%2/data' -m immediate stop >/dev/null").arg(m_bin, m_dir));
}

bool OwnPgCluster::start()
{
    int rc = 1;
    bash(QStringLiteral("pg_as_owner '%1/pg_ctl' -D '%2/data' -l '%2/server.log' -w -t 60 -o '-h 127.0.0.1 -p %3 -k %2 "
                        "-c fsync=off -c max_connections=200' start >/dev/null")
             .arg(m_bin, m_dir)
             .arg(m_port),
         {}, &rc);
    // rc starts at 1, so success needs pg_ctl to actually report exit code 0.
    return rc == 0;
}
