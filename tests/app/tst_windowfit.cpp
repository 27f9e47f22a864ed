// Every window the menus open, on the trial company's data, at the two screen sizes the
// shops use: no figure (amount, quantity, date) and no footer is wider than its field or
// cell, and no field or label covers another. Screenshots of each window are saved to be looked at.
#include "AppOpeners.h"
#include "DataModule.h"
#include "DemoCompany.h"
#include "FooterGrid.h"
#include "HouseStyle.h"
#include "MainMenuItems.h"
#include "MdiHost.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "frmMain.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Counts as a figure any trimmed text that is a number or a dash-separated date. A number may have
// a sign (plus, minus or the Unicode minus), thousands commas, a decimal part that must end in a
// digit, and a trailing percent sign. A date may carry an hours:minutes time with optional
// seconds. So "-1,234.50" and "12%" match, but "1," and empty text do not, and text that does not
// match is never measured for fit.
bool isFigure(const QString &text)
{
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression figure(
        QStringLiteral("^[-+\\x{2212}]?[\\d,]*\\.?\\d+%?$|^\\d{2,4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Room for text inside a line edit: its contents rectangle less the text margins.
int lineEditRoom(const QLineEdit *e)
{
    // Builds the same frame option a line edit paints with, so the style's SE_LineEditContents
    // rectangle is the area the text is really drawn in. A frameless edit gets line width 0.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // Example: the style gives 96 pixels and the text margins are 2 and 2, so the room is 96 - 2 -
    // 2 - 4 = 88.
    return r.width() - m.left() - m.right() - 4; // the line edit's own 2-pixel margins
}

// What is cut in one window: "widget: text (needs n, has m)".
QStringList cutFigures(QWidget *window)
{
    QStringList cut;
    // Only visible edits whose whole trimmed text is a figure are checked, using the edit's own
    // font. An unnamed edit is reported under its parent's name.
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !isFigure(e->text()))
            continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text().trimmed());
        // lineEditRoom is computed again for the message, so the reported room is the same value
        // that failed the test.
        if (need > lineEditRoom(e))
            cut << QStringLiteral("%1 %2: \"%3\" (needs %4, has %5)")
                       .arg(window->objectName(), e->objectName().isEmpty() ? e->parentWidget()->objectName() : e->objectName(),
                            e->text())
                       .arg(need)
                       .arg(lineEditRoom(e));
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // Word-wrapped labels can break onto several lines, so a one-line width says nothing about
        // them and they are skipped.
        if (!l->isVisible() || l->wordWrap() || !isFigure(l->text()))
            continue;
        const int need = l->fontMetrics().horizontalAdvance(l->text().trimmed());
        // A negative indent is counted as zero; QLabel's default of -1 means an automatic indent.
        // The margin is taken off both sides.
        const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
        if (need > room)
            cut << QStringLiteral("%1 %2: \"%3\" (needs %4, has %5)").arg(window->objectName(), l->objectName(), l->text()).arg(need).arg(room);
    }
    for (QTableView *t : window->findChildren<QTableView *>()) {
        if (!t->isVisible() || !t->model())
            continue;
        const QFontMetrics fm(t->font());
        // At most 40 rows are read per column, so a large result set does not slow the walk.
        const int rows = qMin(t->model()->rowCount(), 40);
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            if (t->isColumnHidden(c))
                continue;
            for (int r = 0; r < rows; ++r) {
                const QString text = t->model()->index(r, c).data().toString();
                // Six pixels are added for cell padding. A 55-pixel figure in a 60-pixel column
                // fails (61 > 60), while a 54-pixel one passes.
                if (isFigure(text) && fm.horizontalAdvance(text.trimmed()) + 6 > t->columnWidth(c))
                    cut << QStringLiteral("%1 %2 cell (%3,%4): \"%5\" (needs %6, has %7)")
                               .arg(window->objectName(), t->objectName()).arg(r).arg(c).arg(text)
                               .arg(fm.horizontalAdvance(text.trimmed()) + 6).arg(t->columnWidth(c));
            }
            // A footer is checked only on a FooterGrid that shows its footer and has text in this
            // column. It is measured with the table's font against the footer cell's own
            // rectangle.
            if (auto *g = qobject_cast<FooterGrid *>(t); g && g->footerVisible() && !g->footerText(c).isEmpty()) {
                const int need = fm.horizontalAdvance(g->footerText(c)) + 6;
                if (need > g->footerCellRect(c).width())
                    cut << QStringLiteral("%1 %2 footer %3: \"%4\" (needs %5, has %6)")
                               .arg(window->objectName(), t->objectName()).arg(c).arg(g->footerText(c)).arg(need)
                               .arg(g->footerCellRect(c).width());
            }
        }
    }
    return cut;
}

