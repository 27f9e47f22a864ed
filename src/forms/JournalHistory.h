#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QTableWidget;

// One document's own history from the journal of the database it lives in: when, who,
// at which workstation, what was done and what changed. Read only.
class JournalHistory : public QDialog
{
    Q_OBJECT
public:
    JournalHistory(const QSqlDatabase &db, const QString &kind, const QString &billNo, QWidget *parent = nullptr);

    int rowCount() const;
    QTableWidget *grid() const { return m_grid; }

private:
    QTableWidget *m_grid;
};
