// The printed stock layouts read back from their PDFs: headings, group sub-totals,
// totals, page numbers, the product named again on a continued page, and a report
// without rows; and the same bands written as a spreadsheet.
#include "PdfText.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "Screenshot.h"
#include "Sheet.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This is the column order of a stock row. addStock appends its values in exactly this order, so a
// field moved here must move there too.
const QStringList kStock = {"INVNO", "INVNAME", "SPEC", "COLORNO", "SIZENO", "INVID", "LASTFQTY", "LASTSQTY", "LASTTQTY",
                            "INFQTY", "INSQTY", "INTQTY", "OUTFQTY", "OUTSQTY", "OUTTQTY", "LastTtl", "InTtl", "OutTtl",
                            "NowFQty", "NowSQty", "NowTQty", "NowTtl", "ORDERNOTE"};

// Returns a shared, empty row list with every kStock field at width 8. Code, name, spec, colour,
// size and note are the only non-numeric columns.
ReportRows stockRows()
{
    auto rows = std::make_shared<RowList>();
    for (const QString &f : kStock)
        rows->addField(f, f, 8, !QStringList({"INVNO", "INVNAME", "SPEC", "COLORNO", "SIZENO", "ORDERNOTE"}).contains(f));
    return rows;
}

// A row: last, in, out per grade; the closing and totals as the computation derives them.
void addStock(RowList &r, const char *no, const char *name, const char *color, QList<double> last, QList<double> in,
              QList<double> out, const char *note = "")
{
    // Every row gets spec 800x800, size "1" and id 1, so only code, name and colour tell rows
    // apart.
    QVariantList v{no, QString::fromUtf8(name), "800x800", color, "1", 1};
    double now[3];
    // Closing per grade is last + in - out. For example, last {10,0,0}, in {4,0,2} and out {3,0,0}
    // give {11,0,2}, which is 13 in all, as monthReportColumns expects.
    for (int g = 0; g < 3; ++g)
        now[g] = last[g] + in[g] - out[g];
    // After the text columns come last, in and out per grade, then the three movement totals, then
    // the closing per grade with its total, and the note last.
    v << last[0] << last[1] << last[2] << in[0] << in[1] << in[2] << out[0] << out[1] << out[2]
      << last[0] + last[1] + last[2] << in[0] + in[1] + in[2] << out[0] + out[1] + out[2] << now[0] << now[1] << now[2]
      << now[0] + now[1] + now[2] << QString::fromUtf8(note);
    r.addRow(v);
}

ReportTexts texts(const char *dateLine)
{
    ReportTexts t;
    t.dateLine = QString::fromUtf8(dateLine);
    return t;
}

// The printed lines of a PDF's text, each with its runs of blanks made one blank.
QString flat(const QString &text)
{
    // simplified also trims each line, so a note's leading blanks and the spacing between columns
    // vanish, and a row reads as single-spaced figures.
    QStringList lines;
    for (const QString &l : text.split(u'\n'))
        lines << l.simplified();
    return lines.join(u'\n');
}

} // namespace

class TestReportLayouts : public QObject
{
    Q_OBJECT
private slots:
    void dayReportGroupsAndTotals();
    void monthReportColumns();
    void continuedPageNamesTheProduct();
    void summaryByKind();
    void noRowsPrintTopLinesAndZeroTotals_data();
    void noRowsPrintTopLinesAndZeroTotals();
    void spreadsheetOfTheBands();
    void previewPictures_data();
    void previewPictures();

private:
    // Each call writes the same r.pdf and replaces the one before. A failed save returns a marker
    // string, so the caller's contains checks fail and print the error. The page count is read
    // only when asked for.
    QString pdf(const ReportLayout &layout, int *pages = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        QString error;
        if (!layout.report().savePdf(path, &error))
            return QStringLiteral("<savePdf failed: %1>").arg(error);
        if (pages)
            *pages = PdfText::pages(path);
        return PdfText::text(path, 0, 0, true);
    }
    // The folder lives as long as the test object, so a PDF written by pdf can still be read
    // afterwards by path.
    QTemporaryDir dir;
};

