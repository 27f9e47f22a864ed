// "备份数据" and "恢复数据" driven as the administrator uses them, on a data folder whose
// kilnbook.ini names the engine under test: the copy is made and listed, a restore puts
// it back and reopens the databases, and a restore is refused while another
// workstation is connected.
#include "AppOpeners.h"
#include "BackupDialog.h"
#include "Backups.h"
#include "BackupSettings.h"
#include "DataModule.h"
#include "HouseStyle.h"
#include "JobProgress.h"
#include "MsgBoxSpy.h"
#include "RestoreDialog.h"
#include "Screenshot.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

// Each test gets a fresh test database whose kilnbook.ini is written out, a data module opened
// from that file, a message box spy and the main window on screen. Cleanup takes them down in the
// reverse order.
class TestBackupWindows : public QObject
{
    Q_OBJECT
private slots:
    // The house style is applied once, before any test builds a window, so every dialog and
    // screenshot carries the program's look.
    void initTestCase() { HouseStyle::apply(*qApp); }
    void init();
    void cleanup();

    void systemMenuHoldsBothItems();
    void backupThenRestore();
    void restoreRefusedWhileAnotherWorkstationIsConnected();
    void dailyCopyOncePerDay();
    void menuRestoreAsksForANewLogin();

private:
    // The tests insert numbered rows into BKMARK before and after a copy is taken. This count then
    // shows which state a restore left behind: for example, one row before the copy and one after
    // gives 2, and 1 after a good restore.
    qint64 markers() const
    {
        return Sql::scalar(DM().dbMain(), QStringLiteral("SELECT COUNT(*) FROM BKMARK")).toLongLong();
    }
    BackupEntry backUpByWindow();

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMain> win;
    std::shared_ptr<MsgBoxSpy> spy;
};

// The data module opens its connections from the written kilnbook.ini, as at a real start. BKMARK
// is created through the module's main connection, so it lies in the data that gets copied.
void TestBackupWindows::init()
{
    db = std::make_unique<TestDatabase>();
    // The program's own connections, opened from kilnbook.ini as at a real start.
    db->settings().save(QDir(db->dataDir()).filePath(QStringLiteral("kilnbook.ini")));
    // Connections named "test-" are closed so that only the program's own connections remain. One
    // extra connection is what restoreRefusedWhileAnotherWorkstationIsConnected opens to stand for
    // another workstation.
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("test-")))
            Connections::close(name);
    dm = std::make_unique<TDM>();
    dm->OpenDatabases();
    Sql::runScript(dm->dbMain(), QStringLiteral("CREATE TABLE BKMARK (N INTEGER)"));
    // The spy is installed before the main window exists, so every message box from startup on is
    // recorded and answered by it rather than shown.
    spy = MsgBoxSpy::install();
    win = std::make_unique<TfrmMain>();
    // This connects the window's menu actions to the backup and restore dialogs; the menu tests
    // below rely on it.
    WireBackupOpeners(*win);
    win->resize(1366, 768);
    win->show();
}

void TestBackupWindows::cleanup()
{
    // The window goes first and the presenter is cleared before the spy is dropped. The named
    // connections are closed after the data module is gone and before its test database is
    // removed.
    win.reset();
    SetMsgBoxPresenter(nullptr);
    spy.reset();
    dm.reset();
    Connections::close(QStringLiteral("dbMain"));
    Connections::close(QStringLiteral("dbLocal"));
    db.reset();
}

