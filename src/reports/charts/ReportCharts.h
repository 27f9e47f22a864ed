#pragma once

#include "ReportCatalogue.h"

#include <QList>
#include <QString>

class QChart;
class QWidget;
class Rows;

// Charts of report rows. Each chart is built from the rows the sheet shows, so both
// always tell the same figures.
namespace ReportCharts {

// A labelled figure taken from the rows.
struct Bar {
    QString label;
    double value = 0;
};

// "销售金额日报表": the amount per day (SELLAMT) as bars, the number of bills (TOTAL) as a
// line on its own axis, one category per row's BILLDATE.
QChart *dailyAmounts(const Rows &rows);

// The largest sums of `valueField` per distinct `labelField`, largest first, at most `top`.
QList<Bar> topSums(const Rows &rows, const QString &labelField, const QString &valueField, int top);

// The rankings: the top 20 products (by product) or customers (by customer) by boxes,
// as horizontal bars with the largest on top.
QChart *topBoxes(const Rows &rows, const QString &labelField, const QString &title);

// The customer account summary: the customers who owe the most at the end of the
// period (the most negative BalAmt), as horizontal bars of the amount owed.
QList<Bar> largestDebts(const Rows &rows, int top);
QChart *largestDebtsChart(const Rows &rows);

inline constexpr int kTop = 20;

// The chart a report's output asks for, or nullptr for none.
QChart *forOutput(ReportOutput::Chart chart, const Rows &rows);
// Shows that chart in a window of its own beside `owner`, closed with it; nullptr for none.
QWidget *showBeside(ReportOutput::Chart chart, const Rows &rows, QWidget *owner);

} // namespace ReportCharts
