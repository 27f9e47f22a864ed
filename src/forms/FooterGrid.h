#pragma once

#include <QHash>
#include <QTableView>

class QWidget;

// A grid with a footer row under its columns (totals, counts). The footer cells follow
// the columns when they are resized, moved, hidden or scrolled sideways.
class FooterGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FooterGrid(QWidget *parent = nullptr);

    void setFooterText(int column, const QString &text);
    QString footerText(int column) const { return m_footer.value(column); }
    void clearFooter();
    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }

    // The footer's place in the widget (for screenshots and tests of the layout).
    QRect footerCellRect(int column) const;
    QWidget *footerWidget() const { return m_footerWidget; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    friend class FooterRow;
    void placeFooter();
    int footerHeight() const;

    QWidget *m_footerWidget;
    QHash<int, QString> m_footer;
    bool m_footerVisible = true;
};
