#pragma once

#include <QStyledItemDelegate>

// Cells of the lists and dictionaries. A cell of one line of text is laid out once and
// drawn from that layout; the style lays the same text out three times (its size, the
// elided text, the drawing), which made painting a grid of names cost more than reading
// its rows. Check boxes, icons, several lines, text wider than its cell and open editors
// take the style's own way.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
