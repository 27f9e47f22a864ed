// The reconciliation must notice what it is there to notice: a database changed behind
// the workers' backs after a clean run is reported as lost, duplicated or corrupt.

#include "Rig.h"
#include "Sql.h"

#include <QTest>

class TestReconcile : public QObject
{
    Q_OBJECT
private slots:
    void tamperingIsNoticed_data();
    void tamperingIsNoticed();
};

// Each row gives SQL that alters the server after a clean run and the counter that must then rise;
// an empty counter means no change and every counter must stay zero.
void TestReconcile::tamperingIsNoticed_data()
{
    QTest::addColumn<QStringList>("tamper");
    QTest::addColumn<QString>("counter");

    // A subquery for the lowest bill number among sales whose DSPT2 starts with "w", pasted into
    // each statement that needs one sale to damage.
    const QString firstSale = QStringLiteral("(SELECT MIN(BILLNO) FROM BILLSELLP WHERE DSPT2 LIKE 'w%')");
    QTest::newRow("untouched") << QStringList() << QString();
    QTest::newRow("sale line removed")
        << QStringList{QStringLiteral("DELETE FROM BILLSELLC WHERE BILLNO = %1 AND SNO = 1").arg(firstSale)} << QStringLiteral("corrupt");
    QTest::newRow("sale amount changed")
        << QStringList{QStringLiteral("UPDATE BILLSELLP SET SELLAMT = SELLAMT + 1 WHERE BILLNO = %1").arg(firstSale)} << QStringLiteral("corrupt");
    QTest::newRow("receipt removed")
        << QStringList{QStringLiteral("DELETE FROM BILLPAY WHERE BILLNO = (SELECT MIN(BILLNO) FROM BILLPAY)")} << QStringLiteral("lost");
    // The sale's header and lines are copied under bill number '99999', so the same sale exists
    // twice.
    QTest::newRow("sale stored twice")
        << QStringList{QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLSTATE, CUSID, SELLAMT, DSPT2) SELECT '99999', BILLSTATE, CUSID, "
                                      "SELLAMT, DSPT2 FROM BILLSELLP WHERE BILLNO = %1").arg(firstSale),
                       QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, QTY, PRICE) SELECT '99999', SNO, INVID, QTY, PRICE "
                                      "FROM BILLSELLC WHERE BILLNO = %1").arg(firstSale)}
        << QStringLiteral("duplicated");
    QTest::newRow("outbound bill removed")
        << QStringList{QStringLiteral("DELETE FROM BILLPRODOUTC WHERE BILLNO = (SELECT MIN(BILLNO) FROM BILLPRODOUTP)"),
                       QStringLiteral("DELETE FROM BILLPRODOUTP WHERE BILLNO = (SELECT MIN(BILLNO) FROM BILLPRODOUTP)")}
        << QStringLiteral("lost");
    QTest::newRow("void copy removed")
        << QStringList{QStringLiteral("DELETE FROM BILLSELLP WHERE BILLSTATE = 60 AND DSPT2 IS NULL")} << QStringLiteral("lost");
    QTest::newRow("stock changed")
        << QStringList{QStringLiteral("UPDATE PRODSTOCK SET FIRSTQTY = FIRSTQTY + 1 WHERE PRODID = 1 AND STOREID = 1")}
        << QStringLiteral("corrupt");
    QTest::newRow("journal row edited")
        << QStringList{QStringLiteral("UPDATE JOURNAL SET DETAIL = 'AMT: 1→2' WHERE SEQ = 3")} << QStringLiteral("corrupt");
    QTest::newRow("journal rows of a receipt removed")
        << QStringList{QStringLiteral("DELETE FROM JOURNAL WHERE DOCKIND = 'BILLPAY' AND BILLNO = (SELECT MIN(BILLNO) FROM JOURNAL WHERE DOCKIND = 'BILLPAY')")}
        << QStringLiteral("lost");
    // Setting confirmed receipts back to state 0 must count as lost, not merely as changed.
    QTest::newRow("receipt confirmation undone")
        << QStringList{QStringLiteral("UPDATE TBILLINP SET BILLSTATE = 0 WHERE BILLSTATE >= 10 AND DSPT LIKE 'w%'")} << QStringLiteral("lost");
}

void TestReconcile::tamperingIsNoticed()
{
    QFETCH(QStringList, tamper);
    QFETCH(QString, counter);
    Rig rig(1);
    // A fixed seed, the same for every row, so each row tampers with a run built the same way.
    rig.setSeed(20261212);
    auto worker = rig.start(1, 1, 80);
    QVERIFY(rig.finish(*worker));
    for (const QString &sql : tamper)
        QVERIFY2(Sql::run(rig.server(), sql) > 0, qPrintable(QStringLiteral("the run left nothing for: ") + sql));
    const Tally t = rig.reconcile();
    const QMap<QString, int> counts{{QStringLiteral("lost"), t.lost}, {QStringLiteral("duplicated"), t.duplicated}, {QStringLiteral("corrupt"), t.corrupt}};
    // The named counter must be positive while the others may rise too, since one change can show
    // up in several ways; only the untouched row demands all three be zero.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == counter)
            QVERIFY2(*it > 0, qPrintable(it.key() + QStringLiteral(" not noticed")));
        else if (counter.isEmpty())
            QVERIFY2(*it == 0, qPrintable(t.problems.join(u'\n')));
    }
}

QTEST_GUILESS_MAIN(TestReconcile)
#include "tst_reconcile.moc"
