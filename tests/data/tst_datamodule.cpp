// The data module's services against a real database: role checks, parameters,
// server time, and the refresh of the shared lists and run-wide values.
#include "Connections.h"
#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlRecord>
#include <QTest>
#include <memory>

class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        dm = std::make_unique<TDM>();
        dm->setConnections(db->server(), db->local());
    }
    void cleanup()
    {
        // The module is released before the databases, while the connections it was handed at 26
        // still exist.
        dm.reset();
        db.reset();
    }

    void staffHasRole_data();
    void staffHasRole();
    void sysParams();
    void serverNow();
    void refreshInNetworkMode();
    void refreshInLocalMode();
    void fixedLists();
    void opensWhatTheIniNames();
    void textWithNulStoredAlikeOnBothEngines();

private:
    // Reads one field of every row as text, trimmed so that the padding of fixed-width columns
    // does not spoil comparisons. If the field is missing, indexOf gives -1, every index is
    // invalid and each entry comes back as an empty string.
    QStringList column(QSqlQueryModel *m, const QString &field)
    {
        QStringList out;
        const int c = m->record().indexOf(field);
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString().trimmed();
        return out;
    }
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDM> dm;
};

// Each row pairs a stored role string with a code and the expected answer. The padded case shows
// that trailing blanks in the column are ignored. The lower-case case shows that the match keeps
// case. The empty-code case shows an empty code never matches, although an empty string is
// contained in any text.
void TestDataModule::staffHasRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("has");
    QTest::newRow("among others") << "ABC" << "C" << true;
    QTest::newRow("padded") << "C         " << "C" << true;
    QTest::newRow("missing") << "ABD" << "C" << false;
    QTest::newRow("empty role") << "" << "C" << false;
    QTest::newRow("null role") << QString() << "A" << false;
    QTest::newRow("lower case differs") << "abc" << "A" << false;
    QTest::newRow("empty code") << "ABC" << "" << false;
}

void TestDataModule::staffHasRole()
{
    QFETCH(QString, role);
    QFETCH(QString, code);
    QFETCH(bool, has);
    // The role is bound rather than spliced, so each data row's text, including the padded and
    // empty ones, reaches the column as given.
    Sql::run(db->server(), QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, ROLE) VALUES (4, '004', :R)"), {{"R", role}});
    // StaffHasRole looks the operator up by StfID, so this points it at the row just written.
    dm->Operator.StfID = 4;
    QCOMPARE(dm->StaffHasRole(code), has);

    // Read at every call: a changed role counts at once.
    Sql::run(db->server(), QStringLiteral("UPDATE STAFF SET ROLE = 'Z' WHERE ID = 4"));
    QCOMPARE(dm->StaffHasRole(QStringLiteral("Z")), true);
    // Local mode reads the local copy of STAFF, which knows nobody yet.
    dm->LocalMode = true;
    QCOMPARE(dm->StaffHasRole(QStringLiteral("Z")), false);
    // An operator without a staff row has no role.
    dm->LocalMode = false;
    dm->Operator.StfID = 99;
    QCOMPARE(dm->StaffHasRole(QStringLiteral("Z")), false);
}

void TestDataModule::sysParams()
{
    // Chinese text is written straight into VALUE1 of the ComName row and must read back unchanged
    // through GetSysParam.
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '恒丰陶瓷' WHERE PRMCODE = 'ComName'"));
    QCOMPARE(dm->GetSysParam(QStringLiteral("ComName")), QStringLiteral("恒丰陶瓷"));
    // An unknown code answers with a null string rather than throwing.
    QCOMPARE(dm->GetSysParam(QStringLiteral("NoSuchCode")), QString());
    // If the code were spliced into the statement, this text would make the condition true for
    // every row and some value would come back; the empty answer shows it is bound.
    QCOMPARE(dm->GetSysParam(QStringLiteral("x' OR '1'='1")), QString());
}