void TestReportLayouts::dayReportGroupsAndTotals()
{
    auto rows = stockRows();
    // P1 and P2 share the name 抛光砖, so the code groups nest inside one product group. Both P1 rows
    // carry the same order note, which is shown after the code heading.
    addStock(*rows, "P1", "抛光砖", "A", {10, 5, 0}, {0, 0, 0}, {0, 0, 0}, "    陶然建材订优A/1:2");
    addStock(*rows, "P1", "抛光砖", "B", {3, 0, 1}, {0, 0, 0}, {0, 0, 0}, "    陶然建材订优A/1:2");
    addStock(*rows, "P2", "抛光砖", "A", {7, 0, 0}, {0, 0, 0}, {0, 0, 0});
    addStock(*rows, "P3", "仿古砖", "C", {0, 2, 0}, {0, 0, 0}, {0, 0, 0});
    const auto layout = ReportLayouts::create("TprnProdStkDay1", rows, "产品库存日报表", texts("报表日期:2025-03-31"));
    QVERIFY(layout);
    // Read back from bold lines that mix ideographs and digits, pdftotext drops the digits
    // after a letter ("编号:P1" comes back "编号:P"); the page itself shows them.
    int pages = 0;
    const QString text = flat(pdf(*layout, &pages));
    // The four rows and their group bands fit on one page.
    QCOMPARE(pages, 1);
    for (const char *s : {"do.dorivo", "产品库存日报表", "报表日期:2025-03-31", "单位：箱", "第1页", "上期结存", "本期结存",
                          "优等品", "正品", "合格品", "小计", "色号", "尺码", "抛光砖 800x", "仿古砖 800x",
                          "编号:P 陶然建材订优A/"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // Code P1: 13 5 1 = 19 on both sides; the product 抛光砖 adds P2's 7; the report 仿古砖's 2.
    QVERIFY2(text.contains("合计： 13 5 1 19 13 5 1 19"), qPrintable(text));
    QVERIFY(text.contains("抛光砖800x 合计： 20 5 1 26 20 5 1 26"));
    QVERIFY(text.contains("仿古砖800x 合计： 0 2 0 2 0 2 0 2"));
    QVERIFY(text.contains("总计： 20 7 1 28 20 7 1 28"));
    QVERIFY(!text.contains("制表："));
}

void TestReportLayouts::monthReportColumns()
{
    auto rows = stockRows();
    // This single row shows the column order: 10 0 0 10 last, 4 0 2 6 in, 3 0 0 3 out, then 11 0 2
    // 13 closing. With one row, the grand total equals it.
    addStock(*rows, "P1", "抛光砖", "A", {10, 0, 0}, {4, 0, 2}, {3, 0, 0});
    const auto layout = ReportLayouts::create("TprnProdStkMon", rows, "产品库存月报表", texts("统计日期:2025-03-01--2025-03-31"));
    const QString text = flat(pdf(*layout));
    for (const char *s : {"本期进仓", "本期出仓", "统计日期:2025-03-01--2025-03-31"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY2(text.contains("总计： 10 0 0 10 4 0 2 6 3 0 0 3 11 0 2 13"), qPrintable(text));
}

void TestReportLayouts::continuedPageNamesTheProduct()
{
    auto rows = stockRows();
    // Sixty P1 colours of one unit each, A00 to A59, plus one P9 row push the report past one
    // page.
    for (int i = 0; i < 60; ++i)
        addStock(*rows, "P1", "抛光砖", qPrintable(QStringLiteral("A%1").arg(i, 2, 10, QChar('0'))), {1, 0, 0}, {0, 0, 0}, {0, 0, 0});
    addStock(*rows, "P9", "釉面砖", "Z", {1, 0, 0}, {0, 0, 0}, {0, 0, 0});
    const auto layout = ReportLayouts::create("TprnProdStkDay1", rows, "产品库存日报表", texts("报表日期:2025-03-31"));
    int pages = 0;
    // The call only writes the PDF and counts its pages. Each page is then read back by number
    // from the same path.
    pdf(*layout, &pages);
    QVERIFY(pages >= 2);
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    const QString second = flat(PdfText::text(path, 2, 2, true));
    QVERIFY2(second.startsWith(QStringLiteral("抛光砖 800x")), qPrintable(second.left(80)));
    QVERIFY(second.contains(QStringLiteral("第2页")));
    // On the last page, 61 rows of one first-grade unit each with no movement give 61 on both
    // sides.
    QVERIFY(flat(PdfText::text(path, pages, pages, true)).contains(QStringLiteral("总计： 61 0 0 61 61 0 0 61")));
}

// Rows are grouped by PRODKINDNM. Each row holds two texts, then the fifteen numbers in the order
// of nums.
void TestReportLayouts::summaryByKind()
{
    auto rows = std::make_shared<RowList>();
    rows->addField("PRODKINDNM", "PRODKINDNM");
    rows->addField("TRADEMARK", "TRADEMARK");
    const QStringList nums = {"LASTQTY", "INFQTY", "INSQTY", "INTQTY", "InTtl", "OUTFQTY", "OUTSQTY", "OUTTQTY", "OutTtl", "NOWQTY",
                              "FOURTHQTY", "WASTEQTY", "CHANGEQTY", "DEGRADEQTY", "OTHQTY"};
    for (const QString &n : nums)
        rows->addField(n, n, 8, true);
    // The single 仿古砖 row is its own sub-total, and its closing of -1 is printed as it stands.
    rows->addRow({"仿古砖", "釉面砖P9", 0, 0, 8, 0, 8, 0, 9, 0, 9, -1, 0, 0, 0, 8, 0});
    rows->addRow({"抛光砖", "釉面砖P11", 0, 6, 0, 0, 6, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0});
    rows->addRow({"抛光砖", "釉面砖P7", 140, 30, 0, 0, 30, 5, 0, 4, 9, 161, 3, 5, 4, 0, 0});
    const auto layout = ReportLayouts::create("TqrpProdSumMon", rows, "产品库存汇总月报表", texts("统计日期:2025-03-01--2025-03-31"));
    QCOMPARE(layout->report().orientation, QPageLayout::Landscape);
    const QString text = flat(pdf(*layout));
    for (const char *s : {"本月进仓", "正常出仓", "本月结存", "次品数", "破损数", "换烂砖", "降级", "对调砖", "优等", "第1页",
                          "打印时间："})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY2(text.contains("产品小计： 0 0 8 0 8 0 9 0 9 -1 0 0 0 8 0"), qPrintable(text));
    // The two 抛光砖 rows add up: INFQTY 6 + 30 = 36 and NOWQTY 6 + 161 = 167. Adding 仿古砖 gives the
    // total INSQTY 8, InTtl 44, OutTtl 18 and NOWQTY 167 - 1 = 166.
    QVERIFY(text.contains("产品小计： 140 36 0 0 36 5 0 4 9 167 3 5 4 0 0"));
    QVERIFY(text.contains("总计： 140 36 8 0 44 5 9 4 18 166 3 5 4 8 0"));
    QVERIFY(!text.contains("制表："));
}

void TestReportLayouts::noRowsPrintTopLinesAndZeroTotals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("totals");
    // With no rows, each total line has one zero per numeric footer column: 8 for the day layout,
    // 16 for the month and 15 for the summary.
    QTest::newRow("day") << "TprnProdStkDay1" << "总计： 0 0 0 0 0 0 0 0";
    QTest::newRow("month") << "TprnProdStkMon" << "总计： 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    QTest::newRow("summary") << "TqrpProdSumMon" << "总计： 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
}

void TestReportLayouts::noRowsPrintTopLinesAndZeroTotals()
{
    QFETCH(QString, layout);
    QFETCH(QString, totals);
    auto rows = stockRows();
    const auto l = ReportLayouts::create(layout, rows, "某报表", texts("统计日期:2025-03-01--2025-03-31"));
    int pages = 0;
    const QString text = flat(pdf(*l, &pages));
    // An empty report still fills one page with its heading, date line, unit and page number.
    QCOMPARE(pages, 1);
    for (const char *s : {"某报表", "do.dorivo", "统计日期:2025-03-01--2025-03-31", "单位：箱", "第1页"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY2(text.contains(totals), qPrintable(text));
}

void TestReportLayouts::spreadsheetOfTheBands()
{
    auto rows = stockRows();
    addStock(*rows, "P1", "抛光砖", "A", {10, 5, 0}, {0, 0, 0}, {0, 0, 0});
    const auto layout = ReportLayouts::create("TprnProdStkDay1", rows, "产品库存日报表", texts("报表日期:2025-03-31"));
    Sheet sheet;
    layout->report().toSheet(sheet);
    QStringList col1;
    // Sheet rows and columns count from 1.
    for (int r = 1; r <= sheet.maxRow(); ++r)
        col1 << sheet.text(r, 1);
    QVERIFY2(col1.contains("产品库存日报表"), qPrintable(col1.join('|')));
    QVERIFY(col1.contains("抛光砖  800x800"));
    // indexOf is zero-based and gives -1 when the text is missing, so adding 1 yields the sheet
    // row, or 0, which the next check rejects.
    const int footer = int(col1.indexOf("合计：")) + 1;
    QVERIFY(footer > 0);
    // Footer figures are written as numbers. Column 3 holds the first grade's opening 10, and
    // column 6 holds the opening total 10 + 5 + 0 = 15.
    QCOMPARE(sheet.kind(footer, 3), Cell::Kind::Number);
    QCOMPARE(sheet.number(footer, 3), 10.0);
    QCOMPARE(sheet.number(footer, 6), 15.0);
    QString error;
    QVERIFY2(layout->report().saveXlsx(dir.filePath("r.xlsx"), &error), qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath("r.xlsx")).size() > 0);
}

void TestReportLayouts::previewPictures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("day") << "TprnProdStkDay1";
    QTest::newRow("month") << "TprnProdStkMon";
    QTest::newRow("summary") << "TqrpProdSumMon";
}

// One page of each layout in its preview at 1366x768, to be looked at.
void TestReportLayouts::previewPictures()
{
    QFETCH(QString, layout);
    ReportRows rows;
    // The summary layout needs its kind and trademark fields, so it gets its own rows. The other
    // layouts use stock rows with a long name and two order notes.
    if (layout == QLatin1String("TqrpProdSumMon")) {
        auto r = std::make_shared<RowList>();
        r->addField("PRODKINDNM", "PRODKINDNM");
        r->addField("TRADEMARK", "TRADEMARK");
        for (const char *n : {"LASTQTY", "INFQTY", "INSQTY", "INTQTY", "InTtl", "OUTFQTY", "OUTSQTY", "OUTTQTY", "OutTtl", "NOWQTY",
                              "FOURTHQTY", "WASTEQTY", "CHANGEQTY", "DEGRADEQTY", "OTHQTY"})
            r->addField(n, n, 8, true);
        r->addRow({"仿古砖", "釉面砖P9", 0, 0, 8, 0, 8, 0, 9, 0, 9, -1, 0, 0, 0, 8, 0});
        r->addRow({"抛光砖", "金刚石大理石瓷砖", 140, 30, 0, 0, 30, 5, 0, 4, 9, 161, 3, 5, 4, 0, 0});
        rows = r;
    } else {
        auto r = stockRows();
        addStock(*r, "P1001", "金刚石大理石瓷砖", "A", {120, 35, 6}, {40, 0, 2}, {18, 5, 0}, "    陶然建材订优A/1:20    散客订正B/1:3");
        addStock(*r, "P1001", "金刚石大理石瓷砖", "B", {3, 0, 1}, {0, 0, 0}, {0, 0, 0}, "    陶然建材订优A/1:20    散客订正B/1:3");
        addStock(*r, "P1002", "金刚石大理石瓷砖", "A", {7, 0, 0}, {0, 0, 0}, {2, 0, 0});
        rows = r;
    }
    auto l = ReportLayouts::create(layout, rows, "报表", texts("统计日期:2025-03-01--2025-03-31"));
    ReportPreview preview(std::move(l), "报表");
    preview.showNormal();
    preview.resize(1366, 768);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // fitToWidth and then processEvents let the preview lay out the page before the page count and
    // the screenshot.
    preview.previewWidget()->fitToWidth();
    QApplication::processEvents();
    QCOMPARE(preview.pageCount(), 1);
    SaveScreenshot(&preview, QStringLiteral("report-layout-") + layout);
}

QTEST_MAIN(TestReportLayouts)
#include "tst_reportlayouts.moc"
