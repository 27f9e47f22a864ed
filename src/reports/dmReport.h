#pragma once

#include "ReportCatalogue.h"

#include <QObject>
#include <QSqlDatabase>

class QThread;
class QWidget;

// The report data module, created with the report centre: runs a report's computation
// and keeps the rows the report centre shares (the stock ledger's, the daily sales sums).
// A computation runs on a connection of its own beside the window, so the window keeps
// painting; when it takes longer than half a second a progress window says so.
class TdmReport : public QObject
{
    Q_OBJECT
public:
    explicit TdmReport(QObject *parent = nullptr);
    ~TdmReport() override;

    // Computes the report. owner takes no input meanwhile and is the progress window's
    // parent. Throws DbError with the engine's text.
    ReportRows Run(const ReportEntry &entry, const ReportRequest &request, QWidget *owner);

    // The shared report datasets: the stock ledger rows of the last ledger run and the
    // daily sales sums.
    ReportRows qryProdStkDtl;
    ReportRows qrySellAmtDay;

    // How long a run goes before the progress window shows (milliseconds).
    int progressDelayMs = 500;
    // Whether the last run showed the progress window.
    bool progressShown() const { return m_progressShown; }

private:
    // The worker thread and its connection, kept for the data module's life so that a
    // run does not pay for a new connection (PostgreSQL starts a server process for it).
    QThread *m_thread = nullptr;
    QObject *m_inThread = nullptr;
    QSqlDatabase m_connection;  // used in the worker thread only
    QString m_connectionOf;     // the database it reaches
    bool m_progressShown = false;
};
