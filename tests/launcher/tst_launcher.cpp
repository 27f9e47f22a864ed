// The launcher: a new data folder is prepared once and only after every step worked;
// every start ends by starting the program with the same data folder.
#include "Connections.h"
#include "FirstRunSetup.h"
#include "Form1.h"
#include "HouseStyle.h"
#include "Launcher.h"
#include "MsgBoxSpy.h"
#include "Passwords.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Each test runs against the engine that TestDatabase::engineUnderTest names. m_pg exists only for
// PostgreSQL, and several helpers and checks branch on it.
class TestLauncher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void init();
    void cleanup();

    void firstStartPreparesLaterStartsOnlyStart();
    void failedStepIsRepeatedOnNextStart_data();
    void failedStepIsRepeatedOnNextStart();
    void windowAsksForTheAdministrator();
    void demoDataOnRequest_data();
    void demoDataOnRequest();

private:
    QString path(const QString &name) const { return m_tmp->filePath(name); }
    QString dataDir() const { return path(QStringLiteral("data")); }
    LaunchOptions options(bool scripted = true) const;
    // Points the data folder at the engine under test: the embedded default for SQLite
    // (nothing to write), the test cluster for PostgreSQL.
    void configureServer(const QString &dir) const;
    // Writes a kilnbook.ini with a fixed database and user name. The failure test uses it to give
    // a wrong driver, port or password file.
    void writeIni(const QString &dir, const QString &driver, int port = 5432, const QString &passwordFile = {}) const;
    QStringList startedWith() const;
    // Answers the window's request for an administrator; counts how often it came.
    void whenAsked(std::function<void(TForm1 *)> answer);
    QSqlDatabase openServer(const QString &dir) const;

    // Null when SQLite is under test.
    std::unique_ptr<TestDatabase> m_pg;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Collects message boxes instead of showing them, so a test can check their kind and text.
    std::shared_ptr<MsgBoxSpy> m_spy;
    // Polls for the administrator request. It lives until cleanup or until the next whenAsked call
    // replaces it.
    std::unique_ptr<QTimer> m_asker;
    // Reset only in init, so within one test it adds up over every Launch call.
    int m_asked = 0;
};

