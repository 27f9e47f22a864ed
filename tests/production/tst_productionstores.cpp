// Intake bills and grading lines as the stores write them: the count checks, the day's
// record created once, line numbers from what is stored, the 15-day rule, and two
// workstations grading the same day and product at once.
#include "DbError.h"
#include "Dialect.h"
#include "GradingDay.h"
#include "GradingStore.h"
#include "IntakeStore.h"
#include "Journal.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <cmath>
#include <limits>
#include <memory>

// init builds a fresh database before every test and cleanup drops it, so no test sees rows left
// by another.
class TestProductionStores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { db.reset(); }

    void intakeNumbersAndLines();
    void countChecks_data();
    void countChecks();
    void gradingLineRules_data();
    void gradingLineRules();
    void firstLineCreatesTheDayRecord();
    void numbersFromStoredLines();
    void fifteenDayRule_data();
    void fifteenDayRule();
    void dayCodeSharedAcrossCenturies();
    void intakeOfTheWholeDay();
    void secondWorkstationRacesForTheDay();

private:
    QVariant scalar(const QString &sql, Sql::Bindings binds = {}) { return Sql::scalar(db->server(), sql, binds); }
    void run(const QString &sql, Sql::Bindings binds = {}) { Sql::run(db->server(), sql, binds); }
    // The login context's server clock always returns the member now. This keeps the 15-day rule
    // and the day codes fixed, whatever the real clock says. The lambda captures this, so it reads
    // now at call time.
    LoginContext context(int staff = 1) const
    {
        LoginContext c;
        c.server = db->server();
        c.Operator.StfID = staff;
        c.serverClock = [this] { return now; };
        return c;
    }
    // Writes a confirmed intake bill (state 10) with one line for product prod. Only the first and
    // fourth counts vary; the second and third are 0.
    void intake(const QString &no, const QDateTime &at, int prod, double first, double fourth)
    {
        run("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, WORKGRP) VALUES (:NO, :D, 1, 10, '1车间1班')",
            {{":NO", no}, {":D", Dialect::bindDate(at)}});
        run("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FIRSTQTY, SECONDQTY, THIRDQTY, FOURTHQTY) "
            "VALUES (:NO, 1, :P, :F, 0, 0, :R)",
            {{":NO", no}, {":P", prod}, {":F", first}, {":R", fourth}});
    }
    // Builds a grading line with the given colour, size and first count, and 0 for the other two
    // counts.
    static QVariantMap grading(const QString &color, const QString &size, double first = 0)
    {
        return {{"COLORNO", color}, {"SIZENO", size}, {"FIRSTQTY", first}, {"SECONDQTY", 0}, {"THIRDQTY", 0}};
    }

    std::unique_ptr<TestDatabase> db;
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    QDate today = QDate(2026, 12, 13);
};

void TestProductionStores::init()
{
    db = std::make_unique<TestDatabase>();
    // Staff 1 and 2 are the ids that context(1) and context(2) log in as. Their names are what
    // keeperName returns.
    run("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '王仓管', 'C'), (2, '002', '李仓管', 'C')");
    run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) VALUES (1, 'P1', '抛光砖', '800x800', '箱'), "
        "(2, 'P2', '仿古砖', '600x600', '箱')");
}

void TestProductionStores::intakeNumbersAndLines()
{
    IntakeStore s(context());
    const Outcome first = s.createEmpty(QStringLiteral("2车间1班"), now);
    // Bill numbers start at 1001 and go up by one with each new bill. An empty work group is
    // accepted.
    QCOMPARE(first.billNo, QStringLiteral("1001"));
    QCOMPARE(s.createEmpty({}, now).billNo, QStringLiteral("1002"));
    QCOMPARE(scalar("SELECT WORKGRP FROM BILLPRODINP WHERE BILLNO = '1001'").toString().trimmed(), QStringLiteral("2车间1班"));

    // A line needs no quantity, price or product check; counts left out are none.
    Outcome line = s.insertLine("1001", {{"INVID", 1}, {"FIRSTQTY", "12.5"}, {"SECONDQTY", QVariant()}, {"THIRDQTY", ""},
                                         {"FOURTHQTY", 3}});
    QVERIFY2(line.ok, qPrintable(line.refusal));
    QCOMPARE(line.line, 1);
    QCOMPARE(scalar("SELECT FIRSTQTY + SECONDQTY + THIRDQTY + FOURTHQTY FROM BILLPRODINC WHERE BILLNO = '1001'").toDouble(), 15.5);
    QVERIFY(scalar("SELECT QTY FROM BILLPRODINC WHERE BILLNO = '1001'").isNull());
    // The second line of the bill gets number 2.
    QCOMPARE(s.insertLine("1001", {{"INVID", 2}}).line, 2);
    QVERIFY(s.finish("1001", {}).changed);
    QCOMPARE(scalar("SELECT BILLSTATE FROM BILLPRODINP WHERE BILLNO = '1001'").toInt(), 10);
}

