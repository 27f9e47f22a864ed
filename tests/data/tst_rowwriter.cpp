// The row writer: what it stores reads back and compares as the engines' own statements
// expect (dates above all), an update touches only what it names and says whether it
// hit, and a name outside the catalogue never reaches the engine.
#include "DbError.h"
#include "Dialect.h"
#include "RowWriter.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

class TestRowWriter : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void guardedUpdateAndDelete();
    void bindsByColumnType_data();
    void bindsByColumnType();
    void refusesUnknownNamesAndEmptyKeys();
    void inserterCopiesRows();
};

namespace {

const QDateTime kDate(QDate(2026, 12, 11), QTime(10, 0, 0));

// The where text is spliced into the statement; only values travel as bindings.
int count(const QSqlDatabase &db, const QString &where, Sql::Bindings binds = {})
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP WHERE ") + where, binds).toInt();
}

} // namespace

void TestRowWriter::roundTrip()
{
    TestDatabase t;
    const QSqlDatabase db = t.server();
    // A QDateTime, as a window's date picker gives it; a null remark left out.
    RowWriter::insert(db, QStringLiteral("BILLSELLP"),
                      {{"BILLNO", "101"}, {"BILLDATE", kDate}, {"BILLSTATE", 0}, {"SELLAMT", 12.5},
                       {"CUSID", "3"}, {"DSPT", QVariant(QMetaType::fromType<QString>())}});
    // An equality match against bindDate's form shows the date was stored in exactly the form the
    // engines' own statements compare against.
    QCOMPARE(count(db, QStringLiteral("BILLDATE = :D"), {{"D", Dialect::bindDate(kDate)}}), 1);
    QCOMPARE(count(db, QStringLiteral("BILLDATE >= :D AND BILLDATE < :E"),
                   {{"D", Dialect::bindDate(kDate.addSecs(-1))}, {"E", Dialect::bindDate(kDate.addSecs(1))}}),
             1);
    QCOMPARE(count(db, QStringLiteral("DSPT IS NULL AND CUSID = 3 AND SELLAMT = 12.5")), 1);

    // Only the named columns change.
    QCOMPARE(RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "101"}},
                               {{"DSPT", QStringLiteral("改过")}, {"BILLDATE", kDate.addDays(1)}}),
             1);
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT DSPT, BILLDATE, SELLAMT, BILLSTATE FROM BILLSELLP WHERE BILLNO = '101'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("改过"));
    // readDate turns the stored value back into a QDateTime equal to the one written.
    QCOMPARE(Dialect::readDate(q.value(1)), kDate.addDays(1));
    QCOMPARE(q.value(2).toDouble(), 12.5);
    QCOMPARE(q.value(3).toInt(), 0);
    // Setting a column to null.
    QCOMPARE(RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "101"}}, {{"DSPT", QVariant()}}), 1);
    QCOMPARE(count(db, QStringLiteral("DSPT IS NULL")), 1);
    // An empty set of columns returns 0 rather than throwing.
    QCOMPARE(RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "101"}}, {}), 0);
}

void TestRowWriter::guardedUpdateAndDelete()
{
    TestDatabase t;
    const QSqlDatabase db = t.server();
    for (const char *no : {"1", "2"})
        RowWriter::insert(db, QStringLiteral("BILLSELLP"), {{"BILLNO", no}, {"BILLDATE", kDate}, {"BILLSTATE", 10}});
    // Bill 2 now has a close date; bill 1 has none.
    RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "2"}}, {{"MONDATE", kDate}});

    // The state it moves from, and "not closed", in the key: a bill moved on is left alone.
    const QVariantMap open{{"BILLNO", "2"}, {"BILLSTATE", 10}, {"MONDATE", QVariant()}};
    QCOMPARE(RowWriter::update(db, QStringLiteral("BILLSELLP"), open, {{"BILLSTATE", 30}}), 0);
    QCOMPARE(RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "1"}, {"BILLSTATE", 10}, {"MONDATE", QVariant()}},
                               {{"BILLSTATE", 30}}),
             1);
    QCOMPARE(count(db, QStringLiteral("BILLSTATE = 30")), 1);

    // Bill 1 is in state 30 by now, so a key asking for state 0 hits nothing.
    QCOMPARE(RowWriter::remove(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "1"}, {"BILLSTATE", 0}}), 0);
    QCOMPARE(RowWriter::remove(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "1"}}), 1);
    // Only bill 2 remains after bill 1 is removed.
    QCOMPARE(count(db, QStringLiteral("1 = 1")), 1);
}

