// Moving the embedded installation onto PostgreSQL: the trial company arrives whole and
// the program works on the server with the same figures; a target that holds anything
// is refused; a move that fails at any point leaves the embedded installation as it
// was and the target empty, and the next move succeeds.
#include "BillNumbers.h"
#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "MoveFixture.h"
#include "MoveTarget.h"
#include "SchemaCatalog.h"
#include "SchemaInstaller.h"
#include "ServerMove.h"
#include "Sql.h"
#include "StockQueryData.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>

class TestServerMove : public QObject
{
    Q_OBJECT
private slots:
    void movesTrialCompany();
    void refusesTargetThatHoldsData_data();
    void refusesTargetThatHoldsData();
    void failureLeavesBothAsTheyWere_data();
    void failureLeavesBothAsTheyWere();
    void unfinishedMoveStartsOver_data();
    void unfinishedMoveStartsOver();
};

namespace {

// The tables a move copies: SCHEMAVERSION and the server tables of the catalogue.
QStringList movedTables()
{
    QStringList names{QStringLiteral("SCHEMAVERSION")};
    for (const Schema::Table &t : Schema::tables())
        if (t.where & Schema::Server)
            names << t.name;
    return names;
}

// Every row of a table as text, sorted: values in one form whatever the engine returned
// (dates as the program writes them, numbers exactly), NULL apart from "".
QStringList rowsOf(const QSqlDatabase &db, const QString &table)
{
    const Schema::Table *t = Schema::find(table);
    const QStringList names = t ? t->columnNames() : QStringList{QStringLiteral("VERSION"), QStringLiteral("APPLIED")};
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = q.value(i);
            const Schema::Type type = t ? t->columns.at(i).type : (i == 0 ? Schema::Type::Integer : Schema::Type::DateTime);
            if (v.isNull())
                values << QStringLiteral("<null>");
            else if (type == Schema::Type::DateTime)
                values << Dialect::dateText(Dialect::readDate(v));
            else if (type == Schema::Type::Float || type == Schema::Type::Decimal)
                values << QString::number(v.toDouble(), 'g', 17);
            else if (type == Schema::Type::Blob)
                values << QString::fromLatin1(v.toByteArray().toHex());
            else
                values << v.toString();
        }
        rows << values.join(QChar(0x1f));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString stockText(const StockQuery::Snapshot &s)
{
    // Boxes are stored to five decimals; each engine sums them in its own order, so
    // they are compared at that precision, not at the last bit of a double.
    const auto n = [](double v) { return QString::number(v, 'f', 5); };
    QStringList out;
    const auto rows = [&](const QString &what, const std::array<QList<StockQuery::StockRow>, 3> &grids) {
        for (int g = 0; g < 3; ++g)
            for (const StockQuery::StockRow &r : grids[g])
                out << QStringLiteral("%1 %2 %3/%4 %5 %6 %7").arg(what).arg(g).arg(r.colorNo, r.sizeNo)
                           .arg(n(r.qty[0]), n(r.qty[1]), n(r.qty[2]));
    };
    rows(QStringLiteral("actual"), s.actual);
    rows(QStringLiteral("sellable"), s.sellable);
    out << QStringLiteral("totals %1 %2 %3").arg(n(s.actualTotals[0]), n(s.actualTotals[1]), n(s.actualTotals[2]));
    return out.join(u'\n');
}

// The files of the data folder, to tell that nothing was added, renamed or left behind.
QStringList folderFiles(const QString &dir)
{
    QStringList files = QDir(dir).entryList(QDir::Files);
    files.removeIf([](const QString &f) { return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm")); });
    return files;
}

} // namespace

void TestServerMove::movesTrialCompany()
{
    MoveFixture f;
    const QByteArray sourceHash = MoveFixture::fileHash(f.embeddedFile());
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());
    const QStringList filesBefore = folderFiles(f.dataDir());
    QStringList stages;
    QStringList finished;
    ServerMove::Callbacks cb;
    cb.onStage = [&](const QString &s) { stages << s; };
    cb.onTable = [&](const ServerMove::TableProgress &p) {
        if (p.done) {
            finished << p.table;
            QCOMPARE(p.rows, p.total);
            QCOMPARE(p.allCopied <= p.allRows, true);
        }
    };
    const ServerMove::Report report = ServerMove::run({f.dataDir(), f.targetIni()}, cb);
    QCOMPARE(finished, movedTables());
    QVERIFY(report.rows > 1000);
    QVERIFY(!stages.isEmpty());

    // Table by table, every row and every column, read back with the driver.
    {
        const QSqlDatabase source = f.source();
        const QSqlDatabase server = f.server();
        for (const QString &table : movedTables()) {
            const QStringList here = rowsOf(source, table);
            const QStringList there = rowsOf(server, table);
            QVERIFY2(here == there, qPrintable(table));
        }
        // Numbering goes on where the embedded file left off.
        for (const Schema::Table &t : Schema::tables())
            if (t.billHeader && (t.where & Schema::Server))
                QCOMPARE(BillNumbers::nextNumber(server, t.name), BillNumbers::nextNumber(source, t.name));
    }
    Connections::close(QStringLiteral("fixture-source"));
    QCOMPARE(MoveFixture::fileHash(f.embeddedFile()), sourceHash);

    // The folder now names the server; the former kilnbook.ini is kept as it was.
    const ServerSettings now = ServerSettings::load(f.iniFile());
    QCOMPARE(now.driver, QStringLiteral("QPSQL"));
    QCOMPARE(now.database, f.target().database);
    QCOMPARE(now.port, f.target().port);
    QVERIFY(QDir::isAbsolutePath(now.passwordFile));
    QVERIFY(!report.backupIni.isEmpty());
    QVERIFY(QFileInfo(report.backupIni).fileName().startsWith(ServerMove::backupPrefix()));
    QCOMPARE(MoveFixture::readFile(report.backupIni), oldIni);
    QStringList expected = filesBefore;
    expected << QFileInfo(report.backupIni).fileName();
    expected.sort();
    QCOMPARE(folderFiles(f.dataDir()), expected);

    // The program opens the folder as usual and finds the server, with the stock query
    // showing what the embedded installation showed, product by product.
    DataFolder::setPath(f.dataDir());
    TDM dm;
    dm.OpenServer();
    QVERIFY(!Dialect::isSqlite(dm.dbMain()));
    const QSqlDatabase source = f.source();
    QSqlQuery products = Sql::exec(source, QStringLiteral("SELECT ID FROM PRODUCT ORDER BY ID"));
    int compared = 0;
    while (products.next()) {
        const int id = products.value(0).toInt();
        QCOMPARE(stockText(StockQuery::Load(dm.dbMain(), id)), stockText(StockQuery::Load(source, id)));
        ++compared;
    }
    QVERIFY(compared > 100);
}

void TestServerMove::refusesTargetThatHoldsData_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("a table of someone else") << "CREATE TABLE notes (x INTEGER)\n;;\nINSERT INTO notes VALUES (1)";
    QTest::newRow("a function only") << "CREATE FUNCTION answer() RETURNS INTEGER LANGUAGE sql AS 'SELECT 42'";
    QTest::newRow("an installed Kilnbook schema") << "install";
    QTest::newRow("an empty table of ours") << "CREATE TABLE customer (x INTEGER)";
}

