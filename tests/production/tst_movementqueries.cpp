// The two movement queries as statements: the days they cover, the reason matched as
// the text it is, the sort entries the intake query keeps, the product of an intake row.
#include "Dialect.h"
#include "MovementQueries.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

// Each slot gets a fresh database from init. today is read from the wall clock when the object is
// built, and every bill of a slot is dated from it.
class TestMovementQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { db.reset(); }

    void periodCoversTheDaysPicked_data();
    void periodCoversTheDaysPicked();
    void reasonMatchedLiterally_data();
    void reasonMatchedLiterally();
    void intakeRowsAndSorts();

private:
    void run(const QString &sql, Sql::Bindings binds = {}) { Sql::run(db->server(), sql, binds); }
    // The statement is taken by value, so setting order changes only this copy. The query runs
    // with the statement's binds and returns each row's trimmed BILLNO in the order the server
    // gives.
    QStringList bills(QueryStatement s, const QString &order = {})
    {
        if (!order.isEmpty())
            s.order = order;
        QSqlQuery q = Sql::exec(db->server(), s.full(), s.binds);
        QStringList out;
        while (q.next())
            out << q.value(QStringLiteral("BILLNO")).toString().trimmed();
        return out;
    }
    // Writes one outbound header with customer 1, store 1 and the reason in DSPT, plus one line of
    // 5 of product 1 in sort class 10.
    void outbound(const QString &no, const QDateTime &at, const QString &dspt)
    {
        run("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DSPT) "
            "VALUES (:NO, :D, 1, 10, 1, 1, :R)",
            {{":NO", no}, {":D", Dialect::bindDate(at)}, {":R", dspt}});
        run("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:NO, 1, 1, 10, 5, 0)", {{":NO", no}});
    }
    // Writes one intake header with a fixed work group, plus one line of product prod with the
    // four quantity columns set to 1 through 4.
    void intake(const QString &no, const QDateTime &at, int prod)
    {
        run("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, WORKGRP) VALUES (:NO, :D, 1, 10, '1车间1班')",
            {{":NO", no}, {":D", Dialect::bindDate(at)}});
        run("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FIRSTQTY, SECONDQTY, THIRDQTY, FOURTHQTY) "
            "VALUES (:NO, 1, :P, 1, 2, 3, 4)", {{":NO", no}, {":P", prod}});
    }

    std::unique_ptr<TestDatabase> db;
    const QDate today = QDate::currentDate();
};

void TestMovementQueries::init()
{
    db = std::make_unique<TestDatabase>();
    run("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '王仓管', 'C')");
    run("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '佛山建材')");
    run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) VALUES (1, 'P1', '抛光砖', '800x800', '箱'), "
        "(2, 'P2', '仿古砖', '600x600', '片')");
}

void TestMovementQueries::periodCoversTheDaysPicked_data()
{
    QTest::addColumn<bool>("intakeQuery");
    QTest::newRow("intake") << true;
    QTest::newRow("outbound") << false;
}

void TestMovementQueries::periodCoversTheDaysPicked()
{
    QFETCH(bool, intakeQuery);
    // The five times bracket the picked day: 1001 falls one second before it, 1002 at its start,
    // 1004 at its last second, and 1005 at the following midnight.
    const QList<QPair<QString, QDateTime>> at = {{"1001", QDateTime(today.addDays(-1), QTime(23, 59, 59))},
                                                 {"1002", QDateTime(today, QTime(0, 0))},
                                                 {"1003", QDateTime(today, QTime(15, 30))},
                                                 {"1004", QDateTime(today, QTime(23, 59, 59))},
                                                 {"1005", QDateTime(today.addDays(1), QTime(0, 0))}};
    for (const auto &[no, when] : at)
        intakeQuery ? intake(no, when, 1) : outbound(no, when, QStringLiteral("破损"));
    QueryStatement s = intakeQuery ? MovementQueries::intakeLines() : MovementQueries::outboundLines();
    s.add(MovementQueries::Period, today, today);
    // A single day picked as both ends keeps its first and last second and neither neighbour.
    QCOMPARE(bills(s), QStringList({"1002", "1003", "1004"}));
}

void TestMovementQueries::reasonMatchedLiterally_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("found");
    // Every bill found begins with the reason, with each character taken as typed. 1003 holds 破损
    // only later in its text, 5% does not match 50箱样板 (1005), A_ does not match AB1 (1008), and
    // the blank-padded reason matches no stored text.
    QTest::newRow("破损") << "破损" << QStringList{"1001", "1002"};
    QTest::newRow("percent") << "5%" << QStringList{"1004"};
    QTest::newRow("underscore") << "A_" << QStringList{"1006"};
    QTest::newRow("escape character") << "!x" << QStringList{"1007"};
    QTest::newRow("blanks around") << " 其他 " << QStringList{};
}

void TestMovementQueries::reasonMatchedLiterally()
{
    QFETCH(QString, reason);
    QFETCH(QStringList, found);
    const QDateTime at(today, QTime(9, 0));
    outbound("1001", at, QStringLiteral("破损"));
    outbound("1002", at, QStringLiteral("破损 运输途中"));
    outbound("1003", at, QStringLiteral("补客户破损"));
    outbound("1004", at, QStringLiteral("5%折损"));
    outbound("1005", at, QStringLiteral("50箱样板"));
    outbound("1006", at, QStringLiteral("A_1"));
    outbound("1007", at, QStringLiteral("!x"));
    outbound("1008", at, QStringLiteral("AB1"));
    QueryStatement s = MovementQueries::outboundLines();
    s.add(MovementQueries::OutKind, reason);
    QCOMPARE(bills(s), found);
}

void TestMovementQueries::intakeRowsAndSorts()
{
    intake("1001", QDateTime(today, QTime(9, 0)), 2);
    intake("1002", QDateTime(today, QTime(8, 0)), 1);
    QueryStatement s = MovementQueries::intakeLines();
    // Filtering by product 2 returns only 1001, joined with product 2's code, name, spec and sell
    // unit and with the biller's name.
    s.add(MovementQueries::Product, 2);
    QSqlQuery q = Sql::exec(db->server(), s.full(), s.binds);
    QVERIFY(q.next());
    QCOMPARE(q.value("InvNumCode").toString().trimmed(), QStringLiteral("P2"));
    QCOMPARE(q.value("InvNm").toString().trimmed(), QStringLiteral("仿古砖"));
    QCOMPARE(q.value("InvSpec").toString().trimmed(), QStringLiteral("600x600"));
    QCOMPARE(q.value("SellUnit").toString().trimmed(), QStringLiteral("片"));
    QCOMPARE(q.value("BillerNm").toString().trimmed(), QStringLiteral("王仓管"));
    QVERIFY(!q.next());
    // Both sort entries the intake query offers run on the server.
    QCOMPARE(bills(MovementQueries::intakeLines(), MovementQueries::intakeOrderByDate()), QStringList({"1002", "1001"}));
    QCOMPARE(bills(MovementQueries::intakeLines(), MovementQueries::intakeOrderByProduct()), QStringList({"1002", "1001"}));
}

QTEST_GUILESS_MAIN(TestMovementQueries)
#include "tst_movementqueries.moc"
