/*
 * The application's main window. It builds the menus, extra actions, window menu, tool bar,
 * navigation dock and status bar from the menu tables, and keeps maps by item name of actions,
 * role gates, refusal texts, hidden flags and openers. Other modules register openers through
 * setOpener, which also enables the action. Menu triggers and navigation buttons go through
 * openItem, which resolves the alias, checks the gate against the operator's roles and runs the
 * opener. applyLogin adapts the title, menus and navigation pages to the operator and to local
 * mode, and a lock page can hold the centre until someone logs in again.
 */
#include "frmMain.h"

#include "DataModule.h"
#include "Guard.h"
#include "MainMenuItems.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "LocalUpload.h"
#include "frmPrtMDIChild.h"
#include "LocalTransfer.h"
#include "frmChgPsw.h"
#include "frmLogin.h"
#include "frmProgress.h"
#include "frmSetLocalBN.h"

#include <QAction>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    resize(1280, 800);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(0xDC, 0xE3, 0xEA));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_lockPage = new QWidget(this);
    m_lockPage->setObjectName(QStringLiteral("pnlLocked"));
    auto *lockLayout = new QVBoxLayout(m_lockPage);
    auto *lockText = new QLabel(QStringLiteral("屏幕已锁定"), m_lockPage);
    lockText->setAlignment(Qt::AlignCenter);
    lockText->setStyleSheet(QStringLiteral("font-size: 20pt; color: #1F4E79;"));
    auto *unlock = new QPushButton(QStringLiteral("重新登录以解锁"), m_lockPage);
    unlock->setObjectName(QStringLiteral("btnUnlock"));
    lockLayout->addStretch();
    lockLayout->addWidget(lockText);
    lockLayout->addWidget(unlock, 0, Qt::AlignCenter);
    lockLayout->addStretch();
    // If the login is cancelled, the lock page, the disabled menu bar and the disabled navigation
    // bar all stay as they are.
    connect(unlock, &QPushButton::clicked, this, [this] {
        const int before = DM().Operator.StfID;
        if (RunLogin(this)) {
            // The one who locked finds the work as it was; anyone else starts afresh.
            if (DM().Operator.StfID != before)
                closeDocuments();
            applyLogin();
            m_centre->setCurrentWidget(m_mdi);
            menuBar()->setEnabled(true);
            pnlNavBar->setEnabled(true);
        }
    });

    m_centre = new QStackedWidget(this);
    m_centre->addWidget(m_mdi);
    m_centre->addWidget(m_lockPage);
    setCentralWidget(m_centre);
    // Registers this window and its MDI area with MdiHost so other code, such as the restore
    // dialog, can reach the area. The destructor clears this registration only if it still points
    // here.
    MdiHost::setHost(this, m_mdi);

    // Menus come before the navigation bar because buildNavPage looks up actions to enable and
    // wire its buttons. wireSystemItems runs last because setOpener enables actions that must
    // already exist.
    buildMenus();
    buildToolStrip();
    buildNavBar();
    buildStatusBar();
    wireSystemItems();
}

TfrmMain::~TfrmMain()
{
    if (MdiHost::mainWindow() == this)
        MdiHost::setHost(nullptr, nullptr);
}

// Looks up through the alias, so actQryBal finds the N13 action. An unknown name gives null.
QAction *TfrmMain::action(const QString &name) const
{
    return m_actions.value(actionAlias(name));
}

// An empty name adds a separator and returns null without registering anything. Otherwise the
// action is created in the menu, or as a free action owned by the window when the menu is null.
// Its gate, refusal text and hidden flag are then stored under its name.
QAction *TfrmMain::addItem(QMenu *menu, const MainMenuItem &it)
{
    if (it.name.isEmpty()) {
        menu->addSeparator();
        return nullptr;
    }
    QAction *a = menu ? menu->addAction(it.caption) : new QAction(it.caption, this);
    a->setObjectName(it.name);
    a->setVisible(!it.hidden);
    a->setEnabled(false); // until something opens it
    m_actions.insert(it.name, a);
    m_gates.insert(it.name, it.gate);
    m_refusals.insert(it.name, it.refusal);
    m_hidden.insert(it.name, it.hidden);
    const QString name = it.name;
    // Triggering the action goes through openItem, so the gate check applies to every way the item
    // is triggered.
    connect(a, &QAction::triggered, this, [this, name] { openItem(name); });
    return a;
}

