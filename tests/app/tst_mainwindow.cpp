// The main window: role gates of the menu and the navigation bar, one window per kind,
// the layouts of the two modes, and the system menu.
#include "AppOpeners.h"
#include "DataModule.h"
#include "HouseStyle.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmPrtMDIChild.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); } // screenshots show what the operator sees
    void init();
    void cleanup();

    void gates_data();
    void gates();
    void navigationBarUsesTheSameGates();
    void itemsWithoutAWindowAreDisabled();
    void oneWindowPerKind();
    void documentWindowPlacement();
    void networkLayoutAndTitle();
    void localLayout();
    void systemMenu();
    void reloginRefreshesTheWindow();
    void changeOfOperatorClosesDocumentWindows();
    void receiptQueryInWarehouseMenu();
    void dictionaryMenuOpensItsWindows();

private:
    // Writes the role onto staff row ID 1, the clerk, on the server rather than onto the local
    // clerk copy, then sets mode, operator and cashier. Only after that does it reload base data
    // and apply the login to the fixture window, so anything the refresh loads sees the new role.
    // It touches the data module and win only, so a second TfrmMain built inside a test gets no
    // applyLogin from it.
    void loginAs(const QString &role, bool local = false)
    {
        Sql::run(db->server(), QStringLiteral("UPDATE STAFF SET ROLE = :R WHERE ID = 1"), {{"R", role}});
        dm->LocalMode = local;
        dm->Operator = clerk;
        dm->Cashier = cashier;
        dm->RefreshBaseData();
        win->applyLogin();
    }
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMain> win;
    // Records every message box raised by the code under test, in order, and supplies the answer
    // queued with answer(), so tests can both read refusals and steer confirmations.
    std::shared_ptr<MsgBoxSpy> spy;
    TStaff clerk, cashier;
    // Names of items whose recorder ran, in trigger order; init clears it, and gates compares it
    // against a single expected name.
    QStringList opened;
};

void TestMainWindow::init()
{
    // Each test gets a new database, so staff rows, SYSPARAM changes and local rows never carry
    // over between slots.
    db = std::make_unique<TestDatabase>();
    dm = std::make_unique<TDM>();
    dm->setConnections(db->server(), db->local());
    spy = MsgBoxSpy::install();
    // Staff 1 starts with role D and password 1, staff 2 with role E and password 2; the login
    // dialogs below type these numbers and passwords.
    clerk = TestStaff::add(db->server(), 1, "001", "张三", "D", "1", 1);
    cashier = TestStaff::add(db->server(), 2, "002", "李四", "E", "2", 1);
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '恒丰陶瓷' WHERE PRMCODE = 'ComName'"));
    // The window is built after the company-name row is written, and its openers are replaced
    // before it is shown.
    win = std::make_unique<TfrmMain>();
    opened.clear();
    // Every function item opens a recorder in place of its window.
    const auto actions = win->findChildren<QAction *>();
    // Only named actions that are still disabled get a recorder; as itemsWithoutAWindowAreDisabled
    // shows, an item without an opener is disabled. Already-enabled items such as NChgPsw and
    // nRefreshData keep their own behaviour, which systemMenu and localLayout rely on.
    for (QAction *a : actions) {
        const QString name = a->objectName();
        if (!name.isEmpty() && !a->isEnabled())
            win->setOpener(name, [this, name] { opened << name; });
    }
    // 1000 by 700 is the host size used in the first two documentWindowPlacement cases and the
    // size the screenshots are taken at.
    win->resize(1000, 700);
    win->show();
}

void TestMainWindow::cleanup()
{
    // The window goes first so nothing it owns outlives the data module or database. The
    // message-box presenter is reset before the spy pointer is dropped, and the database is
    // released last.
    win.reset();
    SetMsgBoxPresenter(nullptr);
    spy.reset();
    dm.reset();
    db.reset();
}

