// A restore killed with SIGKILL after each of its steps: once recover() has run, the
// data folder holds the old data or the restored data, both files from the same side,
// each one whole.
#include "Backups.h"
#include "Connections.h"
#include "Restore.h"
#include "SqliteCopy.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A data folder of the embedded engine with one marker row in each file.
void makeFolder(const QString &dir, const QString &marker)
{
    ServerSettings s;
    s.save(QDir(dir).filePath(QStringLiteral("kilnbook.ini")));
    for (const QString &file : {QStringLiteral("kilnbook.db"), QStringLiteral("local.db")}) {
        {
            QSqlDatabase db = Connections::openSqlite(QDir(dir).filePath(file), QStringLiteral("crash-fixture"), false);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SCHEMAVERSION (VERSION INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS MARK (SIDE VARCHAR(10), PAD VARCHAR(1000))")));
            QVERIFY(db.transaction());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM MARK")));
            // A few hundred pages, so a torn copy would show.
            for (int i = 0; i < 300; ++i) {
                q.prepare(QStringLiteral("INSERT INTO MARK VALUES (?, ?)"));
                q.addBindValue(marker);
                q.addBindValue(QString(900, QChar(u'a' + i % 26)));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        Connections::close(QStringLiteral("crash-fixture"));
    }
}

// The side a database file is on: "old", "new", or what is wrong with it.
QString sideOf(const QString &file)
{
    const QString bad = SqliteCopy::problem(file);
    if (!bad.isEmpty())
        return bad;
    QString side;
    {
        QSqlDatabase db = Connections::openSqlite(file, QStringLiteral("crash-check"), false);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MIN(SIDE), MAX(SIDE), COUNT(*) FROM MARK"));
        q.next();
        side = q.value(0) == q.value(1) && q.value(2).toInt() == 300 ? q.value(0).toString() : QStringLiteral("mixed");
    }
    Connections::close(QStringLiteral("crash-check"));
    return side;
}

} // namespace

class tst_RestoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedAfterEachStep();
};

void tst_RestoreCrash::killedAfterEachStep()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    makeFolder(data, QStringLiteral("new"));
    BackupSettings settings;
    settings.folder = root.filePath(QStringLiteral("copies"));
    const BackupEntry copy = Backups::make(DataFiles::of(data), settings, false, QDateTime::currentDateTime());

    QStringList sides;
    for (int stopAt = 1;; ++stopAt) {
        makeFolder(data, QStringLiteral("old"));
        QProcess child;
        child.start(QStringLiteral(KB_RESTORE_CHILD), {data, copy.path, QString::number(stopAt)});
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        const bool finished = child.exitStatus() == QProcess::NormalExit;
        if (finished)
            QVERIFY2(child.exitCode() == 0, qPrintable(said));
        else
            QVERIFY2(said.startsWith(QStringLiteral("killed after")), qPrintable(said));

        Restore::recover(data);
        const QString server = sideOf(QDir(data).filePath(QStringLiteral("kilnbook.db")));
        const QString local = sideOf(QDir(data).filePath(QStringLiteral("local.db")));
        QVERIFY2(server == local && (server == QLatin1String("old") || server == QLatin1String("new")),
                 qPrintable(QStringLiteral("%1: server %2, local %3").arg(said, server, local)));
        const QStringList leftovers = QDir(data).entryList({QStringLiteral("*.before-restore*"),
                                                            QStringLiteral("*.restore-new"), QStringLiteral("restore.journal")});
        QVERIFY2(leftovers.isEmpty(), qPrintable(said + u' ' + leftovers.join(u' ')));
        sides << said.section(u' ', 2) + u'=' + server;
        if (finished)
            break;
    }
    qInfo().noquote() << sides.join(QStringLiteral(", "));
    // Once the journal says committed, the restored data stays.
    QVERIFY(sides.contains(QStringLiteral("committed=new")));
    QVERIFY(sides.contains(QStringLiteral("journal=old")));
    QVERIFY(sides.size() > 8);
}

QTEST_GUILESS_MAIN(tst_RestoreCrash)
#include "tst_restorecrash.moc"
