// The journal chain: rows appended inside the writer's transaction, one valid chain
// under concurrent writers, and every kind of direct tampering named by its row.
#include "DbError.h"
#include "Journal.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void appendsStampedRowsThatVerify();
    void rollbackLeavesNoRowAndNoGap();
    void concurrentWritersKeepOneChain();
    void tamperingIsNamed_data();
    void tamperingIsNamed();
    void changesNameOnlyWhatDiffers();

private:
    // Every appended row is stamped by a fixed server clock at 09:30:15.400. The rows record
    // 09:30:15 (checked at 289), so the journal stores whole seconds.
    static LoginContext context(const TestDatabase &db, const QString &workstation = QStringLiteral("柜台1"))
    {
        LoginContext c;
        c.server = db.server();
        c.local = db.local();
        c.Operator.StfID = 3;
        c.Operator.StfName = QStringLiteral("王会计");
        c.Workstation = workstation;
        c.serverClock = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15, 400)); };
        return c;
    }
    // n rows on the server chain, each in its own transaction as a store writes them.
    static void appendRows(const QSqlDatabase &db, const LoginContext &ctx, int n)
    {
        // Rows get bill numbers 1001 to 1000+n and details "SELLAMT: →10", "→20" and so on. Each
        // row is appended in its own transaction because append runs inside the writer's
        // transaction.
        for (int i = 1; i <= n; ++i)
            RunInTransaction(db, [&] {
                Journal::append(db, ctx, QStringLiteral("BILLSELL"), QString::number(1000 + i), JournalAction::Saved,
                                QStringLiteral("SELLAMT: →%1").arg(i * 10));
            });
    }
};

void TestJournal::appendsStampedRowsThatVerify()
{
    TestDatabase db;
    const LoginContext ctx = context(db);
    // The three rows get sequence numbers 1 to 3 for bills 1001 to 1003, so bill 1002 is the row
    // with seq 2 and detail →20.
    appendRows(db.server(), ctx, 3);
    // The local file keeps a chain of its own.
    RunInTransaction(db.local(), [&] {
        Journal::append(db.local(), ctx, QStringLiteral("BILLSELL"), QStringLiteral("7"), JournalAction::Created);
    });

    const QList<Journal::Row> rows = Journal::history(db.server(), QStringLiteral("BILLSELL"), QStringLiteral("1002"));
    QCOMPARE(rows.size(), 1);
    const Journal::Row &r = rows.first();
    QCOMPARE(r.seq, 2);
    QCOMPARE(r.time, QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15)));
    QCOMPARE(r.stfId, 3);
    QCOMPARE(r.stfName, QStringLiteral("王会计"));
    QCOMPARE(r.workstation, QStringLiteral("柜台1"));
    // JournalAction::Saved is stored as the lower-case word "saved".
    QCOMPARE(r.action, QStringLiteral("saved"));
    QCOMPARE(r.detail, QStringLiteral("SELLAMT: →20"));
    QCOMPARE(r.hash.size(), 64);

    const Journal::Verification server = Journal::verify(db.server());
    QVERIFY2(server.ok, qPrintable(server.text()));
    QCOMPARE(server.rows, 3);
    // The server and local chains are verified separately: three rows on one and one on the other.
    const Journal::Verification local = Journal::verify(db.local());
    QVERIFY2(local.ok, qPrintable(local.text()));
    QCOMPARE(local.rows, 1);
}

void TestJournal::rollbackLeavesNoRowAndNoGap()
{
    TestDatabase db;
    const LoginContext ctx = context(db);
    appendRows(db.server(), ctx, 1);
    try {
        // The row is appended, then the transaction throws. RunInTransaction must roll back and
        // rethrow, which the catch below expects.
        RunInTransaction(db.server(), [&] {
            Journal::append(db.server(), ctx, QStringLiteral("BILLSELL"), QStringLiteral("9"), JournalAction::Deleted);
            throw DbError(QStringLiteral("the change failed after its row was written"));
        });
        QFAIL("the failure did not propagate");
    } catch (const DbError &) {
    }
    // Another row is appended after the rollback. If the rolled-back row had used up a sequence
    // number, this row would leave a gap and verification would fail.
    appendRows(db.server(), ctx, 1);
    QCOMPARE(Sql::scalar(db.server(), QStringLiteral("SELECT COUNT(*) FROM JOURNAL WHERE BILLNO = '9'")).toInt(), 0);
    const Journal::Verification v = Journal::verify(db.server());
    QVERIFY2(v.ok, qPrintable(v.text()));
    QCOMPARE(v.rows, 2);
}

