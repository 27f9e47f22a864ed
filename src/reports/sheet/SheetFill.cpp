/*
 * Lays a report's rows out on a Sheet as a printable table. prepare writes the title in row 1 and
 * the sub-titles in rows 3 and 4. fill then adds column headings at the heading row, one framed
 * cell per visible field for each data row, and an optional SUM/AVERAGE totals row. It then
 * applies saved widths and scale and appends the bottom lines after the last used row. Callers run
 * prepare before fill: fill restyles the title cell prepare wrote, and moves its sub-title texts.
 * The FillResult tells the viewer where each part landed.
 */
#include "SheetFill.h"

#include "GbkText.h"
#include "Rows.h"
#include "Sheet.h"

#include <QList>
#include <cmath>

namespace SheetFill {

// Converts points to pixels at 96 dpi, rounded to nearest: 12 points gives 12 * 96 / 72 = 16.
int fontHeight(int fontSize) { return int(std::lround(fontSize * 96.0 / 72.0)); }

int rowHeight(const F1BookInputs &in)
{
    // With no explicit RowHeight, a 12-point font gives 16 * 22 = 352.
    return in.RowHeight > 0 ? in.RowHeight : fontHeight(in.FontSize) * 22;
}

int headingRow(const F1BookInputs &in)
{
    // An explicit StartRow wins; otherwise the headings go below the sub-title rows, in row 4, or
    // in row 5 when the second sub-title occupies row 4.
    return in.StartRow > 0 ? in.StartRow : in.SubTitle2.isEmpty() ? 4 : 5;
}

// Allows one microsecond per cell, so 1,000,000 rows of 31 fields estimate 31 seconds, the point
// where the viewer starts asking.
int estimateSeconds(qint64 rows, qint64 fields)
{
    // bench_sheet measures 0.2-0.4 microseconds per cell with totals; 1 leaves room for
    // slower machines.
    return int(std::llround(double(rows) * double(fields) * 0.000001));
}

void prepare(Sheet &sheet, const F1BookInputs &in)
{
    // Page header is emptied and the footer set from PageFooter, whose &-codes the printer expands
    // per page.
    sheet.setDefaultFont(QStringLiteral("宋体"), in.FontSize);
    sheet.pageSetup().header.clear();
    sheet.pageSetup().footer = QString::fromUtf8(PageFooter);
    sheet.title = in.SheetTitle;
    sheet.setText(1, 1, in.SheetTitle);
    // Style 0 is the sheet default; the left-aligned copy is added as a new style so style 0 keeps
    // its alignment.
    CellStyle left = sheet.style(0);
    left.align = HAlign::Left;
    const int leftStyle = sheet.addStyle(left);
    sheet.setText(3, 1, QStringLiteral("　　") + in.SubTitle, leftStyle);
    sheet.setRowHeight(3, rowHeight(in));
    if (!in.SubTitle2.isEmpty())
        sheet.setText(4, 1, QStringLiteral("　　") + in.SubTitle2, leftStyle);
}

// Only text cells are moved; same-column and non-text moves do nothing, so empty sub-title rows
// stay untouched.
static void moveCell(Sheet &sheet, int row, int from, int to)
{
    if (from == to || sheet.kind(row, from) != Cell::Kind::Text)
        return;
    sheet.setText(row, to, sheet.text(row, from), sheet.cellStyle(row, from));
    sheet.clearCell(row, from);
}

FillResult fill(Sheet &sheet, const F1BookInputs &in, const F1BookSettings::Entry *settings,
                bool largerBottomLine, const std::function<void(int)> &progress)
{
    FillResult res;
    const Rows *rows = in.Rows;
    // Rows are read by field index, so fields[k] maps sheet column 2 + k back to its source field.
    QList<int> fields; // visible fields, in field order
    if (rows)
        for (int f = 0; f < rows->fieldCount(); ++f)
            if (rows->fields()[f].visible)
                fields.append(f);
    // A null Rows or one with no visible field ends here with filled false and only the notice at
    // row 5, column 2.
    if (fields.isEmpty()) {
        sheet.setText(5, 2, QString::fromUtf8(NoContentText));
        return res;
    }
    const int rh = rowHeight(in), fh = fontHeight(in.FontSize);
    const int h = headingRow(in);
    const int n = rows->rowCount();
    const CellStyle base = sheet.style(0);

    // Columns from column 2; column 1 and the one after the last are margins.
    CellStyle heading = base;
    heading.fontName = QStringLiteral("黑体");
    heading.bold = true;
    heading.align = HAlign::Center;
    heading.borders = BorderAll;
    const int headingStyle = sheet.addStyle(heading);
    for (int k = 0; k < fields.size(); ++k) {
        const RowField &f = rows->fields()[fields[k]];
        const int col = 2 + k;
        // Width follows the wider of the field's own width and its label's GBK length, scaled by
        // the font: width 10, label 8, font height 16 gives 10 * 16 * 21 = 3360.
        sheet.setColumnWidth(col, std::max(f.width, gbkLength(f.label)) * fh * 21);
        if (in.ShowHeaderRow)
            sheet.setText(h, col, f.label, headingStyle);
    }
    // With three visible fields the data spans columns 2 to 4, so lastFieldCol is 4 and marginCol
    // 5.
    res.lastFieldCol = 1 + int(fields.size());
    res.marginCol = res.lastFieldCol + 1;
    if (in.ShowHeaderRow) {
        // Repeats the row above the headings and the heading row on every printed page.
        sheet.setPrintTitles(QStringLiteral("A%1:IV%2").arg(h - 1).arg(h));
        sheet.setRowHeight(h, int(std::lround(1.2 * rh)));
        res.headingRow = h;
    }
    // Without a heading row the data starts in the heading row itself.
    res.firstDataRow = in.ShowHeaderRow ? h + 1 : h;

    sheet.setRowHeight(1, int(std::lround(1.5 * rh)));
    // Restyles the title from the style prepare gave cell (1,1), enlarged by 5 points and centred
    // across every column up to the right margin.
    CellStyle title = sheet.style(sheet.cellStyle(1, 1));
    title.fontSize = in.FontSize + 5;
    title.align = HAlign::CenterAcross;
    const int titleStyle = sheet.addStyle(title);
    for (int c = 1; c <= res.marginCol; ++c)
        sheet.setCellStyle(1, c, titleStyle);
    sheet.setColumnWidth(1, 500);
    sheet.setColumnWidth(res.marginCol, 500);

    // One style per column (and a variant without the top line for blanked repeats).
    QList<int> cellStyle, openTopStyle;
    for (int f : fields) {
        const RowField &fd = rows->fields()[f];
        CellStyle s = base;
        s.borders = BorderAll;
        s.align = fd.alignment & Qt::AlignRight ? HAlign::Right
                : fd.alignment & Qt::AlignHCenter ? HAlign::Center : HAlign::Left;
        // Non-numeric fields get an empty number format; numeric ones with no format fall back to
        // General.
        s.numberFormat = fd.numeric ? (fd.format.isEmpty() ? QStringLiteral("General") : fd.format) : QString();
        cellStyle.append(sheet.addStyle(s));
        // The open-top variant lets a blanked repeat visually join the cell above it.
        s.borders = BorderAll & ~BorderTop;
        openTopStyle.append(sheet.addStyle(s));
    }
    // Holds the last differing text per column for TagBlankRepeats; it is only updated when the
    // text changes.
    QList<QString> previous(fields.size());
    for (int i = 0; i < n; ++i) {
        const int r = res.firstDataRow + i;
        sheet.setRowHeight(r, rh);
        for (int k = 0; k < fields.size(); ++k) {
            const RowField &fd = rows->fields()[fields[k]];
            const int col = 2 + k;
            const QVariant v = rows->value(i, fields[k]);
            // Numeric fields never take part in blanking: null gives an empty text cell, a value
            // that won't convert to double is kept as text, the rest become numbers.
            if (fd.numeric) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (v.isNull() || !ok)
                    sheet.setText(r, col, v.isNull() ? QString() : v.toString(), cellStyle[k]);
                else
                    sheet.setNumber(r, col, d, cellStyle[k]);
                continue;
            }
            QString text = v.isNull() ? QString() : v.toString();
            if (fd.tag == TagBlankRepeats) {
                // The first data row is always written, even when it equals the empty initial
                // entry.
                if (i > 0 && text == previous[k]) {
                    sheet.setText(r, col, QString(), openTopStyle[k]);
                    continue;
                }
                previous[k] = text;
            }
            sheet.setText(r, col, text, cellStyle[k]);
        }
        // Reports rows done as 1..n; the viewer's bar is sized at 1.1 * n, so it stays short of
        // full during the fill.
        if (progress)
            progress(i + 1);
    }
    // With no rows this is firstDataRow - 1, below the first data row.
    res.lastDataRow = res.firstDataRow + n - 1;

