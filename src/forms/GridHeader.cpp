/*
 * For a vertical header, the size hint is the larger of the content sizes of the first and last
 * visual sections, skipping hidden sections; horizontal headers keep Qt's hint.
 */
#include "GridHeader.h"

GridHeader::GridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
}

QSize GridHeader::sizeHint() const
{
    if (orientation() != Qt::Vertical)
        return QHeaderView::sizeHint();
    QSize hint(0, 0);
    for (const int section : {logicalIndex(0), logicalIndex(count() - 1)})
        if (section >= 0 && !isSectionHidden(section))
            hint = hint.expandedTo(sectionSizeFromContents(section));
    return hint;
}