void TestProductionStores::countChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    // Each row puts one bad value into one count column and expects a refusal naming that column.
    // NaN and infinity, whether passed as doubles or typed as text, count as not a number rather
    // than as too large.
    QTest::newRow("text") << "FIRSTQTY" << QVariant("十箱") << "优等品数必须是数字！";
    QTest::newRow("negative") << "SECONDQTY" << QVariant(-1) << "正品数不能是负数！";
    QTest::newRow("1e30") << "THIRDQTY" << QVariant(1e30) << "合格品数数值太大！";
    QTest::newRow("NaN") << "FOURTHQTY" << QVariant(std::numeric_limits<double>::quiet_NaN()) << "次品数必须是数字！";
    QTest::newRow("NaN typed") << "FIRSTQTY" << QVariant("nan") << "优等品数必须是数字！";
    QTest::newRow("infinity typed") << "FIRSTQTY" << QVariant("inf") << "优等品数必须是数字！";
}

void TestProductionStores::countChecks()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    IntakeStore intake(context());
    // The bill exists before the line, so the only possible refusal is the count check.
    const QString no = intake.createEmpty({}, now).billNo;
    const Outcome a = intake.insertLine(no, {{"INVID", 1}, {column, value}});
    QVERIFY(!a.ok);
    QCOMPARE(a.refusal, refusal);
    // focus names the column the refusal is about.
    QCOMPARE(a.focus, column);

    // The same count in a grading line (rejects are not graded).
    if (column != QLatin1String("FOURTHQTY")) {
        QVariantMap g = grading("A1", "S1");
        g.insert(column, value);
        const Outcome b = GradingStore(context()).insertLine(now, 1, g);
        QVERIFY(!b.ok);
        QCOMPARE(b.refusal, refusal);
        QCOMPARE(b.focus, column);
    }
    // All three tables are empty. A refused grading line also leaves no day record behind.
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODINC").toInt() + scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt()
                 + scalar("SELECT COUNT(*) FROM BILLPRODCLSP").toInt(),
             0);
}

void TestProductionStores::gradingLineRules_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");
    // Colour and size are trimmed before checking and storing. Blanks alone count as empty, 11
    // characters are too long, and 10 characters with surrounding blanks pass. The limit therefore
    // counts characters after trimming, and the 10 Chinese characters are within it.
    QTest::newRow("colour trimmed") << " A1 " << "S1 " << "" << "";
    QTest::newRow("empty colour") << "  " << "S1" << "色号不能为空！" << "COLORNO";
    QTest::newRow("empty size") << "A1" << "" << "尺码不能为空！" << "SIZENO";
    QTest::newRow("colour too long") << "A123456789X" << "S1" << "色号不能超过10个字！" << "COLORNO";
    QTest::newRow("ten characters with blanks") << "  色号一二三四五六七八  " << "S1" << "" << "";
}

void TestProductionStores::gradingLineRules()
{
    QFETCH(QString, color);
    QFETCH(QString, size);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    const Outcome out = GradingStore(context()).insertLine(now, 1, grading(color, size, 5));
    QCOMPARE(out.refusal, refusal);
    QCOMPARE(out.focus, focus);
    if (refusal.isEmpty()) {
        QCOMPARE(scalar("SELECT COLORNO FROM BILLPRODCLSC").toString().trimmed(), color.trimmed());
        QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE COLORNO = :C AND SIZENO = :S",
                        {{":C", color.trimmed()}, {":S", size.trimmed()}}).toInt(), 1);
    } else {
        // A refused line stores nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt(), 0);
    }
}

