// A transaction's commit reports what was stored: when it says it committed, the rows
// are there; when they are not, it says so.
#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QTest>

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void errorNobodySawIsNoSilentCommit();
    void innerStepJoinsTheOuterTransaction();
};

void TestTransaction::errorNobodySawIsNoSilentCommit()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    const QString insert = QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (7, 'C7', 'x')");
    bool committed = true;
    QString error;
    {
        Transaction tx(server);
        Sql::run(server, insert);
        // A statement whose failure reaches no caller, as the driver's own clean-up ones.
        QSqlQuery unseen(server);
        QVERIFY(!unseen.exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")));
        try {
            tx.commit();
        } catch (const DbError &e) {
            committed = false;
            error = e.text();
        }
    }
    const int stored = Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE ID = 7")).toInt();
    QCOMPARE(stored, committed ? 1 : 0);
    // PostgreSQL gives the whole transaction up after any error; SQLite only the statement.
    QCOMPARE(committed, Dialect::isSqlite(server));
    if (!committed)
        QVERIFY(!error.isEmpty());
}

// A store step run inside a larger step (a new bill's header inside its numbering) is
// part of it: it neither fails on a second BEGIN nor commits the outer work early.
void TestTransaction::innerStepJoinsTheOuterTransaction()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    try {
        RunInTransaction(server, [&] {
            Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', 'outer')"));
            RunInTransaction(server, [&] {
                Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (2, 'C2', 'inner')"));
            });
            throw DbError(QStringLiteral("the outer step fails after the inner one"));
        });
        QFAIL("the failure did not propagate");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QStringLiteral("the outer step fails after the inner one"));
    }
    QCOMPARE(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 0);
    QVERIFY(!Transaction::isOpen(server));

    RunInTransaction(server, [&] {
        Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', 'outer')"));
        RunInTransaction(server, [&] {
            Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (2, 'C2', 'inner')"));
        });
    });
    QCOMPARE(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
