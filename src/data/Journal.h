#pragma once

#include "LoginContext.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// What happened to a document. The code of each is what the journal stores (and what
// its hash covers), so a code never changes once released; the names are what the
// operator reads.
enum class JournalAction {
    Created,             // a new document
    Saved,               // "完成": stored in state 10
    Modified,            // reopened for editing, or its header changed
    Deleted,
    Voided,
    Confirmed,           // outbound confirmation, receipt confirmation
    Undone,              // a confirmation taken back
    EnteredIntoAccounts, // a sale entered into the accounts
    AccountCancelled,    // the entry into the accounts taken back
    AmountCorrected,     // the received amount of a sale
    MonthClosed,
    MonthReopened,
    StocktakeConfirmed,
    StocktakeWithdrawn,
    Uploaded,            // moved from a workstation's local file onto the server
    LineAdded,
    LineChanged,
    LineDeleted,
    LinesListed,         // every line of a bill being entered in the local file, as saved
};

namespace Journal {

QString actionCode(JournalAction action);
QString actionName(JournalAction action);
std::optional<JournalAction> actionFromCode(const QString &code);
// The name of a stored code; the code itself when this release does not know it.
QString actionNameOf(const QString &code);
QList<JournalAction> allActions();

// The document kinds the journal names (table stems and the month-end), with their
// names; a kind this list does not hold is shown as stored.
QString kindName(const QString &kind);
QStringList knownKinds();
inline const QString kMonthEnd = QStringLiteral("MONTHEND");

// One journal row as stored.
struct Row {
    int seq = 0;
    QDateTime time;
    int stfId = 0;
    QString stfName;
    QString workstation;
    QString kind;
    QString billNo;
    QString action;   // the action's code
    QString detail;
    QString hash;
};

// Appends one row to the chain of db — the server database or a local file — inside
// the caller's open write transaction (the one that makes the change it records), so
// the row is there exactly when the change is. The chain head is locked until that
// transaction ends: concurrent writers take their turn and the chain keeps one order.
// Stamped with the server's time, the operator and the workstation of the context.
// Returns the row's number. Throws DbError.
int append(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
           JournalAction action, const QString &detail = {});

// Several rows of one document appended under one lock of the chain head (a save
// with the lines it lists), in order. Returns the last row's number.
struct Entry {
    JournalAction action;
    QString detail;
};
int append(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
           const QList<Entry> &entries);

// The lines of a bill being entered are journaled once, at its save, as "lines" rows
// listing every line ("第1行 …", one text line per bill line); a long listing is split
// over several rows, each short enough to keep a carried row's prefix within the
// detail's width.
QStringList linesListing(const QStringList &lines);
// The listed lines of a row (its detail split again, a carried row's "[本地单号 N] "
// prefix on every line); any other row's detail as the only element.
QStringList listedLines(const Row &row);
// The listing's lines of a bill in the local file: "第N行 COL=value, …" for each line of
// lineTable, as describe() writes a row, without the bill's number.
QStringList billLines(const QSqlDatabase &local, const QString &lineTable, const QString &billNo);

// The benchmark prices the journal by timing the same work without it: while one of
// these lives, append() and appendRecorded() write nothing. The program never makes one.
class PausedForBenchmark
{
public:
    PausedForBenchmark();
    ~PausedForBenchmark();
    PausedForBenchmark(const PausedForBenchmark &) = delete;
    PausedForBenchmark &operator=(const PausedForBenchmark &) = delete;
};

// Appends a row recorded elsewhere (a local bill's history as it is uploaded) with its
// own time, operator, workstation, action and detail; number and hash are given here.
int appendRecorded(const QSqlDatabase &db, Row row);

// The hash of a row given the hash of the row before it ("" for the first): SHA-256
// over every stored field, hex.
QString rowHash(const Row &row, const QString &previousHash);

// A short text of the fields that differ: "FIELD: before→after; …" (keys of either map).
QString changes(const QVariantMap &before, const QVariantMap &after);
// A short text of the non-empty values: "FIELD=value, …".
QString describe(const QVariantMap &values);

// The rows of one document, oldest first.
QList<Row> history(const QSqlDatabase &db, const QString &kind, const QString &billNo);
// A local bill's rows since it last went up (a local number may be drawn again after a
// counter reset), oldest first: what its upload carries to the server.
QList<Row> historySinceUpload(const QSqlDatabase &local, const QString &kind, const QString &billNo);
// Carries a local bill's history into the server's chain under its server number, then
// records the upload; inside the server transaction that stores the bill.
void carryUploaded(const QSqlDatabase &server, const LoginContext &who, const QString &kind, const QString &localNo,
                   const QString &serverNo, const QList<Row> &localRows);

// Walks the whole chain: numbers without gaps from 1, every hash as recomputed, and
// the head matching the last row. brokenSeq names the first row that does not hold (a
// row whose content changed, the row after a removed one, a row past the recorded end)
// or, for rows removed from the end, the first number missing.
struct Verification {
    bool ok = true;
    int rows = 0;
    int brokenSeq = 0;
    QString problem;
    // "日志验证通过：共 N 行" or the broken row and what is wrong with it.
    QString text() const;
};
Verification verify(const QSqlDatabase &db, const std::function<void(int done)> &progress = {});

} // namespace Journal