void TestServerMove::refusesTargetThatHoldsData()
{
    QFETCH(QString, script);
    MoveFixture f;
    if (script == QLatin1String("install"))
        SchemaInstaller::install(f.server(), SchemaInstaller::Target::Server);
    else
        Sql::runScript(f.server(), script);
    const int objects = f.targetObjectCount();
    const QStringList files = folderFiles(f.dataDir());
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());

    try {
        ServerMove::run({f.dataDir(), f.targetIni()});
        QFAIL("a target holding data was not refused");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("不是空的")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(f.target().database), qPrintable(e.text()));
    }
    QCOMPARE(f.targetObjectCount(), objects);
    QCOMPARE(MoveFixture::readFile(f.iniFile()), oldIni);
    QCOMPARE(folderFiles(f.dataDir()), files);
}

void TestServerMove::failureLeavesBothAsTheyWere_data()
{
    QTest::addColumn<QString>("failAt");      // "stage:<beginning>" or "table:<name>": a callback throws there
    QTest::addColumn<QString>("sourceChange"); // a fault in the embedded file the move meets
    QTest::addColumn<QString>("reason");       // part of the reason given

    const QString injected = QStringLiteral("注入的故障");
    QTest::newRow("while a bill table is copied") << "table:BILLSELLC" << "" << injected;
    QTest::newRow("while the copy is checked") << "stage:正在核对每个表" << "" << injected;
    QTest::newRow("after the commit, at the switch") << "stage:正在把数据文件夹切换" << "" << injected;
    QTest::newRow("text too long for its column")
        << "" << "UPDATE CUSTOMER SET NAME = '一二三四五六七八九十一二三四五六七八九十一' WHERE ID = (SELECT MAX(ID) FROM CUSTOMER)"
        << "customer";
    QTest::newRow("a date that is no date")
        << "" << "UPDATE BILLSELLP SET BILLDATE = 'gestern' WHERE BILLNO = (SELECT MAX(BILLNO) FROM BILLSELLP)" << "不是日期";
    QTest::newRow("stock that does not follow the bills")
        << "" << "UPDATE PRODSTOCK SET FIRSTQTY = FIRSTQTY + 5 WHERE rowid = (SELECT MIN(rowid) FROM PRODSTOCK)" << "库存";
}