// Fields and their labels that one another covers: a layout given less room than its
// minimum squeezes its widgets over each other ("2026-1到13").
QStringList overlapping(QWidget *window)
{
    QStringList found;
    // A field is a visible, non-window label, button, line edit, spin box or combo box. Other
    // widgets can be covered without being reported.
    auto isField = [](QWidget *w) {
        return w->isVisible() && !w->isWindow()
               && (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                   || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w));
    };
    // findChildren does not return the window itself, so it is appended to have its own layout
    // checked too.
    QList<QWidget *> parents = window->findChildren<QWidget *>();
    parents << window;
    // Only the direct children of one laid-out parent are compared with each other, each pair
    // once. Their geometries are in the same parent coordinates. Widgets in different containers
    // are never compared, and rectangles that merely touch do not intersect.
    for (QWidget *parent : parents) {
        if (!parent->isVisible() || !parent->layout())
            continue;
        QList<QWidget *> fields;
        for (QObject *o : parent->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && isField(w))
                fields << w;
        for (int i = 0; i < fields.size(); ++i)
            for (int j = i + 1; j < fields.size(); ++j)
                if (fields[i]->geometry().intersects(fields[j]->geometry()))
                    found << QStringLiteral("%1: %2 %3 covers %4 %5")
                                 .arg(window->objectName(), fields[i]->objectName(), fields[i]->metaObject()->className(),
                                      fields[j]->objectName(), fields[j]->metaObject()->className());
    }
    return found;
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    // Applied once to the whole application before any row runs, so every measurement below uses
    // that style.
    void initTestCase() { HouseStyle::apply(*qApp); }
    void everyWindowAtBothScreenSizes_data();
    void everyWindowAtBothScreenSizes();
};

void TestWindowFit::everyWindowAtBothScreenSizes_data()
{
    QTest::addColumn<QSize>("screen");
    // Each row builds its own database, demo data and main window, so the two sizes share no
    // state.
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestWindowFit::everyWindowAtBothScreenSizes()
{
    QFETCH(QSize, screen);
    TestDatabase db;
    TDM dm;
    dm.setConnections(db.server(), db.local());
    auto spy = MsgBoxSpy::install();
    // The staff member is added to the server and to the local database with the same id and code,
    // and logs in as both users. RefreshBaseData runs only after the demo data and the staff
    // exist, so it reads them.
    DemoCompany(dm, DemoScale::trial(), 20261213).make();
    const TStaff boss = TestStaff::add(db.server(), 9001, QStringLiteral("9001"), QStringLiteral("王老板"),
                                       QStringLiteral("ABCDEFGH"));
    TestStaff::add(db.local(), 9001, QStringLiteral("9001"), QStringLiteral("王老板"), QStringLiteral("ABCDEFGH"));
    TestStaff::login(dm, boss, boss);
    dm.RefreshBaseData();

    TfrmMain win;
    WireOpeners(win);
    win.applyLogin();
    win.resize(screen);
    win.show();
    // Waiting for the window to be exposed lets the resize take effect and layouts settle before
    // anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&win));

    // A window that asks something first (a date range, a number) is answered by closing.
    QTimer closer;
    // A menu action that opens a modal dialog runs its own event loop inside trigger(). This timer
    // keeps firing inside that loop and rejects the dialog, so the walk never blocks.
    connect(&closer, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    closer.start(100);

    QStringList cut, opened;
    for (const MainMenu &menu : mainMenus()) {
        for (const MainMenuItem &item : menu.items) {
            // Items without a name or marked hidden have no action to trigger, and disabled
            // actions are skipped.
            QAction *a = item.name.isEmpty() || item.hidden ? nullptr : win.action(item.name);
            if (!a || !a->isEnabled())
                continue;
            a->trigger();
            QCoreApplication::processEvents();
            QMdiSubWindow *sub = win.mdiArea()->activeSubWindow();
            // Nothing is measured when the action opened no sub-window, or when it brought forward
            // a window already walked (same object name). So each window is checked once per
            // screen size.
            if (!sub || opened.contains(sub->widget()->objectName()))
                continue;
            QWidget *w = sub->widget();
            opened << w->objectName();
            // Running the window's query first fills its tables, so cell and footer widths are
            // checked against real rows.
            if (auto *query = w->findChild<QAbstractButton *>(QStringLiteral("btnQuery")); query && query->isEnabled())
                query->click();
            QCoreApplication::processEvents();
            cut += cutFigures(w);
            cut += overlapping(w);
            SaveScreenshot(&win, QStringLiteral("fit-%1-%2").arg(screen.width()).arg(w->objectName()));
            // The manual pictures are saved from the smaller screen only, so the two rows do not
            // write them twice.
            if (screen.width() == 1366)
                SaveManualPicture(w, w->objectName());
            sub->close();
            // Flushing deferred deletes removes whatever the close scheduled for deletion before
            // the next action runs.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    qInfo() << "windows walked:" << opened.join(u' ');
    // A walk that opens fewer than ten windows fails, so an empty menu run cannot pass by finding
    // nothing.
    QVERIFY(opened.size() >= 10);
    // Every problem from every window is reported together, one per line.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