void TfrmMain::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("tbMainMenu"));
    for (const MainMenu &m : mainMenus()) {
        QMenu *menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        // Both the menu and its menu action carry the menu's name. applyLogin and
        // showProductionItems change the menu's visibility through menuAction().
        menu->menuAction()->setObjectName(m.name);
        menu->menuAction()->setVisible(!m.hidden);
        m_menus.insert(m.name, menu);
        for (const MainMenuItem &it : m.items)
            addItem(menu, it);
    }
    for (const MainMenuItem &it : extraActions())
        addItem(nullptr, it);

    miWindows = menuBar()->addMenu(QStringLiteral("窗口"));
    miWindows->setObjectName(QStringLiteral("miWindows"));
    // The menu is rebuilt each time it opens, so its window list matches the sub-windows open at
    // that moment.
    connect(miWindows, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);
    fillWindowMenu();

    QMenu *sys = menuBar()->addMenu(QStringLiteral("系统"));
    sys->setObjectName(QStringLiteral("N1"));
    m_menus.insert(QStringLiteral("N1"), sys);
    // System items carry no gate by default, so any logged-in operator can open them.
    auto sysItem = [](const char *name, const char *caption, bool hidden = false) {
        MainMenuItem it;
        it.name = QString::fromLatin1(name);
        it.caption = QString::fromUtf8(caption);
        it.hidden = hidden;
        return it;
    };
    // Backup and restore concern the whole company's data: administrators only.
    auto adminItem = [&sysItem](const char *name, const char *caption) {
        MainMenuItem it = sysItem(name, caption);
        it.gate = QStringLiteral("A");
        it.refusal = QStringLiteral("你没有权限！");
        return it;
    };
    // Who changed which document: the owner (A) and finance (B).
    MainMenuItem journalItem = sysItem("nJournal", "单据日志");
    journalItem.gate = QStringLiteral("AB");
    journalItem.refusal = QStringLiteral("你没有权限进入此界面");
    // A default MainMenuItem has an empty name, so addItem turns it into a separator. N19 is
    // hidden but still gets an action and an opener.
    for (const MainMenuItem &it : {sysItem("NChgPsw", "修改密码"), sysItem("nLogin", "重新登陆"),
                                   sysItem("nUpdate", "本地数据上传"), sysItem("N19", "设置单据初始单号", true),
                                   sysItem("mmiUploadLocal", "同步基础数据"), MainMenuItem(), journalItem,
                                   MainMenuItem(), adminItem("nBackup", "备份数据"),
                                   adminItem("nRestore", "恢复数据"), MainMenuItem(), sysItem("nExit", "退出")})
        addItem(sys, it);
}

void TfrmMain::fillWindowMenu()
{
    // clear() deletes the actions the menu created with addAction, together with their
    // connections.
    miWindows->clear();
    QAction *cascade = miWindows->addAction(QStringLiteral("层叠"), m_mdi, &QMdiArea::cascadeSubWindows);
    cascade->setObjectName(QStringLiteral("miCascade"));
    QAction *tile = miWindows->addAction(QStringLiteral("平铺"), m_mdi, &QMdiArea::tileSubWindows);
    tile->setObjectName(QStringLiteral("miTile"));
    QAction *closeAll = miWindows->addAction(QStringLiteral("关闭全部"), m_mdi, &QMdiArea::closeAllSubWindows);
    closeAll->setObjectName(QStringLiteral("miCloseAll"));
    const auto windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty())
        miWindows->addSeparator();
    int n = 1;
    for (QMdiSubWindow *sub : windows) {
        // Entries are numbered from 1 in creation order, and the & makes the digit a keyboard
        // accelerator. The active sub-window's entry is checked.
        QAction *a = miWindows->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
    }
}