void TestMainWindow::gates_data()
{
    // Each row pairs a role string written to staff 1, the object name of a menu action, and the
    // exact error text expected, or an empty text when the item must open.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("refusal"); // empty: the item opens
    const QString noEntry = QStringLiteral("你没有权限进入此界面");
    const QString noRight = QStringLiteral("你没有权限！");
    QTest::newRow("clerk opens the sales bill") << "D" << "nBillSell" << QString();
    QTest::newRow("clerk refused outbound confirmation") << "D" << "nSellCfm" << noRight;
    QTest::newRow("clerk passes the stock query's menu gate") << "D" << "nProdDtl" << QString();
    QTest::newRow("F opens the order bill") << "F" << "nBillOrder" << QString();
    QTest::newRow("cashier refused the sales bill") << "E" << "nBillSell" << noEntry;
    QTest::newRow("keeper opens stocktaking") << "C" << "N13" << QString();
    QTest::newRow("H opens the stocktaking bill") << "H" << "mmiBalDetail" << QString();
    // Stocktaking has its own refusal text naming the H right, unlike the two generic texts above.
    QTest::newRow("clerk refused stocktaking") << "D" << "N13" << QStringLiteral("你没有H权限进入此界面");
    QTest::newRow("finance opens receipts") << "B" << "nBillPay" << QString();
    QTest::newRow("keeper refused receipts") << "C" << "nBillPay" << noRight;
    QTest::newRow("keeper opens the warehouse receipt") << "C" << "NBillIn" << QString();
    QTest::newRow("finance refused the warehouse receipt") << "B" << "NBillIn" << noEntry;
    QTest::newRow("finance opens the receipt query") << "B" << "nBillQryTBillIn" << QString();
    QTest::newRow("keeper opens the receipt query") << "C" << "nBillQryTBillIn" << QString();
    QTest::newRow("clerk refused the receipt query") << "D" << "nBillQryTBillIn" << noRight;
    QTest::newRow("customers for finance") << "B" << "nCustomer" << QString();
    QTest::newRow("customers refused to a clerk") << "D" << "nCustomer" << noRight;
    // A multi-letter role gives several letters at once; since B, C, D and E together are still
    // refused, nPlace needs a letter outside that set, while nBackup opens for A.
    QTest::newRow("places for the administrator only") << "BCDE" << "nPlace" << noRight;
    QTest::newRow("report centre without gate") << "" << "nReport" << QString();
    QTest::newRow("administrator opens the backup") << "A" << "nBackup" << QString();
    QTest::newRow("finance refused the restore") << "BCDE" << "nRestore" << noRight;
    QTest::newRow("owner opens the journal") << "A" << "nJournal" << QString();
    QTest::newRow("finance opens the journal") << "B" << "nJournal" << QString();
    // The journal opens for A or B but not for any of C, D, E, F or H, even all held together.
    QTest::newRow("keeper, clerk and cashier refused the journal") << "CDEFH" << "nJournal" << noEntry;
    // Spaces around the letter do not stop the gate: C passes outbound confirmation, where D at
    // row 113 is refused.
    QTest::newRow("padded role") << "  C  " << "nSellCfm" << QString();
    // An empty role is refused the sales bill, while row 130 shows the report centre opening with
    // the same empty role, so that item has no gate.
    QTest::newRow("no role at all") << "" << "nBillSell" << noEntry;
}

void TestMainWindow::gates()
{
    QFETCH(QString, role);
    QFETCH(QString, item);
    QFETCH(QString, refusal);
    loginAs(role);
    // Actions are looked up by object name; a null here means the name in the row does not exist
    // on the window.
    QAction *a = win->action(item);
    QVERIFY(a);
    // Triggering the action runs the same handler as a menu click without showing the menu.
    a->trigger();
    if (refusal.isEmpty()) {
        QCOMPARE(opened, QStringList({item}));
        QVERIFY(spy->messages.isEmpty());
    } else {
        QVERIFY(opened.isEmpty());
        // A refusal must raise exactly one box, of the error kind, and open nothing.
        QCOMPARE(spy->messages.size(), 1);
        QCOMPARE(spy->messages.first().kind, int(mbError));
        QCOMPARE(spy->lastText(), refusal);
    }
}

