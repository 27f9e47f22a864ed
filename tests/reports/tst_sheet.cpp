/*
 * Qt Test cases for the Sheet cell model and for SheetFill, which lays a RowList out on a Sheet.
 * The first slots drive Sheet directly: column letters, number masks, formula recalculation and
 * range sorting. The rest go through fillGoods, which runs SheetFill::prepare before
 * SheetFill::fill. They then check which rows hold the title, sub-titles, headings, data, totals
 * and bottom lines, along with their styles, heights, widths and print setup. Each data-driven
 * slot takes its cases from the matching _data slot, one newRow per case.
 */
#include "NumberFormat.h"
#include "SampleRows.h"
#include "Sheet.h"
#include "SheetFill.h"

#include <QtTest>

class TestSheet : public QObject
{
    Q_OBJECT
private slots:
    void columnNames_data();
    void columnNames();
    void numberFormats_data();
    void numberFormats();
    void formulasFollowChanges();
    void sortByKeys();

    void fillCells();
    void fillLayouts_data();
    void fillLayouts();
    void blankRepeats();
    void savedWidthsMoveSubTitle();
    void totalsPastColumnZ();
    void badInput();
};

void TestSheet::columnNames_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // Column letters count in bijective base 26 with no zero digit, so 26 is Z and 27 rolls over
    // to AA.
    QTest::newRow("A") << 1 << "A";
    QTest::newRow("Z") << 26 << "Z";
    QTest::newRow("AA") << 27 << "AA";
    QTest::newRow("AZ") << 52 << "AZ";
    QTest::newRow("BA") << 53 << "BA";
    // 702 = 26 * 26 + 26 is the last two-letter name and 703 the first three-letter one.
    QTest::newRow("ZZ") << 702 << "ZZ";
    QTest::newRow("AAA") << 703 << "AAA";
}

void TestSheet::columnNames()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(Sheet::columnName(column), name);
    // The round trip appends a row number, so parseCellName must split letters from digits and map
    // the letters back to the same column.
    int r = 0, c = 0;
    QVERIFY(Sheet::parseCellName(name + "12", &r, &c));
    QCOMPARE(c, column);
    QCOMPARE(r, 12);
}

void TestSheet::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("money") << 1234.5 << "#,##0.00" << "1,234.50";
    QTest::newRow("boxes rounded") << 1234.5 << "#,##0" << "1,235";
    QTest::newRow("negative grouped") << -1234567.891 << "#,##0.00" << "-1,234,567.89";
    // A value that rounds to zero must not keep its minus sign.
    QTest::newRow("no minus zero") << -0.001 << "0.00" << "0.00";
    // 2.675 is stored as slightly less than 2.675 in binary, yet the expected text rounds it up,
    // so the formatter must not truncate the stored value.
    QTest::newRow("binary half") << 2.675 << "0.00" << "2.68";
    // The percent sign multiplies by 100 before applying the decimals: 0.125 becomes 12.5%.
    QTest::newRow("percent") << 0.125 << "0.0%" << "12.5%";
    QTest::newRow("general fraction") << 12.5 << "General" << "12.5";
    // An empty mask behaves like General and prints 1e6 in full, without an exponent.
    QTest::newRow("general integer") << 1e6 << "" << "1000000";
}

void TestSheet::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::format(value, mask), text);
}

void TestSheet::formulasFollowChanges()
{
    Sheet s;
    s.setNumber(1, 2, 1);
    s.setNumber(2, 2, 2);
    s.setText(3, 2, "x"); // text is not counted
    // The function name is matched without regard to case, and the leading '=' in the next formula
    // is optional.
    s.setFormula(4, 2, "Sum(B1:B3)");
    s.setFormula(5, 2, "=AVERAGE(B1:B3)");
    // Column C is empty, so the average has nothing to divide by and yields an error text instead
    // of a number.
    s.setFormula(6, 2, "AVERAGE(C1:C3)");
    s.setFormula(7, 2, "SUM(B4:B5)");  // uses the results above it
    QCOMPARE(s.number(4, 2), 3.0);
    QCOMPARE(s.number(5, 2), 1.5);
    QCOMPARE(s.text(6, 2), QString("#DIV/0!"));
    // B7 sums the formula results 3 and 1.5; after B2 becomes 10 both inputs recalculate to 11 and
    // 5.5, giving 16.5.
    QCOMPARE(s.number(7, 2), 4.5);
    s.setNumber(2, 2, 10);
    QCOMPARE(s.number(4, 2), 11.0);
    QCOMPARE(s.number(7, 2), 16.5);
    s.setFormula(8, 2, "MEDIAN(B1:B2)");
    // A function the sheet does not know yields #NAME? as text.
    QCOMPARE(s.text(8, 2), QString("#NAME?"));
}