void TfrmMain::buildToolStrip()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("tbTools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    markToolBar(bar);
    QAction *info = bar->addAction(QStringLiteral("信息栏"));
    info->setObjectName(QStringLiteral("btnInfoBar"));
    info->setToolTip(QStringLiteral("显示/隐藏信息栏"));
    connect(info, &QAction::triggered, this, [this] { pnlInfoBar->setVisible(!pnlInfoBar->isVisible()); });
    QAction *nav = bar->addAction(QStringLiteral("导航栏"));
    nav->setObjectName(QStringLiteral("btnNavBar"));
    nav->setToolTip(QStringLiteral("显示/隐藏导航栏"));
    // The whole dock goes, so the work area takes the room.
    connect(nav, &QAction::triggered, this, [this] { m_navDock->setVisible(!m_navDock->isVisible()); });
    QAction *lock = bar->addAction(QStringLiteral("锁机"));
    lock->setObjectName(QStringLiteral("btnLock"));
    lock->setToolTip(QStringLiteral("锁定屏幕/重新登录"));
    connect(lock, &QAction::triggered, this, &TfrmMain::lockScreen);

    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    QAction *prev = bar->addAction(QStringLiteral("◀"));
    prev->setObjectName(QStringLiteral("btnPrevWindow"));
    prev->setToolTip(QStringLiteral("上一窗体"));
    connect(prev, &QAction::triggered, m_mdi, &QMdiArea::activatePreviousSubWindow);
    QAction *next = bar->addAction(QStringLiteral("▶"));
    next->setObjectName(QStringLiteral("btnNextWindow"));
    next->setToolTip(QStringLiteral("下一窗体"));
    connect(next, &QAction::triggered, m_mdi, &QMdiArea::activateNextSubWindow);
}

void TfrmMain::buildNavBar()
{
    auto *dock = new QDockWidget(QStringLiteral("导航栏"), this);
    dock->setObjectName(QStringLiteral("dockNavBar"));
    // With no dock features and an empty title widget, the user cannot close, move or float the
    // dock. The tool bar's 导航栏 button hides and shows it.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));

    pnlNavBar = new QWidget(dock);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setFixedWidth(180);
    auto *layout = new QVBoxLayout(pnlNavBar);
    layout->setContentsMargins(4, 4, 4, 4);

    // Two page bars, one per mode: the local one holds only the daily page.
    m_navStack = new QStackedWidget(pnlNavBar);
    m_navNetwork = new QToolBox(m_navStack);
    m_navNetwork->setObjectName(QStringLiteral("fcOutlookBar2"));
    m_navLocal = new QToolBox(m_navStack);
    m_navLocal->setObjectName(QStringLiteral("fcOutlookBarLocal"));
    for (const NavPage &page : navPages()) {
        const bool daily = page.name == QLatin1String("pageDaily");
        // Every page goes into the network bar. The daily page is also built a second time, under
        // a name ending in Local, because one widget cannot sit in both tool boxes.
        const int i = m_navNetwork->addItem(buildNavPage(page, page.name), page.caption);
        if (daily) {
            // In network mode the daily page is a disabled button without a caption.
            m_navNetwork->setItemEnabled(i, false);
            m_navNetwork->setItemText(i, QString());
            m_navLocal->addItem(buildNavPage(page, page.name + QStringLiteral("Local")), page.caption);
        }
    }
    m_navStack->addWidget(m_navNetwork);
    m_navStack->addWidget(m_navLocal);
    // The pages are narrow columns of buttons: never a sideways scroll bar.
    for (QScrollArea *area : m_navStack->findChildren<QScrollArea *>()) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // fcOutlookBar2 always points at the bar currently shown; showNavPages switches it.
    fcOutlookBar2 = m_navNetwork;
    layout->addWidget(m_navStack, 3);

    pnlInfoBar = new QPlainTextEdit(pnlNavBar);
    pnlInfoBar->setObjectName(QStringLiteral("pnlInfoBar"));
    pnlInfoBar->setReadOnly(true);
    pnlInfoBar->setPlainText(QStringLiteral(" 欢迎使用\n 本系统，\n 如需要帮助\n，\n 请在相应的\n 界面按F1键"));
    pnlInfoBar->setMaximumHeight(150);
    pnlInfoBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(pnlInfoBar, 1);

    dock->setWidget(pnlNavBar);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    m_navDock = dock;
    showNavPages(false);
}

QWidget *TfrmMain::buildNavPage(const NavPage &page, const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *v = new QVBoxLayout(w);
    v->setSpacing(4);
    for (const auto &[caption, actionName] : page.entries) {
        auto *b = new QToolButton(w);
        // The button name joins the page name and the action name, for example pageSell_nBillSell
        // or pageDailyLocal_nBillSell. This keeps the network and local copies of the daily page
        // distinct.
        b->setObjectName(name + u'_' + actionName);
        b->setText(caption);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumHeight(32);
        b->setAutoRaise(true);
        // Aliased names such as actBal resolve to the menu action. The button then follows that
        // action's enabled state through changed, and opens it by its real name. A name with no
        // action leaves a disabled button that is not wired.
        QAction *a = action(actionName);
        b->setEnabled(a && a->isEnabled());
        if (a) {
            connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
            const QString target = a->objectName();
            connect(b, &QToolButton::clicked, this, [this, target] { openItem(target); });
        }
        v->addWidget(b);
    }
    v->addStretch();
    return w;
}