void TestMainWindow::navigationBarUsesTheSameGates()
{
    // "入仓单" on the navigation bar asks for B or F, the menu item for C or F.
    loginAs(QStringLiteral("C"));
    win->fcOutlookBar2->setCurrentIndex(1); // the operator opens the page "仓库管理"
    // Navigation buttons are named page name, underscore, action name.
    auto *nav = win->findChild<QToolButton *>(QStringLiteral("pageStore_actTBillIn"));
    QVERIFY(nav);
    // Role C passes the menu's NBillIn gate (row 122) but is refused here, so the bar keeps its
    // own letters while sharing the window.
    QTest::mouseClick(nav, Qt::LeftButton);
    QCOMPARE(spy->lastText(), QStringLiteral("你没有权限进入此界面"));
    QVERIFY(opened.isEmpty());
    loginAs(QStringLiteral("B"));
    // The same button is clicked again after re-login; applyLogin does not replace it.
    QTest::mouseClick(nav, Qt::LeftButton);
    QCOMPARE(opened, QStringList({"NBillIn"})); // the same window as the menu item
    loginAs(QStringLiteral("D"));
    auto *sell = win->findChild<QToolButton *>(QStringLiteral("pageSell_nBillSell"));
    QTest::mouseClick(sell, Qt::LeftButton);
    QCOMPARE(opened.last(), QStringLiteral("nBillSell"));
}

void TestMainWindow::itemsWithoutAWindowAreDisabled()
{
    // A window with no openers set and no login applied, independent of the fixture window.
    TfrmMain fresh;
    QVERIFY(!fresh.action(QStringLiteral("nBillSell"))->isEnabled());
    QVERIFY(fresh.action(QStringLiteral("NChgPsw"))->isEnabled());
    QVERIFY(fresh.action(QStringLiteral("nRefreshData"))->isEnabled());
    auto *nav = fresh.findChild<QToolButton *>(QStringLiteral("pageSell_nBillSell"));
    // The navigation button follows its action: disabled while no opener exists, enabled as soon
    // as one is set.
    QVERIFY(!nav->isEnabled());
    fresh.setOpener(QStringLiteral("nBillSell"), [] {});
    QVERIFY(nav->isEnabled());
    // Hidden items stay hidden.
    QVERIFY(!fresh.action(QStringLiteral("nBillProdIn"))->isVisible());
    QVERIFY(!fresh.action(QStringLiteral("N19"))->isVisible());
    // N26 is a submenu, so its visibility is read from its menuAction.
    QVERIFY(!fresh.findChild<QMenu *>(QStringLiteral("N26"))->menuAction()->isVisible());
}

void TestMainWindow::oneWindowPerKind()
{
    loginAs(QStringLiteral("D"));
    int created = 0;
    // Replaces the recorder with a real opener that goes through MdiHost::open under the key
    // frmBillSell; the factory counts how often it runs.
    win->setOpener(QStringLiteral("nBillSell"), [&] {
        MdiHost::open<TfrmPrtMDIChild>(QStringLiteral("frmBillSell"), [&] {
            ++created;
            auto *w = new TfrmPrtMDIChild(QStringLiteral("frmBillSell"));
            w->setWindowTitle(QStringLiteral("销售单"));
            return w;
        });
    });
    win->action(QStringLiteral("nBillSell"))->trigger();
    win->action(QStringLiteral("nBillSell"))->trigger();
    // The second trigger found the existing child and built nothing new.
    QCOMPARE(created, 1);
    QCOMPARE(win->mdiArea()->subWindowList().size(), 1);
    // Looking up the upper-case name still succeeds, so FindMDIChild matches names regardless of
    // case.
    QVERIFY(MdiHost::FindMDIChild(QStringLiteral("FRMBILLSELL")));
    QVERIFY(!MdiHost::FindMDIChild(QStringLiteral("frmBillOrder")));

    // The window menu lists it; closing destroys it and the next click makes a fresh one.
    win->miWindows->aboutToShow();
    QVERIFY(win->miWindows->actions().last()->text().contains(QStringLiteral("销售单")));
    win->mdiArea()->closeAllSubWindows();
    // Closing defers deletion; flushing the DeferredDelete events destroys the child now,
    // otherwise the lookup below could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MdiHost::FindMDIChild(QStringLiteral("frmBillSell")));
    win->action(QStringLiteral("nBillSell"))->trigger();
    QCOMPARE(created, 2);
}

void TestMainWindow::documentWindowPlacement()
{
    // Traced cases: a 900 request inside a 1000 by 700 host keeps width 900 and gets height 490.
    // Requests of 400 or 0 are raised to width 600. A 300-high host gives height 300.
    QCOMPARE(TfrmPrtMDIChild::placementSize(QSize(1000, 700), 900), QSize(900, 490));
    QCOMPARE(TfrmPrtMDIChild::placementSize(QSize(1000, 700), 400), QSize(600, 490));
    QCOMPARE(TfrmPrtMDIChild::placementSize(QSize(800, 300), 0), QSize(600, 300)); // never below the minimum
}