void TestDataModule::serverNow()
{
    // The two-minute window on either side allows for a server clock that differs from the test
    // machine's.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
    const QDateTime now = dm->ServerNow();
    QVERIFY2(now.isValid() && now >= before && now <= QDateTime::currentDateTime().addSecs(120),
             qPrintable(now.toString(Qt::ISODate)));
    // ServerNow drops milliseconds, as the replayed clock below also shows.
    QCOMPARE(now.time().msec(), 0);
    dm->LocalMode = true;
    // In local mode the answer comes from the workstation clock, hence the tight five-second
    // tolerance.
    QVERIFY(qAbs(dm->ServerNow().secsTo(QDateTime::currentDateTime())) < 5);

    // A set clock answers for the server and the workstation in both modes, in whole
    // seconds; clearing it brings the real clocks back.
    const QDateTime replayed(QDate(2024, 2, 29), QTime(9, 30, 15, 700));
    // The lambda captures replayed by reference, which stays valid because replayed lives until
    // the test returns.
    dm->setClock([&] { return replayed; });
    for (bool local : {true, false}) {
        dm->LocalMode = local;
        // 09:30:15.700 must come back as 09:30:15.000: the 700 ms are cut, not rounded up to :16.
        QCOMPARE(dm->ServerNow(), replayed.addMSecs(-700));
        QCOMPARE(dm->ClientNow(), replayed.addMSecs(-700));
    }
    // An empty function clears the clock.
    dm->setClock({});
    // ServerNow is back on the server's clock, so the wide tolerance applies again; ClientNow on
    // the next line keeps the tight one.
    QVERIFY(qAbs(dm->ServerNow().secsTo(QDateTime::currentDateTime())) < 120);
    QVERIFY(qAbs(dm->ClientNow().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestDataModule::refreshInNetworkMode()
{
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '恒丰陶瓷' WHERE PRMCODE = 'ComName'"));
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '0757-1234' WHERE PRMCODE = 'ComTel'"));
    // Deleting the ComAddr row exercises a parameter that has no row at all.
    Sql::run(db->server(), QStringLiteral("DELETE FROM SYSPARAM WHERE PRMCODE = 'ComAddr'"));
    // The pinyin codes 'ls' and 'zs' sort in the opposite order to the ids, so the list order at
    // 137 proves the sort is by code.
    Sql::run(db->server(), QStringLiteral("INSERT INTO CUSTOMER (ID, NAME, PYCODE) VALUES (1, '张三', 'zs'), (2, '李四', 'ls')"));

    // No bill closed yet: the server date minus 10000 days.
    dm->RefreshBaseData();
    QCOMPARE(dm->Company.ComName, QStringLiteral("恒丰陶瓷"));
    QCOMPARE(dm->Company.ComTel, QStringLiteral("0757-1234"));
    QCOMPARE(dm->Company.ComAddr, QString()); // a missing row reads as empty text
    // BILLSELLP is still empty here, so the refresh falls back to 10000 days before the server
    // date.
    QCOMPARE(dm->LastCloseDate.date(), dm->ServerNow().addDays(-10000).date());
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryCustomer1")), QStringLiteral("NAME")),
             QStringList({"李四", "张三"})); // ordered by pinyin code

    // Two bills with close dates; bindDate puts each date in the engine's stored form. The refresh
    // must pick 2026-11-30, the later one, not the first row inserted.
    Sql::run(db->server(), QStringLiteral("INSERT INTO BILLSELLP (BILLNO, MONDATE) VALUES ('1001', :D), ('1002', :E)"),
             {{"D", Dialect::bindDate(QDateTime(QDate(2026, 10, 31), QTime(0, 0)))},
              {"E", Dialect::bindDate(QDateTime(QDate(2026, 11, 30), QTime(0, 0)))}});
    dm->RefreshBaseData();
    QCOMPARE(dm->LastCloseDate, QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
}

void TestDataModule::refreshInLocalMode()
{
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '恒丰陶瓷' WHERE PRMCODE = 'ComName'"));
    // The STORE row exists only in the local file, so finding it in tblStore proves that list was
    // read locally.
    Sql::run(db->local(), QStringLiteral("INSERT INTO STORE (ID, NAME) VALUES (1, '本地仓')"));
    dm->LocalMode = true;
    dm->RefreshBaseData();
    QCOMPARE(dm->Company.ComName, QString()); // untouched by a local refresh
    // A local refresh leaves LastCloseDate as the default, invalid QDateTime.
    QVERIFY(!dm->LastCloseDate.isValid());
    QCOMPARE(column(dm->lists()->list(QStringLiteral("tblStore")), QStringLiteral("NAME")), QStringList({"本地仓"}));
    // tblStore1 is a registered list (not nullptr) that a local refresh never fills.
    QCOMPARE(dm->lists()->list(QStringLiteral("tblStore1"))->rowCount(), 0); // server lists stay closed
}

void TestDataModule::fixedLists()
{
    dm->RefreshBaseData();
    auto *grades = dm->lists()->list(QStringLiteral("qryProdCls1"));
    // The tester checks the model's invariants for as long as it lives and reports any breach as a
    // QtTest failure.
    QAbstractItemModelTester tester(grades, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(column(grades, QStringLiteral("PRODCLS")), QStringList({"优等品", "正品", "合格品"}));
    // The ids 10, 20 and 30 leave gaps between grades and are compared as text.
    QCOMPARE(column(grades, QStringLiteral("ID")), QStringList({"10", "20", "30"}));
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryDspt")), QStringLiteral("NAME")),
             QStringList({"破损", "换烂砖", "对调砖", "降级", "补客户破损", "发外加工", "样板", "其他"}));
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryWorkGrp")), QStringLiteral("WORKGRP")).first(),
             QStringLiteral("1车间1班"));
    QCOMPARE(dm->lists()->list(QStringLiteral("qryWorkGrp"))->rowCount(), 9);
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryPayMthd")), QStringLiteral("NAME")),
             QStringList({"现金", "支票", "汇款"}));
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryUnit")), QStringLiteral("NAME")),
             QStringList({"箱", "片", "支", "套"}));
    QCOMPARE(column(dm->lists()->list(QStringLiteral("qryProdCls")), QStringLiteral("PRODCLS")),
             QStringList({"优等品", "正品", "合格品"}));
    // An unknown list name gives nullptr, so callers of list() must check before use.
    QCOMPARE(dm->lists()->list(QStringLiteral("noSuchList")), nullptr);
}

