// The schema installs on an empty database of the engine under test, reports its
// version, keeps the documented column order, and its keys refuse duplicate bills.
#include "DbError.h"
#include "Dialect.h"
#include "SchemaCatalog.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <QTest>
#include <memory>

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets fresh databases, which already carry the current schema version (checked at
    // 623).
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    void installsAndReportsVersion();
    void everyTableHasItsColumnsInOrder();
    void copiedTablesMatchServerAndLocalByPosition();
    void keysRefuseDuplicateBills();
    void seedRowsOfANewInstallation();
    void pinyinCodesTakenFromNamesCatchUp();
    void newParametersJoinAnOlderInstallation();
    void journalIndexesFollowAnUpgrade();

private:
    // Lists the JOURNAL indexes by name. On SQLite it skips the automatic indexes behind keys; on
    // PostgreSQL it skips the primary-key index, whose name ends in pkey. Names are upper-cased
    // and sorted so the engines' case and listing order do not matter.
    static QStringList journalIndexes(const QSqlDatabase &d)
    {
        const QString sql = Dialect::isSqlite(d)
            ? QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = 'index' AND upper(tbl_name) = 'JOURNAL' "
                             "AND name NOT LIKE 'sqlite_autoindex%'")
            : QStringLiteral("SELECT upper(indexname) FROM pg_indexes WHERE upper(tablename) = 'JOURNAL' AND indexname NOT LIKE '%pkey'");
        QStringList names;
        QSqlQuery q = Sql::exec(d, sql);
        while (q.next())
            names << q.value(0).toString();
        names.sort();
        return names;
    }

    // WHERE 1 = 0 returns no rows, but the record still gives the column names in table order.
    // They are upper-cased because PostgreSQL reports unquoted names in lower case.
    QStringList columnsOf(const QSqlDatabase &d, const QString &table)
    {
        QSqlQuery q = Sql::exec(d, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        const QSqlRecord r = q.record();
        QStringList names;
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i).toUpper();
        return names;
    }
    std::unique_ptr<TestDatabase> db;
};

void TestSchema::installsAndReportsVersion()
{
    qInfo() << "engine:" << TestDatabase::engineName() << db->server().driverName();
    QCOMPARE(SchemaInstaller::version(db->server()), SchemaInstaller::currentVersion());
    QCOMPARE(SchemaInstaller::version(db->local()), SchemaInstaller::currentVersion());
    // Opening an installed database again changes nothing.
    QCOMPARE(SchemaInstaller::install(db->server(), SchemaInstaller::Target::Server), SchemaInstaller::currentVersion());
    // A count of version rows equal to the version shows the second install recorded no step
    // again.
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT COUNT(*) FROM SCHEMAVERSION")).toInt(),
             SchemaInstaller::currentVersion());
    // The eight seed parameters are not added a second time.
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT COUNT(*) FROM SYSPARAM")).toInt(), 8);
}

void TestSchema::everyTableHasItsColumnsInOrder()
{
    for (const Schema::Table &t : Schema::tables()) {
        // where is a bit set, so a table marked for both engines is checked on both.
        if (t.where & Schema::Server)
            QCOMPARE(columnsOf(db->server(), t.name), t.columnNames());
        if (t.where & Schema::Local)
            QCOMPARE(columnsOf(db->local(), t.name), t.columnNames());
    }
    // A few documented orders spelled out, so a slip in the declarations shows here.
    QCOMPARE(columnsOf(db->server(), QStringLiteral("PRODSTOCK")),
             QStringList({"PRODID", "STOREID", "COLORNO", "SIZENO", "FIRSTQTY", "SECONDQTY", "THIRDQTY"}));
    QCOMPARE(columnsOf(db->server(), QStringLiteral("BILLSELLC")),
             QStringList({"BILLNO", "SNO", "INVID", "PRODCLS", "COLORNO", "SIZENO", "QTY", "PRICE", "PACKFEE",
                          "STOREID", "DSPT", "SHOWQTY", "SHOWUNIT", "SHOWPRICE", "P2B"}));
    QCOMPARE(columnsOf(db->local(), QStringLiteral("PRODCLS")), QStringList({"ID", "NUMCODE", "PRODCLS"}));
    QCOMPARE(columnsOf(db->local(), QStringLiteral("UNIT")), QStringList({"ID", "NAME"}));
}

