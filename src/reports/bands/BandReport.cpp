/*
 * Renders a banded report to a printer, a PDF file or a spreadsheet. BandLayout turns the rows
 * into an ordered list of bands: group headers, detail rows, group footers with running totals and
 * the closing summary. It then cuts that list into pages by height. print draws, page by page, the
 * page header, the title on page one only, the column headings, the bands and the footer,
 * measuring everything in points. toSheet walks the same band list into spreadsheet rows. savePdf
 * and preview both go through print, so every output uses one layout.
 */
#include "BandReport.h"

#include "NumberFormat.h"
#include "Rows.h"
#include "Sheet.h"
#include "SheetFiles.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Points per millimetre, 72/25.4 ≈ 2.835; a 20 mm column is about 56.7 pt wide.
constexpr double kPtPerMm = 72.0 / 25.4;

QFont bandFont(int size, bool bold)
{
    QFont f;
    // Several families are listed so the font can fall back when the first is not installed.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(size); // painter units are points
    f.setBold(bold);
    return f;
}

// Lines with the same row number print side by side.
QList<QList<const BandLine *>> printedLines(const QList<BandLine> &lines)
{
    QList<QList<const BandLine *>> out;
    for (const BandLine &l : lines) {
        // Only neighbouring lines sharing a non-negative row join into one printed line. Row
        // numbers 0,0,1,-1,-1 give the groups [0,0], [1], [-1], [-1].
        if (l.row >= 0 && !out.isEmpty() && out.last().first()->row == l.row)
            out.last().append(&l);
        else
            out.append({&l});
    }
    return out;
}

double linesHeight(const QList<BandLine> &lines)
{
    double h = 0;
    for (const auto &pl : printedLines(lines)) {
        int size = 0;
        for (const BandLine *l : pl)
            size = std::max(size, l->fontSize);
        // Each printed line is 1.6 times its largest font size high, so a 10 pt line takes 16 pt.
        h += size * 1.6;
    }
    return h;
}

} // namespace

// The report laid out as bands, then cut into pages.
class BandLayout
{
public:
    // row is the source row index: for a footer the last row of its group, for the summary bands
    // n-1. level is the group level of a header or footer, and totals is filled only for footers
    // and summary bands.
    struct Band {
        enum Kind { GroupHeader, Detail, GroupFooter, Summary, SummaryLines } kind;
        int row = -1;
        int level = 0;
        BandTotals totals;
    };
    // firstRow is the first row index any band on the page refers to, or -1; it feeds the
    // page-header context.
    struct Page { QList<Band> bands; int firstRow = -1; };

    explicit BandLayout(const BandReport &r) : m_r(r) {}

    double detailHeight() const { return m_r.rowHeightMm * kPtPerMm; }
    double headingHeight() const
    {
        bool grouped = false;
        for (const BandColumn &c : m_r.columns)
            grouped = grouped || !c.group.isEmpty();
        // Grouped headings take two detail rows, with the group name above and the column heading
        // below.
        return detailHeight() * (grouped ? 2 : 1);
    }
    double height(const Band &b) const
    {
        switch (b.kind) {
        case Band::Detail: return detailHeight();
        case Band::SummaryLines: return linesHeight(m_r.summaryLines);
        default: return detailHeight() * 1.2;
        }
    }

