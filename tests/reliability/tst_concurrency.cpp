// Several workstations at once against one server database: nothing reported as done
// may be missing, nothing refused may remain, and no operator may see the engine's
// lock texts.

#include "Rig.h"
#include "TestDatabase.h"

#include <QTest>

class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void workstationsShareOneServer();
};

void TestConcurrency::workstationsShareOneServer()
{
    QElapsedTimer clock;
    clock.start();
    const RelySizes z = RelySizes::current();
    Rig rig(z.workers);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= z.workers; ++w)
        workers.push_back(rig.start(w, 1, z.ops));
    int crashes = 0;
    for (auto &p : workers)
        crashes += rig.finish(*p) ? 0 : 1;
    const int ops = int(rig.ops().size());
    // Bills a failed upload left behind go up now, as the clerk would send them.
    rig.uploadAll(2);
    const Tally t = rig.reconcile();
    printReliabilityRow(QStringLiteral("concurrent workstations (%1)").arg(TestDatabase::engineName()), 1, ops, 0, t, crashes, clock);

    int done = 0;
    for (const Op &op : rig.ops())
        done += op.ok() ? 1 : 0;
    QVERIFY2(done > ops / 2, qPrintable(QStringLiteral("only %1 of %2 operations went through").arg(done).arg(ops)));
    QCOMPARE(crashes, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.duplicated, 0);
    QCOMPARE(t.corrupt, 0);
    QVERIFY2(t.lockedTexts == 0, qPrintable(t.lockTexts.join(u'\n')));
    // Nothing went wrong, so no operator may have seen an error.
    QVERIFY2(t.errorsSeen == 0, qPrintable(t.errorTexts.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