void TestSchema::copiedTablesMatchServerAndLocalByPosition()
{
    // The base data tables plus the parameter and bill tables, whose rows are copied between the
    // two databases.
    QStringList copied = Schema::baseDataTables();
    copied << QStringLiteral("SYSPARAM") << QStringLiteral("BILLSELLP") << QStringLiteral("BILLSELLC")
           << QStringLiteral("BILLORDERP") << QStringLiteral("BILLORDERC");
    for (const QString &t : copied)
        QCOMPARE(columnsOf(db->local(), t), columnsOf(db->server(), t));

    // A row written on the server reads back on the local file position by position.
    Sql::run(db->server(), QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, PIECE2BOX) "
                                          "VALUES (7, 'P7', '抛光砖', '800×800', 3)"));
    QSqlQuery src = Sql::exec(db->server(), QStringLiteral("SELECT * FROM PRODUCT WHERE ID = 7"));
    QVERIFY(src.next());
    QStringList marks;
    QVariantMap binds;
    // Every source column is bound in order as :F0, :F1 and so on.
    for (int i = 0; i < src.record().count(); ++i) {
        marks << QStringLiteral(":F%1").arg(i);
        binds.insert(QStringLiteral("F%1").arg(i), src.value(i));
    }
    // With no column list, each value lands by position; a differing column order would put names
    // into the wrong columns.
    Sql::exec(db->local(), QStringLiteral("INSERT INTO PRODUCT VALUES (%1)").arg(marks.join(u',')), binds);
    QSqlQuery dst = Sql::exec(db->local(), QStringLiteral("SELECT NAME, SPEC, PIECE2BOX FROM PRODUCT WHERE ID = 7"));
    QVERIFY(dst.next());
    QCOMPARE(dst.value(0).toString(), QStringLiteral("抛光砖"));
    QCOMPARE(dst.value(1).toString(), QStringLiteral("800×800"));
    QCOMPARE(dst.value(2).toDouble(), 3.0);
}

void TestSchema::keysRefuseDuplicateBills()
{
    struct Case { QString first; QString second; };
    // Each pair differs only outside the key, so the second insert must fail on the key alone.
    // TBILLINC's key covers BILLNO and SNO but not INVID; BILLPAY's is the bill number; STAFF's is
    // the ID.
    const QList<Case> cases = {
        {"INSERT INTO BILLSELLP (BILLNO, BILLSTATE) VALUES ('1001', 0)",
         "INSERT INTO BILLSELLP (BILLNO, BILLSTATE) VALUES ('1001', 10)"},
        {"INSERT INTO TBILLINC (BILLNO, SNO, INVID) VALUES ('1001', 1, 1)",
         "INSERT INTO TBILLINC (BILLNO, SNO, INVID) VALUES ('1001', 1, 2)"},
        {"INSERT INTO BILLPAY (BILLNO, AMT) VALUES ('1001', 5)", "INSERT INTO BILLPAY (BILLNO, AMT) VALUES ('1001', 6)"},
        {"INSERT INTO STAFF (ID, NAME) VALUES (1, 'a')", "INSERT INTO STAFF (ID, NAME) VALUES (1, 'b')"},
    };
    for (const Case &c : cases) {
        Sql::run(db->server(), c.first);
        try {
            Sql::run(db->server(), c.second);
            QFAIL(qPrintable(QStringLiteral("accepted a duplicate: ") + c.second));
        } catch (const DbError &e) {
            // The engine's native error code is printed with the text, so a failure that is not a
            // unique violation shows what happened.
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.nativeCode() + u' ' + e.text()));
        }
    }
    // Grading lines are numbered per day and product: the same line number may recur.
    Sql::run(db->server(), QStringLiteral("INSERT INTO BILLPRODCLSC (BILLNO, SNO, INVID) VALUES ('261211', 1, 1)"));
    // The same bill number and line number with a different INVID is accepted, so the key of
    // BILLPRODCLSC must also cover the product.
    Sql::run(db->server(), QStringLiteral("INSERT INTO BILLPRODCLSC (BILLNO, SNO, INVID) VALUES ('261211', 1, 2)"));
    // Two staff rows may share a staff number; the login refuses such a number.
    Sql::run(db->server(), QStringLiteral("INSERT INTO STAFF (ID, NUMCODE) VALUES (2, '007')"));
    Sql::run(db->server(), QStringLiteral("INSERT INTO STAFF (ID, NUMCODE) VALUES (3, '007')"));
}

