// Charts through the report centre: running "销售金额日报表" shows its sheet and, beside
// it, the chart of the same days; the request carries the operator's staff number for
// the stock cost run.
#include "ChartView.h"
#include "Fixture.h"
#include "DatePicker.h"
#include "Screenshot.h"
#include "frmF1Book.h"
#include "frmReport.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QListWidget>
#include <QTest>

class TestReportCentreCharts : public QObject
{
    Q_OBJECT
private slots:
    void dailyAmountsBesideTheSheet();
};

void TestReportCentreCharts::dailyAmountsBesideTheSheet()
{
    Fixture f(DataSet::Stock, QStringLiteral("B"));
    f.sale("1001", "2025-03-01 09:00:00", 1, 100, 30);
    f.sale("1002", "2025-03-01 15:00:00", 1, 50, 30);
    f.sale("1003", "2025-03-04 23:59:59", 1, 80, 30);
    f.sale("1004", "2025-03-05 10:00:00", 1, 70, 30, false); // not entered: no day
    f.sale("1005", "2025-04-01 00:00:00", 1, 90, 30);

    TfrmReport w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QListWidgetItem *> items = w.lstReport->findItems(QStringLiteral("销售金额日报表"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    w.SelectReport(w.lstReport->row(items.first()));
    w.dtpFrom->setDate({2025, 3, 1});
    w.dtpTo->setDate({2025, 3, 31});
    QCOMPARE(w.request().staffNo, f.dm.Operator.StfNo);
    QVERIFY(w.btnGoClick());

    TfrmF1Book *sheet = nullptr;
    ChartView *chart = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!sheet)
            sheet = qobject_cast<TfrmF1Book *>(top);
        if (!chart && top->isVisible())
            chart = qobject_cast<ChartView *>(top);
    }
    QVERIFY(sheet && chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->parentWidget(), sheet); // closed with the sheet
    auto *bars = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
    QVERIFY(bars);
    QBarSet *set = bars->barSets().value(0);
    QCOMPARE(set->count(), 2);
    QCOMPARE(set->at(0), 150.0);
    QCOMPARE(set->at(1), 80.0);
    QTest::qWait(700); // the viewer fills its sheet shortly after it shows
    SaveScreenshot(sheet, QStringLiteral("report_sales_amount_daily_sheet"));
    SaveScreenshot(chart, QStringLiteral("report_sales_amount_daily_chart"));
    sheet->close();
    QTRY_VERIFY(!chart || !chart->isVisible());
}

QTEST_MAIN(TestReportCentreCharts)
#include "tst_reportcentrecharts.moc"