void TestRowWriter::bindsByColumnType_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("bound");
    // A date becomes text in the form yyyy-MM-dd HH:mm:ss, with a space and no milliseconds.
    QTest::newRow("date from QDateTime") << "BILLDATE" << QVariant(kDate) << QVariant(QStringLiteral("2026-12-11 10:00:00"));
    // Date text in ISO form with a T and milliseconds is normalised to the same form.
    QTest::newRow("date from text with T") << "BILLDATE" << QVariant(QStringLiteral("2026-12-11T10:00:00.000"))
                                           << QVariant(QStringLiteral("2026-12-11 10:00:00"));
    // Integer text is trimmed and bound as qlonglong: " 42 " becomes 42.
    QTest::newRow("integer from text") << "CUSID" << QVariant(QStringLiteral(" 42 ")) << QVariant(42LL);
    QTest::newRow("integer from whole double") << "CUSID" << QVariant(7.0) << QVariant(7LL);
    // Not rounded into another value: the engine refuses it.
    QTest::newRow("fraction into integer kept") << "CUSID" << QVariant(7.5) << QVariant(7.5);
    QTest::newRow("float from text") << "SELLAMT" << QVariant(QStringLiteral("1.25")) << QVariant(1.25);
    // A number bound to a text column becomes its decimal text.
    QTest::newRow("text from number") << "DSPT" << QVariant(12) << QVariant(QStringLiteral("12"));
}

void TestRowWriter::bindsByColumnType()
{
    QFETCH(QString, column);
    QFETCH(QVariant, given);
    QFETCH(QVariant, bound);
    // The column definition comes from the catalogue entry for BILLSELLP, which bindValue uses to
    // choose the conversion.
    const Schema::Table &t = RowWriter::table(QStringLiteral("BILLSELLP"));
    const Schema::Column *c = nullptr;
    for (const Schema::Column &col : t.columns)
        if (col.name == column)
            c = &col;
    // The test fails here if the data row names a column the catalogue does not have.
    QVERIFY(c);
    const QVariant v = RowWriter::bindValue(*c, given);
    QCOMPARE(v, bound);
    // A null stays null, typed for its column.
    QVERIFY(RowWriter::bindValue(*c, QVariant()).isNull());
}

void TestRowWriter::refusesUnknownNamesAndEmptyKeys()
{
    TestDatabase t;
    const QSqlDatabase db = t.server();
    RowWriter::insert(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "1"}, {"BILLDATE", kDate}});
    // A column name outside the catalogue is refused with DbError, so text like this never becomes
    // part of a statement.
    QVERIFY_THROWS_EXCEPTION(DbError, RowWriter::insert(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "2"}, {"X = 1; --", 1}}));
    QVERIFY_THROWS_EXCEPTION(DbError, RowWriter::insert(db, QStringLiteral("NO_TABLE"), {{"ID", 1}}));
    // An empty key throws instead of updating, or at 543 deleting, every row.
    QVERIFY_THROWS_EXCEPTION(DbError, RowWriter::update(db, QStringLiteral("BILLSELLP"), {}, {{"BILLSTATE", 1}}));
    QVERIFY_THROWS_EXCEPTION(DbError, RowWriter::remove(db, QStringLiteral("BILLSELLP"), {}));
    QVERIFY_THROWS_EXCEPTION(DbError, RowWriter::update(db, QStringLiteral("BILLSELLP"), {{"BILLNO", "1"}}, {{"NOPE", 1}}));
    // The count is still the single row written at 539, so none of the refused calls wrote
    // anything.
    QCOMPARE(count(db, QStringLiteral("1 = 1")), 1);
}

void TestRowWriter::inserterCopiesRows()
{
    TestDatabase t;
    const QSqlDatabase db = t.server();
    // The column list is fixed once, and each add gives its values in that same order.
    RowWriter::Inserter ins(db, QStringLiteral("BILLSELLP"), {QStringLiteral("BILLNO"), QStringLiteral("BILLDATE"),
                                                             QStringLiteral("SELLAMT")});
    ins.add({QStringLiteral("1"), kDate, 1.5});
    // The second row passes its date as ISO text and SELLAMT as null, converted as bindValue does
    // for single writes.
    ins.add({QStringLiteral("2"), QStringLiteral("2026-12-11T10:00:00.000"), QVariant()});
    // Both dates, one given as a QDateTime and one as text, are stored identically.
    QCOMPARE(count(db, QStringLiteral("BILLDATE = :D"), {{"D", Dialect::bindDate(kDate)}}), 2);
    QCOMPARE(count(db, QStringLiteral("SELLAMT IS NULL")), 1);
}

QTEST_GUILESS_MAIN(TestRowWriter)
#include "tst_rowwriter.moc"