    bool totals = false;
    for (int f : fields)
        totals = totals || rows->fields()[f].tag == TagSum || rows->fields()[f].tag == TagAverage;
    if (totals) {
        // The totals row sits right under the last data row, or in firstDataRow itself when there
        // are no rows.
        res.totalsRow = res.lastDataRow + 1;
        for (int k = 0; k < fields.size(); ++k) {
            const RowField &fd = rows->fields()[fields[k]];
            if (fd.tag != TagSum && fd.tag != TagAverage)
                continue;
            const int col = 2 + k;
            CellStyle s = sheet.style(cellStyle[k]);
            // Totals formatted 0.00 get thousands separators; any other format is kept.
            if (s.numberFormat == QLatin1String("0.00"))
                s.numberFormat = QStringLiteral("#,##0.00");
            const int style = sheet.addStyle(s);
            if (n == 0) {
                // An empty range would reach back into the headings: the total is plainly 0.
                sheet.setNumber(res.totalsRow, col, 0, style);
                continue;
            }
            const QString letter = Sheet::columnName(col);
            // For a column named X over rows 6 to 105 this writes SUM(X6:X105) or
            // AVERAGE(X6:X105).
            sheet.setFormula(res.totalsRow, col,
                             QStringLiteral("%1(%2%3:%2%4)").arg(fd.tag == TagSum ? QStringLiteral("SUM") : QStringLiteral("AVERAGE"),
                                                               letter).arg(res.firstDataRow).arg(res.lastDataRow),
                             style);
        }
    }