void TestMainWindow::networkLayoutAndTitle()
{
    loginAs(QStringLiteral("D"));
    // The title joins company name, program name, operator name and cashier name, read after the
    // login is applied.
    QCOMPARE(win->windowTitle(), QStringLiteral("恒丰陶瓷-企业信息管理软件-v3.002 版  操作员:张三  收款员:李四"));
    QCOMPARE(win->lbStaff->text(), QStringLiteral("操作员 张三"));
    QVERIFY(win->lbDept->text().contains(QStringLiteral("恒丰陶瓷")));
    QCOMPARE(win->lbTitleMsg->text(), QStringLiteral("欢迎使用Velmora陶瓷管理系统"));
    QCOMPARE(win->fcOutlookBar2->count(), 4);
    QCOMPARE(win->fcOutlookBar2->itemText(0), QStringLiteral("销售管理"));
    // The fourth bar page exists but has no text and is disabled.
    QCOMPARE(win->fcOutlookBar2->itemText(3), QString());
    QVERIFY(!win->fcOutlookBar2->isItemEnabled(3));
    QVERIFY(win->action(QStringLiteral("nUpdate"))->isVisible());
    SaveScreenshot(win.get(), QStringLiteral("main-network"));

    // With an empty company name the title starts with the separator, so the separator is added
    // whether or not a name precedes it.
    Sql::run(db->server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '' WHERE PRMCODE = 'ComName'"));
    loginAs(QStringLiteral("D"));
    QVERIFY(win->windowTitle().startsWith(u'-'));
}

void TestMainWindow::localLayout()
{
    // Local mode leaves three top menus, two sales items, no upload item and one bar page.
    loginAs(QStringLiteral("D"), true);
    QStringList menus;
    for (QAction *a : win->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    QCOMPARE(menus, QStringList({"销售管理", "窗口", "系统"}));
    QStringList sales;
    for (QAction *a : win->findChild<QMenu *>(QStringLiteral("N3"))->actions())
        if (a->isVisible())
            sales << a->text();
    QCOMPARE(sales, QStringList({"销售单", "订货单"}));
    QVERIFY(!win->action(QStringLiteral("nUpdate"))->isVisible());
    QCOMPARE(win->fcOutlookBar2->count(), 1);
    QCOMPARE(win->fcOutlookBar2->itemText(0), QStringLiteral("日常操作"));
    SaveScreenshot(win.get(), QStringLiteral("main-local"));

    // The local refresh still reports success.
    win->action(QStringLiteral("nRefreshData"))->trigger();
    QCOMPARE(spy->lastText(), QStringLiteral("基础数据已经刷新完毕."));

    // Back to network mode: everything returns.
    loginAs(QStringLiteral("D"), false);
    QCOMPARE(win->fcOutlookBar2->count(), 4);
    QVERIFY(win->findChild<QMenu *>(QStringLiteral("N8"))->menuAction()->isVisible());
}

void TestMainWindow::systemMenu()
{
    loginAs(QStringLiteral("D"));
    // The answer is queued before the trigger because the question is asked synchronously inside
    // it; Cancel leaves the window shown.
    spy->answer(mrCancel);
    win->action(QStringLiteral("nExit"))->trigger();
    QCOMPARE(spy->lastText(), QStringLiteral("真的退出系统吗？"));
    QVERIFY(win->isVisible());

    // Upload with nothing to upload: said so, nothing asked.
    const int before = int(spy->messages.size());
    win->action(QStringLiteral("nUpdate"))->trigger();
    QCOMPARE(spy->messages.size(), before + 1);
    QCOMPARE(spy->lastText(), QStringLiteral("本机没有等待上传的单据。"));
    // Cancel stops the base-data synchronisation right after its question.
    spy->answer(mrCancel);
    win->action(QStringLiteral("mmiUploadLocal"))->trigger();
    QCOMPARE(spy->lastText(), QStringLiteral("同步基础数据需要一定的时间，确实要同步吗？"));

    // Locking hides the work until someone logs in again.
    auto *lock = win->findChild<QAction *>(QStringLiteral("btnLock"));
    lock->trigger();
    // Locking disables the menu bar until a login through the unlock button succeeds.
    QVERIFY(!win->menuBar()->isEnabled());
    // The login dialog runs its own modal loop, so the answer is queued on a zero timer, armed
    // before the click that opens the dialog, and fires inside that loop. A failing QVERIFY in the
    // lambda only leaves the lambda.
    QTimer::singleShot(0, this, [] {
        auto *dlg = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->edPsw->setText(QStringLiteral("1"));
        dlg->edtAmter->setText(QStringLiteral("002"));
        dlg->edtAmtPsw->setText(QStringLiteral("2"));
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    // Every test here that goes through the login dialog first inserts these two local bill-number
    // rows.
    Sql::run(db->local(), QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                         "(1, 'LOCALBILLNO_SELL', '1', 0), (2, 'LOCALBILLNO_ORDER', '1', 0)"));
    dm->Operator.StfNo = QStringLiteral("001");
    QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("btnUnlock")), Qt::LeftButton);
    QVERIFY(win->menuBar()->isEnabled());

    // OK confirms the exit and the window is hidden.
    spy->answer(mrOk);
    win->action(QStringLiteral("nExit"))->trigger();
    QVERIFY(!win->isVisible());
}

void TestMainWindow::reloginRefreshesTheWindow()
{
    loginAs(QStringLiteral("D"));
    // Staff 3 has role D and password 3; the dialog below switches to that staff number.
    TestStaff::add(db->server(), 3, "003", "王五", "D", "3");
    Sql::run(db->local(), QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                         "(1, 'LOCALBILLNO_SELL', '1', 0), (2, 'LOCALBILLNO_ORDER', '1', 0)"));
    QTimer::singleShot(0, this, [] {
        auto *dlg = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // The dialog opens pre-filled with the current operator's number.
        QCOMPARE(dlg->edOpCode->text(), QStringLiteral("001"));
        dlg->edOpCode->setText(QStringLiteral("003"));
        dlg->edPsw->setText(QStringLiteral("3"));
        dlg->edtAmter->setText(QStringLiteral("002"));
        dlg->edtAmtPsw->setText(QStringLiteral("2"));
        dlg->chkUpdateLocal->setChecked(false);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    win->action(QStringLiteral("nLogin"))->trigger();
    // Data module, title and status label all show the new operator after nLogin returns.
    QCOMPARE(dm->Operator.StfName, QStringLiteral("王五"));
    QVERIFY(win->windowTitle().contains(QStringLiteral("操作员:王五")));
    QCOMPARE(win->lbStaff->text(), QStringLiteral("操作员 王五"));
}

namespace {

// A document window that says whether a bill is being edited in it.
class DocumentWindow : public TfrmPrtMDIChild
{
public:
    // The title is set to the object name so the windows can be told apart in lists and lookups.
    DocumentWindow(const QString &name, bool editing) : TfrmPrtMDIChild(name), m_editing(editing) { setWindowTitle(name); }
    // Lets each test decide whether the main window treats this child as holding a bill being
    // edited.
    bool isEditingDocument() const override { return m_editing; }

private:
    bool m_editing;
};

// Answers the next login dialog with the given staff number and password.
void answerLogin(QObject *scope, const QString &number, const QString &password)
{
    // Queued on a zero timer so it runs inside the modal loop of the login dialog opened by the
    // next action; the lambda takes number and password by value because the caller returns before
    // it fires.
    QTimer::singleShot(0, scope, [number, password] {
        auto *dlg = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->edOpCode->setText(number);
        dlg->edPsw->setText(password);
        dlg->edtAmter->setText(QStringLiteral("002"));
        dlg->edtAmtPsw->setText(QStringLiteral("2"));
        dlg->chkUpdateLocal->setChecked(false);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
}

} // namespace

// A window opened under one operator's rights must not stay reachable under another's.
void TestMainWindow::changeOfOperatorClosesDocumentWindows()
{
    // Operator 1 starts with role B; staff 3, the other operator, has role E.
    loginAs(QStringLiteral("B"));
    TestStaff::add(db->server(), 3, "003", "王五", "E", "3");
    Sql::run(db->local(), QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                         "(1, 'LOCALBILLNO_SELL', '1', 0), (2, 'LOCALBILLNO_ORDER', '1', 0)"));
    auto *area = win->findChild<QMdiArea *>(QStringLiteral("mdiArea"));
    // Opens one viewer and one window editing a bill, then checks that both are hosted.
    auto openBoth = [&] {
        MdiHost::show(new DocumentWindow(QStringLiteral("frmBillQrySell"), false));
        MdiHost::show(new DocumentWindow(QStringLiteral("frmBillSell"), true));
        QCOMPARE(area->subWindowList().size(), 2);
    };
    openBoth();

    // A bill is being edited: asked first; staying keeps everything as it was.
    spy->answer(mrCancel);
    win->action(QStringLiteral("nLogin"))->trigger();
    QCOMPARE(spy->messages.size(), 1);
    QCOMPARE(spy->messages.first().kind, int(mbOkCancel));
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(dm->Operator.StfID, 1);

    spy->answer(mrOk);
    answerLogin(this, QStringLiteral("003"), QStringLiteral("3"));
    // After OK and a login as 003, both windows are closed, the viewer as well as the editor.
    win->action(QStringLiteral("nLogin"))->trigger();
    QCOMPARE(dm->Operator.StfName, QStringLiteral("王五"));
    QVERIFY(area->subWindowList().isEmpty());
    QVERIFY(MdiHost::FindMDIChild(QStringLiteral("frmBillSell")) == nullptr);

    // The screen lock: the same operator finds the windows again, another does not.
    openBoth();
    win->findChild<QAction *>(QStringLiteral("btnLock"))->trigger();
    answerLogin(this, QStringLiteral("003"), QStringLiteral("3"));
    // Unlocking as 003, who is the operator now, keeps both windows open.
    QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("btnUnlock")), Qt::LeftButton);
    QCOMPARE(area->subWindowList().size(), 2);
    win->findChild<QAction *>(QStringLiteral("btnLock"))->trigger();
    answerLogin(this, QStringLiteral("001"), QStringLiteral("1"));
    // Unlocking as 001 changes the operator and closes every document window.
    QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("btnUnlock")), Qt::LeftButton);
    QCOMPARE(dm->Operator.StfID, 1);
    QVERIFY(area->subWindowList().isEmpty());
}