void TfrmMain::showNavPages(bool localMode)
{
    fcOutlookBar2 = localMode ? m_navLocal : m_navNetwork;
    m_navStack->setCurrentWidget(fcOutlookBar2);
    fcOutlookBar2->setCurrentIndex(0);
}

void TfrmMain::buildStatusBar()
{
    // The staff label takes stretch 1 and the department and title labels take 2 each of the
    // normal area. The clock is a permanent widget at the right end.
    auto make = [this](const char *name, int stretch) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        statusBar()->addWidget(l, stretch);
        return l;
    };
    lbStaff = make("lbStaff", 1);
    lbDept = make("lbDept", 2);
    lbTitleMsg = make("lbTitleMsg", 2);
    lbTitleMsg->setText(QStringLiteral("欢迎使用Velmora陶瓷管理系统"));
    lbTime = new QLabel(this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    statusBar()->addPermanentWidget(lbTime);
    auto tick = [this] { lbTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); };
    // Called once at once so the clock shows before the first one-second timeout.
    tick();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
}

// The opener is stored under the resolved name and that action is enabled. Registering the same
// name again replaces the earlier opener. A name with no action keeps its opener, but openItem
// never reaches it because openItem requires an enabled action.
void TfrmMain::setOpener(const QString &item, std::function<void()> opener)
{
    const QString name = actionAlias(item);
    m_openers.insert(name, std::move(opener));
    if (QAction *a = m_actions.value(name))
        a->setEnabled(true);
    // The navigation bar's "入仓单" opens the same window as the menu item, behind its own gate.
    if (name == QLatin1String("NBillIn"))
        setOpener(QStringLiteral("actTBillIn"), m_openers.value(name));
}

void TfrmMain::openItem(const QString &item)
{
    const QString name = actionAlias(item);
    QAction *a = m_actions.value(name);
    // Disabled actions open nothing, even when reached from a navigation button. This includes
    // actions that have no opener yet.
    if (!a || !a->isEnabled())
        return;
    const QString gate = m_gates.value(name);
    if (!gate.isEmpty()) {
        bool allowed = false;
        // The role check runs inside Guarded. When Guarded returns false, openItem stops without
        // showing the refusal text.
        if (!Guarded([&] {
                // Any one gate letter is enough. With gate HC, an operator with role C passes
                // without H.
                for (const QChar letter : gate)
                    if (DM().StaffHasRole(QString(letter))) {
                        allowed = true;
                        break;
                    }
            }))
            return;
        if (!allowed) {
            MsgBox(mbError, m_refusals.value(name));
            return;
        }
    }
    const auto opener = m_openers.value(name);
    if (opener)
        Guarded(opener);
}

void TfrmMain::applyLogin()
{
    TDM &dm = DM();
    setWindowTitle(dm.Company.ComName + QStringLiteral("-") + QStringLiteral("企业信息管理软件") + QStringLiteral("-")
                   + QStringLiteral("v3.002 版") + QStringLiteral("  操作员:") + dm.Operator.StfName
                   + QStringLiteral("  收款员:") + dm.Cashier.StfName);
    lbStaff->setText(QStringLiteral("操作员 ") + dm.Operator.StfName);

    const bool local = dm.LocalMode;
    // In local mode the warehouse, dictionary and finance menus disappear, and the four query
    // items of the sales menu are hidden as well. When not local, each of those query items
    // follows its own hidden flag.
    for (const QString &menu : {QStringLiteral("N8"), QStringLiteral("N11"), QStringLiteral("N22")})
        m_menus.value(menu)->menuAction()->setVisible(!local);
    for (const QString &item : {QStringLiteral("nProdDtl"), QStringLiteral("nBillQrySell"),
                                QStringLiteral("nBillQrySell2"), QStringLiteral("nBillQryOrder")})
        m_actions.value(item)->setVisible(!local && !m_hidden.value(item));
    m_actions.value(QStringLiteral("nUpdate"))->setVisible(!local);
    // A producer's installation shows the production functions (system parameter
    // "ProdFunc" = 1, read at each login); a dealer's menu stays as delivered.
    showProductionItems(!local && dm.GetSysParam(QStringLiteral("ProdFunc")).trimmed() == QLatin1String("1"));
    showNavPages(local);
    lbDept->setText(local ? QString() : QStringLiteral("公司名称 ") + dm.Company.ComName);
}