void TestSchema::seedRowsOfANewInstallation()
{
    // The codes must appear in ID order exactly as seeded.
    QSqlQuery q = Sql::exec(db->server(), QStringLiteral("SELECT PRMCODE FROM SYSPARAM ORDER BY ID"));
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    QCOMPARE(codes, QStringList({"ComName", "ComAddr", "ComTel", "ComEmail", "ReportName", "ProdFunc", "LotAdvice",
                                 "LotRemnant"}));
    // The lot switches start on, with a threshold the administrator sees.
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT VALUE1 FROM SYSPARAM WHERE PRMCODE = 'LotRemnant'")).toString(),
             QStringLiteral("10"));
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT NAME FROM STORE WHERE ID = 3")).toString(),
             QStringLiteral("厂提"));

    // The local file gets its own seed of grades and units.
    QSqlQuery g = Sql::exec(db->local(), QStringLiteral("SELECT ID, PRODCLS FROM PRODCLS ORDER BY ID"));
    QStringList grades;
    while (g.next())
        grades << g.value(0).toString() + u' ' + g.value(1).toString();
    QCOMPARE(grades, QStringList({"10 优等品", "20 正品", "30 合格品"}));
    QCOMPARE(Sql::scalar(db->local(), QStringLiteral("SELECT NAME FROM UNIT WHERE ID = 4")).toString(),
             QStringLiteral("套"));
}

// A database from before second-level characters had initials: the upgrade step gives
// codes taken from the name their initials and leaves codes an operator typed.
void TestSchema::pinyinCodesTakenFromNamesCatchUp()
{
    struct Row { const char *table; int id; const char *name; const char *stored; const char *after; };
    const Row rows[] = {
        {"CUSTOMER", 901, "鑫盛建材", "*sjc", "xsjc"},
        {"CUSTOMER", 902, "翡翠陶瓷", "fc", "fc"},   // typed
        {"CUSTOMER", 903, "张三", "zs", "zs"},
        {"CUSTOMER", 904, "鑫鑫", "x*", "x*"},      // typed, though it has a "*"
        {"SUPPLIER", 901, "〇号窑厂", "*hyc", "lhyc"},
        {"STAFF", 901, "王亍", "w*", "wc"},
    };
    // Writes the rows (every table on the server, CUSTOMER only locally), then removes the records
    // of versions 2 and up. The next install then runs those steps again, as on an older database.
    const auto put = [&](const QSqlDatabase &d, bool onlyCustomers) {
        for (const Row &r : rows)
            if (!onlyCustomers || QLatin1String(r.table) == QLatin1String("CUSTOMER"))
                Sql::run(d, QStringLiteral("INSERT INTO %1 (ID, NUMCODE, NAME, PYCODE) VALUES (:ID, :NO, :NAME, :PY)")
                                .arg(QLatin1String(r.table)),
                         {{QStringLiteral("ID"), r.id}, {QStringLiteral("NO"), QString::number(r.id)},
                          {QStringLiteral("NAME"), QString::fromUtf8(r.name)}, {QStringLiteral("PY"), QString::fromUtf8(r.stored)}});
        Sql::run(d, QStringLiteral("DELETE FROM SCHEMAVERSION WHERE VERSION >= 2"));
    };
    put(db->server(), false);
    put(db->local(), true);
    SchemaInstaller::install(db->server(), SchemaInstaller::Target::Server);
    SchemaInstaller::install(db->local(), SchemaInstaller::Target::Local);

    for (const Row &r : rows) {
        const QString sql = QStringLiteral("SELECT PYCODE FROM %1 WHERE ID = :ID").arg(QLatin1String(r.table));
        // PYCODE is trimmed because fixed-width text comes back padded.
        QCOMPARE(Sql::scalar(db->server(), sql, {{QStringLiteral("ID"), r.id}}).toString().trimmed(),
                 QString::fromUtf8(r.after));
        if (QLatin1String(r.table) == QLatin1String("CUSTOMER"))
            QCOMPARE(Sql::scalar(db->local(), sql, {{QStringLiteral("ID"), r.id}}).toString().trimmed(),
                     QString::fromUtf8(r.after));
    }
}

