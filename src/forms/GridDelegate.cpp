/*
 * Paints grid cells, drawing a single line of plain text from one QTextLayout. oneLineOfText
 * decides whether a cell takes this path, and layOut builds one unwrapped line and returns its
 * natural width. paint sends every other cell, and any text too wide for its cell, to the style's
 * CE_ItemViewItem. Otherwise it lets the style draw the background, selection and focus with the
 * text removed, and then draws the laid-out line itself.
 */
#include "GridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

bool oneLineOfText(const QStyleOptionViewItem &opt)
{
    using F = QStyleOptionViewItem;
    // A cell qualifies only when it has display text and no check box or icon, is not being
    // edited, runs left to right, and contains no newline or line separator.
    return (opt.features & F::HasDisplay) && !(opt.features & (F::HasCheckIndicator | F::HasDecoration))
        && !(opt.state & QStyle::State_Editing) && opt.direction == Qt::LeftToRight && !opt.text.contains(u'\n')
        && !opt.text.contains(QChar::LineSeparator);
}

// One line of text laid out in width; the natural width of the text is returned.
qreal layOut(QTextLayout &layout, const QStyleOptionViewItem &opt, int width)
{
    QTextOption to;
    // ManualWrap keeps the text on one line whatever the width, so naturalTextWidth is the text's
    // full width and can be compared with the cell's width.
    to.setWrapMode(QTextOption::ManualWrap);
    to.setTextDirection(opt.direction);
    to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    layout.setTextOption(to);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line.naturalTextWidth();
}

} // namespace

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (!oneLineOfText(opt)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextLayout layout(opt.text, opt.font);
    const qreal natural = layOut(layout, opt, textRect.width());
    // For example, text 130 px wide in a 120 px text box goes to the style, which elides it.
    if (natural > textRect.width()) {
        // Elided or wrapped: rare enough to leave to the style.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    // Background, selection and focus frame as the style draws them, then the text.
    opt.text.clear();
    // With no text and no HasDisplay flag, the style draws only the background, the selection and
    // the focus frame.
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QTextLine line = layout.lineAt(0);
    const QSize size = QSizeF(natural, line.height()).toSize();
    // Only the vertical alignment is applied here. The horizontal alignment already sits in the
    // layout's text option, within a line as wide as textRect, so the layout is drawn at
    // textRect.x().
    const QRect placed = QStyle::alignedRect(opt.direction, opt.displayAlignment & Qt::AlignVertical_Mask, size, textRect);
    // A disabled cell uses the Disabled group and an enabled cell in an inactive window uses
    // Inactive. A selected cell takes the highlighted-text colour from that group.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}
