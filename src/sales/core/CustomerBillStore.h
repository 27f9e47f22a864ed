#pragma once

#include "BillDocumentStore.h"
#include "Outcome.h"
#include "SellBillRules.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class TDM;

// Where a store reads its login context: afresh for every operation, so a month-end close
// or a new cashier on this workstation counts at once.
using LoginSource = std::function<LoginContext()>;

// The header columns every check reads.
struct BillHead {
    bool exists = false;
    QString billNo;
    QDateTime billDate;
    int state = 0;
    QDateTime monDate;          // invalid: not closed
    QVariant amter;
    QVariant dspt;
    int payState = 0;
    QVariant cusId;
    QVariant storeId;
    QVariant seller;
};

using Columns = QList<std::pair<QString, QVariant>>;

// What the sales and order bill stores share: where a bill lives, its lines, local
// numbers, deletion, the void with its negated copy, and the upload after a save.
class CustomerBillStore
{
public:
    CustomerBillStore(LoginSource login, SellBillRules::BillKind kind);
    virtual ~CustomerBillStore() = default;

    // A new bill in the local file, stored at once in state 0; its local number.
    virtual QString newBill() = 0;
    // Reopens a saved bill for editing (state 0), or refuses.
    virtual Outcome modify(BillPlace place, const QString &billNo) = 0;

    QSqlDatabase db(BillPlace place) const;
    QString headerTable() const { return m_stem + u'P'; }
    QString lineTable() const { return m_stem + u'C'; }
    QString stem() const { return m_stem; }
    int lineLimit() const;
    QString lineLimitText() const;
    // Remark width: on the server the column's; in the local file smaller, so that the
    // upload's note about the local number still fits.
    int remarkWidth(BillPlace place) const;

    BillHead head(BillPlace place, const QString &billNo) const;
    int lineCount(BillPlace place, const QString &billNo) const;
    QList<SellBillRules::TotalLine> totalLines(BillPlace place, const QString &billNo) const;

    // The line rule: the product looked up by INVID (invNo is the typed code when INVID
    // names none), the checks in the order the operator meets them and the conversion to
    // boxes. The refusal names the line column to fix. postLine runs it again.
    Outcome checkLine(SellBillRules::LineDraft &line) const;
    // Posts a line (new when line.sno is 0) after checkLine; the line limit applies to new
    // lines.
    Outcome postLine(BillPlace place, const QString &billNo, SellBillRules::LineDraft line);
    void deleteLine(BillPlace place, const QString &billNo, int sno);

    // The bill as the bill window changes it: its lines through postLine (one line rule
    // for the window and every headless caller), its header by the row writer.
    std::unique_ptr<BillDocumentStore> document(BillPlace place) const;

    // Delete: only a bill being edited (state 0), not older than 30 days.
    Outcome checkDelete(BillPlace place, const QString &billNo) const;
    Outcome remove(BillPlace place, const QString &billNo);

protected:
    // Inserts a new header in the local file under the next local number.
    QString createLocal(const Columns &columns);
    // Sets the void state and the void note on the bill and writes its negated copy, in
    // one transaction on the bill's database, the copy under its own number. The state
    // changes only from 0 or 10; when the bill has moved on, nothing is written and the
    // refusal is returned.
    Outcome voidWithCopy(BillPlace place, const QString &billNo, int voidState, const QString &refusal,
                             const std::function<void(const QSqlDatabase &, const QString &copyNo)> &copy);
    // After a save in network mode: the bill goes to the server. When the server cannot
    // take it, it stays whole in the local file for the later upload.
    Outcome uploadSaved(const QString &localNo);
    // The refusal of a bill that may not be modified by date or role (30 days, role C).
    Outcome checkModifyCommon(const BillHead &h) const;
    // Modify after the document's own checks (`check`): the bill goes back to state 0 only
    // while it still is in one of the states `openStates` lists (an SQL condition on
    // BILLSTATE) and unclosed, so a bill moved on meanwhile by another workstation is
    // refused with `movedOn`.
    Outcome reopenForEdit(BillPlace place, const QString &billNo, const Outcome &check, const QString &openStates,
                          const QString &movedOn);
    QDateTime now() const;
    // The journal row of a change of this bill, inside the change's open transaction on
    // the bill's database (the local file keeps a local bill's history).
    void journal(BillPlace place, const QString &billNo, JournalAction action, const QString &detail = {}) const;
    // A bill in the local file is being entered on this workstation alone: its line
    // changes write no rows of their own; its save journals every line as it is saved,
    // then the save's own row, under one lock of the chain (journalSave).
    static bool linesAtSave(BillPlace place);
    void journalSave(BillPlace place, const QString &billNo, JournalAction action, const QString &detail) const;

    LoginContext login() const { return m_login(); }
    LoginSource m_login;
    SellBillRules::BillKind m_kind;
    QString m_stem;
    virtual QSqlDatabase productDb() const = 0;
};

// Thrown inside a transaction body to roll back with a refusal for the operator.
struct BillRefusal {
    QString text;
};
