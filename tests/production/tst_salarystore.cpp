// The monthly pay sheet as its store keeps it: generation from the active staff once per
// worker, the derived amounts with their rounding and deposit on a hand-computed sheet,
// the deposit rate of each save, bad numbers, deletion.
#include "DbError.h"
#include "Dialect.h"
#include "SalaryStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>
#include <limits>
#include <memory>

// Each test slot gets a freshly seeded database from init(), and cleanup() drops it, so rows
// generated by one test never reach the next.
class TestSalaryStore : public QObject
{
    Q_OBJECT
private slots:
    // Seeds department 3 with active workers 11 and 12, inactive worker 13, and worker 14 in
    // department 4. Work kind 2 has NULL points. Operator 1 sits in department 9.
    void init();
    void cleanup() { db.reset(); }

    void rounding_data();
    void rounding();
    void generatedOncePerWorker();
    void handComputedSheet();
    void depositRateOfEachSave();
    void badNumbers_data();
    void badNumbers();

private:
    // Returns the first value of a query run on the test server.
    QVariant scalar(const QString &sql) { return Sql::scalar(db->server(), sql); }
    // Saves and generations run as staff 1. The clock lambda reads now through this when called,
    // so BILLDATE can be compared with now.
    LoginContext context() const
    {
        LoginContext c;
        c.server = db->server();
        c.Operator.StfID = 1;
        c.serverClock = [this] { return now; };
        return c;
    }

    std::unique_ptr<TestDatabase> db;
    // The 17th of the month, so that storing the month as its first day is visible.
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 30));
};

void TestSalaryStore::init()
{
    db = std::make_unique<TestDatabase>();
    Sql::run(db->server(), "INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (3, '03', '压制车间'), (4, '04', '烧成车间')");
    Sql::run(db->server(), "INSERT INTO WORKKIND (ID, NUMCODE, NAME, WORKPNT) VALUES (1, '01', '压机工', 1.2), (2, '02', '杂工', NULL)");
    Sql::run(db->server(), "INSERT INTO STAFF (ID, NUMCODE, NAME, DEPID, WORKKINDID, ISACTIVE) VALUES "
                           "(1, '001', '会计', 9, NULL, 1), (11, '011', '甲', 3, 1, 1), (12, '012', '乙', 3, 2, 1), "
                           "(13, '013', '丙', 3, 1, 0), (14, '014', '丁', 4, 1, 1)");
}

void TestSalaryStore::rounding_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");
    QTest::newRow("2.5 to the even 2") << 5.0 << 0.5 << 2.0;
    QTest::newRow("3.5 to the even 4") << 7.0 << 0.5 << 4.0;
    QTest::newRow("2.5 from decimals") << 25.0 << 0.1 << 2.0;
    QTest::newRow("above the half") << 5.0 << 0.51 << 3.0;
}

void TestSalaryStore::rounding()
{
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(double, amount);
    QVariantMap row = {{"JOBQTY200", qty}, {"JOBPRICE200", price}};
    // derive fills the derived fields into the row in place; the second argument is the deposit
    // rate in percent.
    SalaryStore::derive(row, 10);
    QCOMPARE(row.value("JOBAMT200").toDouble(), amount);
}

void TestSalaryStore::generatedOncePerWorker()
{
    SalaryStore s(context());
    // The 17th stands for its month.
    const Outcome first = s.generate(3, QDate(2026, 12, 17));
    QCOMPARE(first.rows, 2); // the inactive worker and other departments stay out
    // The month is stored as its first day at midnight: 17 December becomes 1 December 00:00.
    QCOMPARE(Dialect::readDate(scalar("SELECT MAX(SALARYMONTH) FROM BILLSALARY")), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    // BILLDATE comes from the context's server clock, not from the date passed in.
    QCOMPARE(Dialect::readDate(scalar("SELECT MIN(BILLDATE) FROM BILLSALARY")), now);
    // Base points are copied from the worker's work kind, here kind 1 with 1.2.
    QCOMPARE(scalar("SELECT BSCWRKPNT FROM BILLSALARY WHERE STFID = 11").toDouble(), 1.2);
    // Worker 12's overtime points stay empty after generation.
    QVERIFY(scalar("SELECT OTWRKPNT FROM BILLSALARY WHERE STFID = 12").isNull());

    // A day of the same month adds nobody; instead of rows, a notice is returned.
    const Outcome again = s.generate(3, QDate(2026, 12, 1));
    QCOMPARE(again.rows, 0);
    QVERIFY(!again.notice.isEmpty());
    // A worker who joined meanwhile is added alone.
    Sql::run(db->server(), "UPDATE STAFF SET ISACTIVE = 1 WHERE ID = 13");
    // The 31st also falls in December, so only worker 13, now active, is added.
    QCOMPARE(s.generate(3, QDate(2026, 12, 31)).rows, 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLSALARY").toInt(), 3);
    // A second row of one worker and month cannot be stored, whoever writes it.
    QVERIFY_THROWS_EXCEPTION(DbError, Sql::run(db->server(), "INSERT INTO BILLSALARY (SALARYMONTH, DEPID, STFID) VALUES (:M, 3, 11)",
                                               {{":M", Dialect::bindDate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)))}}));

    // Deletes every row of department 3 for the month of the 5th, here all three.
    QCOMPARE(s.removeAll(3, QDate(2026, 12, 5)).rows, 3);
    QCOMPARE(scalar("SELECT COUNT(*) FROM BILLSALARY").toInt(), 0);
}

