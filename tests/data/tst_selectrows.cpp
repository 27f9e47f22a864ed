// Reading a whole result at once and a page at a time: the values are those the driver
// gives (dates as the stored text on both engines), bound values stay values, errors
// carry the engine's text, and pages follow on without losing or repeating a row.
#include "DbError.h"
#include "Dialect.h"
#include "PagedRows.h"
#include "SelectRows.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QTest>

class TestSelectRows : public QObject
{
    Q_OBJECT
private slots:
    void placeholders_data();
    void placeholders();
    void valuesAsTheDriverGivesThem_data();
    void valuesAsTheDriverGivesThem();
    void datesComeAsStoredText();
    void boundValuesStayValues();
    void errorCarriesTheEngineText();
    void readsAfterAnUnfinishedDriverQuery();
    void pagesFollowOn();
};

void TestSelectRows::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QStringList>("names");
    // ":A" and ":B2" become $1 and $2 in the order they appear; a name may end in digits.
    QTest::newRow("in order") << "SELECT * FROM T WHERE A = :A AND B < :B2" << "SELECT * FROM T WHERE A = $1 AND B < $2"
                              << QStringList{"A", "B2"};
    // The second :N gets $1 again, so names lists each name once, in order of first use, and :ID
    // takes the next number, 2.
    QTest::newRow("a name used twice") << "WHERE NAME = :N OR NUMCODE = :N OR ID = :ID" << "WHERE NAME = $1 OR NUMCODE = $1 OR ID = $2"
                                       << QStringList{"N", "ID"};
    // A colon inside single or double quotes is text and "::" is a cast, so only the :T after the
    // concatenation becomes $1.
    QTest::newRow("quoted text and casts untouched") << "SELECT ':X', \"a:b\", '12:30' || :T, C::TEXT FROM T"
                                                     << "SELECT ':X', \"a:b\", '12:30' || $1, C::TEXT FROM T" << QStringList{"T"};
    // The doubled quote keeps the string open, so ':not' stays inside it; ending the string at the
    // first quote would turn :not into a placeholder.
    QTest::newRow("doubled quote inside text") << "WHERE A = 'it''s :not' AND B = :B" << "WHERE A = 'it''s :not' AND B = $1"
                                               << QStringList{"B"};
    // With no placeholder the text comes back unchanged and the name list is empty.
    QTest::newRow("no placeholder") << "SELECT COUNT(*) FROM T" << "SELECT COUNT(*) FROM T" << QStringList{};
}

void TestSelectRows::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(QStringList, names);
    QStringList got;
    // numberedPlaceholders returns the rewritten text and fills got through the pointer, so both
    // results are compared.
    QCOMPARE(Sql::numberedPlaceholders(sql, &got), numbered);
    QCOMPARE(got, names);
}

// Each statement below is read twice, straight through the driver and through selectValue, over
// integers, a count, text, a decimal, a null column, an aggregate and an empty result.
void TestSelectRows::valuesAsTheDriverGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("integer") << "SELECT ID FROM PRODUCT WHERE ID = 3";
    QTest::newRow("count") << "SELECT COUNT(*) FROM PRODUCT";
    QTest::newRow("text") << "SELECT NAME FROM PRODUCT WHERE ID = 3";
    QTest::newRow("decimal") << "SELECT FIRSTPRICE FROM PRODUCT WHERE ID = 3";
    QTest::newRow("null") << "SELECT SPEC FROM PRODUCT WHERE ID = 3";
    QTest::newRow("sum of decimals") << "SELECT SUM(FIRSTPRICE) FROM PRODUCT";
    // No row has ID 99, so both paths must give the same empty value rather than one of them
    // failing.
    QTest::newRow("no row") << "SELECT NAME FROM PRODUCT WHERE ID = 99";
}

