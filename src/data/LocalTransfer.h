#pragma once

#include "LoginContext.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Moving data between the server and the workstation's local file: local sales and
// order bills go up under new server numbers, base data comes down.

// Copies the local bill of a kind ("BILLSELL" or "BILLORDER") to the server under a new
// server number, header and lines in one server transaction, with " 原单机版单号：" and
// the local number added to the remark. Only after the server has committed is the
// local copy deleted and the local counter set to the local number (one local
// transaction). The bill's LOCALID makes a repeated upload harmless: when the server
// already holds it, nothing is copied again, the local copy is removed and the server
// number returned. Returns "" when the local bill does not exist. Throws DbError; a
// failure leaves the server without any part of the bill and the local bill whole.
// The bill's local journal rows go up with it into the server's journal, followed by a
// row of the upload by `who`; the local journal keeps its rows and notes the upload.
QString UploadLocalBill(const QSqlDatabase &server, const QSqlDatabase &local, const QString &kind,
                        const QString &localNo, const LoginContext &who = {});

// Uploads every local sales bill, then every local order bill, in batches: on a SQLite
// server a batch is one transaction, on PostgreSQL each bill is; the local copies of a
// batch go in one local transaction. False as soon as a bill cannot be found again.
// Throws DbError as UploadLocalBill does; bills committed before the failure stay
// uploaded and leave the local file.
// Each bill that went up is announced by UploadNotices.
bool UploadAllLocalBills(const QSqlDatabase &server, const QSqlDatabase &local, const LoginContext &who = {});

// The local bills waiting for the upload: sales bills, then order bills, by number.
struct WaitingBill {
    QString kind; // "BILLSELL" or "BILLORDER"
    QString no;
    QDateTime date;
};
QList<WaitingBill> LocalBillsWaiting(const QSqlDatabase &local);

// Replaces one base-data table of the local file (CUSTOMER, DEPT, PLACE, PRODSTOCK,
// PRODUCT, STAFF, STORE; any letter case) with the server's rows, in one local
// transaction. progress(done, total) is called as rows are copied. Any failure rolls
// back, keeping the previous copy whole, and gives false.
bool SyncBaseData(const QSqlDatabase &server, const QSqlDatabase &local, const QString &table,
                  const std::function<void(int done, int total)> &progress = {});

// The parameters a workstation needs when it works without the server, copied into the
// local file's SYSPARAM under the same codes: the company's details (ComName, ComAddr,
// ComTel, ComEmail, ReportName) that bills print, the lot switches of the sales bills
// (LotAdvice, LotRemnant), and the server's last month-end close
// (LastCloseDate, as date-time text) that the local sales window checks on saving. One
// local transaction; false, keeping the previous copy, on any failure.
bool SyncLocalParams(const QSqlDatabase &server, const QSqlDatabase &local);

// When the stock copy (PRODSTOCK) last came down; invalid when never recorded.
QDateTime StockDownloadedAt(const QSqlDatabase &local);

// The copy above as the local file holds it: the value of one code ("" when missing).
QString LocalParam(const QSqlDatabase &local, const QString &code);
