// Press readings as the store keeps them: the required fields in their order, the
// strokes computed and checked at save time from the counters given, bad numbers,
// one reading per day, work group and press, and the day's list.
#include "Dialect.h"
#include "Journal.h"
#include "PressCountStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

class TestPressCounts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { db.reset(); }

    void requiredInOrder();
    void counters_data();
    void counters();
    void oneReadingPerDayGroupAndPress();

private:
    QVariant scalar(const QString &sql) { return Sql::scalar(db->server(), sql); }
    LoginContext context() const
    {
        LoginContext c;
        c.server = db->server();
        c.Operator.StfID = 1;
        c.serverClock = [this] { return now; };
        return c;
    }
    static QVariantMap reading(const QString &press = QStringLiteral("P1"), const QString &shift = QStringLiteral("1车间1班"))
    {
        return {{"SHIFT", shift},       {"PRSNO", press},         {"PRODKINDID", 1}, {"LASTCNT", 4800},
                {"ENDCNT", 5300},       {"LASTBRICKCNT", 20},     {"ENDBRICKCNT", 35}, {"FREQ", "12.5"}};
    }

    std::unique_ptr<TestDatabase> db;
    QDateTime now = QDateTime(QDate(2026, 12, 5), QTime(14, 20));
};

void TestPressCounts::init()
{
    db = std::make_unique<TestDatabase>();
    Sql::run(db->server(), "INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '陈班长', 'E')");
    Sql::run(db->server(), "INSERT INTO PRODKIND (ID, NUMCODE, NAME) VALUES (1, '01', '抛光砖')");
}

void TestPressCounts::requiredInOrder()
{
    PressCountStore s(context());
    // Filled one by one in the checked order, each save names the next field missing.
    const QVariantMap full = reading();
    QVariantMap row;
    for (const QString &field : PressCountStore::requiredFields()) {
        const Outcome o = s.save(row);
        QVERIFY(!o.ok);
        QCOMPARE(o.refusal, PressCountStore::missingText(field));
        QCOMPARE(o.focus, field);
        row.insert(field, full.value(field));
    }
    QCOMPARE(PressCountStore::missingText("SHIFT"), QStringLiteral("记录班次未录入！"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 0);
    QVERIFY(s.save(row).ok);
    // A blank work group is as good as none.
    row = reading(QStringLiteral("P2"), QStringLiteral("  "));
    QCOMPARE(s.save(row).refusal, QStringLiteral("记录班次未录入！"));
}

void TestPressCounts::counters_data()
{
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("strokes");
    QTest::newRow("end below start") << QVariant(5000) << QVariant(4800) << "下班压机次数不能<=接班压机次数!" << 0;
    QTest::newRow("shift of 500") << QVariant(4800) << QVariant("5300") << "" << 500;
    QTest::newRow("start at zero") << QVariant(0) << QVariant(300) << "" << 300;
    QTest::newRow("end at zero") << QVariant(5000) << QVariant(0) << "下班压机次数不能<=接班压机次数!" << 0;
    QTest::newRow("no strokes") << QVariant(5000) << QVariant(5000) << "下班压机次数不能<=接班压机次数!" << 0;
    QTest::newRow("text") << QVariant("abc") << QVariant(10) << "接班压机次数必须是整数！" << 0;
    QTest::newRow("fraction") << QVariant(1) << QVariant("10.5") << "下班压机次数必须是整数！" << 0;
    QTest::newRow("negative") << QVariant(-5) << QVariant(10) << "接班压机次数不能是负数！" << 0;
    QTest::newRow("beyond the integer range") << QVariant(1) << QVariant("3000000000") << "下班压机次数数值太大！" << 0;
    QTest::newRow("NaN") << QVariant("nan") << QVariant(10) << "接班压机次数必须是整数！" << 0;
}

void TestPressCounts::counters()
{
    QFETCH(QVariant, last);
    QFETCH(QVariant, end);
    QFETCH(QString, refusal);
    QFETCH(int, strokes);
    QVariantMap row = reading();
    row.insert("LASTCNT", last);
    row.insert("ENDCNT", end);
    // A stroke count shown earlier in the window does not count.
    row.insert("SHIFTCNT", 777);
    const Outcome o = PressCountStore(context()).save(row);
    QCOMPARE(o.refusal, refusal);
    if (refusal.isEmpty())
        QCOMPARE(scalar("SELECT SHIFTCNT FROM BILLPRSCNT").toInt(), strokes);
    else
        QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 0);
}

void TestPressCounts::oneReadingPerDayGroupAndPress()
{
    PressCountStore s(context());
    QVariantMap first = reading();
    first.insert("CNTDATE", QDateTime(now.date(), QTime(8, 0)));
    QVERIFY(s.save(first).ok);
    // The same day, work group and press later that day: refused, nothing written.
    QVariantMap again = reading();
    again.insert("CNTDATE", QDateTime(now.date(), QTime(20, 0)));
    const Outcome twice = s.save(again);
    QCOMPARE(twice.refusal, QStringLiteral("该日期、班次和压机已有读数记录！"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 1);
    // Another press, and the next day, are readings of their own.
    QVERIFY(s.save(reading(QStringLiteral("P2"))).ok);
    QVariantMap nextDay = reading();
    nextDay.insert("CNTDATE", QDateTime(now.date().addDays(1), QTime(0, 0)));
    QVERIFY(s.save(nextDay).ok);
    // Editing a reading keeps its key; moving it onto another's is refused.
    QVariantMap edited = reading();
    edited.insert("ENDCNT", 5400);
    QVERIFY(s.save(edited, first).ok);
    QCOMPARE(scalar("SELECT SHIFTCNT FROM BILLPRSCNT WHERE PRSNO = 'P1' AND CNTDATE < '2026-12-06'").toInt(), 600);
    QCOMPARE(s.save(reading(QStringLiteral("P2")), first).refusal, QStringLiteral("该日期、班次和压机已有读数记录！"));
    QCOMPARE(Journal::history(db->server(), "BILLPRSCNT", "2026-12-05/1车间1班/P1").size(), 2);

    // The list holds the chosen day only, stored at its midnight.
    QStringList listed;
    QSqlQuery q = Sql::exec(db->server(), PressCountStore::daySql(), PressCountStore::dayBinds(now.date()));
    while (q.next())
        listed << q.value("PRSNO").toString().trimmed() + u'/' + q.value("CntStfNm").toString() + u'/' +
                      Dialect::readDate(q.value("CNTDATE")).toString("dd hh:mm");
    QCOMPARE(listed.join(' '), QStringLiteral("P1/陈班长/05 00:00 P2/陈班长/05 00:00"));

    QVERIFY(s.remove(first).ok);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestPressCounts)
#include "tst_presscounts.moc"
