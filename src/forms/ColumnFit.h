#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QTableView;

// Column widths of a result grid that is filled anew by every query. The first result
// that has text in a column sizes it to its title and the rows on screen; later results
// keep that width (or the one the user dragged) and only widen a column of figures
// (amounts, dates, numbers) whose figures would be cut, also for rows that come into
// view as the grid scrolls. Text wider than its column is elided; its tooltip shows it
// whole.
//
// Widths come from the characters' advances, not from laying out every cell through the
// delegate: sizing a list of bills that way cost more than reading it.
class ColumnFit : public QObject
{
    Q_OBJECT
public:
    explicit ColumnFit(QTableView *view);

    // After the grid's model holds a new result and its shown columns are set.
    void fit();
    // Forget every width: the next fit() sizes the shown columns again.
    void reset();

    // Width in pixels the grid's font needs for text (the cell's margins not included).
    int textWidth(const QString &text) const;
    static bool isFigure(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Column {
        int width = 0;       // 0: not sized yet (no text seen)
        bool figures = false; // its cells held figures when it was sized
    };
    QString keyOf(int column) const;
    int cellRoom(int width) const;
    // exact: after a new result (the grid forgot its widths); otherwise only widens, so a
    // column the window widened for its footer stays so.
    void measureRows(bool exact);
    void scheduleWiden();
    void apply(int column, int width);

    QTableView *m_view;
    QHash<QString, Column> m_columns; // by column title
    QPointer<QAbstractItemModel> m_watched;
    QFont m_font;
    mutable QHash<char16_t, qreal> m_advance;
    bool m_applying = false;
    bool m_userResizing = false;
    bool m_widenPending = false;
};