void TestSheet::sortByKeys()
{
    Sheet s;
    const QList<QVariantList> rows{{"b", 2}, {"a", 2}, {"c", 1}, {"", 5}};
    for (int i = 0; i < rows.size(); ++i) {
        s.setText(i + 1, 1, rows[i][0].toString());
        s.setNumber(i + 1, 2, rows[i][1].toDouble());
    }
    s.setText(10, 1, "outside");
    // The range covers rows 1 to 4 and columns 1 to 2; keys are column 2 descending, then column 1
    // ascending. The rows become ("", 5), (a, 2), (b, 2), (c, 1).
    s.sort({1, 1, 4, 2}, {{2, false}, {1, true}});
    // The empty name sorts first here only because its number 5 is the largest, so the four texts
    // join to "abc".
    QCOMPARE(s.text(1, 1) + s.text(2, 1) + s.text(3, 1) + s.text(4, 1), QString("abc"));
    QCOMPARE(s.number(1, 2), 5.0); // the empty name goes with its number
    QCOMPARE(s.number(4, 2), 1.0);
    // Sorting on column 1 alone, ascending, puts a, b and c in rows 1 to 3.
    s.sort({1, 1, 4, 2}, {{1, true}});
    QCOMPARE(s.text(1, 1), QString("a"));
    QCOMPARE(s.kind(4, 1), Cell::Kind::Empty); // empty cells stay last
    QCOMPARE(s.text(10, 1), QString("outside"));
}

// Points the inputs at the rows, then prepares and fills in that order; a null settings pointer
// means no saved widths or scale.
static FillResult fillGoods(Sheet &s, F1BookInputs &in, const RowList &rows,
                            const F1BookSettings::Entry *settings = nullptr)
{
    in.Rows = &rows;
    SheetFill::prepare(s, in);
    return SheetFill::fill(s, in, settings);
}

void TestSheet::fillCells()
{
    const RowList rows = SampleRows::goods(3);
    Sheet s;
    F1BookInputs in;
    in.SheetTitle = "销售日报";
    in.SubTitle = "日期：2026-12-11";
    in.BottomLine = "打印人：张三";
    in.BottomLine2 = "审核：";
    const FillResult r = fillGoods(s, in, rows);
    // Row heights are checked as multiples of this base, 16 * 22 = 352, rounded: 1.5 * 352 = 528
    // for the title.
    const int rh = 16 * 22;

    QCOMPARE(s.text(1, 1), QString("销售日报"));
    QCOMPARE(s.style(s.cellStyle(1, 1)).align, HAlign::CenterAcross);
    QCOMPARE(s.style(s.cellStyle(1, 1)).fontSize, 17);
    QCOMPARE(s.rowHeight(1), qRound(1.5 * rh));
    // The sub-title is indented with two full-width spaces and placed in row 3.
    QCOMPARE(s.text(3, 1), QString("　　日期：2026-12-11"));
    QCOMPARE(s.rowHeight(3), rh);

    // Headings in row 4, data from row 5, from column 2.
    QCOMPARE(r.headingRow, 4);
    QCOMPARE(s.text(4, 2), QString("产品名称"));
    const CellStyle &head = s.style(s.cellStyle(4, 3));
    QVERIFY(head.bold);
    QCOMPARE(head.fontName, QString("黑体"));
    QCOMPARE(head.borders, quint8(BorderAll));
    QCOMPARE(s.rowHeight(4), qRound(1.2 * rh));
    // Rows 3 to 4, the sub-title and the headings, repeat on every printed page; the title row
    // does not.
    QCOMPARE(s.pageSetup().titleRowFirst, 3);
    QCOMPARE(s.pageSetup().titleRowLast, 4);
    // The footer uses the standard page codes for date, time, page number and page count.
    QCOMPARE(s.pageSetup().footer, QString("打印时间：&D &T  第&P页/共&N页"));

    // Width = max(display width, label bytes) x font height x 21; margins 500.
    QCOMPARE(s.columnWidth(2), 8 * 16 * 21);
    QCOMPARE(s.columnWidth(3), 6 * 16 * 21);
    QCOMPARE(s.columnWidth(4), 12 * 16 * 21);
    // Columns 1 and 5 are the narrow margins on each side of the data columns 2 to 4; marginCol
    // reports the right one.
    QCOMPARE(s.columnWidth(1), 500);
    QCOMPARE(s.columnWidth(5), 500);
    QCOMPARE(r.marginCol, 5);

    QCOMPARE(s.text(5, 2), QString("瓷砖0"));
    QCOMPARE(s.kind(5, 3), Cell::Kind::Number);
    QCOMPARE(s.number(7, 3), 4.5);
    // The stored number keeps full precision, while its text follows the column mask with two
    // decimals.
    QCOMPARE(s.text(7, 3), QString("4.50"));
    QCOMPARE(s.style(s.cellStyle(6, 4)).align, HAlign::Right);
    QCOMPARE(s.rowHeight(6), rh);

    // Totals: formulas, "0.00" widened to "#,##0.00", the count in the first shown column.
    QCOMPARE(r.totalsRow, 8);
    QCOMPARE(s.formula(8, 3), QString("SUM(C5:C7)"));
    QCOMPARE(s.formula(8, 4), QString("AVERAGE(D5:D7)"));
    QCOMPARE(s.number(8, 3), 9.0);
    QCOMPARE(s.number(8, 4), 20.0);
    QCOMPARE(s.style(s.cellStyle(8, 3)).numberFormat, QString("#,##0.00"));
    // The totals label goes in column 1, the first shown column, and counts the data rows.
    QCOMPARE(s.text(8, 1), QString("合计： 3项"));
    QCOMPARE(s.style(s.cellStyle(8, 2)).borders, quint8(BorderAll));
    // 1.1 * 352 = 387.2, which rounds to 387.
    QCOMPARE(s.rowHeight(8), qRound(1.1 * rh));

    // Bottom lines take a single full-width space of indent and sit right below the totals; 1.3 *
    // 352 = 457.6 rounds to 458.
    QCOMPARE(s.text(9, 1), QString("　打印人：张三"));
    QCOMPARE(s.rowHeight(9), qRound(1.3 * rh));
    QCOMPARE(s.text(10, 1), QString("　审核："));
    QCOMPARE(r.bottomRow, 10);
}

