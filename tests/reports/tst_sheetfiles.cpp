/*
 * Writes filled sheets to xlsx and PDF through SheetFiles and reads the results back. The xlsx
 * parts are extracted with the unzip tool through PdfText::run and searched as XML text. PDFs are
 * read page by page through PdfText. The fill helper prepares a sheet as SheetFill is used
 * elsewhere, with a title, one sub-title and one bottom line. All output goes into m_dir, a
 * temporary folder shared by every slot of the test object.
 */
#include "PdfText.h"
#include "SampleRows.h"
#include "Sheet.h"
#include "SheetFiles.h"
#include "SheetFill.h"
#include "SheetPrinter.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSheetFiles : public QObject
{
    Q_OBJECT
private slots:
    void xlsxHoldsValuesFormulasWidths();
    void failedSaveKeepsExistingFile();
    void pdfRepeatsHeadingsOnEveryPage();
    void cleanFileNames_data();
    void cleanFileNames();

private:
    // Every file written by these slots lives here and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

static FillResult fill(Sheet &s, const RowList &rows, const QString &title)
{
    F1BookInputs in;
    in.SheetTitle = title;
    in.SubTitle = "日期：2026-12";
    in.BottomLine = "制表人：张三";
    in.Rows = &rows;
    SheetFill::prepare(s, in);
    return SheetFill::fill(s, in, nullptr);
}

void TestSheetFiles::xlsxHoldsValuesFormulasWidths()
{
    RowList rows = SampleRows::goods(3);
    const QString longText(10000, QChar(u'釉'));
    // A fourth data row moves the totals to row 9 and adds 0.25 to column C, giving 9 + 0.25 =
    // 9.25.
    rows.addRow({longText, 0.25, 7.0});
    Sheet s;
    // The brackets in the title must come through unchanged in the shared strings.
    const FillResult r = fill(s, rows, "销售[日报]");
    s.pageSetup().scale = 120;
    const QString path = m_dir.filePath("out.xlsx");
    QString error;
    QVERIFY2(SheetFiles::writeXlsx(s, path, &error), qPrintable(error));

    // Each part of the xlsx archive is read as text by running unzip -p on it.
    const QString sheet = PdfText::run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    const QString strings = PdfText::run("unzip", {"-p", path, "xl/sharedStrings.xml"});
    const QString workbook = PdfText::run("unzip", {"-p", path, "xl/workbook.xml"});
    const QString styles = PdfText::run("unzip", {"-p", path, "xl/styles.xml"});
    // A formula cell also carries its computed value, so readers that do not recalculate still
    // show 9.25.
    QVERIFY2(sheet.contains("<f>SUM(C5:C8)</f><v>9.25</v>"), qPrintable(sheet.left(3000)));
    QVERIFY(sheet.contains("<f>AVERAGE(D5:D8)</f>"));
    // A plain number cell holds the value without a formula; the regex skips whatever style
    // attributes it has.
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"C7\"[^>]*><v>4.5</v>")));
    // Column B: 8 characters x 16 x 21 / 256 = 10.5 wide; the margins 500 / 256.
    QVERIFY(sheet.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"11.\\d+\"")));
    QVERIFY(sheet.contains(QRegularExpression("<col min=\"1\" max=\"1\" width=\"2.\\d+\"")));
    QVERIFY(sheet.contains("scale=\"120\""));
    // The & of each page code is escaped as &amp; in XML, and &C puts the footer in the centre
    // section.
    QVERIFY(sheet.contains("<oddFooter>&amp;C打印时间：&amp;D &amp;T  第&amp;P页/共&amp;N页</oddFooter>"));
    // Row heights are stored in twentieths of a point: 528 / 20 = 26.4 for the title row.
    QVERIFY(sheet.contains(QRegularExpression("<row r=\"1\"[^>]*ht=\"26.4\"")));
    for (const QString &text : {QString("销售[日报]"), QString("产品名称"), QString("瓷砖0"), QString("合计： 4项"),
                                QString("　　日期：2026-12"), longText})
        QVERIFY2(strings.contains(text), qPrintable(text.left(20)));
    // The repeated rows 3 to 4 are written as the workbook's print-titles name.
    QVERIFY(workbook.contains("_xlnm.Print_Titles"));
    QVERIFY(workbook.contains("$3:$4"));
    QVERIFY(styles.contains("#,##0.00"));
    QVERIFY(styles.contains("黑体"));
    // The title's center-across alignment is written with its xlsx name, centerContinuous.
    QVERIFY(styles.contains("centerContinuous"));
    QCOMPARE(r.totalsRow, 9);
}