void TestLauncher::init()
{
    if (TestDatabase::engineUnderTest() == Engine::PostgreSQL) {
        // Each test starts from an empty public schema, as on a new server.
        m_pg = std::make_unique<TestDatabase>();
        // The launcher meets an empty database, as on a new server.
        Sql::runScript(m_pg->server(), QStringLiteral("DROP SCHEMA public CASCADE\n;;\nCREATE SCHEMA public"));
    }
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_spy = MsgBoxSpy::install();
    m_asked = 0;

    // Stands in for the program: records its arguments.
    QFile program(path(QStringLiteral("kilnbook")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // The stub writes its arguments one per line to a .tmp file and then renames it, so
    // startedWith never reads a half-written file.
    program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile password(path(QStringLiteral("admin-password")));
    QVERIFY(password.open(QIODevice::WriteOnly));
    // The leading space and the newline are there on purpose. The first test verifies the password
    // as "first pw", so the launcher must trim the file's contents.
    password.write(" first pw\n");
}

void TestLauncher::cleanup()
{
    // The asker is stopped first so its timer cannot fire into the next test. Check connections
    // are closed before the folder and the test database go.
    m_asker.reset();
    Connections::close(QStringLiteral("check-server"));
    Connections::close(QStringLiteral("check-local"));
    m_tmp.reset();
    m_pg.reset();
}

// Scripted options give the administrator number and password file on the launch, so nothing is
// asked. Unscripted ones leave both empty, and the window then asks for them (see whenAsked).
LaunchOptions TestLauncher::options(bool scripted) const
{
    LaunchOptions o;
    o.dataDir = dataDir();
    o.program = path(QStringLiteral("kilnbook"));
    if (scripted) {
        o.adminNumber = QStringLiteral("admin");
        o.adminPasswordFile = path(QStringLiteral("admin-password"));
    }
    return o;
}

void TestLauncher::configureServer(const QString &dir) const
{
    // With SQLite nothing is written, so the launcher falls back to its embedded default.
    if (m_pg) {
        QDir().mkpath(dir);
        m_pg->settings().save(dir + QStringLiteral("/kilnbook.ini"));
    }
}

void TestLauncher::writeIni(const QString &dir, const QString &driver, int port, const QString &passwordFile) const
{
    QDir().mkpath(dir);
    ServerSettings s;
    s.driver = driver;
    s.database = QStringLiteral("kilnbook");
    s.port = port;
    s.user = QStringLiteral("kilnbook");
    s.passwordFile = passwordFile;
    s.save(dir + QStringLiteral("/kilnbook.ini"));
}

// The program starts asynchronously, so this waits up to 10 s for the args file. On a timeout it
// returns an empty list, and the caller's comparison then fails. The file is removed afterwards so
// the next start's arguments are read fresh.
QStringList TestLauncher::startedWith() const
{
    const QString file = path(QStringLiteral("kilnbook.args"));
    if (!QTest::qWaitFor([&] { return QFile::exists(file); }, 10000))
        return {};
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    f.close();
    f.remove();
    return args;
}

// Polls the top-level widgets every 20 ms. It answers only a visible TForm1 whose admin panel is
// both visible and enabled. The timer is stopped before the answer runs, so one asker answers at
// most one request.
void TestLauncher::whenAsked(std::function<void(TForm1 *)> answer)
{
    m_asker = std::make_unique<QTimer>();
    connect(m_asker.get(), &QTimer::timeout, this, [this, answer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TForm1 *>(w);
            if (form && form->isVisible() && form->pnlAdmin->isVisible() && form->pnlAdmin->isEnabled()) {
                m_asker->stop();
                ++m_asked;
                answer(form);
                // A failed check inside the answer must not leave the window waiting.
                if (QTest::currentTestFailed() && form->pnlAdmin->isEnabled())
                    form->btnCancel->click();
                return;
            }
        }
    });
    m_asker->start(20);
}

// Setting the data folder first also makes later DataFolder::localFile() calls refer to dir.
QSqlDatabase TestLauncher::openServer(const QString &dir) const
{
    DataFolder::setPath(dir);
    return Connections::openServer(ServerSettings::load(dir + QStringLiteral("/kilnbook.ini")),
                                   QStringLiteral("check-server"));
}

// The first start uses the scripted administrator. It must start the program with exactly
// "--data-dir" and the folder, mark the folder prepared and show no message.
void TestLauncher::firstStartPreparesLaterStartsOnlyStart()
{
    configureServer(dataDir());
    QCOMPARE(Launch(options()), 0);
    QCOMPARE(startedWith(), (QStringList{QStringLiteral("--data-dir"), dataDir()}));
    QVERIFY(FirstRunSetup::isInitialized(dataDir()));
    QVERIFY(m_spy->messages.isEmpty());

    const ServerSettings settings = ServerSettings::load(dataDir() + QStringLiteral("/kilnbook.ini"));
    QCOMPARE(settings.driver, m_pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    {
        QSqlDatabase server = openServer(dataDir());
        QCOMPARE(SchemaInstaller::version(server), SchemaInstaller::currentVersion());
        QSqlQuery q = Sql::exec(server, QStringLiteral("SELECT NUMCODE, PSW, ROLE, ISACTIVE FROM STAFF"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("admin"));
        QVERIFY(Passwords::verify(q.value(1).toString(), QStringLiteral("first pw")));
        QCOMPARE(q.value(2).toString().trimmed(), QStringLiteral("ABCDEFHZ"));
        QCOMPARE(q.value(3).toInt(), 1);
        QVERIFY(!q.next());
    }
    {
        QSqlDatabase local = Connections::openLocal(DataFolder::localFile(), QStringLiteral("check-local"));
        QCOMPARE(SchemaInstaller::version(local), SchemaInstaller::currentVersion());
        QCOMPARE(Sql::scalar(local, QStringLiteral("SELECT COUNT(*) FROM PRODCLS")).toInt(), 3);
    }
    Connections::close(QStringLiteral("check-local"));

    // A later start only starts the program: a lost local file is not made again.
    QVERIFY(QFile::remove(DataFolder::localFile()));
    whenAsked([](TForm1 *form) { form->btnCancel->click(); });
    QCOMPARE(Launch(options(false)), 0);
    QCOMPARE(startedWith(), (QStringList{QStringLiteral("--data-dir"), dataDir()}));
    QVERIFY(!QFile::exists(DataFolder::localFile()));

    // A second workstation on the same server: it prepares its own folder but finds the
    // administrator there, so it asks for none and adds none.
    const QString second = path(QStringLiteral("second"));
    if (m_pg) {
        configureServer(second);
    } else {
        QDir().mkpath(second);
        ServerSettings shared = settings;
        shared.database = dataDir() + QStringLiteral("/kilnbook.db");
        shared.save(second + QStringLiteral("/kilnbook.ini"));
    }
    LaunchOptions o = options(false);
    o.dataDir = second;
    QCOMPARE(Launch(o), 0);
    // m_asked adds up over both starts since init, so 0 proves that neither the second start nor
    // the second workstation asked.
    QCOMPARE(m_asked, 0);
    QVERIFY(FirstRunSetup::isInitialized(second));
    QVERIFY(QFile::exists(second + QStringLiteral("/local.db")));
    // Still exactly one STAFF row, so the second workstation added no administrator. Opening
    // dataDir() again also moves DataFolder back to the first folder.
    QCOMPARE(Sql::scalar(openServer(dataDir()), QStringLiteral("SELECT COUNT(*) FROM STAFF")).toInt(), 1);
}

void TestLauncher::failedStepIsRepeatedOnNextStart_data()
{
    // Each row names a fault and a fragment that the single error message must contain.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown driver") << "driver" << "\"QODBC\"";
    QTest::newRow("unreachable server") << "unreachable" << "无法打开服务器数据库";
    QTest::newRow("database password file missing") << "dbpassword" << "no-such-pgpass";
    QTest::newRow("administrator password file missing") << "adminpassword" << "no-such-admin-pw";
    QTest::newRow("administrator number too long") << "adminnumber" << "最多 10 个字符";
}

void TestLauncher::failedStepIsRepeatedOnNextStart()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    LaunchOptions broken = options();
    if (fault == QLatin1String("driver"))
        writeIni(dataDir(), QStringLiteral("QODBC"));
    else if (fault == QLatin1String("unreachable"))
        writeIni(dataDir(), QStringLiteral("QPSQL"), 1); // nothing listens on port 1
    else if (fault == QLatin1String("dbpassword"))
        writeIni(dataDir(), QStringLiteral("QPSQL"), 5432, QStringLiteral("no-such-pgpass"));
    else if (fault == QLatin1String("adminpassword"))
        broken.adminPasswordFile = path(QStringLiteral("no-such-admin-pw"));
    else
        broken.adminNumber = QStringLiteral("12345678901");

    // After a failure the folder must stay unprepared, with exactly one error box. The args file
    // is checked directly, without waiting, because no start is expected.
    QVERIFY(Launch(broken) != 0);
    QVERIFY(!FirstRunSetup::isInitialized(dataDir()));
    QCOMPARE(m_spy->messages.size(), 1);
    QCOMPARE(m_spy->messages[0].kind, int(mbError));
    QVERIFY2(m_spy->lastText().contains(reason), qPrintable(m_spy->lastText()));
    QVERIFY(!QFile::exists(path(QStringLiteral("kilnbook.args"))));

    // Once the cause is fixed, the next start prepares.
    QFile::remove(dataDir() + QStringLiteral("/kilnbook.ini"));
    configureServer(dataDir());
    m_spy->clear();
    QCOMPARE(Launch(options()), 0);
    QVERIFY(m_spy->messages.isEmpty());
    QVERIFY(FirstRunSetup::isInitialized(dataDir()));
    QCOMPARE(startedWith().size(), 2);
    QCOMPARE(Sql::scalar(openServer(dataDir()), QStringLiteral("SELECT COUNT(*) FROM STAFF WHERE NUMCODE = 'admin'")).toInt(), 1);
}

void TestLauncher::windowAsksForTheAdministrator()
{
    configureServer(dataDir());

    // Cancelled: nothing is marked as prepared and the program is not started.
    whenAsked([](TForm1 *form) { QTest::keyClick(form, Qt::Key_Escape); });
    QVERIFY(Launch(options(false)) != 0);
    QCOMPARE(m_asked, 1);
    QVERIFY(!FirstRunSetup::isInitialized(dataDir()));
    QVERIFY(m_spy->messages.isEmpty());

    // The first attempt uses different passwords. That must bring up one message while the panel
    // stays enabled; only after the corrected confirmation does Return submit.
    whenAsked([this](TForm1 *form) {
        QCOMPARE(form->windowTitle(), QStringLiteral("数据库正在初始化..."));
        QCOMPARE(form->Label1->text(), QStringLiteral("数据库正在初始化..."));
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->ProBar->maximum(), 100);
        QVERIFY(form->edAdminNo->hasFocus());
        QTest::keyClicks(form->edAdminNo, QStringLiteral("boss"));
        QTest::keyClick(form->edAdminNo, Qt::Key_Return);
        QTest::keyClicks(form->edAdminPsw, QStringLiteral("pw 1"));
        QTest::keyClick(form->edAdminPsw, Qt::Key_Return);
        QTest::keyClicks(form->edAdminPsw2, QStringLiteral("pw 2"));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        QCOMPARE(m_spy->lastText(), QStringLiteral("两次输入的密码不相同！"));
        QVERIFY(form->pnlAdmin->isEnabled()); // still asking

        form->edAdminPsw2->clear();
        QTest::keyClicks(form->edAdminPsw2, QStringLiteral("pw 1"));
        QDir().mkpath(QStringLiteral(KB_SCREENSHOT_DIR));
        form->grab().save(QStringLiteral(KB_SCREENSHOT_DIR "/launcher.png"));
        QTest::keyClick(form->edAdminPsw2, Qt::Key_Return);
    });
    QCOMPARE(Launch(options(false)), 0);
    // 2 because m_asked counts the cancelled request too. The single message is the mismatch
    // warning.
    QCOMPARE(m_asked, 2);
    QCOMPARE(m_spy->messages.size(), 1);
    QVERIFY(FirstRunSetup::isInitialized(dataDir()));
    QCOMPARE(startedWith().size(), 2);
    // The administrator typed into the window is stored, and its hash verifies against the
    // password that was confirmed.
    const QVariant psw = Sql::scalar(openServer(dataDir()), QStringLiteral("SELECT PSW FROM STAFF WHERE NUMCODE = 'boss'"));
    QVERIFY(Passwords::verify(psw.toString(), QStringLiteral("pw 1")));
}

void TestLauncher::demoDataOnRequest_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::newRow("launcher option") << true;
    QTest::newRow("check box") << false;
}