void TestSheet::fillLayouts_data()
{
    QTest::addColumn<bool>("subTitle2");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstData");
    QTest::addColumn<int>("totalsRow");
    QTest::addColumn<int>("subTitleCol"); // where the sub-title ends up

    // Without tagged fields nothing is summed, so no totals row is made and totalsRow is 0.
    QTest::newRow("one text column, no tags") << false << true << false << 2 << 5 << 0 << 1;
    // The second sub-title takes row 4, pushing headings to row 5 and data to 6; two rows put the
    // totals at 8.
    QTest::newRow("second sub-title moves headings") << true << true << true << 2 << 6 << 8 << 1;
    // Without headings, data starts right after the sub-title in row 4 and the totals follow at 6.
    QTest::newRow("no heading row") << false << false << true << 2 << 4 << 6 << 1;
    // With no data rows the totals row takes the place of the first data row.
    QTest::newRow("no rows") << false << true << true << 0 << 5 << 5 << 1;
}

void TestSheet::fillLayouts()
{
    QFETCH(bool, subTitle2);
    QFETCH(bool, header);
    QFETCH(bool, tagged);
    QFETCH(int, rows);
    QFETCH(int, firstData);
    QFETCH(int, totalsRow);
    QFETCH(int, subTitleCol);

    RowList data = SampleRows::goods(rows);
    // Dropping the last two fields and clearing NAME's tag leaves one untagged text column.
    if (!tagged) {
        data.fields().removeLast();
        data.fields().removeLast();
        data.field("NAME").tag = 0;
    }
    Sheet s;
    F1BookInputs in;
    in.SubTitle = "甲";
    in.SubTitle2 = subTitle2 ? "乙" : "";
    in.ShowHeaderRow = header;
    const FillResult r = fillGoods(s, in, data);
    QCOMPARE(r.firstDataRow, firstData);
    QCOMPARE(r.totalsRow, totalsRow);
    QCOMPARE(s.text(3, subTitleCol), QString("　　甲"));
    if (subTitle2)
        QCOMPARE(s.text(4, subTitleCol), QString("　　乙"));
    if (header)
        QCOMPARE(s.text(firstData - 1, 2), QString("产品名称"));
    else
        QCOMPARE(s.pageSetup().titleRowFirst, 0);
    if (totalsRow) {
        QCOMPARE(s.text(totalsRow, 1), QString("合计： %1项").arg(rows));
        if (rows == 0) { // an empty totals row with 0, not a sum reaching into the headings
            QCOMPARE(s.kind(totalsRow, 3), Cell::Kind::Number);
            QCOMPARE(s.text(totalsRow, 3), QString("0.00"));
        }
    } else {
        // The row after the data must stay empty when there are no totals.
        QCOMPARE(s.kind(firstData + rows, 1), Cell::Kind::Empty);
    }
}