    // Saved widths replace the computed ones, falling back to each column's current width; the
    // saved print scale goes into the result for the viewer to apply.
    if (settings) {
        for (int c = 1; c <= res.marginCol; ++c)
            sheet.setColumnWidth(c, settings->widths.value(c, sheet.columnWidth(c)));
        res.printScale = settings->printScale;
    }

    if (totals) {
        // Zero-width columns are hidden, so the first and last visible columns are searched to
        // place the totals label and frame on what is shown.
        int first = 1;
        while (first < res.marginCol && sheet.columnWidth(first) == 0)
            ++first;
        int last = res.lastFieldCol;
        while (last > first && sheet.columnWidth(last) == 0)
            --last;
        // Sub-titles move with the label so they are not lost in a hidden column 1.
        moveCell(sheet, 3, 1, first);
        moveCell(sheet, 4, 1, first);
        const int t = res.totalsRow;
        // The label carries the data-row count n and overwrites whatever column first held.
        sheet.setText(t, first, QStringLiteral("合计： %1项").arg(n));
        for (int c = first; c <= last; ++c) {
            // Each totals cell keeps its own number format but gets full borders and the base
            // font, so the column fonts do not carry over.
            CellStyle s = sheet.style(sheet.cellStyle(t, c));
            s.borders = BorderAll;
            s.fontName = base.fontName;
            s.fontSize = base.fontSize;
            sheet.setCellStyle(t, c, sheet.addStyle(s));
        }
        sheet.setRowHeight(t, int(std::lround(1.1 * rh)));
    }

    sheet.selectCell(1, 1);

    // Bottom lines start after the last used row, so they follow the totals row when there is one.
    const int b = sheet.maxRow() + 1;
    CellStyle bottom = base;
    bottom.align = HAlign::Left;
    // The style is added before the size increase, so the second bottom line keeps the base size
    // while the first may be 2 points larger.
    const int bottomStyle = sheet.addStyle(bottom);
    if (largerBottomLine)
        bottom.fontSize += 2;
    if (!in.BottomLine.isEmpty())
        sheet.setText(b, 1, QStringLiteral("　") + in.BottomLine, sheet.addStyle(bottom));
    // The row is sized and recorded as bottomRow even when BottomLine is empty.
    sheet.setRowHeight(b, int(std::lround(1.3 * rh)));
    res.bottomRow = b;
    if (!in.BottomLine2.isEmpty()) {
        sheet.setText(b + 1, 1, QStringLiteral("　") + in.BottomLine2, bottomStyle);
        sheet.setRowHeight(b + 1, rh);
        res.bottomRow = b + 1;
    }
    res.filled = true;
    return res;
}

} // namespace SheetFill
