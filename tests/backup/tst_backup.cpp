// Copies of the server database and the local file, their rotation and their restore,
// on the engine under test: SQLite files through the online backup API, PostgreSQL
// through pg_dump and pg_restore.
#include "BackupError.h"
#include "Backups.h"
#include "Restore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Every copy below is made at this fixed moment, so the copy folder names can be compared
// literally.
const QDateTime kNoon(QDate(2026, 12, 11), QTime(12, 0, 0));

DataFiles filesOf(const TestDatabase &db)
{
    DataFiles f;
    f.dataDir = db.dataDir();
    f.server = db.settings();
    return f;
}

BackupSettings settingsIn(const TestDatabase &db, int keep = 14)
{
    BackupSettings s;
    s.folder = QDir(db.dataDir()).filePath(QStringLiteral("backup"));
    s.keep = keep;
    return s;
}

// A restore wants the databases to itself: the fixture's own connections go first.
void closeTestConnections()
{
    // Covers every connection whose name starts with "test-", including the ones the tests open
    // below under such names.
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("test-")))
            Connections::close(name);
}

qint64 scalar(const QSqlDatabase &db, const QString &sql)
{
    // Returns the first column of the first row as a 64-bit integer.
    return Sql::scalar(db, sql).toLongLong();
}

QByteArray digest(const QString &file)
{
    // The SHA-256 of the whole file. An unreadable or missing file gives an empty array, so two
    // missing files compare equal.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT
private slots:
    void settingsFromIni();
    void copyWhileAnotherConnectionWrites();
    void dailyCopiesRotate();
    void failedBackupLeavesCopies();
    void withoutThePostgresTools();
    void restoreGoodCopy();
    void corruptCopyRefused_data();
    void corruptCopyRefused();
    void refusedWhileAnotherConnectionIsOpen();
};