void TestSelectRows::valuesAsTheDriverGivesThem()
{
    QFETCH(QString, sql);
    TestDatabase db;
    const QSqlDatabase server = db.server();
    // The name holds a doubled quote, so the stored text carries a literal quote that must come
    // back unchanged.
    db.exec(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, FIRSTPRICE) VALUES (3, 'P3', '抛光砖''A''', 96.5)"));
    db.exec(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, FIRSTPRICE) VALUES (4, 'P4', '仿古砖', 0.125)"));
    // scalar is the reference: the value exactly as the driver returns it.
    const QVariant driver = Sql::scalar(server, sql);
    const QVariant read = Sql::selectValue(server, sql);
    // Null-ness is checked on its own so a failure shows whether one path lost the null, not only
    // that the values differ.
    QCOMPARE(read.isNull(), driver.isNull());
    QCOMPARE(read, driver);
    // Comparing the text as well catches a value that compares equal as a QVariant yet prints
    // differently.
    QCOMPARE(read.toString(), driver.toString());
}

void TestSelectRows::datesComeAsStoredText()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    const QDateTime when(QDate(2026, 11, 13), QTime(8, 30, 0));
    // The date goes in through bindDate as a bound value, so the check covers how the dialect
    // writes a date, not a literal in the SQL.
    Sql::run(server, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLSTATE) VALUES ('1', :D, 10)"),
             {{QStringLiteral("D"), Dialect::bindDate(when)}});
    const RowSet set = Sql::select(server, QStringLiteral("SELECT BILLDATE, INACNTDATE FROM BILLSELLP"));
    QCOMPARE(set.rows.size(), size_t(1));
    // The raw column is the stored text in the form YYYY-MM-DD HH:MM:SS, and readDate must turn
    // that text back into the same QDateTime.
    QCOMPARE(set.rows[0][0].toString(), QStringLiteral("2026-11-13 08:30:00"));
    QCOMPARE(Dialect::readDate(set.rows[0][0]), when);
    // INACNTDATE was left out of the insert, so it reads back as a null, not an empty or zero
    // date.
    QVERIFY(set.rows[0][1].isNull());
    // The field name is upper-cased before comparing because an engine may report unquoted names
    // in another case.
    QCOMPARE(set.record.fieldName(0).toUpper(), QStringLiteral("BILLDATE"));
}

void TestSelectRows::boundValuesStayValues()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    const QString hostile = QStringLiteral("a' OR '1'='1"); // would match every row if pasted
    // Bound as a value, so the quotes land in NAME as characters and the statement itself is
    // unchanged.
    Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', :N)"), {{QStringLiteral("N"), hostile}});
    Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (2, 'C2', '建材店')"));
    // :N appears twice, so both uses must get the one value bound under that name.
    const QString sql = QStringLiteral("SELECT ID FROM CUSTOMER WHERE NAME = :N OR NUMCODE = :N OR ID = :ID ORDER BY ID");
    // ids runs the one statement with the given binds and returns the first column of each row as
    // an int, so each check below reads as a list of IDs.
    auto ids = [&](const QVariantMap &binds) {
        QList<int> out;
        for (const QVariantList &row : Sql::select(server, sql, binds).rows)
            out << row[0].toInt();
        return out;
    };
    // Only row 1, whose NAME is exactly that text, matches; ID 0 matches nothing, so the OR inside
    // the text never reaches the engine as SQL.
    QCOMPARE(ids({{QStringLiteral("N"), hostile}, {QStringLiteral("ID"), 0}}), QList<int>{1});
    // NUMCODE 'C2' finds row 2 and ID 1 finds row 1, giving both in ID order.
    QCOMPARE(ids({{QStringLiteral("N"), QStringLiteral("C2")}, {QStringLiteral("ID"), 1}}), (QList<int>{1, 2}));
    // A null matches nothing, as in the engine; a text holding a NUL is cut nowhere.
    QCOMPARE(ids({{QStringLiteral("N"), QVariant()}, {QStringLiteral("ID"), QVariant()}}), QList<int>{});
    // Row 2 is found, so the text after the NUL still reaches the engine; cutting at the NUL would
    // send 建材 and match nothing.
    QCOMPARE(ids({{QStringLiteral("N"), QStringLiteral("建材").append(QChar(0)).append(QStringLiteral("店"))}, {QStringLiteral("ID"), 0}}),
             QList<int>{2});
    // Two rows remain, so none of the bound texts changed the table.
    QCOMPARE(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 2);
}

