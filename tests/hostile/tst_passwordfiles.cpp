// No password is stored as readable text: after the first-run set-up and after a
// password change, the raw bytes of every database file (main file, WAL, shared memory,
// free pages; on PostgreSQL the database's relation files and the WAL) are searched for
// the password in UTF-8 and both UTF-16 byte orders.
#include "Connections.h"
#include "DataModule.h"
#include "Launcher.h"
#include "MsgBoxSpy.h"
#include "ReliabilityLine.h"
#include "Sql.h"
#include "StaffLogin.h"
#include "TestDatabase.h"
#include "frmChgPsw.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Distinctive enough that no other stored text contains it; CJK so that the UTF-16
// forms differ from the UTF-8 one in more than padding.
const QString kFirst = QStringLiteral("Kiln#First-7f3Q-窑炉口令");
const QString kSecond = QStringLiteral("Kiln#Second-9x2W-釉面新码");

QList<QByteArray> encodings(const QString &text)
{
    QByteArray le, be;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        le.append(char(u & 0xff)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xff));
    }
    return {text.toUtf8(), le, be};
}

} // namespace

class TestPasswordFiles : public QObject
{
    Q_OBJECT
private slots:
    void noPlainPasswordAfterSetupAndChange();

private:
    // Every file of the databases in use, with the given texts found in any encoding.
    QStringList filesHolding(const QStringList &texts);
    QStringList databaseFiles();

    QString m_dataDir;
    QSqlDatabase m_server;
    ReliabilityLine *m_line = nullptr;
};

QStringList TestPasswordFiles::databaseFiles()
{
    QStringList files;
    QDirIterator it(m_dataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    if (m_server.driverName() == QLatin1String("QPSQL")) {
        const QString cluster = Sql::scalar(m_server, QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")).toString();
        const QString oid = Sql::scalar(m_server, QStringLiteral("SELECT oid FROM pg_database WHERE datname = current_database()")).toString();
        if (cluster.isEmpty() || oid.isEmpty())
            qFatal("the cluster's files are not visible to the test");
        for (const QString &dir : {cluster + QStringLiteral("/base/") + oid, cluster + QStringLiteral("/pg_wal")}) {
            QDirIterator pg(dir, QDir::Files);
            while (pg.hasNext())
                files << pg.next();
        }
    }
    return files;
}

QStringList TestPasswordFiles::filesHolding(const QStringList &texts)
{
    QStringList found;
    for (const QString &path : databaseFiles()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue; // a WAL segment recycled while listing
        const QByteArray bytes = f.readAll();
        for (const QString &t : texts)
            for (const QByteArray &pattern : encodings(t)) {
                ++m_line->ops;
                if (bytes.contains(pattern))
                    found << QFileInfo(path).fileName() + u':' + t;
            }
    }
    found.removeDuplicates();
    return found;
}

void TestPasswordFiles::noPlainPasswordAfterSetupAndChange()
{
    ReliabilityLine line(QStringLiteral("security: no plain password in files (%1)").arg(TestDatabase::engineName()));
    m_line = &line;
    auto spy = MsgBoxSpy::install();
    QTemporaryDir tmp;
    m_dataDir = tmp.filePath(QStringLiteral("data"));
    QDir().mkpath(m_dataDir);
    std::unique_ptr<TestDatabase> pg;
    if (TestDatabase::engineUnderTest() == Engine::PostgreSQL) {
        pg = std::make_unique<TestDatabase>();
        Sql::runScript(pg->server(), QStringLiteral("DROP SCHEMA public CASCADE\n;;\nCREATE SCHEMA public"));
        pg->settings().save(m_dataDir + QStringLiteral("/kilnbook.ini"));
    }
    QFile program(tmp.filePath(QStringLiteral("kilnbook")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile pwFile(tmp.filePath(QStringLiteral("admin-password")));
    QVERIFY(pwFile.open(QIODevice::WriteOnly));
    pwFile.write(kFirst.toUtf8() + '\n');
    pwFile.close();

    // The launcher's scripted set-up, as on a new installation.
    LaunchOptions o;
    o.dataDir = m_dataDir;
    o.program = program.fileName();
    o.adminNumber = QStringLiteral("admin");
    o.adminPasswordFile = pwFile.fileName();
    QCOMPARE(Launch(o), 0);
    QVERIFY2(spy->messages.isEmpty(), qPrintable(spy->lastText()));

    DataFolder::setPath(m_dataDir);
    m_server = Connections::openServer(ServerSettings::load(DataFolder::iniFile()), QStringLiteral("pw-server"));
    QSqlDatabase local = Connections::openLocal(DataFolder::localFile(), QStringLiteral("pw-local"));
    // The search must see stored text at all: the administrator's number is there.
    QCOMPARE(filesHolding({QStringLiteral("admin")}).isEmpty(), false);
    QCOMPARE(filesHolding({kFirst}), QStringList());

    {
        TDM dm;
        dm.setConnections(m_server, local);
        const StaffLogin::Lookup who = StaffLogin::find(m_server, QStringLiteral("admin"), kFirst);
        QCOMPARE(who.status, StaffLogin::Lookup::Found);
        dm.LocalMode = false;
        dm.Operator = who.staff;
        dm.Cashier = who.staff;
        TfrmChgPsw dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Typed key by key as the operator does; the CJK part arrives as committed text.
        for (const auto &[edit, text] : {std::pair{dlg.edOldPsw, kFirst}, {dlg.edNewPsw, kSecond}, {dlg.edCfmNewPsw, kSecond}}) {
            edit->setFocus();
            edit->insert(text);
        }
        spy->clear();
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        QVERIFY(StaffLogin::find(m_server, QStringLiteral("admin"), kSecond).status == StaffLogin::Lookup::Found);
    }
    QCOMPARE(filesHolding({kFirst, kSecond}), QStringList());
    m_server = {};
    local = {};
    Connections::close(QStringLiteral("pw-server"));
    Connections::close(QStringLiteral("pw-local"));
}

QTEST_MAIN(TestPasswordFiles)
#include "tst_passwordfiles.moc"