void tst_Backup::settingsFromIni()
{
    QTemporaryDir dir;
    // With no ini file, the defaults hold: a backup folder in the data folder and 14 copies kept.
    // A folder from the ini is taken as it is, while a keep of 0 falls back to 14.
    BackupSettings s = BackupSettings::load(dir.path());
    QCOMPARE(s.folder, QDir(dir.path()).filePath(QStringLiteral("backup")));
    QCOMPARE(s.keep, 14);
    QSettings ini(QDir(dir.path()).filePath(QStringLiteral("kilnbook.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Backup/Folder"), QStringLiteral("/srv/copies"));
    ini.setValue(QStringLiteral("Backup/Keep"), 0); // would delete the copy just made
    ini.sync();
    s = BackupSettings::load(dir.path());
    QCOMPARE(s.folder, QStringLiteral("/srv/copies"));
    QCOMPARE(s.keep, 14);
}

void tst_Backup::copyWhileAnotherConnectionWrites()
{
    TestDatabase db;
    Sql::runScript(db.server(), QStringLiteral("CREATE TABLE BKTEST (N INTEGER, PAD VARCHAR(2000))"));
    // Enough pages that the copy takes many steps while the writer goes on.
    Sql::runScript(db.server(), QStringLiteral("CREATE TABLE BKFILL (PAD VARCHAR(4000))"));
    {
        // 3000 rows of 3000 characters, committed in one transaction, give the copy many pages to
        // step through.
        QSqlQuery fill(db.server());
        QVERIFY(db.server().transaction());
        fill.prepare(QStringLiteral("INSERT INTO BKFILL VALUES (?)"));
        for (int i = 0; i < 3000; ++i) {
            fill.addBindValue(QString(3000, QChar(u'a' + i % 26)));
            QVERIFY(fill.exec());
        }
        QVERIFY(db.server().commit());
    }

    // Another workstation writes ten rows per transaction the whole time.
    std::atomic<bool> stop = false;
    std::atomic<int> commits = 0;
    std::atomic<bool> writerFailed = false;
    // The writer adds exactly ten rows per commit, so any consistent copy holds a multiple of ten
    // rows. It counts its commits so the test can see it kept going during the copy.
    std::thread writer([&] {
        {
            // The inner scope destroys the QSqlDatabase and QSqlQuery before the connection is
            // closed by name, on the same thread that opened it.
            QSqlDatabase other = db.openServerConnection(QStringLiteral("writer"));
            QSqlQuery q(other);
            for (int n = 0; !stop; ++n) {
                if (!other.transaction()) {
                    writerFailed = true;
                    break;
                }
                q.prepare(QStringLiteral("INSERT INTO BKTEST VALUES (?, ?)"));
                for (int i = 0; i < 10; ++i) {
                    q.addBindValue(n);
                    q.addBindValue(QString(1000, u'x'));
                    q.exec();
                }
                if (!other.commit()) {
                    writerFailed = true;
                    break;
                }
                ++commits;
            }
        }
        Connections::close(QStringLiteral("test-writer"));
    });
    // The copy starts only after three commits, so the writer is surely running while the copy is
    // made.
    while (commits < 3)
        QThread::msleep(5);
    const int before = commits;
    BackupEntry copy;
    try {
        copy = Backups::make(filesOf(db), settingsIn(db), false, kNoon);
    } catch (const BackupError &e) {
        // The writer is stopped and joined before QFAIL leaves the function, because destroying a
        // joinable std::thread calls std::terminate.
        stop = true;
        writer.join();
        QFAIL(qPrintable(e.text()));
    } catch (...) {
        // Any other failure is reported by the test framework, not by terminate() on a
        // thread still running.
        stop = true;
        writer.join();
        throw;
    }
    // Read before the writer is told to stop, so it counts only commits made while make() ran.
    const int during = commits - before;
    stop = true;
    writer.join();
    QVERIFY(!writerFailed);
    QVERIFY2(during > 0, "the writer was held up by the copy");
    QVERIFY(copy.path.endsWith(QStringLiteral("2026-12-11_120000_manual")));
    QVERIFY(copy.bytes > 0);
    QVERIFY(Backups::problem(copy).isEmpty());

    // The copy opens as the server database and holds whole transactions only.
    closeTestConnections();
    // After the restore, a row count such as 37 would mean a transaction was copied in part.
    // Checking rows % 10 == 0 rules that out.
    Restore::run(filesOf(db), copy);
    QSqlDatabase restored = Connections::openServer(db.settings(), QStringLiteral("test-restored"));
    const qint64 rows = scalar(restored, QStringLiteral("SELECT COUNT(*) FROM BKTEST"));
    QVERIFY(rows > 0);
    QCOMPARE(rows % 10, 0);
    QCOMPARE(scalar(restored, QStringLiteral("SELECT COUNT(*) FROM BKFILL")), 3000);
}

void tst_Backup::dailyCopiesRotate()
{
    TestDatabase db;
    // Keep is 3. One manual copy comes ten days before the fixed moment, then one daily copy on
    // each of the five days before it.
    const BackupSettings settings = settingsIn(db, 3);
    const BackupEntry manual = Backups::make(filesOf(db), settings, false, kNoon.addDays(-10));
    QDateTime day = kNoon.addDays(-5);
    for (int i = 0; i < 5; ++i, day = day.addDays(1)) {
        // Before each day's copy a daily one is due, and right after it none is due for that day.
        QVERIFY(Backups::dailyDue(settings.folder, day.date()));
        Backups::make(filesOf(db), settings, true, day);
        QVERIFY(!Backups::dailyDue(settings.folder, day.date()));
    }
    const QList<BackupEntry> left = Backups::list(settings.folder);
    QStringList names;
    for (const BackupEntry &e : left)
        names << QFileInfo(e.path).fileName();
    // Newest first; the manual copy is the operator's and is never rotated away.
    QCOMPARE(names, (QStringList{QStringLiteral("2026-12-10_120000_auto"), QStringLiteral("2026-12-09_120000_auto"),
                                 QStringLiteral("2026-12-08_120000_auto"), QStringLiteral("2026-12-01_120000_manual")}));
    QCOMPARE(left.last().path, manual.path);
    // The newest daily copy is from the day before the fixed moment, so one is due again on the
    // fixed moment's own day.
    QVERIFY(Backups::dailyDue(settings.folder, kNoon.date()));

    // A second copy in the same second gets a name of its own.
    const BackupEntry again = Backups::make(filesOf(db), settings, false, kNoon.addDays(-10));
    QVERIFY(again.path.endsWith(QStringLiteral("2026-12-01_120000_manual-2")));
}

void tst_Backup::failedBackupLeavesCopies()
{
    TestDatabase db;
    // With keep 1, rotating before the new copy succeeds would delete the only good copy, which is
    // what this checks against.
    const BackupSettings settings = settingsIn(db, 1);
    const BackupEntry first = Backups::make(filesOf(db), settings, true, kNoon);
    const QByteArray before = digest(first.serverPart());

    DataFiles broken = filesOf(db);
    // The server is made unreachable in each engine's way: a database name that does not exist on
    // PostgreSQL, a missing file on SQLite.
    if (broken.serverIsPostgres())
        broken.server.database = QStringLiteral("kb_no_such_database");
    else
        broken.server.database = QDir(db.dataDir()).filePath(QStringLiteral("missing.db"));
    QVERIFY_THROWS_EXCEPTION(BackupError, Backups::make(broken, settings, true, kNoon.addDays(1)));

    // Nothing half-made is left, and the one copy that keep=1 allows is still there.
    const QStringList left = QDir(settings.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QFileInfo(first.path).fileName()});
    QCOMPARE(digest(first.serverPart()), before);
}