// Values may be given as text or as numbers. The SALARYAMT of 99999 is replaced by the derived
// net. The deposit base is piece rate plus base amount, 140 + 119 = 259.
void TestSalaryStore::handComputedSheet()
{
    SalaryStore s(context());
    s.generate(3, now.date());
    // 甲: 120 pieces at 0.85 = 102; 30 at 1.25 = 37.5 -> 38 (even); piece rate 140.
    // 22 days x 1.2 points x 4.5 = 118.8 -> 119; overtime 2 x 1.5 x 4.5 = 13.5 -> 14.
    // Income 140 + 119 + 14 + 50 bonus + 10 refund = 333. Deposit 10% of 259 = 25.9 -> 26.
    // Deductions 60 meals + 15.5 power + 26 = 101.5. Net 231.5.
    const Outcome o = s.save(3, now.date(), 11,
                             {{"SNO", "1"}, {"JOBQTY200", "120"}, {"JOBPRICE200", "0.85"}, {"JOBQTY300", 30}, {"JOBPRICE300", 1.25},
                              {"BSCDAYS", 22}, {"BSCPRICE", 4.5}, {"OTDAYS", 2}, {"OTWRKPNT", 1.5}, {"OTPRICE", 4.5},
                              {"INOVER", 50}, {"INRETURN", 10}, {"DDMEAL", 60}, {"DDELECT", "15.5"}, {"SALARYAMT", 99999}},
                             10);
    QVERIFY2(o.ok, qPrintable(o.refusal));
    const QString sql = "SELECT JOBAMT200, JOBAMT300, JOBAMT, BSCAMT, OTAMT, INTTLAMT, DDDEPOSIT, DDTTLAMT, SALARYAMT "
                        "FROM BILLSALARY WHERE STFID = 11";
    QSqlQuery q = Sql::exec(db->server(), sql);
    QVERIFY(q.next());
    QStringList got;
    // Nine columns, matching the SELECT. QString::number prints 102 and 101.5 without trailing
    // zeros.
    for (int i = 0; i < 9; ++i)
        got << QString::number(q.value(i).toDouble());
    QCOMPARE(got.join(' '), QStringLiteral("102 38 140 119 14 333 26 101.5 231.5"));
    // A later save of one field keeps what was typed before.
    QVERIFY(s.save(3, now.date(), 11, {{"DDMEAL", 70}}, 10).ok);
    QCOMPARE(scalar("SELECT SALARYAMT FROM BILLSALARY WHERE STFID = 11").toDouble(), 221.5);
}

// The rate passed with each save applies to that row only: 10% of 100 gives 10, and 0% gives 0. A
// NaN rate is refused with the range message.
void TestSalaryStore::depositRateOfEachSave()
{
    SalaryStore s(context());
    s.generate(3, now.date());
    QVERIFY(s.save(3, now.date(), 11, {{"JOBQTY200", 100}, {"JOBPRICE200", 1}}, 10).ok);
    QVERIFY(s.save(3, now.date(), 12, {{"JOBQTY200", 100}, {"JOBPRICE200", 1}}, 0).ok);
    QCOMPARE(scalar("SELECT DDDEPOSIT FROM BILLSALARY WHERE STFID = 11").toDouble(), 10.0);
    QCOMPARE(scalar("SELECT DDDEPOSIT FROM BILLSALARY WHERE STFID = 12").toDouble(), 0.0);
    QCOMPARE(s.save(3, now.date(), 12, {}, std::numeric_limits<double>::quiet_NaN()).refusal,
             QStringLiteral("押金比率必须在0到100之间！"));
}

// Each row gives a column, a bad value and the exact refusal. It covers text, a negative, NaN,
// 1e30, and an order number of 40000 or −1.
void TestSalaryStore::badNumbers_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("text") << "BSCDAYS" << QVariant("二十") << "天数必须是数字！";
    QTest::newRow("negative") << "DDMEAL" << QVariant(-3) << "伙食不能是负数！";
    QTest::newRow("NaN") << "INOVER" << QVariant("nan") << "超产奖必须是数字！";
    QTest::newRow("1e30") << "JOBQTY200" << QVariant("1e30") << "计件数20*30数值太大！";
    QTest::newRow("order number too big") << "SNO" << QVariant(40000) << "序数值太大！";
    QTest::newRow("negative order number") << "SNO" << QVariant("-1") << "序不能是负数！";
}

void TestSalaryStore::badNumbers()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    SalaryStore s(context());
    s.generate(3, now.date());
    // DDELECT 5 travels with the bad field, so that a partial write would show up.
    const Outcome o = s.save(3, now.date(), 11, {{"DDELECT", 5}, {column, value}}, 10);
    QCOMPARE(o.refusal, refusal);
    // The refusal names the offending column as the field to focus.
    QCOMPARE(o.focus, column);
    // Nothing of a refused save is stored, not even the valid field sent with it.
    QVERIFY(scalar("SELECT DDELECT FROM BILLSALARY WHERE STFID = 11").isNull());
}

// Runs without widgets; everything here goes through the store and SQL.
QTEST_GUILESS_MAIN(TestSalaryStore)
#include "tst_salarystore.moc"
