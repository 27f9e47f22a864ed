// Workstations killed in the middle of a save, a void, a confirmation or an upload, and
// a PostgreSQL server stopped without warning under load: afterwards every bill is
// stored whole once, or still whole in the local file it came from.

#include "Rig.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <csignal>

class TestCrashes : public QObject
{
    Q_OBJECT
private slots:
    void workstationKilled();
    void serverStoppedImmediately();
};

namespace {

// The kind of the operation the worker is in the middle of, or empty.
QString runningKind(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    const qsizetype start = all.lastIndexOf('\n', all.size() - 2) + 1;
    const QList<QByteArray> cols = all.mid(start).split('\t');
    return cols.size() >= 3 && cols[0] == "B" ? QString::fromUtf8(cols[2]) : QString();
}

} // namespace

void TestCrashes::workstationKilled()
{
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    Rig rig(2);
    const QStringList targets{QStringLiteral("sell"), QStringLiteral("void"), QStringLiteral("confirm"), QStringLiteral("undo")};
    int kills = 0, crashes = 0;
    for (int run = 1; run <= z.killRuns; ++run) {
        auto victim = rig.start(1, run, z.killOps);
        auto other = rig.start(2, run, z.killOps);
        // Waits until the victim is inside an operation of the chosen kinds, then kills
        // it a random moment later.
        const QString target = targets.at(QRandomGenerator::global()->bounded(int(targets.size())));
        bool killed = false;
        while (victim->state() != QProcess::NotRunning && !killed) {
            if (runningKind(rig.logFile(1, run)) == target || (run % 5 == 0 && !runningKind(rig.logFile(1, run)).isEmpty())) {
                QThread::usleep(QRandomGenerator::global()->bounded(0, 20000));
                ::kill(pid_t(victim->processId()), SIGKILL);
                killed = true;
            } else {
                QThread::usleep(300);
                victim->waitForFinished(0);
            }
        }
        victim->waitForFinished(60000);
        kills += killed ? 1 : 0;
        if (!killed && victim->exitStatus() != QProcess::NormalExit)
            ++crashes;
        crashes += rig.finish(*other) ? 0 : 1;
        // The killed workstation starts again and sends what its local file holds.
        auto upload = rig.start(1, run + 1000, 0, QStringLiteral("upload"));
        crashes += rig.finish(*upload) ? 0 : 1;
    }
    rig.uploadAll(9999);
    const Tally t = rig.reconcile();
    int ops = 0;
    for (const Op &op : rig.ops())
        ops += op.kind == QLatin1String("upload") ? 0 : 1;
    printReliabilityRow(QStringLiteral("kill -9 (%1)").arg(TestDatabase::engineName()), z.killRuns, ops, kills, t, crashes, clock);
    QVERIFY2(kills * 2 >= z.killRuns, "most runs must kill the worker inside an operation");
    QCOMPARE(crashes, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.duplicated, 0);
    QCOMPARE(t.corrupt, 0);
    QVERIFY2(t.lockedTexts == 0, qPrintable(t.lockTexts.join(u'\n')));
}

void TestCrashes::serverStoppedImmediately()
{
    if (TestDatabase::engineUnderTest() != Engine::PostgreSQL)
        QSKIP("stopping the server concerns PostgreSQL");
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    OwnPgCluster pg;
    QVERIFY2(pg.ok(), "a PostgreSQL cluster of our own could not be started");
    Rig rig(3, pg.port());
    int restarts = 0, crashes = 0;
    for (int run = 1; run <= z.pgRestarts; ++run) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 1; w <= 3; ++w)
            workers.push_back(rig.start(w, run, z.pgOps));
        QThread::msleep(QRandomGenerator::global()->bounded(400, 1500));
        pg.stopImmediate();
        QThread::msleep(1000);
        QVERIFY2(pg.start(), "PostgreSQL did not start again");
        ++restarts;
        for (auto &p : workers)
            crashes += rig.finish(*p) ? 0 : 1;
    }
    rig.reopenServer();
    rig.uploadAll(9999);
    const Tally t = rig.reconcile();
    int ops = 0;
    for (const Op &op : rig.ops())
        ops += op.kind == QLatin1String("upload") ? 0 : 1;
    printReliabilityRow(QStringLiteral("PostgreSQL stopped -m immediate"), z.pgRestarts, ops, restarts, t, crashes, clock);
    QCOMPARE(crashes, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.duplicated, 0);
    QCOMPARE(t.corrupt, 0);
}

QTEST_GUILESS_MAIN(TestCrashes)
#include "tst_crashes.moc"
