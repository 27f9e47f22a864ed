// The embedded server file under faults: a full disk, another process holding the file
// locked past the busy timeout, and random write failures. Each time the operator is
// told, the file stays sound and no bill is stored in half.

#include "Rig.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/statvfs.h>

// Each slot runs workers from a Rig under one injected fault, reconciles once while the fault's
// effects are still in place and once after every local file was uploaded, then demands both that
// an operator saw an error and that no bill ended up lost, duplicated or corrupt.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void diskFills();
    void fileHeldLocked();
    void writesFailAtRandom();
};

namespace {

// Only the four counters that must stay at zero; whether an operator saw an error is asserted by
// each test itself.
void expectSound(const Tally &t, int crashes)
{
    QCOMPARE(crashes, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.duplicated, 0);
    QCOMPARE(t.corrupt, 0);
}

// Merges the reconciliation taken during the fault (a) with the one after uploading (b), keeping
// the larger count per counter so a defect seen once is not hidden by a later clean result:
// a.corrupt 1 and b.corrupt 0 give 1. All other fields come from b, which callers then overwrite
// with a's errorsSeen.
Tally worst(const Tally &a, const Tally &b)
{
    Tally t = b;
    t.lost = qMax(a.lost, b.lost);
    t.duplicated = qMax(a.duplicated, b.duplicated);
    t.corrupt = qMax(a.corrupt, b.corrupt);
    t.problems = a.problems + b.problems;
    return t;
}

// Mounted for its lifetime; unmounted after the databases on it were closed.
struct SmallFs {
    QTemporaryDir dir;
    bool mounted = false;
    // Mounting tmpfs needs the mount command to succeed, usually as root; mounted records whether
    // it exited with 0 so the test can fall back.
    explicit SmallFs(const QString &size)
    {
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"), dir.path()}) == 0;
    }
    ~SmallFs()
    {
        // A lazy unmount detaches the directory even if some file on it is still open.
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir.path()});
    }
    // Leaves only `room` bytes free.
    void fill(qint64 room) const
    {
        struct statvfs st{};
        statvfs(dir.path().toLocal8Bit().constData(), &st);
        // Free bytes as an unprivileged process sees them; if statvfs fails, st stays zero and
        // nothing is written.
        const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
        QFile ballast(dir.filePath(QStringLiteral("ballast")));
        ballast.open(QIODevice::WriteOnly);
        const QByteArray block(64 * 1024, 'x');
        // Writes 64 KiB blocks while one more still fits, leaving between room and room plus 64
        // KiB free: 16384 KiB free with a room of 256 KiB gives 252 blocks, 16128 KiB.
        for (qint64 n = 0; n + block.size() <= free - room; n += block.size())
            ballast.write(block);
    }
    void makeRoom() const { QFile::remove(dir.filePath(QStringLiteral("ballast"))); }
};

} // namespace

// The Rig lives in an inner block so it and its connections are gone before fs, declared first,
// unmounts the directory.
void TestFaults::diskFills()
{
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    SmallFs fs(QStringLiteral("16m"));
    Tally first, after;
    int crashes = 0;
    {
        Rig rig(1);
        QStringList extra;
        if (fs.mounted) {
            // The server file is moved onto the small filesystem first, then filled to leave only
            // 256 KiB, so the worker's writes soon run out of space.
            rig.moveSqliteServer(fs.dir.path());
            fs.fill(256 * 1024);
        } else {
            std::printf("tmpfs could not be mounted: a file size limit stands in for the full disk\n");
            // A per-process file size limit a little above the larger of the server and local
            // files, never below 1 MiB: files of 600 KiB and 100 KiB give 856 KiB, raised to 1
            // MiB.
            const qint64 limit = qMax(QFile(rig.settings().database).size(), QFile(rig.localFile(1)).size()) + 256 * 1024;
            extra << QStringLiteral("--fsize-limit") << QString::number(qMax<qint64>(limit, 1024 * 1024));
        }
        auto worker = rig.start(1, 1, z.faultOps, QStringLiteral("mix"), {}, extra);
        crashes += rig.finish(*worker) ? 0 : 1;
        // Taken before making room, so its errorsSeen counts the errors the operator met while the
        // disk was full.
        first = rig.reconcile(false);
        // Space again: what was kept in the local file goes up now.
        fs.makeRoom();
        rig.uploadAll(2);
        after = rig.reconcile();
        // The after-upload reconciliation keeps the errors from the full-disk phase, which the
        // check below relies on.
        after.errorsSeen = first.errorsSeen;
        printReliabilityRow(fs.mounted ? QStringLiteral("full disk (tmpfs)") : QStringLiteral("full disk (file size limit)"), 1,
                            int(rig.ops().size()), 1, worst(first, after), crashes, clock);
        Connections::close(rig.server().connectionName());
    }
    QVERIFY2(first.errorsSeen > 0, "the operator was never told that the disk is full");
    expectSound(worst(first, after), crashes);
}

