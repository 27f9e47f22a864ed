#include "MdiHost.h"

#include "frmPrtMDIChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace MdiHost {

namespace {
QPointer<QWidget> g_main;
QPointer<QMdiArea> g_area;
} // namespace

void setHost(QWidget *mainWindow, QMdiArea *area)
{
    g_main = mainWindow;
    g_area = area;
}

QWidget *mainWindow() { return g_main; }
QMdiArea *area() { return g_area; }

QWidget *FindMDIChild(const QString &formName)
{
    if (!g_area)
        return nullptr;
    const auto list = g_area->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *sub : list) {
        QWidget *w = sub->widget();
        if (w && w->objectName().compare(formName, Qt::CaseInsensitive) == 0) {
            sub->showNormal();
            g_area->setActiveSubWindow(sub);
            sub->raise();
            return w;
        }
    }
    return nullptr;
}

QMdiSubWindow *show(TfrmPrtMDIChild *child)
{
    Q_ASSERT(g_area);
    QMdiSubWindow *sub = g_area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const QSize mainSize = g_main ? g_main->size() : g_area->size();
    child->ensurePolished();
    QSize size = TfrmPrtMDIChild::placementSize(mainSize, child->designedWidth());
    // Never smaller than what the window's layout needs for its fields (within the work
    // area), or the layout squeezes them into one another. The window's own minimum stays
    // low so that it can still be shrunk by hand; the frame adds what the sub-window adds.
    const QSize hint = child->minimumSizeHint();
    const QSize base(child->minimumWidth() > 0 ? child->minimumWidth() : hint.width(),
                     child->minimumHeight() > 0 ? child->minimumHeight() : hint.height());
    const QSize need = (hint + (sub->minimumSizeHint() - base)).boundedTo(g_area->size());
    sub->resize(size.expandedTo(need));
    sub->move(1, 1);
    sub->setWindowTitle(child->windowTitle());
    sub->show();
    g_area->setActiveSubWindow(sub);
    // Later activations bring it to the front again (the first one is its opening).
    QObject::connect(g_area, &QMdiArea::subWindowActivated, child, [child, sub](QMdiSubWindow *active) {
        if (active == sub)
            child->broughtToFront();
    });
    return sub;
}

} // namespace MdiHost