void tst_Backup::withoutThePostgresTools()
{
    TestDatabase db;
    QTemporaryDir emptyBin;
    const QByteArray path = qgetenv("PATH");
    // PATH points at an empty folder, so no outside program can be found by name.
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    QString failure;
    try {
        Backups::make(filesOf(db), settingsIn(db), false, kNoon);
    } catch (const BackupError &e) {
        failure = e.text();
    }
    // PATH is restored before any check, because a failing QVERIFY returns at once and would leave
    // it changed for the later tests.
    qputenv("PATH", path);
    if (db.settings().isPostgres()) {
        // Says what to install instead of a bare "failed to start".
        QVERIFY2(failure.contains(QStringLiteral("pg_dump")) && failure.contains(QStringLiteral("postgresql-client")),
                 qPrintable(failure));
        // A refused copy leaves nothing listed in the backup folder.
        QVERIFY(Backups::list(settingsIn(db).folder).isEmpty());
    } else {
        // The embedded engine needs no outside program.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(Backups::list(settingsIn(db).folder).size(), 1);
    }
}

void tst_Backup::restoreGoodCopy()
{
    TestDatabase db;
    Sql::runScript(db.server(), QStringLiteral("CREATE TABLE BKTEST (N INTEGER)"));
    // Before the copy, the server table holds 1 and the local table one row. Afterwards the server
    // gains 2 and the local table is emptied, so the sum of 1 and the count of 1 below can only
    // come from the copy.
    db.exec(QStringLiteral("INSERT INTO BKTEST VALUES (1)"));
    Sql::runScript(db.local(), QStringLiteral("CREATE TABLE BKLOCAL (N INTEGER)"));
    Sql::run(db.local(), QStringLiteral("INSERT INTO BKLOCAL VALUES (1)"));
    const BackupEntry copy = Backups::make(filesOf(db), settingsIn(db), false, kNoon);

    db.exec(QStringLiteral("INSERT INTO BKTEST VALUES (2)"));
    Sql::run(db.local(), QStringLiteral("DELETE FROM BKLOCAL"));
    closeTestConnections();

    QList<int> percents;
    Restore::run(filesOf(db), copy, [&](int percent, const QString &) { percents << percent; });
    QCOMPARE(percents.last(), 100);
    // Progress must end at 100 and never go down. Repeated values are allowed, since is_sorted
    // only rejects a decrease.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));

    QSqlDatabase server = Connections::openServer(db.settings(), QStringLiteral("test-after"));
    QSqlDatabase local = Connections::openLocal(QDir(db.dataDir()).filePath(QStringLiteral("local.db")),
                                                QStringLiteral("test-after-local"));
    QCOMPARE(scalar(server, QStringLiteral("SELECT SUM(N) FROM BKTEST")), 1);
    QCOMPARE(scalar(local, QStringLiteral("SELECT COUNT(*) FROM BKLOCAL")), 1);
    // Nothing of the swap is left behind.
    const QStringList leftovers = QDir(db.dataDir()).entryList({QStringLiteral("*.before-restore*"),
                                                                QStringLiteral("*.restore-new"), QStringLiteral("restore.journal")});
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u' ')));
    // After a clean restore, recover() finds nothing to do and returns false.
    QVERIFY(!Restore::recover(db.dataDir()));
}

