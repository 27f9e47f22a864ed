/*
 * Sets up the application for hostile runs. The base fixture loads the company data set, and one
 * system parameter is switched on. The real main window is then shown and logged in. open and
 * walkDialog trigger its menu actions by item name and hand back what they show.
 */
#include "HostileFixture.h"

#include "AppOpeners.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

HostileFixture::HostileFixture() : Fixture(DataSet::Company)
{
    // A producer's installation: the production windows are walked too.
    run(QStringLiteral("UPDATE SYSPARAM SET VALUE1 = '1' WHERE PRMCODE = 'ProdFunc'"));
    main = std::make_unique<TfrmMain>();
    // The openers are wired before the window is shown and logged in, so menu actions work from
    // the start.
    WireOpeners(*main);
    main->resize(1400, 900);
    main->show();
    main->applyLogin();
    if (!QTest::qWaitForWindowExposed(main.get()))
        qWarning("main window not exposed");
}

HostileFixture::~HostileFixture()
{
    // The main window goes first; the message box presenter is cleared only after it.
    main.reset();
    SetMsgBoxPresenter(nullptr);
}

QWidget *HostileFixture::open(const QString &item)
{
    QAction *a = main->action(item);
    if (!a)
        return nullptr;
    // processEvents lets the newly opened document window become the active subwindow before it is
    // read back.
    a->trigger();
    QCoreApplication::processEvents();
    // If the item opened no new subwindow, this is whichever subwindow was already active, or
    // null.
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

bool HostileFixture::walkDialog(const QString &item, const std::function<void(QDialog *)> &walk)
{
    QAction *a = main->action(item);
    if (!a)
        return false;
    bool shown = false;
    // Runs inside the dialog's own event loop, once it is up.
    QTimer::singleShot(0, main.get(), [&] {
        // shown becomes true only when a modal widget is active as the lambda runs.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        walk(dialog);
        dialog->hide(); // ends its exec() without the close question
    });
    a->trigger();
    return shown;
}
