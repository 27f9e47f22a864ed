// The move to a server as the operator starts it: kilnbook-launcher on the command line,
// the launcher's window (administrators only), and the program killed at random moments
// of a move, after which the embedded installation works as before and a new move succeeds.
#include "Connections.h"
#include "HouseStyle.h"
#include "MoveFixture.h"
#include "MoveToServerDialog.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "ServerMove.h"
#include "Sql.h"
#include "Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <csignal>

class TestMoveLaunch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void commandLine();
    void windowMovesForAdministratorsOnly_data();
    void windowMovesForAdministratorsOnly();
    void killedMoveLeavesEmbeddedInstallationWorking();
};

namespace {

// code stays -1 when the launcher crashed, was killed or timed out.
struct Run {
    int code = -1;
    QString out, err;
};

QStringList moveArgs(const MoveFixture &f)
{
    return {QStringLiteral("--move-to-server"), QStringLiteral("--data-dir"), f.dataDir(), QStringLiteral("--target-ini"), f.targetIni()};
}

// KB_LAUNCHER is the built launcher's path. A run longer than 5 minutes is killed and reported
// with code -1.
Run runLauncher(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KB_LAUNCHER), args);
    if (!p.waitForFinished(300000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The embedded installation takes a write at once: nobody holds its lock.
void embeddedAcceptsWrites(const MoveFixture &f)
{
    {
        // The write runs inside a transaction that is rolled back, so the file's hash stays as it
        // was. The UPDATE sets the value to itself, and exactly one affected row shows the write
        // was taken.
        const QSqlDatabase db = f.source(QStringLiteral("fixture-check"));
        Transaction tx(db);
        QCOMPARE(Sql::run(db, QStringLiteral("UPDATE SYSPARAM SET VALUE2 = VALUE2 WHERE ID = 1")), 1);
        tx.rollback();
    }
    Connections::close(QStringLiteral("fixture-check"));
}

// Puts the data folder back on its embedded database after a move that switched it.
void switchBack(const MoveFixture &f, const QByteArray &ini)
{
    QFile out(f.iniFile());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ini);
    out.close();
    for (const QString &b : QDir(f.dataDir()).entryList({ServerMove::backupPrefix() + u'*'}))
        QFile::remove(f.dataDir() + u'/' + b);
}

} // namespace

void TestMoveLaunch::commandLine()
{
    MoveFixture f;
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());

    // An object in the target must make the move fail with exit code 1 and leave the ini
    // unchanged.
    Sql::runScript(f.server(), QStringLiteral("CREATE TABLE notes (x INTEGER)"));
    Run r = runLauncher(moveArgs(f));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("不是空的")), qPrintable(r.err));
    QCOMPARE(MoveFixture::readFile(f.iniFile()), oldIni);

    f.recreateTarget();
    r = runLauncher(moveArgs(f));
    QCOMPARE(r.code, 0);
    // One line per table with its rows per second, and the outcome.
    for (const QString &table : {QStringLiteral("PRODUCT"), QStringLiteral("BILLSELLC"), QStringLiteral("PRODSTOCK")}) {
        // The line must hold the table name, spaces and a row count, and later a rate. Exactly one
        // line must match each table.
        const QStringList lines = r.out.split(u'\n').filter(QRegularExpression(QStringLiteral("\\b%1 +\\d+ 行 .* \\d+ 行/秒").arg(table)));
        QVERIFY2(lines.size() == 1, qPrintable(r.out));
    }
    QVERIFY2(r.out.contains(QStringLiteral("迁移完成")), qPrintable(r.out));
    QCOMPARE(ServerSettings::load(f.iniFile()).driver, QStringLiteral("QPSQL"));

    // A third run on a folder that already names the server is refused.
    r = runLauncher(moveArgs(f));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("无需迁移")), qPrintable(r.err));
}

void TestMoveLaunch::windowMovesForAdministratorsOnly_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("administrator") << "admin" << "admin" << "迁移完成";
    QTest::newRow("clerk without role A") << "1001" << "1001" << "权限（A）";
    QTest::newRow("wrong password") << "admin" << "1001" << "工号或密码不对";
}

