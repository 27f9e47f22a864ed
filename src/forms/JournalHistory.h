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

    // What a document window's "单据历史" does: shows the history of the document it
    // holds, or says that it holds none (an empty number). The dialog closes itself away.
    static JournalHistory *showFor(const QSqlDatabase &db, const QString &kind, const QString &billNo, QWidget *parent);

    int rowCount() const;
    QTableWidget *grid() const { return m_grid; }

private:
    QTableWidget *m_grid;
};