void TestJournal::concurrentWritersKeepOneChain()
{
    TestDatabase db;
    constexpr int kWriters = 4;
    constexpr int kRows = 40;
    QList<QThread *> threads;
    // There is one error slot per writer, and each thread writes only its own slot.
    QStringList errors(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        // Only w is captured by value. db, errors and the constants are captured by reference,
        // which is valid because every thread is waited for before the test returns.
        threads << QThread::create([&, w] {
            const QString name = QStringLiteral("ws%1").arg(w);
            try {
                // Each writer opens its own server connection, since a Qt SQL connection may only
                // be used from the thread that created it.
                QSqlDatabase own = db.openServerConnection(name);
                LoginContext ctx = context(db, name);
                ctx.server = own;
                for (int i = 0; i < kRows; ++i)
                    RunInTransaction(own, [&] {
                        // A document write before the row, as a store does it.
                        Sql::run(own, QStringLiteral("UPDATE SYSPARAM SET VALUE2 = :V WHERE ID = 1"),
                                 {{QStringLiteral("V"), name}});
                        Journal::append(own, ctx, QStringLiteral("BILLPAY"), QString::number(i), JournalAction::Created);
                    });
                own.close();
            } catch (const DbError &e) {
                errors[w] = e.text();
            }
            // removeDatabase runs after the try block has ended, so no QSqlDatabase handle named
            // "test-" plus the writer's name is still alive when it is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("test-") + name);
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        // Each thread is waited for before it is deleted; deleting a running QThread is not
        // allowed.
        t->wait();
        delete t;
    }
    for (const QString &e : errors)
        QVERIFY2(e.isEmpty(), qPrintable(e));
    const Journal::Verification v = Journal::verify(db.server());
    QVERIFY2(v.ok, qPrintable(v.text()));
    // 4 writers × 40 rows gives one unbroken chain of 160 rows.
    QCOMPARE(v.rows, kWriters * kRows);
}

void TestJournal::tamperingIsNamed_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("brokenSeq");
    // Five rows 1..5 are in the chain before each case.
    QTest::newRow("detail edited") << QStringList{"UPDATE JOURNAL SET DETAIL = 'SELLAMT: →1' WHERE SEQ = 3"} << 3;
    QTest::newRow("operator edited") << QStringList{"UPDATE JOURNAL SET STFID = 9 WHERE SEQ = 2"} << 2;
    QTest::newRow("hash edited") << QStringList{"UPDATE JOURNAL SET HASH = 'x' WHERE SEQ = 4"} << 4;
    // With seq 2 gone, the break is reported at 3, the first remaining row that no longer links to
    // its predecessor.
    QTest::newRow("middle row deleted") << QStringList{"DELETE FROM JOURNAL WHERE SEQ = 2"} << 3;
    QTest::newRow("first row deleted") << QStringList{"DELETE FROM JOURNAL WHERE SEQ = 1"} << 2;
    // With no row left after seq 4, the break is reported at 5, the missing seq.
    QTest::newRow("last row deleted") << QStringList{"DELETE FROM JOURNAL WHERE SEQ = 5"} << 5;
    QTest::newRow("row added at the end")
        << QStringList{"INSERT INTO JOURNAL (SEQ, STFID, DOCKIND, BILLNO, ACTION, HASH) VALUES (6, 1, 'BILLSELL', '1', 'deleted', '')"}
        << 6;
    // Room made in the middle by renumbering the rows after it.
    QTest::newRow("row inserted in the middle")
        << QStringList{"UPDATE JOURNAL SET SEQ = SEQ + 100 WHERE SEQ >= 3", "UPDATE JOURNAL SET SEQ = SEQ - 99 WHERE SEQ >= 103",
                       "INSERT INTO JOURNAL (SEQ, STFID, DOCKIND, BILLNO, ACTION, HASH) VALUES (3, 1, 'BILLSELL', '1', 'deleted', '')",
                       "UPDATE JOURNALHEAD SET SEQ = 6"}
        << 3;
    QTest::newRow("last row deleted, head moved back")
        << QStringList{"DELETE FROM JOURNAL WHERE SEQ = 5", "UPDATE JOURNALHEAD SET SEQ = 4"} << 4;
}

void TestJournal::tamperingIsNamed()
{
    QFETCH(QStringList, statements);
    QFETCH(int, brokenSeq);
    TestDatabase db;
    // Five rows, seq 1 to 5, are written and verified before the tampering.
    appendRows(db.server(), context(db), 5);
    QVERIFY(Journal::verify(db.server()).ok);
    for (const QString &s : statements)
        db.exec(s);
    const Journal::Verification v = Journal::verify(db.server());
    QVERIFY(!v.ok);
    QCOMPARE(v.brokenSeq, brokenSeq);
    QVERIFY2(v.text().contains(QString::number(brokenSeq)), qPrintable(v.text()));
}

void TestJournal::changesNameOnlyWhatDiffers()
{
    const QVariantMap before{{"SELLAMT", 100.0}, {"DSPT", QStringLiteral("旧 ")}, {"CUSID", 2}};
    const QVariantMap after{{"SELLAMT", 120.5}, {"DSPT", QStringLiteral("旧")}, {"CUSID", 2}, {"PAYSTATE", 1}};
    // Padding of fixed-width text is no change.
    QCOMPARE(Journal::changes(before, after), QStringLiteral("PAYSTATE: →1; SELLAMT: 100→120.5"));
    // Identical maps give a null string.
    QCOMPARE(Journal::changes(after, after), QString());
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
