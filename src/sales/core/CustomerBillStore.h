#pragma once

#include "SellBillRules.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class TDM;

// Which database holds a bill: the workstation's local file (every new bill, and every
// bill entered in local mode until its upload) or the server.
enum class BillPlace { Local, Server };

// What an operation of a bill store gives back: done, or refused with a text for the
// operator. A database failure is not an outcome: it is thrown as DbError after
// everything was rolled back.
struct BillOutcome {
    bool ok = true;
    QString refusal;
    int refusalKind = 2;        // MsgBox kind of the refusal (1 for the line limits)
    QString focus;              // the control or grid column the operator should fix
    QString billNo;             // the bill's number afterwards
    BillPlace place = BillPlace::Local;
    QString notice;             // information to show although the operation succeeded

    static BillOutcome refused(const QString &text, const QString &focus = {}, int kind = 2)
    {
        BillOutcome o;
        o.ok = false;
        o.refusal = text;
        o.focus = focus;
        o.refusalKind = kind;
        return o;
    }
    static BillOutcome done(const QString &billNo, BillPlace place)
    {
        BillOutcome o;
        o.billNo = billNo;
        o.place = place;
        return o;
    }
};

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
    CustomerBillStore(TDM &dm, SellBillRules::BillKind kind);
    virtual ~CustomerBillStore() = default;

    // A new bill in the local file, stored at once in state 0; its local number.
    virtual QString NewBill() = 0;
    // Reopens a saved bill for editing (state 0), or refuses.
    virtual BillOutcome Modify(BillPlace place, const QString &billNo) = 0;

    QSqlDatabase db(BillPlace place) const;
    QString headerTable() const { return m_stem + u'P'; }
    QString lineTable() const { return m_stem + u'C'; }
    QString stem() const { return m_stem; }
    int lineLimit() const;
    // Remark width: on the server the column's; in the local file smaller, so that the
    // upload's note about the local number still fits.
    int remarkWidth(BillPlace place) const;

    BillHead head(BillPlace place, const QString &billNo) const;
    int lineCount(BillPlace place, const QString &billNo) const;
    QList<SellBillRules::TotalLine> totalLines(BillPlace place, const QString &billNo) const;

    // Posts a line (new when line.sno is 0): product looked up by INVID, checks and the
    // conversion to boxes; the line limit applies to new lines.
    BillOutcome postLine(BillPlace place, const QString &billNo, SellBillRules::LineDraft line);
    void deleteLine(BillPlace place, const QString &billNo, int sno);

    // Delete: only a bill being edited (state 0), not older than 30 days.
    BillOutcome checkDelete(BillPlace place, const QString &billNo) const;
    BillOutcome remove(BillPlace place, const QString &billNo);

protected:
    // Inserts a new header in the local file under the next local number.
    QString createLocal(const Columns &columns);
    // Sets the void state and the void note on the bill and writes its negated copy, in
    // one transaction on the bill's database, the copy under its own number. The state
    // changes only from 0 or 10; when the bill has moved on, nothing is written and the
    // refusal is returned.
    BillOutcome voidWithCopy(BillPlace place, const QString &billNo, int voidState, const QString &refusal,
                             const std::function<void(const QSqlDatabase &, const QString &copyNo)> &copy);
    // After a save in network mode: the bill goes to the server. When the server cannot
    // take it, it stays whole in the local file for the later upload.
    BillOutcome uploadSaved(const QString &localNo);
    // The refusal of a bill that may not be modified by date or role (30 days, role C).
    BillOutcome checkModifyCommon(const BillHead &h) const;
    QDateTime now() const;

    TDM &m_dm;
    SellBillRules::BillKind m_kind;
    QString m_stem;
    virtual QSqlDatabase productDb() const = 0;
};

// Thrown inside a transaction body to roll back with a refusal for the operator.
struct BillRefusal {
    QString text;
};
