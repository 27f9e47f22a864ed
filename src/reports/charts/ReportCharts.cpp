/*
 * Builds charts from report rows: a daily chart of amounts as bars with bill counts as a line on a
 * second axis, and horizontal-bar rankings of summed quantities or of customer debts. Each ranking
 * first reduces the rows to labelled figures, sorted largest first and cut to the top count, and a
 * shared helper turns those into a chart. The output's chart kind picks the builder, and the
 * result can be shown in its own window placed beside the report that owns it. The charts own
 * their series and axes once added, and the window owns the chart.
 */
#include "ReportCharts.h"

#include "ChartView.h"
#include "Rows.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScreen>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace ReportCharts {

namespace {

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    // Without animation the chart is complete as soon as it is built, so a print or save right
    // after showing it does not catch a half-drawn state.
    chart->setAnimationOptions(QChart::NoAnimation); // drawn at once, also when printed
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart *horizontalBars(const QList<Bar> &bars, const QString &title, const QString &setName)
{
    QChart *chart = newChart(title);
    auto *set = new QBarSet(setName);
    QStringList labels;
    // Horizontal bars are drawn from the bottom up: the largest goes last, so it is on top.
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        *set << it->value;
        labels << it->label;
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    // Each bar carries its own figure, so the legend is hidden further down.
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(labels);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setMin(0);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // Nice numbers round the axis ends out to even steps after the series is attached, so the
    // range covers the largest bar.
    values->applyNiceNumbers();
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace

QChart *dailyAmounts(const Rows &rows)
{
    // The legend names both series, so the axes need no titles.
    QChart *chart = newChart(QStringLiteral("销售金额日报表"));
    auto *amounts = new QBarSet(QStringLiteral("销售金额"));
    auto *count = new QLineSeries;
    count->setName(QStringLiteral("销售单数"));
    count->setPointsVisible(true);
    QStringList days;
    double maxCount = 0;
    // Days as "MM/dd" (the year is in the sub-title); within one month the day alone,
    // so that 31 of them fit under the bars.
    QSet<QString> months;
    // A first pass collects the distinct year-month prefixes (the first seven characters of
    // BILLDATE), so the label form is known before any label is made.
    for (int r = 0; r < rows.rowCount(); ++r)
        months.insert(rows.value(r, QStringLiteral("BILLDATE")).toString().left(7));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString day = rows.value(r, QStringLiteral("BILLDATE")).toString();
        // mid(8) keeps the day alone and mid(5) keeps month and day, taken from BILLDATE text in
        // year-month-day form.
        days << (months.size() == 1 ? day.mid(8) : day.mid(5));
        *amounts << rows.value(r, QStringLiteral("SELLAMT")).toDouble();
        const double n = rows.value(r, QStringLiteral("TOTAL")).toDouble();
        // The line's x is the row index, which matches the index of the day's category on the
        // shared axis, so each point sits over its bar.
        count->append(r, n);
        maxCount = std::max(maxCount, n);
    }
    auto *bars = new QBarSeries;
    bars->append(amounts);
    chart->addSeries(bars);
    chart->addSeries(count);

    auto *dayAxis = new QBarCategoryAxis;
    dayAxis->append(days);
    // Only labels with a month in them are turned upright, and only when there are more than 15 of
    // them.
    if (months.size() > 1 && days.size() > 15)
        dayAxis->setLabelsAngle(-90);
    chart->addAxis(dayAxis, Qt::AlignBottom);
    bars->attachAxis(dayAxis);
    count->attachAxis(dayAxis);
    auto *amountAxis = new QValueAxis;
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    amountAxis->setMin(0);
    chart->addAxis(amountAxis, Qt::AlignLeft);
    bars->attachAxis(amountAxis);
    amountAxis->applyNiceNumbers();
    auto *countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%.0f"));
    // At least 0 to 1, so a period with no bills still gives the count axis a range.
    countAxis->setRange(0, std::max(1.0, maxCount));
    chart->addAxis(countAxis, Qt::AlignRight);
    count->attachAxis(countAxis);
    countAxis->applyNiceNumbers();
    return chart;
}

QList<Bar> topSums(const Rows &rows, const QString &labelField, const QString &valueField, int top)
{
    QList<Bar> bars;
    // Maps each label to its index in bars, so the bars keep the order in which labels first
    // appear; e.g. rows A 3, B 5, A 4 give A 7 and B 5.
    QHash<QString, int> at;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString label = rows.value(r, labelField).toString();
        const double v = rows.value(r, valueField).toDouble();
        auto it = at.constFind(label);
        if (it == at.cend()) {
            // Rows with an empty or null label all add up under the same empty label.
            at.insert(label, bars.size());
            bars.append({label, v});
        } else {
            bars[*it].value += v;
        }
    }
    // Stable: equal sums keep the order of the rows.
    std::stable_sort(bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.value > b.value; });
    if (bars.size() > top)
        bars.resize(top);
    return bars;
}