    QList<Band> bands() const
    {
        QList<Band> out;
        const Rows *rows = m_r.rows;
        // Without rows n is 0, so no detail or footer bands are made, but summary bands still
        // appear with row -1.
        const int n = rows ? rows->rowCount() : 0;
        const int levels = int(m_r.groups.size());
        // open holds one running total per group level. Every detail row adds into all of them and
        // into grand, and a level's total is reset when that level closes.
        QList<BandTotals> open(levels);
        BandTotals grand;
        QList<int> keyField;
        for (const BandGroup &g : m_r.groups)
            keyField.append(rows ? rows->indexOf(g.field) : -1);
        // Closes levels from the innermost out to level, so nested footers come inner first. A
        // level without footerLabel is reset without a band.
        auto closeFrom = [&](int level, int lastRow) {
            for (int l = levels - 1; l >= level; --l) {
                if (m_r.groups[l].footerLabel)
                    out.append({Band::GroupFooter, lastRow, l, open[l]});
                open[l] = BandTotals();
            }
        };
        for (int i = 0; i < n; ++i) {
            // changed is the outermost level whose key differs from the previous row, or levels
            // when none does. The first row opens every level. With groups on region then
            // customer, a change of customer only gives changed = 1: the customer footer closes, a
            // customer header opens, and the region stays open.
            int changed = i == 0 ? 0 : levels;
            for (int l = 0; i > 0 && l < levels; ++l)
                if (rows->value(i, keyField[l]) != rows->value(i - 1, keyField[l])) {
                    changed = l;
                    break;
                }
            if (i > 0)
                closeFrom(changed, i - 1);
            for (int l = changed; l < levels; ++l)
                if (m_r.groups[l].header)
                    out.append({Band::GroupHeader, i, l, {}});
            out.append({Band::Detail, i, 0, {}});
            for (const BandColumn &c : m_r.columns) {
                if (!c.sum)
                    continue;
                const double v = m_r.value(c, i).toDouble();
                const QString key = c.field.toUpper();
                for (BandTotals &t : open)
                    t.sums[key] += v;
                grand.sums[key] += v;
            }
            // hiddenSums adds fields that have no column into every total, taking the raw row
            // value by field name.
            for (const QString &f : m_r.hiddenSums) {
                const double v = rows->value(i, f).toDouble();
                for (BandTotals &t : open)
                    t.sums[f.toUpper()] += v;
                grand.sums[f.toUpper()] += v;
            }
            for (BandTotals &t : open)
                ++t.count;
            ++grand.count;
        }
        // With no rows no footers are emitted.
        if (n > 0)
            closeFrom(0, n - 1);
        if (m_r.summaryLabel)
            out.append({Band::Summary, n - 1, 0, grand});
        if (!m_r.summaryLines.isEmpty())
            out.append({Band::SummaryLines, n - 1, 0, grand});
        return out;
    }

    QList<Page> pages(double pageHeight) const
    {
        // 18 pt is reserved for the footer, which print draws 16 pt high.
        const double footer = m_r.pageFooter ? 18 : 0;
        const double frame = linesHeight(m_r.pageHeader) + headingHeight() + footer;
        QList<Page> pages{Page{}};
        // Only the first page loses room to the title band, as print draws it only on page one.
        double room = pageHeight - frame - linesHeight(m_r.titleBand);
        const QList<Band> all = bands();
        for (int i = 0; i < all.size(); ++i) {
            double need = height(all[i]);
            // A group header stays with the row under it.
            if (all[i].kind == Band::GroupHeader && i + 1 < all.size())
                need += height(all[i + 1]);
            // A band never starts a new page when the current page is empty, so a band taller than
            // a page still lands on one page.
            if (need > room && !pages.last().bands.isEmpty()) {
                pages.append(Page{});
                room = pageHeight - frame;
            }
            if (pages.last().firstRow < 0 && all[i].row >= 0)
                pages.last().firstRow = all[i].row;
            pages.last().bands.append(all[i]);
            // Only the band's own height is taken off; the following band was counted only for the
            // break test.
            room -= height(all[i]);
        }
        return pages;
    }

private:
    const BandReport &m_r;
};

QString BandReport::gradeText(const QVariant &code)
{
    // Codes 10, 20 and 30 map to fixed single characters, and any other code prints as its own
    // text.
    switch (code.toInt()) {
    case 10: return QStringLiteral("优");
    case 20: return QStringLiteral("正");
    case 30: return QStringLiteral("合");
    default: return code.toString();
    }
}

QPageSize BandReport::customSize(double widthMm, double heightMm)
{
    // The size is matched exactly and named by its dimensions, e.g. "210 x 140 mm".
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                     QStringLiteral("%1 x %2 mm").arg(widthMm).arg(heightMm), QPageSize::ExactMatch);
}

QVariant BandReport::value(const BandColumn &column, int row) const
{
    // A compute function replaces the field lookup; it sees the row with page 0 and no totals.
    if (column.compute)
        return column.compute(BandContext{rows, row, 0, nullptr});
    return rows ? rows->value(row, rows->indexOf(column.field)) : QVariant();
}