void TestFaults::fileHeldLocked()
{
    QElapsedTimer clock;
    clock.start();
    Rig rig(1);
    // Longer than the busy timeout: the clerk must get an answer, not wait for ever.
    auto holder = rig.start(1, 0, 0, QStringLiteral("hold-lock"), {}, {QStringLiteral("--hold-ms"), QStringLiteral("40000")});
    // The holder writes output once it holds the lock; the worker only starts after that, or it
    // could finish before the lock exists.
    QVERIFY(holder->waitForReadyRead(30000));
    QElapsedTimer waited;
    waited.start();
    auto worker = rig.start(1, 1, 6);
    int crashes = rig.finish(*worker) ? 0 : 1;
    // Measured from the moment the lock was held, so it covers every busy-timeout wait of the six
    // operations.
    const qint64 workerMs = waited.elapsed();
    crashes += rig.finish(*holder) ? 0 : 1;
    const Tally during = rig.reconcile(false);
    rig.uploadAll(2);
    Tally t = rig.reconcile();
    t.errorsSeen = during.errorsSeen;
    printReliabilityRow(QStringLiteral("server file locked by another process"), 1, int(rig.ops().size()), 1, worst(during, t), crashes, clock);
    QVERIFY2(during.errorsSeen > 0, "the operator was never told that the server file is locked");
    QVERIFY2(workerMs < 120000, qPrintable(QStringLiteral("the clerk waited %1 s").arg(workerMs / 1000)));
    expectSound(worst(during, t), crashes);
}

void TestFaults::writesFailAtRandom()
{
    // fiu-run is found through the shell's command -v; its absence fails the test rather than
    // skipping it.
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v fiu-run >/dev/null")}) != 0)
        QFAIL("fiu-run is missing: scripts/deps installs fiu-utils");
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    Rig rig(2);
    // Under fiu-run each POSIX read or write call fails with probability 0.01.
    const QStringList fiu{QStringLiteral("fiu-run"), QStringLiteral("-x"), QStringLiteral("-c"),
                          QStringLiteral("enable_random name=posix/io/rw/*,probability=0.01")};
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= 2; ++w)
        workers.push_back(rig.start(w, 1, z.faultOps, QStringLiteral("mix"), fiu));
    int crashes = 0;
    for (int w = 1; w <= 2; ++w) {
        QProcess *p = workers[w - 1].get();
        crashes += rig.finish(*p) ? 0 : 1;
        // A start that failed (its message is in the log) is simply tried again, as the
        // clerk would start the program again.
        for (int again = 0; again < 20 && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 3; ++again) {
            workers[w - 1] = rig.start(w, 1, z.faultOps, QStringLiteral("mix"), fiu);
            p = workers[w - 1].get();
            crashes += rig.finish(*p) ? 0 : 1;
        }
    }
    const Tally during = rig.reconcile(false);
    rig.uploadAll(2);
    Tally t = rig.reconcile();
    t.errorsSeen = during.errorsSeen;
    // Here the fourth column carries the number of errors that reached an operator, where the
    // other tests pass their count of faults.
    printReliabilityRow(QStringLiteral("write failures 1 % (fiu-run)"), 1, int(rig.ops().size()), during.errorsSeen, worst(during, t),
                        crashes, clock);
    QVERIFY2(during.errorsSeen > 0, "no injected failure reached an operator");
    expectSound(worst(during, t), crashes);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