void TestMainWindow::receiptQueryInWarehouseMenu()
{
    TfrmMain fresh;
    // WireOpeners installs the program's real openers, so the trigger below builds the actual
    // query window.
    WireOpeners(fresh);
    fresh.show();
    // The data module now holds role B; the gate passes on fresh even though applyLogin ran only
    // on the fixture window.
    loginAs(QStringLiteral("B"));
    QAction *a = fresh.action(QStringLiteral("nBillQryTBillIn"));
    QVERIFY(a && a->isVisible() && a->isEnabled());
    QCOMPARE(a->text(), QStringLiteral("入仓单查询"));
    // The query sits in the warehouse menu N8.
    QVERIFY(fresh.findChild<QMenu *>(QStringLiteral("N8"))->actions().contains(a));
    a->trigger();
    QWidget *w = MdiHost::FindMDIChild(QStringLiteral("frmBillQryTBillIn"));
    QVERIFY(w);
    // Finance enters a receipt into the accounts here and takes it out again.
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnApp")) && w->findChild<QPushButton *>(QStringLiteral("btnApp2")));
}

void TestMainWindow::dictionaryMenuOpensItsWindows()
{
    TfrmMain fresh;
    WireOpeners(fresh);
    fresh.show();
    loginAs(QStringLiteral("D"));
    QString shown;
    // The department window opens modally, so the zero timer records its title and closes it to
    // let the trigger return.
    QTimer::singleShot(0, this, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(dlg);
        shown = dlg->windowTitle();
        dlg->close();
    });
    fresh.action(QStringLiteral("nDept"))->trigger();
    // An empty title means no modal widget was active when the timer fired.
    QVERIFY2(!shown.isEmpty(), "the department window did not open");
    // The menu gate comes first: customers are refused to a clerk.
    fresh.action(QStringLiteral("nCustomer"))->trigger();
    QCOMPARE(spy->lastText(), QStringLiteral("你没有权限！"));
}

// QTEST_MAIN creates the application and runs the slots in declaration order, each between init
// and cleanup.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