void TestSelectRows::errorCarriesTheEngineText()
{
    TestDatabase db;
    const QString sql = QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE ID = :ID");
    try {
        Sql::select(db.server(), sql, {{QStringLiteral("ID"), 1}});
        // Reached only if select returned instead of throwing.
        QFAIL("a missing table was read");
    } catch (const DbError &e) {
        // The engine's message names the table in its own case, so the match ignores case; the
        // full text is printed when it fails.
        QVERIFY2(e.text().contains(QStringLiteral("no_such_table"), Qt::CaseInsensitive), qPrintable(e.text()));
        // statement() keeps the SQL as the caller wrote it, with :ID, not the numbered form.
        QCOMPARE(e.statement(), sql);
        // Only the PostgreSQL path is checked for a SQLSTATE; 42P01 is the standard code for an
        // undefined table.
        if (!Dialect::isSqlite(db.server()))
            QCOMPARE(e.nativeCode(), QStringLiteral("42P01"));
    }
}

void TestSelectRows::readsAfterAnUnfinishedDriverQuery()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    for (int i = 1; i <= 5; ++i)
        Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (:I, :C, 'x')"),
                 {{QStringLiteral("I"), i}, {QStringLiteral("C"), QStringLiteral("C%1").arg(i)}});
    // A driver query read only to its first row keeps the rest on the way.
    QSqlQuery open = Sql::exec(server, QStringLiteral("SELECT ID FROM CUSTOMER ORDER BY ID"));
    // Only the first of five rows is fetched, leaving this driver query active on the same
    // connection.
    QVERIFY(open.next());
    // The second read runs while the first is still open; ID > 3 must give exactly IDs 4 and 5.
    const RowSet set = Sql::select(server, QStringLiteral("SELECT ID FROM CUSTOMER WHERE ID > :I ORDER BY ID"), {{QStringLiteral("I"), 3}});
    QCOMPARE(set.rows.size(), size_t(2));
    QCOMPARE(set.rows[1][0].toInt(), 5);
    // A count of 5 shows the connection still answers normally after both queries.
    QCOMPARE(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 5);
}

void TestSelectRows::pagesFollowOn()
{
    TestDatabase db;
    const QSqlDatabase server = db.server();
    // Two full pages and 37 more rows, so the last read ends partway through a page.
    const int total = PagedRows::PageSize * 2 + 37;
    RunInTransaction(server, [&] {
        // NUMCODE is zero-padded so its text order, used by the query, follows the numeric ID
        // order that seen is checked against.
        for (int i = 1; i <= total; ++i)
            Sql::run(server, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (:I, :C, 'x')"),
                     {{QStringLiteral("I"), i}, {QStringLiteral("C"), QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0'))}});
    });
    PagedRows pages;
    // ID > 0 keeps every row while still passing a bind through open.
    pages.open(server, QStringLiteral("SELECT ID, NUMCODE FROM CUSTOMER WHERE ID > :FROM ORDER BY NUMCODE"), {{QStringLiteral("FROM"), 0}});
    // record() gives the two columns before any row has been read.
    QCOMPARE(pages.record().count(), 2);
    QList<int> seen;
    // take appends the IDs it gets to seen and returns how many rows came back.
    auto take = [&](int limit) {
        const auto rows = pages.read(limit);
        for (const QVariantList &r : rows)
            seen << r[0].toInt();
        return int(rows.size());
    };
    QCOMPARE(take(PagedRows::PageSize), PagedRows::PageSize);
    QVERIFY(!pages.atEnd());
    QCOMPARE(take(100), 100); // another size than the page read ahead
    // A limit of -1 reads all that is left: total minus PageSize minus 100, which is PageSize − 63
    // rows.
    QCOMPARE(take(-1), total - PagedRows::PageSize - 100);
    // atEnd holds only once the rest has been drained, not after the first full page.
    QVERIFY(pages.atEnd());
    // Reading past the end gives no rows rather than an error or a repeat.
    QCOMPARE(take(PagedRows::PageSize), 0);
    QCOMPARE(seen.size(), total);
    // Every ID from 1 to total in order proves no row was lost or repeated where pages join.
    for (int i = 0; i < total; ++i)
        QCOMPARE(seen[i], i + 1);
}

QTEST_GUILESS_MAIN(TestSelectRows)
#include "tst_selectrows.moc"
