#pragma once

#include <QWidget>

class QToolButton;
class DictGrid;

// Record navigator over a dictionary grid: first, last, insert, delete, confirm (write
// the current row), cancel (give up the current row's changes), refresh.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DBNavigator(DictGrid *grid, QWidget *parent = nullptr);

    QToolButton *button(const QString &name) const; // nbFirst ... nbRefresh

signals:
    void refreshRequested();
};