void TestProductionStores::firstLineCreatesTheDayRecord()
{
    // The day's first line creates the header.
    const QDateTime midnight(today, QTime(0, 0));
    QVERIFY(!GradingDay::hasRecord(db->server(), today));
    QVERIFY(GradingStore(context(1)).insertLine(midnight, 1, grading("A1", "S1", 3)).ok);
    // The header number is the day code, the biller is staff 1 (the first writer), and the state
    // is 0. The stored bill date is midnight of that day.
    QCOMPARE(scalar("SELECT BILLNO || '/' || BILLER || '/' || BILLSTATE FROM BILLPRODCLSP").toString(),
             QStringLiteral("261213/1/0"));
    QCOMPARE(Dialect::readDate(scalar("SELECT BILLDATE FROM BILLPRODCLSP")), midnight);
    // Another keeper, another product, the same day: the record stays the first keeper's.
    QVERIFY(GradingStore(context(2)).insertLine(midnight, 2, grading("B2", "S2", 4)).ok);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSP").toInt(), 1);
    QCOMPARE(GradingDay::keeperName(db->server(), today), QStringLiteral("王仓管"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE BILLNO = '261213'").toInt(), 2);
    // Product 1's first-count total is just its own line: 3.
    QCOMPARE(GradingDay::gradingTotals(db->server(), today, 1).value(0).toDouble(), 3.0);

    // Each write is in the journal with the day's record it belongs to.
    QVERIFY(GradingStore(context(2)).deleteLine(today, 2, 1).ok);
    QStringList actions;
    // The journal keyed by table BILLPRODCLS and the day code holds, in order, the creation, the
    // two added lines and the deletion.
    for (const Journal::Row &r : Journal::history(db->server(), "BILLPRODCLS", "261213"))
        actions << r.action;
    QCOMPARE(actions, QStringList({Journal::actionCode(JournalAction::Created), Journal::actionCode(JournalAction::LineAdded),
                                   Journal::actionCode(JournalAction::LineAdded), Journal::actionCode(JournalAction::LineDeleted)}));
    // The journal as a whole still passes its own check after these writes.
    QVERIFY(Journal::verify(db->server()).ok);
}

void TestProductionStores::numbersFromStoredLines()
{
    GradingStore s(context());
    // Another workstation stored line 1 and line 3 of product 1 today; product 2 has its own count.
    run("INSERT INTO BILLPRODCLSP (BILLNO, BILLDATE, BILLER, BILLSTATE) VALUES ('261213', :D, 2, 0)",
        {{":D", Dialect::bindDate(QDateTime(today, QTime(0, 0)))}});
    run("INSERT INTO BILLPRODCLSC (BILLNO, SNO, INVID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY) "
        "VALUES ('261213', 1, 1, 'A', 'S', 1, 0, 0), ('261213', 3, 1, 'A', 'S', 1, 0, 0)");
    QCOMPARE(s.insertLine(now, 1, grading("A1", "S1")).line, 4);
    QCOMPARE(s.insertLine(now, 2, grading("A1", "S1")).line, 1);

    // Changing and deleting a line by its day, product and number.
    QVERIFY(s.updateLine(today, 1, 4, grading(" C3 ", "S9", 7)).ok);
    QCOMPARE(scalar("SELECT COLORNO || SIZENO FROM BILLPRODCLSC WHERE INVID = 1 AND SNO = 4").toString().remove(' '),
             QStringLiteral("C3S9"));
    // Updates are checked by the same rules as inserts.
    QCOMPARE(s.updateLine(today, 1, 4, grading("", "S9")).refusal, QStringLiteral("色号不能为空！"));
    QVERIFY(s.deleteLine(today, 1, 3).ok);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE INVID = 1").toInt(), 2);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE INVID = 2").toInt(), 1);
    // A line deleted meanwhile elsewhere is not silently "changed".
    QVERIFY(!s.updateLine(today, 1, 3, grading("A", "S")).ok);
}

void TestProductionStores::fifteenDayRule_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<bool>("editable");
    // Days in the past are editable up to 15 back, and 16 or more are refused. Future days are
    // editable however far ahead they are.
    QTest::newRow("today") << 0 << true;
    QTest::newRow("15 days back") << 15 << true;
    QTest::newRow("16 days back") << 16 << false;
    QTest::newRow("far in the past") << 36500 << false;
    QTest::newRow("tomorrow") << -1 << true;
    QTest::newRow("far in the future") << -3000 << true;
}

void TestProductionStores::fifteenDayRule()
{
    QFETCH(int, daysBack);
    QFETCH(bool, editable);
    // A negative daysBack gives a day after today.
    const QDate day = today.addDays(-daysBack);
    GradingStore s(context());
    QCOMPARE(s.editable(day), editable);
    const Outcome out = s.insertLine(QDateTime(day, QTime(0, 0)), 1, grading("A1", "S1"));
    QCOMPARE(out.ok, editable);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt(), editable ? 1 : 0);
    // The refusal text mentions the 15-day limit.
    if (!editable)
        QVERIFY(out.refusal.contains(QStringLiteral("15天")));
}

void TestProductionStores::dayCodeSharedAcrossCenturies()
{
    // The day code is yyMMdd, so a date a hundred years later yields the same code.
    QCOMPARE(GradingStore::dayCode(QDate(2026, 12, 13)), QStringLiteral("261213"));
    QCOMPARE(GradingStore::dayCode(QDate(2126, 12, 13)), GradingStore::dayCode(QDate(2026, 12, 13)));
    GradingStore s(context());
    QVERIFY(s.insertLine(QDateTime(today, QTime(0, 0)), 1, grading("A1", "S1")).ok);
    // A hundred years on, the same code: the lines of both days are one list.
    QCOMPARE(s.insertLine(QDateTime(today.addYears(100), QTime(0, 0)), 1, grading("A2", "S1")).line, 2);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSP").toInt(), 1);
}