void TestSheetFiles::failedSaveKeepsExistingFile()
{
    Sheet s;
    s.setText(1, 1, "新");
    QString error;
    // The target is a folder: the file cannot be put in place.
    const QString folder = m_dir.filePath("taken.xlsx");
    // A subfolder inside the target folder shows afterwards that a failed save did not remove what
    // was already at that path.
    QVERIFY(QDir().mkpath(folder + "/inside"));
    QVERIFY(!SheetFiles::writeXlsx(s, folder, &error));
    QVERIFY2(error.contains("taken.xlsx"), qPrintable(error));
    QVERIFY(QFileInfo(folder + "/inside").isDir());
    // A folder that does not exist.
    error.clear();
    QVERIFY(!SheetFiles::writePdf(s, m_dir.filePath("missing/out.pdf"), &error));
    QVERIFY(!error.isEmpty());
    // No temporary files are left behind.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".kbsave").size(), 0);
}

void TestSheetFiles::pdfRepeatsHeadingsOnEveryPage()
{
    // Two hundred rows are enough to need more than one page.
    const RowList rows = SampleRows::goods(200);
    Sheet s;
    fill(s, rows, "二百行报表");
    const QString path = m_dir.filePath("sheet.pdf");
    QString error;
    QVERIFY2(SheetFiles::writePdf(s, path, &error), qPrintable(error));
    const int pages = PdfText::pages(path);
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    // The last page must still carry the repeated headings, the footer's page count, the totals
    // and the bottom line.
    const QString last = PdfText::text(path, pages, pages);
    QVERIFY2(last.contains("产品名称"), qPrintable(last.left(500)));
    QVERIFY2(last.contains(QStringLiteral("共%1页").arg(pages)), qPrintable(last.right(200)));
    QVERIFY(last.contains("合计： 200项"));
    QVERIFY(last.contains("制表人：张三"));
    const QString first = PdfText::text(path, 1, 1);
    QVERIFY(first.contains("二百行报表"));
    QVERIFY(first.contains("第1页"));
    QVERIFY(!last.contains("二百行报表")); // the title row is not among the repeated rows

    // A larger print scale needs more pages.
    s.pageSetup().scale = 200;
    // A scale of 200 prints everything larger, so the same rows spill onto more pages.
    QVERIFY(SheetFiles::writePdf(s, path, &error));
    QVERIFY(PdfText::pages(path) > pages);
}

void TestSheetFiles::cleanFileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "销售日报" << "销售日报";
    QTest::newRow("slashes and colon") << "库存/日报: 12\\11" << "库存_日报_ 12_11";
    // The wildcards, quotes, angle brackets and the pipe are each replaced by an underscore, one
    // for one.
    QTest::newRow("wildcards and quotes") << "a*b?\"c\"<d>|e" << "a_b__c__d__e";
    // An empty title falls back to a fixed default name.
    QTest::newRow("empty") << "" << "报表";
    // Trailing dots are stripped.
    QTest::newRow("trailing dots") << "报表.." << "报表";
}

void TestSheetFiles::cleanFileNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(SheetFiles::cleanFileName(title), name);
}

QTEST_MAIN(TestSheetFiles)
#include "tst_sheetfiles.moc"
