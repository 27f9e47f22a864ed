#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

class LookupFilter;
class QAbstractItemModel;
class QKeyEvent;
class QLineEdit;
class QTableView;

// The drop-down list of a look-up: the records matching what was typed, best first,
// sized to its content (at most kMaxRows rows, columns as wide as their text) and placed
// under its field, above it when the screen ends below. Up/Down choose, Enter takes the
// chosen record (the first one unless moved), Esc closes and asks the field to restore
// what it held.
class LookupPopup : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 15;

    // anchor: the field the list drops from; it keeps the keyboard and hands its keys
    // to handleKey() while the list is shown.
    explicit LookupPopup(QWidget *anchor);

    // The source list, its shown columns (column, title) and the filter built over it.
    void setSource(QAbstractItemModel *source, const QList<QPair<int, QString>> &columns, const LookupFilter *filter);
    // Shows the list filtered by text; with no text the record in currentRow is chosen.
    void open(const QString &text, int currentRow);
    void setFilterText(const QString &text);
    // Whether the typed text is shown in the list's own line (a field that cannot be typed into).
    void setShowsTypedText(bool on);

    QString filterText() const { return m_text; }
    // Rows of the source list now shown, in order.
    const QList<int> &matches() const { return m_matches; }
    int chosenRow() const; // source row, -1 when nothing matches
    QTableView *table() const { return m_table; }

    // Keys while the list is shown: navigation, Enter, Esc and - when the text is kept
    // here - typing and Backspace. Returns whether the key was used.
    bool handleKey(QKeyEvent *event);
    // Closes without taking or restoring anything.
    void dismiss();

signals:
    void taken(int sourceRow);
    void cancelled();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void fitColumns();
    void place();
    bool take();

    QWidget *m_anchor;
    QLineEdit *m_typed;
    QTableView *m_table;
    class MatchModel *m_model;
    const LookupFilter *m_filter = nullptr;
    QList<int> m_matches;
    QString m_text;
    bool m_done = false;
};