void TestProductionStores::intakeOfTheWholeDay()
{
    // These set the day's boundaries. Midnight and 23:59:30 fall inside the day; the next midnight
    // and product 2 are outside it.
    intake("1001", QDateTime(today, QTime(0, 0)), 1, 10, 1);
    intake("1002", QDateTime(today, QTime(23, 59, 30)), 1, 20, 2);
    intake("1003", QDateTime(today.addDays(1), QTime(0, 0)), 1, 40, 4); // the next day
    intake("1004", QDateTime(today, QTime(12, 0)), 2, 80, 8);           // another product

    // intakeLines yields a statement whose full text and binds are run as they are.
    QSqlQuery q = Sql::exec(db->server(), GradingDay::intakeLines(today, 1).full(), GradingDay::intakeLines(today, 1).binds);
    QStringList listed;
    while (q.next())
        listed << q.value(0).toString().trimmed();
    QCOMPARE(listed, QStringList({"1001", "1002"}));
    const QVariantList t = GradingDay::intakeTotals(db->server(), today, 1);
    // Total 0 is the first count, 10 + 20 = 30, and total 3 is the fourth count, 1 + 2 = 3.
    QCOMPARE(t.value(0).toDouble(), 30.0);
    QCOMPARE(t.value(3).toDouble(), 3.0);
    // A day without intake: nothing listed, no sums.
    QVERIFY(GradingDay::intakeTotals(db->server(), today.addDays(5), 1).value(0).isNull());
}

void TestProductionStores::secondWorkstationRacesForTheDay()
{
    // Another workstation posts the day's first line in a transaction still open while
    // this one posts its own for the same day and product.
    QSqlDatabase other = db->openServerConnection(QStringLiteral("other"));
    // The transaction is held in a unique_ptr so it can be committed and destroyed before the
    // other connection closes.
    auto held = std::make_unique<Transaction>(other);
    {
        LoginContext c = context(2);
        c.server = other;
        // Its own write, done by hand inside the held transaction: header and line 1.
        Sql::run(other, "INSERT INTO BILLPRODCLSP (BILLNO, BILLDATE, BILLER, BILLSTATE) VALUES ('261213', :D, 2, 0)",
                 {{":D", Dialect::bindDate(QDateTime(today, QTime(0, 0)))}});
        Sql::run(other, "INSERT INTO BILLPRODCLSC (BILLNO, SNO, INVID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY) "
                        "VALUES ('261213', 1, 1, 'X', 'S', 1, 0, 0)");
    }
    Outcome out;
    QString error;
    // The competing insert runs on its own thread with its own connection, since a Qt SQL
    // connection may only be used from the thread that created it.
    QThread *mine = QThread::create([&] {
        {
            QSqlDatabase own = db->openServerConnection(QStringLiteral("mine"));
            try {
                LoginContext c = context(1);
                c.server = own;
                // This insert has to wait on the uncommitted header and line of the same day.
                out = GradingStore(c).insertLine(QDateTime(today, QTime(0, 0)), 1, grading("A1", "S1"));
            } catch (const DbError &e) {
                // A database error is kept as text so the main thread can report it.
                error = e.text();
            }
            // The handle goes out of scope before removeDatabase runs, so no copy of the
            // connection is still alive when it is removed.
            own.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-mine"));
    });
    mine->start();
    QElapsedTimer waited;
    waited.start();
    // On SQLite the test just sleeps 300 ms. Otherwise it polls pg_stat_activity, for up to 10 s,
    // until a session in this database waits on a lock, so the commit lands while the insert is
    // blocked.
    if (Dialect::isSqlite(db->server()))
        QThread::msleep(300);
    else
        while (Sql::scalar(db->server(), "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                         "AND datname = current_database()").toInt() == 0 && waited.elapsed() < 10000)
            QThread::msleep(5);
    // The commit releases the lock and lets the waiting insert continue.
    held->commit();
    held.reset();
    mine->wait();
    delete mine;
    other.close();
    // The handle is cleared before removeDatabase for the same reason as in the thread.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test-other"));

    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(out.ok);
    QCOMPARE(out.line, 2);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLPRODCLSP").toInt(), 1);
    QCOMPARE(scalar("SELECT BILLER FROM BILLPRODCLSP").toInt(), 2);
    QCOMPARE(scalar("SELECT COUNT(DISTINCT SNO) FROM BILLPRODCLSC").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestProductionStores)
#include "tst_productionstores.moc"
