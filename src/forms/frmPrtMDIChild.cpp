/*
 * Base of the document windows inside the main window. The form name becomes objectName, the
 * window is deleted on close, and placementSize() computes its first size. The house look is
 * applied once, on the first show. The per-form "refresh when brought to front" choice is stored
 * in QSettings under RefreshOnFront/<form name>. It has effect only after offerRefreshOnFront();
 * until then refreshesOnFront() is false and broughtToFront() does nothing.
 */
#include "frmPrtMDIChild.h"

#include <QAction>
#include <QSettings>
#include <cmath>

namespace {
QString refreshKey(const QString &formName)
{
    return QStringLiteral("RefreshOnFront/") + formName;
}
} // namespace

TfrmPrtMDIChild::TfrmPrtMDIChild(const QString &formName, QWidget *parent) : QWidget(parent)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(600, 300);
}

QSize TfrmPrtMDIChild::placementSize(const QSize &mainWindow, int designedWidth)
{
    // With a 1000 × 600 main window and designed width 700: w = 600 and h = 420, giving 700 × 420.
    // With 800 × 400 and width 0, the result is 480 × 280 raised to 600 × 300.
    const int w = int(std::lround(0.6 * mainWindow.width()));
    const int h = int(std::lround(0.7 * mainWindow.height()));
    return {qMax(qMax(w, designedWidth), 600), qMax(h, 300)};
}

int TfrmPrtMDIChild::designedWidth() const
{
    // A width of 0 means none was set, so the layout's preferred width is used.
    return m_designedWidth > 0 ? m_designedWidth : sizeHint().width();
}

void TfrmPrtMDIChild::showEvent(QShowEvent *event)
{
    // showEvent() runs on every show; the flag limits the styling to the first.
    if (!m_styled) {
        m_styled = true;
        applyHouseLook(this);
    }
    QWidget::showEvent(event);
}

bool TfrmPrtMDIChild::refreshesOnFront() const
{
    // A stored choice wins; without one, the kind's default applies.
    return m_refreshOffered && QSettings().value(refreshKey(objectName()), m_refreshDefault).toBool();
}

void TfrmPrtMDIChild::setRefreshesOnFront(bool on)
{
    QSettings().setValue(refreshKey(objectName()), on);
}

void TfrmPrtMDIChild::offerRefreshOnFront(bool defaultOn)
{
    m_refreshOffered = true;
    m_refreshDefault = defaultOn;
    auto *toggle = new QAction(QStringLiteral("回到前面时重新查询"), this);
    toggle->setObjectName(QStringLiteral("actRefreshOnFront"));
    toggle->setCheckable(true);
    toggle->setChecked(refreshesOnFront());
    connect(toggle, &QAction::toggled, this, [this](bool on) { setRefreshesOnFront(on); });
    addAction(toggle);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfrmPrtMDIChild::broughtToFront()
{
    if (refreshesOnFront())
        refreshFromStore();
}
