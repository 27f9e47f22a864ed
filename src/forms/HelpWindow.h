#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;

// The user manual: HTML pages shipped with the program, one per window (named after the
// window's form name, "frmBillSell.html"), shown in one help window.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The manual's folder: KILNBOOK_MANUAL when set, else "manual" beside the program,
    // else the build tree's copy. Empty when none holds the contents page.
    static QString manualFolder();
    // The page of that window, the contents page when the window has none.
    static QString pageFile(const QString &formName);
    // Opens (or brings to the front) the help window at the page of that window.
    static HelpWindow *showPage(const QString &formName);
    // The help window now open, if any.
    static HelpWindow *current();

    QTextBrowser *browser() const { return m_browser; }
    QString pageName() const; // "frmBillSell", "index"

private:
    HelpWindow();
    QTextBrowser *m_browser;
    static QPointer<HelpWindow> s_current;
};

// F1 anywhere opens the manual at the page of the window it was pressed in (the active
// document window when pressed on the main window).
namespace HelpKey {
void install();
// The form name whose page F1 shows for a widget.
QString pageFor(QWidget *widget);
}