void TestDataModule::opensWhatTheIniNames()
{
    // A data folder of its own: kilnbook.ini names the server of the engine under test.
    QTemporaryDir folder;
    // From here on the ini file and local.db are looked for in the temporary folder.
    DataFolder::setPath(folder.path());
    ServerSettings s = db->settings();
    if (!s.isPostgres())
        s.database = QStringLiteral("shop.db"); // relative to the data folder
    s.save(DataFolder::iniFile());

    TDM opened;
    // OpenDatabases reads its settings from the ini just saved, not from the fixture's
    // connections.
    opened.OpenDatabases();
    QCOMPARE(opened.dbMain().driverName(), s.driver);
    // The eight seeded SYSPARAM rows show the opened database has the installed schema.
    QCOMPARE(Sql::scalar(opened.dbMain(), QStringLiteral("SELECT COUNT(*) FROM SYSPARAM")).toInt(), 8);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("local.db"))));
    if (!s.isPostgres())
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("shop.db"))));
    // The connections are closed by name because the second TDM below opens the same names again.
    Connections::close(QStringLiteral("dbMain"));
    Connections::close(QStringLiteral("dbLocal"));

    // A password file that cannot be read is named in the error.
    s.driver = QStringLiteral("QPSQL");
    // The driver is switched to QPSQL and pointed at a password file that does not exist, so
    // OpenDatabases must throw a DbError.
    s.passwordFile = QStringLiteral("missing-password.txt");
    s.save(DataFolder::iniFile());
    try {
        TDM broken;
        broken.OpenDatabases();
        QFAIL("opened without its password file");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("missing-password.txt")), qPrintable(e.text()));
    }
}

// PostgreSQL cannot store a NUL in text and its driver cuts the statement there; SQLite
// keeps it, so a bill saved locally would never upload. Both store the text without it.
void TestDataModule::textWithNulStoredAlikeOnBothEngines()
{
    // The text holds a quote as well as the NUL, so quoting and the NUL are both exercised in one
    // value.
    QString typed = QStringLiteral("恒丰'");
    typed += QChar(0);
    typed += QStringLiteral("陶瓷");
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = 'ComName'"), {{"V", typed}});
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT VALUE1 FROM SYSPARAM WHERE PRMCODE = 'ComName'")).toString(),
             QStringLiteral("恒丰'陶瓷"));
    // Comparing the stored row against the same NUL-bearing value as a bound parameter still
    // matches, so the NUL is removed from parameters in WHERE clauses as well as in stored values.
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT COUNT(*) FROM SYSPARAM WHERE VALUE1 = :V"), {{"V", typed}}).toInt(), 1);
}

// Builds a main() on QCoreApplication, with no GUI, that runs every private slot.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