// The new folder meets a living company and the administrator given at the set-up
// keeps the login.
void TestLauncher::demoDataOnRequest()
{
    QFETCH(bool, scripted);
    configureServer(dataDir());
    LaunchOptions o = options(scripted);
    // Demo data comes either from the option or from the check box, which must start unchecked.
    // The unscripted answer also supplies the administrator.
    o.demoData = scripted;
    if (!scripted)
        whenAsked([](TForm1 *form) {
            QVERIFY(!form->chkDemoData->isChecked());
            QTest::keyClicks(form->edAdminNo, QStringLiteral("admin"));
            QTest::keyClicks(form->edAdminPsw, QStringLiteral("first pw"));
            QTest::keyClicks(form->edAdminPsw2, QStringLiteral("first pw"));
            form->chkDemoData->click();
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
    QCOMPARE(Launch(o), 0);
    QVERIFY2(m_spy->messages.isEmpty(), qPrintable(m_spy->lastText()));
    QVERIFY(FirstRunSetup::isInitialized(dataDir()));
    QSqlDatabase server = openServer(dataDir());
    // More than 100 bills and more than one staff member show that the demo company was loaded.
    // The role-A member's password must still verify against the one given at set-up.
    QVERIFY(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")).toInt() > 100);
    QVERIFY(Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM STAFF")).toInt() > 1);
    const QVariant psw = Sql::scalar(server, QStringLiteral("SELECT PSW FROM STAFF WHERE ROLE LIKE '%A%'"));
    QVERIFY(Passwords::verify(psw.toString(), QStringLiteral("first pw")));
    // The workstation's copies are filled for the first window.
    QSqlDatabase local = Connections::openLocal(DataFolder::localFile(), QStringLiteral("check-local"));
    QVERIFY(Sql::scalar(local, QStringLiteral("SELECT COUNT(*) FROM PRODUCT")).toInt() > 100);
    QCOMPARE(startedWith().size(), 2);
}

// A full QApplication is needed because the launcher shows its window.
QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