// When on, each listed item that has an opener is shown, even one marked hidden. When off, each
// item falls back to its hidden flag. The production menu is shown only when on and at least one
// listed item, in any menu, ends up shown.
void TfrmMain::showProductionItems(bool on)
{
    bool any = false;
    for (const QString &name : productionItems()) {
        QAction *a = m_actions.value(name);
        if (!a)
            continue;
        // Example: nBillProdIn is hidden in the table but gets an opener from the production
        // wiring. It is therefore shown when on and stays hidden when off.
        const bool shown = on ? m_openers.contains(name) : !m_hidden.value(name);
        a->setVisible(shown);
        any = any || shown;
    }
    if (QMenu *menu = m_menus.value(QStringLiteral("N26")))
        menu->menuAction()->setVisible(on && any);
}

void TfrmMain::nLoginClick()
{
    // The question is asked only when a document is being edited, and cancelling keeps everything.
    // A cancelled login also leaves the windows and the operator as they were.
    if (!mayCloseDocuments())
        return;
    if (RunLogin(this)) {
        // Unlike unlocking, logging in again from the menu closes every window, even when the same
        // operator logs in.
        closeDocuments();
        applyLogin();
    }
}

bool TfrmMain::mayCloseDocuments()
{
    const auto windows = m_mdi->subWindowList();
    // Only TfrmPrtMDIChild windows can count as editing. Any other sub-window never triggers the
    // question.
    const bool editing = std::any_of(windows.cbegin(), windows.cend(), [](QMdiSubWindow *sub) {
        const auto *doc = qobject_cast<TfrmPrtMDIChild *>(sub->widget());
        return doc && doc->isEditingDocument();
    });
    return !editing
        || MsgBox(mbOkCancel, QStringLiteral("有单据正在编辑，还没有保存。重新登录将关闭所有窗口，确实要重新登录吗？")) == mrOk;
}

void TfrmMain::closeDocuments()
{
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        // close() lets the window run its close handling. The delete then removes it even if that
        // close was refused.
        sub->close();
        // Gone now, not at the next turn of the event loop: the new operator must not
        // reach it through the window menu meanwhile.
        delete sub;
    }
}

void TfrmMain::lockScreen()
{
    // Swaps the central page and disables the menu bar and navigation bar. The tool bar stays
    // usable, and the document windows are kept rather than closed.
    m_centre->setCurrentWidget(m_lockPage);
    menuBar()->setEnabled(false);
    pnlNavBar->setEnabled(false);
}

// nJournal gets its opener from the journal wiring. nBackup and nRestore get none here, so their
// actions stay disabled until something registers them.
void TfrmMain::wireSystemItems()
{
    setOpener(QStringLiteral("NChgPsw"), [this] {
        TfrmChgPsw dlg(this);
        dlg.exec();
    });
    setOpener(QStringLiteral("nLogin"), [this] { nLoginClick(); });
    setOpener(QStringLiteral("nUpdate"), [] { UploadLocalData(); });
    setOpener(QStringLiteral("N19"), [this] {
        TfrmSetLocalBN dlg(DM().dbLocal(), this);
        dlg.exec();
    });
    setOpener(QStringLiteral("mmiUploadLocal"), [this] {
        if (MsgBox(mbOkCancel, QStringLiteral("同步基础数据需要一定的时间，确实要同步吗？")) != mrOk)
            return;
        TfrmProgress dlg(DM().dbMain(), DM().dbLocal(), this);
        dlg.DownloadFlag = true;
        dlg.exec();
    });
    setOpener(QStringLiteral("nExit"), [this] {
        if (MsgBox(mbOkCancel, QStringLiteral("真的退出系统吗？")) == mrOk)
            close();
    });
    // This item sits in the dictionary menu but is wired here with the system items. It reloads
    // the base data and then confirms with a message.
    setOpener(QStringLiteral("nRefreshData"), [] {
        DM().RefreshBaseData();
        MsgBox(mbInformation, QStringLiteral("基础数据已经刷新完毕."));
    });
}