void TestSheet::blankRepeats()
{
    RowList data;
    // Only the KIND column is tagged to blank a value equal to the one in the row directly above.
    data.addField("KIND", "类别", 6, false, TagBlankRepeats);
    data.addField("NAME", "名称", 6);
    for (const char *k : {"地砖", "地砖", "墙砖", "地砖"})
        data.addRow({QString::fromUtf8(k), "x"});
    Sheet s;
    F1BookInputs in;
    fillGoods(s, in, data);
    QCOMPARE(s.text(5, 2), QString("地砖"));
    // A blanked repeat keeps every border but the top one, so it reads as one block with the row
    // above.
    QCOMPARE(s.kind(6, 2), Cell::Kind::Empty);
    QCOMPARE(s.style(s.cellStyle(6, 2)).borders, quint8(BorderAll & ~BorderTop));
    QCOMPARE(s.text(7, 2), QString("墙砖"));
    QCOMPARE(s.text(8, 2), QString("地砖"));
    // Row 8 repeats row 5's value, but row 7 differs, so it is shown in full.
    QCOMPARE(s.style(s.cellStyle(8, 2)).borders, quint8(BorderAll));
    QCOMPARE(s.text(6, 3), QString("x")); // untagged repeats stay
}

void TestSheet::savedWidthsMoveSubTitle()
{
    const RowList data = SampleRows::goods(2);
    Sheet s;
    F1BookInputs in;
    in.SubTitle = "甲";
    in.SubTitle2 = "乙";
    F1BookSettings::Entry saved;
    // Column 1 is saved with width 0 and column 3 with 4000; the saved print scale passes through
    // to the result.
    saved.widths = {{1, 0}, {3, 4000}};
    saved.printScale = 130;
    const FillResult r = fillGoods(s, in, data, &saved);
    QCOMPARE(r.printScale, 130);
    QCOMPARE(s.columnWidth(3), 4000);
    QCOMPARE(s.columnWidth(2), 8 * 16 * 21); // not saved: keeps its width
    // With column 1 hidden at width 0, the sub-titles and the totals label move to column 2.
    QCOMPARE(s.kind(3, 1), Cell::Kind::Empty);
    QCOMPARE(s.text(3, 2), QString("　　甲"));
    QCOMPARE(s.text(4, 2), QString("　　乙"));
    QCOMPARE(s.text(r.totalsRow, 2), QString("合计： 2项"));
}

void TestSheet::totalsPastColumnZ()
{
    const RowList data = SampleRows::wide(30, 2);
    Sheet s;
    F1BookInputs in;
    const FillResult r = fillGoods(s, in, data);
    // Field 30 sits in column 31 = AE.
    QCOMPARE(s.formula(r.totalsRow, 31), QString("SUM(AE5:AE6)"));
    QCOMPARE(s.number(r.totalsRow, 31), 29.0 + 30.0);
    // Column 27 is the first two-letter column, AA.
    QCOMPARE(s.formula(r.totalsRow, 27), QString("SUM(AA5:AA6)"));
}

void TestSheet::badInput()
{
    { // no fields at all, and fields that are all hidden
        RowList none;
        Sheet s;
        F1BookInputs in;
        // No field or no visible field leaves the sheet unfilled, with a notice in row 5, column
        // 2.
        QVERIFY(!fillGoods(s, in, none).filled);
        QCOMPARE(s.text(5, 2), QString("表格没有内容，请关闭退出。"));
        RowList hidden = SampleRows::goods(1);
        for (RowField &f : hidden.fields())
            f.visible = false;
        Sheet s2;
        QVERIFY(!fillGoods(s2, in, hidden).filled);
        QCOMPARE(s2.text(5, 2), QString("表格没有内容，请关闭退出。"));
    }
    { // NULL values and a text of 10 000 characters
        RowList data = SampleRows::goods(0);
        const QString longText(10000, QChar(u'砖'));
        // A null value makes an empty cell that still has all its borders and is left out of sums
        // and averages.
        data.addRow({QVariant(), QVariant(), 5.0});
        data.addRow({longText, 2.0, QVariant()});
        Sheet s;
        F1BookInputs in;
        const FillResult r = fillGoods(s, in, data);
        QCOMPARE(s.kind(5, 3), Cell::Kind::Empty);
        QCOMPARE(s.style(s.cellStyle(5, 3)).borders, quint8(BorderAll));
        QCOMPARE(s.text(6, 2), longText);
        // The sum only sees the 2.0 of the second row in column 3, and the average in column 4
        // only sees the 5.0 of the first row.
        QCOMPARE(s.number(r.totalsRow, 3), 2.0);
        QCOMPARE(s.number(r.totalsRow, 4), 5.0); // the average skips the empty cell
    }
}

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