// An installation from before the lot switches: the one its administrator added by hand
// (under the ID a new installation would give it) keeps its value, the missing one
// comes with the next free ID, and installing again adds nothing.
void TestSchema::newParametersJoinAnOlderInstallation()
{
    const QSqlDatabase d = db->server();
    // The lot parameters are removed, then LotAdvice is re-added by hand at ID 12 with its own
    // value, next to an unrelated row at ID 7.
    Sql::run(d, QStringLiteral("DELETE FROM SYSPARAM WHERE PRMCODE IN ('LotAdvice', 'LotRemnant')"));
    Sql::run(d, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE1, ISWAS) VALUES (7, 'Mine', 'x', 0), (12, 'LotAdvice', '0', 0)"));
    Sql::run(d, QStringLiteral("DELETE FROM SCHEMAVERSION WHERE VERSION >= 2"));
    // Two passes: the second install must find nothing to add and leave the rows as the first left
    // them.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(SchemaInstaller::install(d, SchemaInstaller::Target::Server), SchemaInstaller::currentVersion());
        QSqlQuery q = Sql::exec(d, QStringLiteral("SELECT ID, PRMCODE, VALUE1 FROM SYSPARAM WHERE ID >= 7 ORDER BY ID"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
        // Mine and LotAdvice keep their values. LotRemnant arrives at 13, one past the highest ID
        // 12, with its default of 10.
        QCOMPARE(rows, QStringList({"7 Mine x", "12 LotAdvice 0", "13 LotRemnant 10"}));
    }
}

// A journal from before its indexes followed the window's filters: the upgrade leaves
// it with the indexes of a new installation, the old ones gone.
void TestSchema::journalIndexesFollowAnUpgrade()
{
    for (const QSqlDatabase &d : {db->server(), db->local()}) {
        const QStringList fresh = journalIndexes(d);
        QVERIFY(fresh.contains(QStringLiteral("IX_JOURNAL_ACTION_LOGTIME")));
        // Every JOURNAL index of the new installation is dropped, and the five older ones are
        // created in their place.
        for (const QString &name : fresh)
            Sql::runScript(d, QStringLiteral("DROP INDEX %1").arg(name));
        for (const char *old : {"CREATE INDEX IX_JOURNAL_LOGTIME ON JOURNAL (LOGTIME)",
                                "CREATE INDEX IX_JOURNAL_DOCKIND_BILLNO ON JOURNAL (DOCKIND, BILLNO)",
                                "CREATE INDEX IX_JOURNAL_BILLNO ON JOURNAL (BILLNO)",
                                "CREATE INDEX IX_JOURNAL_STFID ON JOURNAL (STFID)", "CREATE INDEX IX_JOURNAL_ACTION ON JOURNAL (ACTION)"})
            Sql::runScript(d, QString::fromLatin1(old));
        // Version 5 had those; every step after it runs again.
        Sql::run(d, QStringLiteral("DELETE FROM SCHEMAVERSION WHERE VERSION > 5"));
    }
    SchemaInstaller::install(db->server(), SchemaInstaller::Target::Server);
    SchemaInstaller::install(db->local(), SchemaInstaller::Target::Local);
    // The expected list is sorted to match journalIndexes. IX_JOURNAL_LOGTIME appears both among
    // the old indexes and in the new set, while the other old ones must be gone.
    const QStringList expected{"IX_JOURNAL_ACTION_LOGTIME", "IX_JOURNAL_BILLNO_DOCKIND", "IX_JOURNAL_LOGTIME"};
    QCOMPARE(journalIndexes(db->server()), expected);
    QCOMPARE(journalIndexes(db->local()), expected);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