void TestBackupWindows::systemMenuHoldsBothItems()
{
    // The system menu is found by its object name. Only items a user could actually pick (visible,
    // enabled and not separators) are collected, so a hidden or greyed item fails the check.
    auto *sys = win->findChild<QMenu *>(QStringLiteral("N1"));
    QVERIFY(sys);
    QStringList captions;
    for (QAction *a : sys->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            captions << a->text();
    QVERIFY2(captions.contains(QStringLiteral("备份数据")) && captions.contains(QStringLiteral("恢复数据")),
             qPrintable(captions.join(u' ')));
    // The menu is opened through the menu bar, as a click would open it. QTRY waits until the
    // popup is up for the screenshot; it is hidden afterwards so it does not linger into later
    // steps.
    win->menuBar()->setActiveAction(sys->menuAction());
    QTRY_VERIFY(sys->isVisible());
    SaveScreenshot(sys, QStringLiteral("backup-menu-") + TestDatabase::engineName());
    sys->hide();
}

// Returns the first copy listed in the backup folder, but only if the bar reached 100 and the last
// message was informational. Otherwise it returns an empty entry, which callers detect by its
// empty path.
BackupEntry TestBackupWindows::backUpByWindow()
{
    BackupDialog dlg(db->dataDir(), win.get());
    dlg.show();
    QList<int> seen;
    // The bar moves while the copy runs.
    connect(dlg.pnlJob->pgbJob, &QProgressBar::valueChanged, this, [&](int v) {
        seen << v;
        if (seen.size() == 1)
            SaveScreenshot(&dlg, QStringLiteral("backup-progress-") + TestDatabase::engineName());
    });
    // The folder is listed straight after the click, so the copy is expected to have finished
    // within it.
    QTest::mouseClick(dlg.btnStart, Qt::LeftButton);
    SaveScreenshot(&dlg, QStringLiteral("backup-done-") + TestDatabase::engineName());
    const QList<BackupEntry> copies = Backups::list(BackupSettings::load(db->dataDir()).folder);
    if (copies.isEmpty() || seen.isEmpty() || seen.last() != 100 || spy->messages.isEmpty()
        || spy->messages.last().kind != mbInformation)
        return {};
    return copies.first();
}

void TestBackupWindows::backupThenRestore()
{
    // Row 1 exists when the copy is taken and row 2 is added after it. A restore must bring the
    // count from 2 back to 1.
    Sql::run(dm->dbMain(), QStringLiteral("INSERT INTO BKMARK VALUES (1)"));
    const BackupEntry copy = backUpByWindow();
    QVERIFY2(!copy.path.isEmpty(), qPrintable(spy->lastText()));
    QVERIFY(spy->lastText().startsWith(QStringLiteral("备份完成：")));
    QVERIFY(spy->lastText().contains(QDir::toNativeSeparators(copy.path)));
    Sql::run(dm->dbMain(), QStringLiteral("INSERT INTO BKMARK VALUES (2)"));

    RestoreDialog dlg(db->dataDir(), win.get());
    dlg.show();
    // Exactly one copy is listed. Its first column is the time the copy was taken, the second
    // starts with the manual marker, and the third is not empty.
    QCOMPARE(dlg.tvCopies->rowCount(), 1);
    QCOMPARE(dlg.tvCopies->item(0, 0)->text(), copy.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(dlg.tvCopies->item(0, 1)->text().left(2), QStringLiteral("手动"));
    QVERIFY(!dlg.tvCopies->item(0, 2)->text().isEmpty());
    SaveScreenshot(&dlg, QStringLiteral("restore-list-") + TestDatabase::engineName());

    // Cancelling the question changes nothing.
    spy->clear();
    // With the question answered by cancel, both rows stay and the dialog reports no restore.
    spy->answer(mrCancel);
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    QCOMPARE(markers(), 2);
    QVERIFY(!dlg.restored());

    spy->answer(mrOk);
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    QVERIFY2(dlg.restored(), qPrintable(spy->lastText()));
    // The closing message names the copy's time and asks for a new login.
    QCOMPARE(spy->lastText(), QStringLiteral("数据已恢复到 %1 的备份，请重新登录。")
                                  .arg(copy.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // The data module works on the restored databases.
    QVERIFY(dm->dbMain().isOpen());
    QVERIFY(dm->dbLocal().isOpen());
    QCOMPARE(markers(), 1);
}

void TestBackupWindows::restoreRefusedWhileAnotherWorkstationIsConnected()
{
    // The copy holds no BKMARK rows and row 3 is added after it. If a restore happened anyway, the
    // count would fall to 0; it must stay at 1.
    const BackupEntry copy = backUpByWindow();
    QVERIFY(!copy.path.isEmpty());
    Sql::run(dm->dbMain(), QStringLiteral("INSERT INTO BKMARK VALUES (3)"));
    {
        // A second server connection under a "test-" name stands for another workstation. The
        // block ends both this handle and the dialog before the connection is closed by name.
        QSqlDatabase other = Connections::openServer(db->settings(), QStringLiteral("test-other"));
        QVERIFY(other.isOpen());
        RestoreDialog dlg(db->dataDir(), win.get());
        dlg.show();
        spy->clear();
        spy->answer(mrOk);
        QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
        QVERIFY(!dlg.restored());
        // The refusal is an error message that mentions the other computers, and the dialog's step
        // label reads "没有恢复".
        QCOMPARE(spy->messages.last().kind, int(mbError));
        QVERIFY2(spy->lastText().contains(QStringLiteral("其他电脑")), qPrintable(spy->lastText()));
        QCOMPARE(dlg.pnlJob->lbStep->text(), QStringLiteral("没有恢复"));
    }
    Connections::close(QStringLiteral("test-other"));
    // The program goes on with its data as it was.
    QVERIFY(dm->dbMain().isOpen());
    QCOMPARE(markers(), 1);
}

void TestBackupWindows::dailyCopyOncePerDay()
{
    const QString folder = BackupSettings::load(db->dataDir()).folder;
    // Two runs on the same day must leave one automatic copy dated today and show no messages.
    RunDailyBackup(db->dataDir(), win.get());
    RunDailyBackup(db->dataDir(), win.get());
    const QList<BackupEntry> copies = Backups::list(folder);
    if (db->settings().isPostgres()) {
        // Each workstation's first login would dump the whole server: left to the server.
        QVERIFY(copies.isEmpty());
        return;
    }
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first().automatic);
    QCOMPARE(copies.first().taken.date(), QDate::currentDate());
    QVERIFY2(spy->messages.isEmpty(), qPrintable(spy->lastText()));
}

void TestBackupWindows::menuRestoreAsksForANewLogin()
{
    // An operator is set on the data module before the copy and the restore from the menu.
    dm->Operator = TestStaff::add(dm->dbMain(), 1, "001", "张三", "A", "1", 1);
    Sql::run(dm->dbMain(), QStringLiteral("INSERT INTO BKMARK VALUES (1)"));
    const BackupEntry copy = backUpByWindow();
    QVERIFY(!copy.path.isEmpty());
    Sql::run(dm->dbMain(), QStringLiteral("INSERT INTO BKMARK VALUES (2)"));

    // The administrator restores from the menu, then gives up the login that follows.
    bool restoreShown = false;
    bool loginShown = false;
    // A zero timer fires only once the restore dialog's modal loop is running, which is after the
    // menu action below has opened it.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<RestoreDialog *>(QApplication::activeModalWidget());
        restoreShown = dlg != nullptr;
        if (!dlg)
            return;
        spy->answer(mrOk);
        QTest::mouseClick(dlg->btnRestore, Qt::LeftButton);
        // Set only now: the restore's own progress loop would run it too early.
        QTimer::singleShot(0, this, [&] {
            // If some other modal window came up instead of the login, it is closed so the test
            // fails rather than hangs.
            auto *login = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
            loginShown = login != nullptr;
            if (login)
                QTest::mouseClick(login->btnCancel, Qt::LeftButton);
            else if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        });
    });
    spy->clear();
    // trigger returns only after every modal window it opened has closed, so both flags are
    // settled by the next lines.
    win->action(QStringLiteral("nRestore"))->trigger();
    QVERIFY(restoreShown);
    QVERIFY2(loginShown, qPrintable(spy->lastText()));
    // No login, no work: the program ends, on the restored data.
    QVERIFY(!win->isVisible());
    QCOMPARE(markers(), 1);
}

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