void TestServerMove::failureLeavesBothAsTheyWere()
{
    QFETCH(QString, failAt);
    QFETCH(QString, sourceChange);
    QFETCH(QString, reason);
    MoveFixture f;
    if (!sourceChange.isEmpty()) {
        QCOMPARE(Sql::run(f.source(), sourceChange), 1);
        Connections::close(QStringLiteral("fixture-source"));
    }
    const QByteArray sourceHash = MoveFixture::fileHash(f.embeddedFile());
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());
    const QStringList files = folderFiles(f.dataDir());

    ServerMove::Callbacks cb;
    bool thrown = false;
    const auto fail = [&] {
        thrown = true;
        throw DbError(QStringLiteral("注入的故障"));
    };
    cb.onStage = [&](const QString &s) {
        if (failAt.startsWith(QLatin1String("stage:")) && s.startsWith(failAt.mid(6)))
            fail();
    };
    cb.onTable = [&](const ServerMove::TableProgress &p) {
        if (failAt == QLatin1String("table:") + p.table)
            fail();
    };
    try {
        ServerMove::run({f.dataDir(), f.targetIni()}, cb);
        QFAIL("the move did not fail");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
    QCOMPARE(thrown, !failAt.isEmpty());

    QCOMPARE(f.targetObjectCount(), 0);
    QCOMPARE(MoveFixture::readFile(f.iniFile()), oldIni);
    QCOMPARE(folderFiles(f.dataDir()), files);
    QCOMPARE(MoveFixture::fileHash(f.embeddedFile()), sourceHash);
    // The embedded installation still works: a write goes through at once.
    {
        const QSqlDatabase source = f.source();
        QCOMPARE(Sql::run(source, QStringLiteral("UPDATE SYSPARAM SET VALUE2 = VALUE2 WHERE ID = 1")), 1);
    }
    Connections::close(QStringLiteral("fixture-source"));

    // Nothing of the failed move stands in the way of the next one.
    if (sourceChange.isEmpty()) {
        const ServerMove::Report r = ServerMove::run({f.dataDir(), f.targetIni()});
        QVERIFY(r.rows > 1000);
        QCOMPARE(ServerSettings::load(f.iniFile()).driver, QStringLiteral("QPSQL"));
    }
}

void TestServerMove::unfinishedMoveStartsOver_data()
{
    QTest::addColumn<bool>("ownMark");
    QTest::newRow("marked by a move of this installation") << true;
    QTest::newRow("marked by a move of another installation") << false;
}

// A move killed between its commit and the switch of the folder leaves its mark; the
// next move of the same installation starts over, any other move is refused.
void TestServerMove::unfinishedMoveStartsOver()
{
    QFETCH(bool, ownMark);
    MoveFixture f;
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());
    const ServerMove::Report first = ServerMove::run({f.dataDir(), f.targetIni()});
    // Back to the state of the moment before the switch.
    QVERIFY(QFile::remove(f.iniFile()));
    QVERIFY(QFile::rename(first.backupIni, f.iniFile()));
    MoveTarget::setMark(f.server(), MoveTarget::markFor(ownMark ? f.embeddedFile() : QStringLiteral("/elsewhere/kilnbook.db")));
    Sql::run(f.server(), QStringLiteral("DELETE FROM CUSTOMER WHERE ID = (SELECT MIN(ID) FROM CUSTOMER)"));

    if (ownMark) {
        const ServerMove::Report again = ServerMove::run({f.dataDir(), f.targetIni()});
        QCOMPARE(again.rows, first.rows);
        QCOMPARE(rowsOf(f.server(), QStringLiteral("CUSTOMER")), rowsOf(f.source(), QStringLiteral("CUSTOMER")));
        QCOMPARE(MoveTarget::inspect(f.server(), MoveTarget::markFor(f.embeddedFile())), MoveTarget::State::HoldsData);
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, ServerMove::run({f.dataDir(), f.targetIni()}));
        QCOMPARE(MoveFixture::readFile(f.iniFile()), oldIni);
    }
}

QTEST_GUILESS_MAIN(TestServerMove)
#include "tst_servermove.moc"
