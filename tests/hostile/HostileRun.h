#pragma once

#include "TableSnapshot.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class MsgBoxSpy;
class QWidget;
class BillGrid;
class DictGrid;
class QTableView;

// Types a corpus into every field of one window, each value followed by the window's own
// action, and collects what went wrong: a message carrying the driver's text (the value
// reached the database unchecked) and rows changed outside the tables the action writes.
// A crash ends the test program, which fails the test.
class HostileRun
{
public:
    HostileRun(QString window, QWidget *root, QList<QSqlDatabase> databases, std::shared_ptr<MsgBoxSpy> spy);

    // Brings the window to where a value is typed (a new bill, the edit state); called
    // before every value, so it must do nothing when the window is there already.
    std::function<void()> begin = [] {};
    // The window's own action after a value: save, post, query.
    std::function<void()> commit = [] {};
    // Gives up what is being typed (an unsaved bill), so that begin() starts afresh.
    std::function<void()> abandon = [] {};
    // Tables the action may write (upper case).
    QSet<QString> mayChange;
    // Fields not to type into (by name), with no reason needed beyond the caller's.
    QStringList skip;

    // Every typable field the walker finds once begin() has run.
    void typeIntoFields(const QStringList &values);
    // Every editable column of a bill's line grid, one value per line: newLine() adds a
    // line the save accepts (false when the bill is full); the bill is saved after
    // linesPerSave accepted lines, so that every accepted value reaches the database.
    void typeIntoGrid(BillGrid *grid, const QStringList &fields, const std::function<bool()> &newLine,
                      int linesPerSave, const QStringList &values);
    // Every editable, shown column of a table, each value typed into the row that row()
    // names after begin() (-1: none to type into) and followed by commit().
    void typeIntoTable(QTableView *grid, const std::function<int()> &row, const QStringList &values);
    // Every editable column of a dictionary grid, on its first row.
    void typeIntoDictGrid(DictGrid *grid, const QStringList &values);

    qint64 typed = 0;
    QStringList faults;
    QStringList fieldsTyped;

    // Driver wording that must never reach an operator for typed input.
    static bool carriesDriverText(const QString &message);

private:
    void afterValue(const QString &field, const QString &value);
    void checkTables(const QString &field, const QList<TableSnapshot> &before);
    QList<TableSnapshot> snapshots() const;

    QString m_window;
    QPointer<QWidget> m_root;
    QList<QSqlDatabase> m_dbs;
    std::shared_ptr<MsgBoxSpy> m_spy;
    QElapsedTimer m_clock;
};
