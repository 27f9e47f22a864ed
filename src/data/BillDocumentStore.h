#pragma once

#include "Journal.h"
#include "LoginContext.h"
#include "Outcome.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// A header-and-lines bill (<stem>P / <stem>C) as every bill window changes it: reopened
// for editing, deleted, finished ("完成"), its header and lines written. The rules all
// bills share live here; a document's own store derives and adds its rules. Every change
// runs in one transaction on the bill's database, with its journal row, and answers with
// an Outcome.
class BillDocumentStore
{
public:
    BillDocumentStore(const LoginContext &context, const QSqlDatabase &db, const QString &stem);
    virtual ~BillDocumentStore() = default;

    QString headerTable() const { return m_stem + u'P'; }
    QString lineTable() const { return m_stem + u'C'; }
    QSqlDatabase database() const { return m_db; }

    // The checks before the operator is asked; the operations check again inside.
    virtual Outcome checkModify(const QString &billNo) const;
    virtual Outcome checkDelete(const QString &billNo) const;
    // The refusal of "完成" with the header values as they will be stored.
    virtual Outcome checkFinish(const QString &billNo, const QVariantMap &headerChanges) const;

    // Back to being edited (state 0).
    Outcome modify(const QString &billNo);
    // Header and lines together, only while the bill is not confirmed.
    Outcome remove(const QString &billNo);
    // "完成": the header as shown (only the changed columns) and, with lines, state 10.
    // A bill without lines stays as it was (unchanged outcome).
    Outcome finish(const QString &billNo, const QVariantMap &headerChanges);

    // The header of a new bill and a header's changes while it is edited.
    void insertHeader(const QVariantMap &values);
    void updateHeader(const QString &billNo, const QVariantMap &changes);
    // Lines as the edit buffer hands them. A new line is numbered here (one above the
    // highest, so a number is never shared) within the line limit; the outcome's line is
    // the number it was stored under. An edited line is written with its stored fields.
    // This is the one line rule of a bill: windows and headless callers both come here.
    virtual Outcome insertLine(const QString &billNo, const QVariantMap &values);
    virtual Outcome updateLine(const QString &billNo, int sno, const QVariantMap &values);
    virtual Outcome deleteLine(const QString &billNo, int sno);
    // A new bill with its lines in one step (the demo company), numbered as the window
    // numbers it; each line passes the document's own line checks and is numbered 1, 2, …
    // The outcome names the bill.
    virtual Outcome create(const QVariantMap &header, const QList<QVariantMap> &lines);
    // The document's line rule on a line as the window shows it (its stored fields, and
    // the typed product code under ProductRef::kTypedCode): the refusal the write would
    // give, asked before the line is handed on. insertLine and updateLine apply it again.
    Outcome checkLine(const QString &billNo, const QVariantMap &values) const
    {
        QVariantMap line = values;
        return prepareLine(billNo, line);
    }
    // Whether one more line may be added (the window asks before it opens a new row).
    Outcome checkNewLine(const QString &billNo) const;
    // Most lines a bill may have, and the refusal past it.
    virtual int lineLimit() const { return 20; }
    virtual QString lineLimitText() const { return QStringLiteral("一张单不能超过20项物品."); }

protected:
    struct Head {
        bool exists = false;
        QDateTime billDate;
        int state = 0;
        QVariant monDate;
        QString dspt;
    };
    Head head(const QString &billNo) const;
    int lineCount(const QString &billNo) const;
    // Whole days from a date to the server's date (both cut to the day).
    int daysBeforeToday(const QDateTime &date) const;
    // The journal row of a change of this bill, inside the change's open transaction.
    void journal(const QString &billNo, JournalAction action, const QString &detail = {}) const;
    // The stored values of the given columns of a header or a line, for a journal row's
    // "before" (an empty map when the row is gone).
    QVariantMap stored(const QString &table, const QVariantMap &key, const QStringList &columns) const;
    // A line as the store writes it, after the document's own line checks; a refusal
    // names the field to fix. The base takes the line as it is.
    virtual Outcome prepareLine(const QString &billNo, QVariantMap &values) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
    QString m_stem;
};
