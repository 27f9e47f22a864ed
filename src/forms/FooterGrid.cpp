/*
 * Adds a footer strip to a QTableView and widens columns so figures fit. FooterRow is a friend of
 * the grid: it reads the m_footer hash (column to text) and paints each text right-aligned within
 * that column's current header span. Header resizes and moves, and horizontal scrolling, repaint
 * the strip. updateGeometries sets the viewport margins and then calls placeFooter, which puts the
 * strip directly under the viewport. setModel queues fitFigures after model resets, row inserts
 * and layout changes, so dates and numbers are measured once the rows have arrived.
 */
#include "FooterGrid.h"

#include "GridDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

// The strip under the cells; it paints each footer text inside its column's span.
class FooterRow : public QWidget
{
public:
    explicit FooterRow(FooterGrid *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPalette pal = m_grid->palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QFont f = m_grid->font();
        f.setBold(true);
        p.setFont(f);
        const QHeaderView *h = m_grid->horizontalHeader();
        // Section positions are relative to the viewport, which starts after the row-number
        // header, so that header's width and the grid's frame are added. For example, a 40 px row
        // header, a 1 px frame and a section at viewport position 120 give a text box that starts
        // at x 161 and is 80 px wide, inset 3 px on each side.
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (auto it = m_grid->m_footer.cbegin(); it != m_grid->m_footer.cend(); ++it) {
            // Hidden columns and empty texts draw nothing. Cells start at y 1 so the separator
            // line drawn at the top stays visible.
            if (h->isSectionHidden(it.key()) || it.value().isEmpty())
                continue;
            const QRect cell(offset + h->sectionViewportPosition(it.key()) + m_grid->frameWidth(), 1,
                             h->sectionSize(it.key()), height() - 1);
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, it.value());
        }
    }

private:
    FooterGrid *m_grid;
};

FooterGrid::FooterGrid(QWidget *parent) : QTableView(parent), m_footerWidget(new FooterRow(this))
{
    setItemDelegate(new GridDelegate(this));
    // The strip has no link of its own to the header, so every change that shifts columns under it
    // must trigger a repaint.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footerWidget, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footerWidget, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footerWidget, qOverload<>(&QWidget::update));
}

int FooterGrid::footerHeight() const
{
    // The strip is the font's line height plus 8 px of padding. It is 0 when the footer is hidden,
    // so the bottom margin and the strip both collapse.
    return m_footerVisible ? fontMetrics().height() + 8 : 0;
}

void FooterGrid::setFooterText(int column, const QString &text)
{
    m_footer.insert(column, text);
    // The column is only ever widened, to the text's width plus 8 px. A column beyond the header's
    // count, for example before a model is set, is stored but not measured.
    const int needed = fontMetrics().horizontalAdvance(text) + 8;
    if (column >= 0 && column < horizontalHeader()->count() && horizontalHeader()->sectionSize(column) < needed)
        setColumnWidth(column, needed);
    m_footerWidget->update();
}

void FooterGrid::setModel(QAbstractItemModel *m)
{
    QTableView::setModel(m);
    if (!m)
        return;
    // After the rows arrive; a model filled row by row is measured once it settles.
    auto later = [this] { QMetaObject::invokeMethod(this, &FooterGrid::fitFigures, Qt::QueuedConnection); };
    connect(m, &QAbstractItemModel::modelReset, this, later);
    connect(m, &QAbstractItemModel::rowsInserted, this, later);
    connect(m, &QAbstractItemModel::layoutChanged, this, later);
    later();
}

void FooterGrid::fitFigures()
{
    // Matches signed numbers with optional thousands commas, a decimal part and a percent sign
    // (the Unicode minus included), or dates in year-month-day form with an optional time. Only
    // cells like these drive the width; other text keeps the current width.
    static const QRegularExpression figure(
        QStringLiteral("^[-+\\x{2212}]?[\\d,]*\\.?\\d+%?$|^\\d{2,4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    if (!model())
        return;
    const QFontMetrics fm(font());
    // The first rows show what the column holds; a list of thousands is not measured whole.
    const int rows = qMin(model()->rowCount(), 300);
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        int needed = 0;
        for (int r = 0; r < rows; ++r) {
            const QString text = model()->index(r, c).data().toString().trimmed();
            if (!text.isEmpty() && figure.match(text).hasMatch())
                needed = qMax(needed, fm.horizontalAdvance(text) + 10);
        }
        if (m_footer.contains(c))
            needed = qMax(needed, fm.horizontalAdvance(m_footer.value(c)) + 8);
        // Widths only grow, so a width the user set wider is kept.
        if (needed > columnWidth(c))
            setColumnWidth(c, needed);
    }
}

void FooterGrid::clearFooter()
{
    // Column widths set for earlier texts stay as they are.
    m_footer.clear();
    m_footerWidget->update();
}

void FooterGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footerWidget->setVisible(visible);
    // The geometries are rerun so the viewport gives up or takes back the footer's height.
    updateGeometries();
}

QRect FooterGrid::footerCellRect(int column) const
{
    const QHeaderView *h = horizontalHeader();
    const int offset = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const QRect strip = m_footerWidget->geometry();
    // This is the same arithmetic as paintEvent, shifted by the strip's own position so the
    // rectangle is in grid coordinates.
    return QRect(strip.left() + offset + h->sectionViewportPosition(column) + frameWidth(), strip.top(),
                 h->sectionSize(column), strip.height());
}

void FooterGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFooter();
}

void FooterGrid::updateGeometries()
{
    // The footer takes its height from the bottom of the viewport, above the scroll bar.
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, footerHeight());
    QTableView::updateGeometries();
    // The strip is placed after the base layout, because that layout can move the viewport.
    placeFooter();
}

void FooterGrid::placeFooter()
{
    const QRect vp = viewport()->geometry();
    // The strip spans the whole widget width from x 0 and starts one pixel past the viewport's
    // bottom, because QRect::bottom() is inclusive.
    m_footerWidget->setGeometry(0, vp.bottom() + 1, width(), footerHeight());
    m_footerWidget->update();
}
