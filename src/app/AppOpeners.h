#pragma once

class TfrmMain;

// Connects the main window's menu items to the windows of every subsystem: the one
// place that knows which window each item opens. Each group of windows is wired in a
// file of its own, so that adding a window touches only its group.
void WireOpeners(TfrmMain &main);

void WireDictionaryOpeners(TfrmMain &main);
void WireSalesBillOpeners(TfrmMain &main);     // sales and order bills
void WireOutboundOpeners(TfrmMain &main);      // outbound confirmation, stock adjustment
void WireSalesQueryOpeners(TfrmMain &main);    // sales and order queries
void WireWarehouseOpeners(TfrmMain &main);     // warehouse receipts, stock query
void WireFinanceOpeners(TfrmMain &main);       // receipts, payments, month-end
void WireBackupOpeners(TfrmMain &main);        // backup and restore of the data
void WireProductionOpeners(TfrmMain &main);    // intake, grading, movement queries
void WireReportOpeners(TfrmMain &main);        // the report centre
void WireJournalOpeners(TfrmMain &main);       // the document journal