void TestMoveLaunch::windowMovesForAdministratorsOnly()
{
    QFETCH(QString, number);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // Only the administrator row is expected to move. The other rows expect a refusal message.
    const bool moves = message == QStringLiteral("迁移完成");
    MoveFixture f;
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());
    auto spy = MsgBoxSpy::install();
    // The first message box is the confirmation, and the spy answers OK so the move goes ahead.
    spy->answer(mrOk); // the confirmation, when it comes

    MoveToServerDialog dlg(f.dataDir());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.size().width() <= 1366 && dlg.size().height() <= 768);
    QTest::keyClicks(dlg.edStaffNo, number);
    QTest::keyClick(dlg.edStaffNo, Qt::Key_Return);
    QTest::keyClicks(dlg.edPassword, password);
    QTest::keyClick(dlg.edPassword, Qt::Key_Return);
    QTest::keyClicks(dlg.edTargetIni, f.targetIni());
    QTest::mouseClick(dlg.btnMove, Qt::LeftButton);

    QVERIFY(!spy->messages.isEmpty());
    QVERIFY2(spy->lastText().contains(message), qPrintable(spy->lastText()));
    QCOMPARE(ServerSettings::load(f.iniFile()).isPostgres(), moves);
    if (moves) {
        QCOMPARE(spy->messages.first().kind, int(mbOkCancel));
        QVERIFY(dlg.tblTables->rowCount() > 30);
        // For every table row, the third column must equal the second.
        for (int row = 0; row < dlg.tblTables->rowCount(); ++row)
            QCOMPARE(dlg.tblTables->item(row, 2)->text(), dlg.tblTables->item(row, 1)->text());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        SaveScreenshot(&dlg, QStringLiteral("MoveToServerDialog"));
    } else {
        // A refused login leaves the ini and the target untouched. The dialog stays open with its
        // button enabled for another try.
        QCOMPARE(MoveFixture::readFile(f.iniFile()), oldIni);
        QCOMPARE(f.targetObjectCount(), 0);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.btnMove->isEnabled());
    }
}

void TestMoveLaunch::killedMoveLeavesEmbeddedInstallationWorking()
{
    MoveFixture f;
    const QByteArray sourceHash = MoveFixture::fileHash(f.embeddedFile());
    const QByteArray oldIni = MoveFixture::readFile(f.iniFile());

    // How long a whole move takes here, so the kills fall anywhere inside one.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runLauncher(moveArgs(f)).code, 0);
    const int wholeMs = int(clock.elapsed());
    switchBack(f, oldIni);
    f.recreateTarget();

    // The fixed seed makes the kill moments the same on every run.
    QRandomGenerator rnd(30);
    int beforeSwitch = 0;
    for (int run = 1; run <= 10; ++run) {
        QProcess p;
        p.start(QStringLiteral(KB_LAUNCHER), moveArgs(f));
        QVERIFY(p.waitForStarted());
        // Sleeps up to 1.2 times a whole move. For example, with a 5000 ms move the kill falls
        // anywhere in 0 to 5999 ms, so some kills land after the move finished.
        QThread::msleep(rnd.bounded(wholeMs + wholeMs / 5));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();

        QCOMPARE(MoveFixture::fileHash(f.embeddedFile()), sourceHash);
        // An unchanged ini means the kill came before the switch. Otherwise the move had finished
        // and is undone before the next run.
        if (MoveFixture::readFile(f.iniFile()) == oldIni) {
            ++beforeSwitch;
        } else {
            // Killed after the folder was switched: the move had finished.
            QCOMPARE(ServerSettings::load(f.iniFile()).driver, QStringLiteral("QPSQL"));
            switchBack(f, oldIni);
            f.recreateTarget();
        }
        embeddedAcceptsWrites(f);
    }
    // At least 5 of the 10 kills must come before the switch, so the test really exercises
    // interrupted moves.
    QVERIFY(beforeSwitch >= 5);

    // Whatever the kills left in the target, the next move goes through.
    const Run last = runLauncher(moveArgs(f));
    QVERIFY2(last.code == 0, qPrintable(last.err));
    QCOMPARE(ServerSettings::load(f.iniFile()).driver, QStringLiteral("QPSQL"));
    QCOMPARE(Sql::scalar(f.server(), QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")).toInt(),
             Sql::scalar(f.source(), QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")).toInt());
}

// A full QApplication is needed because MoveToServerDialog is a widget.
QTEST_MAIN(TestMoveLaunch)
#include "tst_movelaunch.moc"