void tst_Backup::corruptCopyRefused_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<double>("at"); // where the damage starts, as a share of the file; -1: cut short
    QTest::newRow("server middle overwritten") << QStringLiteral("server") << 0.5;
    QTest::newRow("server cut short") << QStringLiteral("server") << -1.0;
    QTest::newRow("server header overwritten") << QStringLiteral("server") << 0.0;
    QTest::newRow("local middle overwritten") << QStringLiteral("local") << 0.5;
}

void tst_Backup::corruptCopyRefused()
{
    QFETCH(QString, part);
    QFETCH(double, at);
    TestDatabase db;
    // 200 rows of 400 characters make the file span many pages, so an overwrite from the middle
    // hits table data rather than free space.
    Sql::runScript(db.server(), QStringLiteral("CREATE TABLE BKTEST (N INTEGER, PAD VARCHAR(500))"));
    {
        QSqlQuery fill(db.server());
        fill.prepare(QStringLiteral("INSERT INTO BKTEST VALUES (?, ?)"));
        for (int i = 0; i < 200; ++i) {
            fill.addBindValue(i);
            fill.addBindValue(QString(400, u'p'));
            QVERIFY(fill.exec());
        }
    }
    const BackupEntry copy = Backups::make(filesOf(db), settingsIn(db), false, kNoon);
    // This row exists only in the live data, so finding it at the end proves the refused restore
    // changed nothing.
    db.exec(QStringLiteral("INSERT INTO BKTEST VALUES (-1, 'after the copy')"));

    QFile damaged(part == QLatin1String("server") ? copy.serverPart() : copy.localPart());
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    if (at < 0) {
        QVERIFY(damaged.resize(damaged.size() / 2));
    } else {
        // Damage starts at size times at: 0.5 on a 400000-byte file seeks to 200000, and 0.0
        // starts on the header. Then 3000 bytes are overwritten.
        QVERIFY(damaged.seek(qint64(damaged.size() * at)));
        damaged.write(QByteArray(3000, '\xA5'));
    }
    damaged.close();
    // The damage must already be caught by the copy check, before any restore is tried.
    QVERIFY(!Backups::problem(copy).isEmpty());

    closeTestConnections();
    const QString serverFile = filesOf(db).serverFile();
    // When serverFile() is empty, there is no server file to digest and only the local file is
    // compared.
    const QByteArray serverBefore = serverFile.isEmpty() ? QByteArray() : digest(serverFile);
    const QByteArray localBefore = digest(filesOf(db).localFile());
    QVERIFY_THROWS_EXCEPTION(BackupError, Restore::run(filesOf(db), copy));
    if (!serverFile.isEmpty())
        QCOMPARE(digest(serverFile), serverBefore);
    QCOMPARE(digest(filesOf(db).localFile()), localBefore);
    QSqlDatabase server = Connections::openServer(db.settings(), QStringLiteral("test-after"));
    QCOMPARE(scalar(server, QStringLiteral("SELECT COUNT(*) FROM BKTEST WHERE N = -1")), 1);
}

void tst_Backup::refusedWhileAnotherConnectionIsOpen()
{
    TestDatabase db;
    Sql::runScript(db.server(), QStringLiteral("CREATE TABLE BKTEST (N INTEGER)"));
    const BackupEntry copy = Backups::make(filesOf(db), settingsIn(db), false, kNoon);
    // The copy was made with the table empty, so after a restore the count drops from 1 to 0.
    db.exec(QStringLiteral("INSERT INTO BKTEST VALUES (7)"));
    closeTestConnections();

    {
        // Another workstation is still connected to the server database.
        QSqlDatabase other = db.openServerConnection(QStringLiteral("other"));
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM BKTEST")), 1);
        try {
            Restore::run(filesOf(db), copy);
            QFAIL("the restore went ahead while another connection was open");
        } catch (const BackupError &e) {
            // The refusal must come as a BackupError whose text names the other connection's
            // cause. The still-open connection must see its row unchanged afterwards.
            QVERIFY2(e.text().contains(QStringLiteral("其他电脑")), qPrintable(e.text()));
        }
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM BKTEST")), 1);
    }
    Connections::close(QStringLiteral("test-other"));

    // Once the other connection is closed, the same restore goes ahead.
    Restore::run(filesOf(db), copy);
    QSqlDatabase after = Connections::openServer(db.settings(), QStringLiteral("test-after"));
    QCOMPARE(scalar(after, QStringLiteral("SELECT COUNT(*) FROM BKTEST")), 0);
}

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