QChart *topBoxes(const Rows &rows, const QString &labelField, const QString &title)
{
    return horizontalBars(topSums(rows, labelField, QStringLiteral("ProdQty"), kTop), title, QStringLiteral("箱数"));
}

QList<Bar> largestDebts(const Rows &rows, int top)
{
    QList<Bar> bars;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A negative balance is money owed, so the sign is flipped: BalAmt -1200 gives a bar of
        // 1200, and rows with zero or positive balances are left out.
        const double owed = -rows.value(r, QStringLiteral("BalAmt")).toDouble();
        if (owed > 0)
            bars.append({rows.value(r, QStringLiteral("CUSNM")).toString(), owed});
    }
    // Equal debts keep the order of the rows.
    std::stable_sort(bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.value > b.value; });
    if (bars.size() > top)
        bars.resize(top);
    return bars;
}

QChart *largestDebtsChart(const Rows &rows)
{
    return horizontalBars(largestDebts(rows, kTop), QStringLiteral("欠款最多的客户"), QStringLiteral("欠款"));
}

QChart *forOutput(ReportOutput::Chart chart, const Rows &rows)
{
    using C = ReportOutput::Chart;
    switch (chart) {
    case C::DailyAmounts: return dailyAmounts(rows);
    case C::TopProducts: return topBoxes(rows, QStringLiteral("INVNM"), QStringLiteral("销量前%1名产品").arg(kTop));
    case C::TopCustomers: return topBoxes(rows, QStringLiteral("CUSNM"), QStringLiteral("销量前%1名客户").arg(kTop));
    case C::LargestDebts: return largestDebtsChart(rows);
    // None and any unlisted kind fall through to nullptr.
    case C::None: break;
    }
    return nullptr;
}

QWidget *showBeside(ReportOutput::Chart chart, const Rows &rows, QWidget *owner)
{
    QChart *c = forOutput(chart, rows);
    if (!c)
        return nullptr;
    // The owner becomes the parent but the Window flag makes it a separate top-level window; it is
    // deleted when closed, or with its owner.
    auto *view = new ChartView(c, owner);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(c->title());
    view->resize(760, 480);
    if (owner) {
        // To the right of the owner, kept on its screen: over a maximized sheet it sits
        // at the screen's right edge, above the sheet.
        const QRect g = owner->frameGeometry();
        // Without a screen a 1366×768 area is assumed.
        const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect(0, 0, 1366, 768);
        // Right of the owner with an 8-pixel gap, but never past the screen's right edge: with a
        // maximized owner whose right edge is 1365 on a 1366-wide screen, x = min(1373, 605) =
        // 605.
        const int x = std::min(g.right() + 8, screen.right() - view->width());
        // The owner's top, kept so the window fits vertically; max keeps the upper bound from
        // falling below the screen top when the window is taller than the screen.
        const int y = std::clamp(g.top(), screen.top(), std::max(screen.top(), screen.bottom() - view->height()));
        // A window wider than the screen starts at the screen's left edge.
        view->move(std::max(screen.left(), x), y);
    }
    view->show();
    return view;
}

} // namespace ReportCharts