QString BandReport::cellText(const BandColumn &column, const QVariant &value) const
{
    if (column.grade)
        return gradeText(value);
    // Grade columns skip the number mask.
    return NumberFormat::formatValue(value, column.mask);
}

int BandReport::print(QPrinter *printer) const
{
    printer->setPageSize(pageSize);
    printer->setPageOrientation(orientation);
    // Size, orientation and margins are set before paintRectPoints is read, because pagination
    // uses that rectangle's height.
    printer->setPageMargins(marginsMm, QPageLayout::Millimeter);
    printer->setDocName(title);
    const QRectF area = printer->pageLayout().paintRectPoints();
    const BandLayout layout(*this);
    const auto pages = layout.pages(area.height());

    QPainter p;
    if (!p.begin(printer))
        return 0;
    const double dpi = printer->resolution();
    const QDateTime now = QDateTime::currentDateTime();
    const double width = area.width();
    // xs holds each column's left edge in points, plus one last entry for the right edge, so
    // column c spans xs[c] to xs[c+1].
    QList<double> xs{0};
    for (const BandColumn &c : columns)
        xs.append(xs.last() + c.widthMm * kPtPerMm);
    const double rowH = layout.detailHeight();
    const QPen thin(Qt::black, 0.5);

    auto drawLines = [&](const QList<BandLine> &lines, double &y, const BandContext &ctx) {
        for (const auto &pl : printedLines(lines)) {
            int size = 0;
            for (const BandLine *l : pl) {
                size = std::max(size, l->fontSize);
                p.setFont(bandFont(l->fontSize, l->bold));
                const QString text = l->dynamic ? l->dynamic(ctx) : l->text;
                p.drawText(QRectF(0, y, width, l->fontSize * 1.6), int(l->align | Qt::AlignVCenter), text);
            }
            y += size * 1.6;
        }
    };
    auto cell = [&](int c, double y, const QString &text, Qt::Alignment align, double h) {
        // Text is inset 2 pt on each side and kept to one line.
        p.drawText(QRectF(xs[c] + 2, y, xs[c + 1] - xs[c] - 4, h), int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    };
    auto totalsRow = [&](double y, const QString &label, const BandTotals &t) {
        const double h = rowH * 1.2;
        p.setPen(thin);
        p.drawLine(QPointF(0, y), QPointF(xs.last(), y));
        p.setFont(bandFont(detailFontSize, true));
        // firstValue is the first column with a sum or total, or the column count if none has one.
        // The label gets the width to the left of that column, but never less than 40 pt.
        int firstValue = int(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].sum || columns[c].total) {
                firstValue = c;
                break;
            }
        // A long label (a product name and its size before "合计：") is set smaller
        // rather than cut off.
        const QRectF room(2, y, std::max(xs[firstValue] - 4, 40.0), h);
        // Shrinks one pixel size at a time, down to 5, until the label fits or the limit is
        // reached.
        for (int size = detailFontSize; size > 4 && QFontMetricsF(p.font()).horizontalAdvance(label) > room.width(); --size)
            p.setFont(bandFont(size, true));
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        // Restores the full bold size for the values after any shrinking of the label.
        p.setFont(bandFont(detailFontSize, true));
        for (int c = 0; c < columns.size(); ++c) {
            const BandColumn &col = columns[c];
            // A total function takes precedence over the column's plain sum.
            if (col.total)
                cell(c, y, cellText(col, col.total(t)), col.align, h);
            else if (col.sum)
                cell(c, y, cellText(col, t.sum(col.field)), col.align, h);
        }
    };

    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        p.resetTransform();
        // Scaling by dpi/72 lets every coordinate be given in points; at 1200 dpi a point is about
        // 16.7 device pixels.
        p.scale(dpi / 72.0, dpi / 72.0);
        p.setPen(Qt::black);
        // The page-header context points at the page's first row and has no totals.
        const BandContext pageCtx{rows, pages[i].firstRow, i + 1, nullptr};
        double y = 0;
        drawLines(pageHeader, y, pageCtx);
        if (i == 0)
            drawLines(titleBand, y, pageCtx);

        // Column headings, with a group heading over the columns that share one.
        const double hh = layout.headingHeight();
        p.setFont(bandFont(detailFontSize, true));
        p.setPen(thin);
        for (int c = 0; c < columns.size(); ++c) {
            const BandColumn &col = columns[c];
            if (col.group.isEmpty()) {
                p.drawRect(QRectF(xs[c], y, xs[c + 1] - xs[c], hh));
                cell(c, y, col.heading, Qt::AlignCenter, hh);
                continue;
            }
            // A grouped column puts its heading in the lower row. The group box is drawn once, at
            // the first column of a run with that group, and spans the whole run.
            p.drawRect(QRectF(xs[c], y + rowH, xs[c + 1] - xs[c], rowH));
            cell(c, y + rowH, col.heading, Qt::AlignCenter, rowH);
            if (c == 0 || columns[c - 1].group != col.group) {
                int last = c;
                while (last + 1 < columns.size() && columns[last + 1].group == col.group)
                    ++last;
                const QRectF box(xs[c], y, xs[last + 1] - xs[c], rowH);
                p.drawRect(box);
                p.drawText(box, Qt::AlignCenter, col.group);
            }
        }
        y += hh;

        for (const BandLayout::Band &b : pages[i].bands) {
            const BandContext ctx{rows, b.row, i + 1, &b.totals};
            switch (b.kind) {
            case BandLayout::Band::GroupHeader:
                p.setFont(bandFont(detailFontSize, true));
                p.drawText(QRectF(2, y, width - 4, rowH * 1.2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           groups[b.level].header(ctx));
                break;
            case BandLayout::Band::Detail:
                p.setFont(bandFont(detailFontSize, false));
                for (int c = 0; c < columns.size(); ++c)
                    cell(c, y, cellText(columns[c], value(columns[c], b.row)), columns[c].align, rowH);
                break;
            case BandLayout::Band::GroupFooter:
                totalsRow(y, groups[b.level].footerLabel(ctx), b.totals);
                break;
            case BandLayout::Band::Summary:
                totalsRow(y, summaryLabel(ctx), b.totals);
                break;
            case BandLayout::Band::SummaryLines: {
                double ly = y;
                drawLines(summaryLines, ly, ctx);
                break;
            }
            }
            // y advances by the same band height that pagination used, so drawn pages match the
            // computed breaks.
            y += layout.height(b);
        }

        if (pageFooter) {
            // The footer sits 16 pt above the bottom of the paint area, wherever the bands ended.
            const double fy = area.height() - 16;
            p.setFont(bandFont(9, false));
            p.drawLine(QPointF(0, fy), QPointF(width, fy));
            const QRectF box(0, fy, width, 16);
            if (!preparedBy.isEmpty())
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("制表：") + preparedBy);
            p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                       QStringLiteral("打印时间：") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("第%1页").arg(i + 1));
        }
    }
    p.end();
    // Returns the number of pages drawn.
    return int(pages.size());
}

