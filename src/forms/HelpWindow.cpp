/*
 * Finds the manual's HTML folder, maps a form name to its page, and shows that page in one shared
 * help window. The window is held in the QPointer s_current and is deleted on close, which empties
 * the pointer, so the next showPage builds a new window. HelpKey installs one application-wide
 * event filter. The filter turns a bare F1 press into showPage(pageFor(widget)); pageFor walks up
 * the widget's parents to the first one that has a page.
 */
#include "HelpWindow.h"

#include "MdiHost.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QPointer<HelpWindow> HelpWindow::s_current;

namespace {

const QString kContents = QStringLiteral("index");

bool hasContents(const QString &folder)
{
    // A folder counts only when it holds the contents page, index.html.
    return !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(kContents + QStringLiteral(".html")));
}

} // namespace

QString HelpWindow::manualFolder()
{
    // The environment variable comes first. When it is unset, the empty string is rejected by
    // hasContents, and the first folder that qualifies wins.
    QStringList candidates{qEnvironmentVariable("KILNBOOK_MANUAL")};
    const QString appDir = QCoreApplication::applicationDirPath();
    candidates << QDir(appDir).filePath(QStringLiteral("manual"))
               << QDir(appDir).filePath(QStringLiteral("../share/kilnbook/manual"));
#ifdef KB_MANUAL_DIR
    candidates << QStringLiteral(KB_MANUAL_DIR);
#endif
    for (const QString &c : candidates)
        if (hasContents(c))
            return QDir(c).absolutePath();
    return {};
}

QString HelpWindow::pageFile(const QString &formName)
{
    const QDir folder(manualFolder());
    if (!formName.isEmpty()) {
        const QString page = folder.filePath(formName + QStringLiteral(".html"));
        // An empty form name, or a form without its own page, gets the contents page.
        if (QFileInfo::exists(page))
            return page;
    }
    return folder.filePath(kContents + QStringLiteral(".html"));
}

HelpWindow::HelpWindow() : m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("使用说明"));
    m_browser->setObjectName(QStringLiteral("tbHelp"));
    m_browser->setOpenLinks(true);
    auto *contents = new QPushButton(QStringLiteral("目录"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    auto *back = new QPushButton(QStringLiteral("后退"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    connect(contents, &QPushButton::clicked, this,
            [this] { m_browser->setSource(QUrl::fromLocalFile(pageFile(kContents))); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    // The window title follows the page's title, and falls back to the bare caption when the page
    // has none.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("使用说明") : QStringLiteral("使用说明 - ") + title);
    });
    resize(820, 640);
}

HelpWindow *HelpWindow::current()
{
    return s_current.data();
}

HelpWindow *HelpWindow::showPage(const QString &formName)
{
    if (!s_current)
        s_current = new HelpWindow;
    const QString file = pageFile(formName);
    // Relative links and images in the page resolve from the page's own folder.
    s_current->m_browser->setSearchPaths({QFileInfo(file).absolutePath()});
    s_current->m_browser->setSource(QUrl::fromLocalFile(file));
    s_current->show();
    // Raising and activating bring forward a help window that is already open behind other
    // windows.
    s_current->raise();
    s_current->activateWindow();
    return s_current.data();
}

QString HelpWindow::pageName() const
{
    // The page name is the file name without extension, so "frmBillSell.html" gives "frmBillSell".
    return QFileInfo(m_browser->source().toLocalFile()).completeBaseName();
}

namespace HelpKey {

namespace {

bool hasPage(const QString &name)
{
    return !name.isEmpty() && QFileInfo::exists(QDir(HelpWindow::manualFolder()).filePath(name + QStringLiteral(".html")));
}

class F1Filter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only F1 with no modifier keys is handled. Returning true consumes the event, so the
        // widget that has focus never sees it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                HelpWindow::showPage(pageFor(w));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString pageFor(QWidget *widget)
{
    // Inside the help window, F1 keeps the current page. At the main window, the active document
    // window's form decides, and an empty result there ends the walk. Anywhere else, the first
    // ancestor whose object name has a page wins. An empty name makes showPage fall back to the
    // contents page.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<HelpWindow *>(w))
            return qobject_cast<HelpWindow *>(w)->pageName();
        if (w == MdiHost::mainWindow() && MdiHost::area() && MdiHost::area()->activeSubWindow()) {
            const QString name = MdiHost::area()->activeSubWindow()->widget()->objectName();
            return hasPage(name) ? name : QString();
        }
        if (hasPage(w->objectName()))
            return w->objectName();
    }
    return {};
}

void install()
{
    // The static pointer makes repeated install calls add no second filter. The filter is parented
    // to the application object.
    static F1Filter *filter = nullptr;
    if (!filter) {
        filter = new F1Filter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace HelpKey
