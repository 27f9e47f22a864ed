// Charts beside the report sheets: they draw the sheet's own rows (the same days and
// figures, sums per label for the rankings), keep the top 20, and are saved as PNG and
// PDF with their texts.
#include "ChartView.h"
#include "PdfText.h"
#include "ReportCharts.h"
#include "Rows.h"
#include "Screenshot.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>

namespace {

RowList dailyRows(int days)
{
    RowList r;
    r.addField(QStringLiteral("BILLDATE"), QStringLiteral("日期"));
    r.addField(QStringLiteral("SELLAMT"), QStringLiteral("销售金额"), 10, true);
    r.addField(QStringLiteral("TOTAL"), QStringLiteral("销售单数"), 10, true);
    for (int d = 1; d <= days; ++d)
        r.addRow({QStringLiteral("2025/03/%1").arg(d, 2, 10, QLatin1Char('0')), 1000.0 + 137 * ((d * 7) % 11), (d * 3) % 8 + 1});
    return r;
}

RowList labelled(const QList<QPair<QString, double>> &rows, const char *valueField)
{
    RowList r;
    r.addField(QStringLiteral("CUSNM"), QStringLiteral("客户名称"));
    r.addField(QLatin1String(valueField), QStringLiteral("值"), 10, true);
    for (const auto &[label, v] : rows)
        r.addRow({label, v});
    return r;
}

QStringList bars(const QList<ReportCharts::Bar> &b)
{
    QStringList out;
    for (const auto &x : b)
        out << x.label + u':' + QString::number(x.value);
    return out;
}

} // namespace

class TestReportCharts : public QObject
{
    Q_OBJECT
private slots:
    void dailyChartFollowsTheRows();
    void topSums_data();
    void topSums();
    void largestDebts();
    void savedAsPngAndPdf();
};

void TestReportCharts::dailyChartFollowsTheRows()
{
    const RowList rows = dailyRows(3);
    std::unique_ptr<QChart> chart(ReportCharts::dailyAmounts(rows));
    auto *barSeries = qobject_cast<QBarSeries *>(chart->series().value(0));
    auto *line = qobject_cast<QLineSeries *>(chart->series().value(1));
    QVERIFY(barSeries && line);
    QBarSet *set = barSeries->barSets().value(0);
    QCOMPARE(set->count(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(set->at(r), rows.value(r, "SELLAMT").toDouble());
        QCOMPARE(line->at(r), QPointF(r, rows.value(r, "TOTAL").toDouble()));
    }
    auto *days = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(days);
    QCOMPARE(days->categories(), QStringList({"01", "02", "03"}));
    // A period over two months names the month too.
    RowList across = dailyRows(0);
    across.addRow({QStringLiteral("2025/02/28"), 10.0, 1});
    across.addRow({QStringLiteral("2025/03/01"), 20.0, 2});
    std::unique_ptr<QChart> two(ReportCharts::dailyAmounts(across));
    QCOMPARE(qobject_cast<QBarCategoryAxis *>(two->axes(Qt::Horizontal).value(0))->categories(), QStringList({"02/28", "03/01"}));
    // The count has its own axis on the right, so a few bills are not flattened by the amounts.
    QCOMPARE(line->attachedAxes().size(), 2);
    QVERIFY(line->attachedAxes().at(1) != barSeries->attachedAxes().at(1));
}

void TestReportCharts::topSums_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<QStringList>("expected");
    // Rows per customer and product: the chart sums them per customer; equal sums keep
    // the order of the rows.
    QTest::newRow("summed per label, largest first") << 20 << QStringList{"乙:9", "甲:5", "丙:5", "丁:1"};
    QTest::newRow("cut at the top") << 2 << QStringList{"乙:9", "甲:5"};
}

void TestReportCharts::topSums()
{
    QFETCH(int, top);
    QFETCH(QStringList, expected);
    const RowList rows = labelled({{"甲", 2}, {"乙", 4}, {"甲", 3}, {"丙", 5}, {"丁", 1}, {"乙", 5}}, "ProdQty");
    QCOMPARE(bars(ReportCharts::topSums(rows, "CUSNM", "ProdQty", top)), expected);
}

void TestReportCharts::largestDebts()
{
    // A positive balance is money paid ahead, not owed: not charted.
    const RowList rows = labelled({{"甲", -120}, {"乙", 300}, {"丙", -980.5}, {"丁", 0}}, "BalAmt");
    QCOMPARE(bars(ReportCharts::largestDebts(rows, 20)), QStringList({"丙:980.5", "甲:120"}));

    RowList many = labelled({}, "BalAmt");
    for (int i = 0; i < 25; ++i)
        many.addRow({QStringLiteral("客户%1").arg(i), -10.0 * (i + 1)});
    std::unique_ptr<QChart> chart(ReportCharts::largestDebtsChart(many));
    auto *series = qobject_cast<QHorizontalBarSeries *>(chart->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->barSets().value(0)->count(), 20);
    // Drawn bottom-up: the largest debt is the last bar, at the top of the chart.
    QCOMPARE(series->barSets().value(0)->at(19), 250.0);
}

void TestReportCharts::savedAsPngAndPdf()
{
    const RowList rows = dailyRows(31);
    ChartView view(ReportCharts::dailyAmounts(rows));
    view.resize(1000, 560);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    SaveScreenshot(&view, QStringLiteral("chart_sales_amount_daily"));

    QTemporaryDir dir;
    QString error;
    const QString png = dir.filePath("chart.png"), pdf = dir.filePath("chart.pdf");
    QVERIFY2(view.savePng(png, &error), qPrintable(error));
    QVERIFY2(view.savePdf(pdf, &error), qPrintable(error));
    QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 1000);
    const QString text = PdfText::text(pdf);
    QVERIFY2(text.contains(QStringLiteral("销售金额日报表")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("31")) && text.contains(QStringLiteral("销售单数")), qPrintable(text));
    QVERIFY(!view.savePdf(dir.filePath("missing/folder/chart.pdf"), &error));
    QVERIFY(!error.isEmpty());

    RowList debts = labelled({{"陶然建材", -3200}, {"散客", -150}, {"老客户", -980}}, "BalAmt");
    ChartView debtView(ReportCharts::largestDebtsChart(debts));
    debtView.resize(800, 480);
    debtView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debtView));
    SaveScreenshot(&debtView, QStringLiteral("chart_largest_debts"));
}

QTEST_MAIN(TestReportCharts)
#include "tst_reportcharts.moc"