bool BandReport::savePdf(const QString &path, QString *error) const
{
    // print renders into the temporary path that saveVia passes in; the save counts as successful
    // only if at least one page was drawn.
    return SheetFiles::saveVia(path, error, [this](const QString &tmp) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tmp);
        return print(&printer) > 0;
    });
}

void BandReport::toSheet(Sheet &sheet) const
{
    sheet.title = title;
    sheet.pageSetup().pageSize = pageSize;
    sheet.pageSetup().orientation = orientation;
    CellStyle plain;
    plain.fontSize = 10;
    const int sPlain = sheet.addStyle(plain);
    CellStyle boldStyle = plain;
    boldStyle.bold = true;
    const int sBold = sheet.addStyle(boldStyle);
    CellStyle head = boldStyle;
    head.align = HAlign::Center;
    head.borders = BorderAll;
    const int sHead = sheet.addStyle(head);
    // One style per column for the rows and one for its totals: the column's mask.
    QList<int> sCell, sTotal;
    for (const BandColumn &c : columns) {
        CellStyle cs = plain;
        cs.borders = BorderAll;
        // Right alignment wins over centre, and anything else is left.
        cs.align = c.align & Qt::AlignRight ? HAlign::Right : c.align & Qt::AlignHCenter ? HAlign::Center : HAlign::Left;
        cs.numberFormat = c.mask;
        sCell << sheet.addStyle(cs);
        cs.bold = true;
        sTotal << sheet.addStyle(cs);
    }

    int row = 1;
    // Header and title lines see the first row, or -1 when there are none, on page 1.
    const BandContext first{rows, rows && rows->rowCount() > 0 ? 0 : -1, 1, nullptr};
    auto lines = [&](const QList<BandLine> &list, const BandContext &ctx) {
        for (const auto &pl : printedLines(list)) {
            QStringList parts;
            bool bold = false;
            for (const BandLine *l : pl) {
                parts << (l->dynamic ? l->dynamic(ctx) : l->text);
                bold = bold || l->bold;
            }
            // Empty parts are dropped and the rest are joined with four spaces into column 1. The
            // row still advances when nothing is left, which keeps blank lines.
            parts.removeAll(QString());
            if (!parts.isEmpty())
                sheet.setText(row, 1, parts.join(QStringLiteral("    ")), bold ? sBold : sPlain);
            ++row;
        }
    };
    lines(pageHeader, first);
    lines(titleBand, first);

    bool grouped = false;
    for (const BandColumn &c : columns)
        grouped = grouped || !c.group.isEmpty();
    for (int c = 0; c < columns.size(); ++c) {
        const BandColumn &col = columns[c];
        // Width in character units, one per 2.2 mm and at least 4, scaled by 256; 22 mm gives 10 ×
        // 256 = 2560.
        sheet.setColumnWidth(c + 1, int(std::max(4.0, col.widthMm / 2.2) * 256));
        if (grouped && !col.group.isEmpty()) {
            // Only the first column of a run holds the group text; the rest get empty
            // heading-styled cells so the borders continue.
            if (c == 0 || columns[c - 1].group != col.group)
                sheet.setText(row, c + 1, col.group, sHead);
            else
                sheet.setText(row, c + 1, QString(), sHead);
            sheet.setText(row + 1, c + 1, col.heading, sHead);
        } else {
            sheet.setText(row, c + 1, col.heading, sHead);
            if (grouped)
                sheet.setText(row + 1, c + 1, QString(), sHead);
        }
    }
    row += grouped ? 2 : 1;

    auto totalsRow = [&](const QString &label, const BandTotals &t) {
        sheet.setText(row, 1, label, sBold);
        for (int c = 0; c < columns.size(); ++c) {
            const BandColumn &col = columns[c];
            if (!col.sum && !col.total)
                continue;
            // Totals are written as number cells in the column's bold style.
            const QVariant v = col.total ? col.total(t) : QVariant(t.sum(col.field));
            sheet.setNumber(row, c + 1, v.toDouble(), sTotal[c]);
        }
        ++row;
    };
    const BandLayout layout(*this);
    for (const BandLayout::Band &b : layout.bands()) {
        const BandContext ctx{rows, b.row, 1, &b.totals};
        switch (b.kind) {
        case BandLayout::Band::GroupHeader:
            sheet.setText(row++, 1, groups[b.level].header(ctx), sBold);
            break;
        case BandLayout::Band::Detail:
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant v = value(columns[c], b.row);
                bool isNumber = false;
                const double d = v.toDouble(&isNumber);
                // A value becomes a number cell only if it converts to a number and is not a
                // string. Numeric-looking strings and grade codes stay text.
                const bool number = !columns[c].grade && isNumber && v.typeId() != QMetaType::QString;
                if (number)
                    sheet.setNumber(row, c + 1, d, sCell[c]);
                else
                    sheet.setText(row, c + 1, cellText(columns[c], v), sCell[c]);
            }
            ++row;
            break;
        case BandLayout::Band::GroupFooter:
            totalsRow(groups[b.level].footerLabel(ctx), b.totals);
            break;
        case BandLayout::Band::Summary:
            totalsRow(summaryLabel(ctx), b.totals);
            break;
        case BandLayout::Band::SummaryLines:
            lines(summaryLines, ctx);
            break;
        }
    }
    if (!preparedBy.isEmpty())
        sheet.setText(row + 1, 1, QStringLiteral("制表：") + preparedBy, sPlain);
}

bool BandReport::saveXlsx(const QString &path, QString *error) const
{
    Sheet sheet;
    toSheet(sheet);
    return SheetFiles::writeXlsx(sheet, path, error);
}

void BandReport::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(pageSize);
    printer.setPageOrientation(orientation);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    dialog.setWindowState(Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { print(p); });
    dialog.exec();
}
