// Column widths of a result grid across queries: sized once, kept, figures never cut,
// elided text shown whole in its tooltip.
#include "ColumnFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

// Column indices in the order that fill sets the header labels.
enum { Name, Amount, Date };

// A query's result as the query windows get it: the model reset and filled anew.
void fill(QStandardItemModel &m, const QList<QStringList> &rows)
{
    // clear drops the header's widths along with the rows, as a new query does; this is why a
    // fitter that keeps widths is needed.
    m.clear();
    m.setHorizontalHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("金额"), QStringLiteral("单据日期")});
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        for (const QString &s : r)
            items << new QStandardItem(s);
        m.appendRow(items);
    }
}

// n identical rows; the date text is the same in every row, so it never changes a width.
QList<QStringList> rows(int n, const QString &name, const QString &amount)
{
    QList<QStringList> out;
    for (int i = 0; i < n; ++i)
        out << QStringList{name, amount, QStringLiteral("2026-12-13 08:30")};
    return out;
}

// What the window-fit walk demands of a figure: its shaped text and the cell's margins.
bool shownWhole(const QTableView &v, int column, const QString &text)
{
    return QFontMetrics(v.font()).horizontalAdvance(text) + 6 <= v.columnWidth(column);
}

} // namespace

class TestColumnFit : public QObject
{
    Q_OBJECT
private slots:
    void firstResultSizesLaterResultsKeep();
    void figuresWidenTextElides_data();
    void figuresWidenTextElides();
    void rowsScrolledIntoViewWidenFigures();
    void emptyFirstResultSizesLater();
    void elidedTextShowsWholeInTooltip();
};

// After the first result every column shows its text whole. The name column stays below three
// times its text width, so it is not grossly oversized.
void TestColumnFit::firstResultSizesLaterResultsKeep()
{
    QStandardItemModel m;
    QTableView v;
    v.setModel(&m);
    ColumnFit fit(&v);
    fill(m, rows(5, QStringLiteral("佛山市华美建材有限公司"), QStringLiteral("-12392.69")));
    fit.fit();
    for (const auto &[column, text] : {std::pair{int(Name), QStringLiteral("佛山市华美建材有限公司")},
                                       {int(Amount), QStringLiteral("-12392.69")},
                                       {int(Date), QStringLiteral("2026-12-13 08:30")}})
        QVERIFY2(shownWhole(v, column, text), qPrintable(text));
    const int name = v.columnWidth(Name);
    QVERIFY(name < 3 * QFontMetrics(v.font()).horizontalAdvance(QStringLiteral("佛山市华美建材有限公司")));

    // The next query resets the model (the header forgets its widths): the widths return.
    fill(m, rows(5, QStringLiteral("华美"), QStringLiteral("1.5")));
    fit.fit();
    QCOMPARE(v.columnWidth(Name), name);
    QVERIFY(v.columnWidth(Amount) >= QFontMetrics(v.font()).horizontalAdvance(QStringLiteral("-12392.69")) + 6);
}

void TestColumnFit::figuresWidenTextElides_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("wider");
    QTest::addColumn<bool>("widens");
    QTest::newRow("amount") << int(Amount) << QStringLiteral("-1234567890.12") << true;
    QTest::newRow("percent") << int(Amount) << QStringLiteral("99.9999%") << true;
    QTest::newRow("name") << int(Name) << QStringLiteral("广东省佛山市南海区华美建材有限公司第二分店") << false;
}

// A later, wider value widens the column only when it is a figure, such as an amount or a percent;
// a longer name leaves the width as it was and is elided.
void TestColumnFit::figuresWidenTextElides()
{
    QFETCH(int, column);
    QFETCH(QString, wider);
    QFETCH(bool, widens);
    QStandardItemModel m;
    QTableView v;
    v.setModel(&m);
    ColumnFit fit(&v);
    fill(m, rows(3, QStringLiteral("华美建材"), QStringLiteral("8.5")));
    fit.fit();
    const int before = v.columnWidth(column);

    QList<QStringList> next = rows(3, QStringLiteral("华美建材"), QStringLiteral("8.5"));
    next[2][column] = wider;
    fill(m, next);
    fit.fit();
    QCOMPARE(shownWhole(v, column, wider), widens);
    if (!widens)
        QCOMPARE(v.columnWidth(column), before);
}

// Only rows on screen are measured, so row 280's wide amount is not shown whole after fit.
// Scrolling it into view widens the amount column once the view settles, which QTRY_VERIFY waits
// for, and the name width set by hand is kept.
void TestColumnFit::rowsScrolledIntoViewWidenFigures()
{
    QStandardItemModel m;
    QTableView v;
    v.setModel(&m);
    v.resize(600, 300);
    ColumnFit fit(&v);
    QList<QStringList> all = rows(300, QStringLiteral("华美建材"), QStringLiteral("8.5"));
    all[280][Amount] = QStringLiteral("-98765432.10");
    fill(m, all);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    fit.fit();
    QVERIFY(!shownWhole(v, Amount, all[280][Amount])); // far below the rows on screen
    v.setColumnWidth(Name, 400); // as a window does for a wide footer

    v.scrollTo(m.index(280, Amount));
    QTRY_VERIFY(shownWhole(v, Amount, all[280][Amount]));
    QCOMPARE(v.columnWidth(Name), 400);
}

// An empty first result does not fix any width; the first result that has rows sizes the columns.
void TestColumnFit::emptyFirstResultSizesLater()
{
    QStandardItemModel m;
    QTableView v;
    v.setModel(&m);
    ColumnFit fit(&v);
    fill(m, {});
    fit.fit();
    fill(m, rows(2, QStringLiteral("佛山市华美建材有限公司"), QStringLiteral("-12392.69")));
    fit.fit();
    QVERIFY(shownWhole(v, Name, QStringLiteral("佛山市华美建材有限公司")));
    QVERIFY(shownWhole(v, Amount, QStringLiteral("-12392.69")));
}

void TestColumnFit::elidedTextShowsWholeInTooltip()
{
    QStandardItemModel m;
    QTableView v;
    v.setModel(&m);
    ColumnFit fit(&v);
    fill(m, rows(2, QStringLiteral("华美"), QStringLiteral("1")));
    fit.fit();
    const QString longName = QStringLiteral("广东省佛山市南海区华美建材有限公司");
    QList<QStringList> next = rows(2, QStringLiteral("华美"), QStringLiteral("1"));
    next[1][Name] = longName;
    fill(m, next);
    fit.fit();
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));

    // tipAt sends a tooltip help event to the viewport at the cell's centre. It returns the
    // tooltip text, or an empty string when no tooltip is visible.
    auto tipAt = [&](int row) {
        const QPoint at = v.visualRect(m.index(row, Name)).center();
        QHelpEvent e(QEvent::ToolTip, at, v.viewport()->mapToGlobal(at));
        QApplication::sendEvent(v.viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(0), QString()); // shown whole: no tooltip
    // Row 0's short name fits and gets no tooltip. Row 1's long name is elided, and its tooltip
    // shows it whole.
    QCOMPARE(tipAt(1), longName);
}

QTEST_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
