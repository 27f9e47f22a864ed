/*
 * Keeps receipt headers (TBILLINP) and lines (TBILLINC) consistent as a receipt moves from editing
 * to keeper confirmation to finance confirmation, and back by unapproval. Line checks validate a
 * line before it is stored and add its packing fee from the product kind. Each state change runs
 * in one transaction: it reads the header with a locking read, checks state, parties, close date
 * or month-end stamp, then runs an UPDATE that also requires the expected state, so a row already
 * moved elsewhere is left alone and reported unchanged. A change that took effect is journalled
 * inside the same transaction.
 */
#include "ReceiptStore.h"

#include "CloseDates.h"

#include "Dialect.h"
#include "ProductRef.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <cmath>

namespace {

// Column order matters: readHeader reads these by index 0 to 4.
const QString kHeader = QStringLiteral(
    "SELECT STOREID, SUPPID, BILLSTATE, BILLDATE, MONDATE FROM TBILLINP WHERE BILLNO = :BILLNO");
const QString kKindFee = QStringLiteral(
    "SELECT K.PACKFEE FROM PRODUCT D JOIN PRODKIND K ON K.ID = D.PRODKINDID WHERE D.ID = :PRODID");
// Ordered by line number, so repostLineFees rewrites lines in line order.
const QString kLines = QStringLiteral("SELECT SNO, INVID, QTY FROM TBILLINC WHERE BILLNO = :BILLNO ORDER BY SNO");
// Amounts are taken from the stored lines inside the same transaction as the state.
const QString kKeeperConfirm = QStringLiteral(
    "UPDATE TBILLINP SET BILLSTATE = :TOSTATE,"
    " SELLAMT = (SELECT COALESCE(SUM(QTY * PRICE), 0) FROM TBILLINC C WHERE C.BILLNO = TBILLINP.BILLNO),"
    " PACKAMT = CASE WHEN :NOFEE = 1 THEN 0 ELSE"
    " (SELECT COALESCE(SUM(PACKFEE), 0) FROM TBILLINC C WHERE C.BILLNO = TBILLINP.BILLNO) END"
    " WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE");
// %1 takes the dialect's expression for the current time. Both amounts are recomputed from the
// lines, and the packing fee is summed with no way to zero it, unlike keeper confirmation.
const QString kFinanceConfirm = QStringLiteral(
    "UPDATE TBILLINP SET BILLSTATE = :TOSTATE, APPSTF = :APPSTF, APPDATE = %1,"
    " SELLAMT = (SELECT COALESCE(SUM(QTY * PRICE), 0) FROM TBILLINC C WHERE C.BILLNO = TBILLINP.BILLNO),"
    " PACKAMT = (SELECT COALESCE(SUM(PACKFEE), 0) FROM TBILLINC C WHERE C.BILLNO = TBILLINP.BILLNO)"
    " WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE AND MONDATE IS NULL");
// Unlike finance confirmation, this leaves SELLAMT and PACKAMT as they were stored.
const QString kApprove = QStringLiteral(
    "UPDATE TBILLINP SET APPDATE = %1, APPSTF = :APPSTF, BILLSTATE = :TOSTATE"
    " WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE AND MONDATE IS NULL");
// Clears the approver and date and returns the receipt to the keeper-confirmed state; it is
// refused on the same month-end stamp.
const QString kUnapprove = QStringLiteral(
    "UPDATE TBILLINP SET APPDATE = NULL, APPSTF = NULL, BILLSTATE = :TOSTATE"
    " WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE AND MONDATE IS NULL");

const QString kMonthClosed = QStringLiteral("已经月结的单据不允许修改.");

bool isBlank(const QVariant &v)
{
    // Whitespace-only text counts as blank, so a store id of "  " is refused like a missing one.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

QString ReceiptStore::stateText(int state)
{
    return receiptStateName(state);
}

QString ReceiptStore::checkLinePrice(const QVariant &price)
{
    // Null, zero and negative prices are all refused; so is anything below 0.000001.
    if (price.isNull() || price.toDouble() < 0.000001)
        return QStringLiteral("单价字段要大于0！");
    return {};
}

Outcome ReceiptStore::checkParties(const QVariant &storeId, const QVariant &suppId)
{
    // The store is checked before the supplier, so only the first missing party is reported. The
    // second argument names the field the message belongs to.
    if (isBlank(storeId))
        return Outcome::refused(QStringLiteral("未录入存放地点！"), QStringLiteral("lcDep"));
    if (isBlank(suppId))
        return Outcome::refused(QStringLiteral("未录入供应商！"), QStringLiteral("lcSupp"));
    return Outcome::done();
}

ReceiptStore::ReceiptStore(const LoginContext &context)
    : BillDocumentStore(context, context.server, QStringLiteral("TBILLIN"))
{
}

Outcome ReceiptStore::checkModify(const QString &billNo) const
{
    // A finance-confirmed receipt is refused here before the base store's own checks run.
    if (head(billNo).state == FinanceConfirmed)
        return Outcome::refused(QStringLiteral("单据已进行入帐确认，不能再进行修改！"));
    return BillDocumentStore::checkModify(billNo);
}

Outcome ReceiptStore::prepareLine(const QString &billNo, QVariantMap &values) const
{
    // The product is found either by its id or by the code the user typed. An unknown or unusable
    // code is refused against INVNO before quantity and price are looked at.
    const ProductRef::Named product = ProductRef::lookup(m_db, values.value(QStringLiteral("INVID")),
                                                         values.value(ProductRef::kTypedCode).toString());
    if (const QString r = ProductRef::codeRefusal(product.code, product.name); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("INVNO"));
    if (values.value(QStringLiteral("QTY")).isNull())
        return Outcome::refused(QStringLiteral("数量未填写!"), QStringLiteral("QTY"));
    const QVariant price = values.value(QStringLiteral("PRICE"));
    if (const QString r = checkLinePrice(price); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("PRICE"));
    // The fee is stored with the line as it is prepared, using this store's m_noPackFee setting.
    values.insert(QStringLiteral("PACKFEE"), lineFee(values.value(QStringLiteral("INVID")).toInt(),
                                                     values.value(QStringLiteral("QTY")).toDouble(), m_noPackFee));
    return Outcome::done(billNo);
}

double ReceiptStore::lineFee(int prodId, double qty, bool noPackFee) const
{
    if (noPackFee)
        return 0;
    const double perBox = Sql::scalar(m_db, kKindFee, {{QStringLiteral(":PRODID"), prodId}}).toDouble();
    // Cents are first cleared of binary noise, so that 0.245 rounds up as written.
    const double cents = std::round(qty * perBox * 100.0 * 1e6) / 1e6;
    return std::round(cents) / 100.0;
}

int ReceiptStore::repostLineFees(const QString &billNo, bool noPackFee) const
{
    int written = 0;
    RunInTransaction(m_db, [&] {
        // Reset inside the body too, so the count starts from zero each time the body runs.
        written = 0;
        const Header h = readHeader(billNo);
        // Only receipts still being edited are repriced; any other state, or a missing receipt,
        // writes nothing and returns 0.
        if (!h.found || h.state != Editing)
            return;
        struct Line { QVariant sno, invId; double qty; };
        // All lines are read into memory before the first update, so the SELECT is finished before
        // the same table is written.
        QList<Line> lines;
        QSqlQuery q = Sql::exec(m_db, kLines, {{QStringLiteral(":BILLNO"), billNo}});
        while (q.next())
            lines.append({q.value(0), q.value(1), q.value(2).toDouble()});
        for (const Line &l : lines) {
            // Each line is matched on bill number, line number and product; only PACKFEE is
            // written.
            RowWriter::update(m_db, lineTable(),
                              {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), l.sno}, {QStringLiteral("INVID"), l.invId}},
                              {{QStringLiteral("PACKFEE"), lineFee(l.invId.toInt(), l.qty, noPackFee)}});
            ++written;
        }
        // The journal entry is made only when at least one line was rewritten.
        if (written > 0)
            journal(billNo, JournalAction::LineChanged, QStringLiteral("重算包装费 %1 行").arg(written));
    });
    return written;
}

ReceiptStore::Header ReceiptStore::readHeader(const QString &billNo) const
{
    // With no row, found stays false and the other fields keep their defaults; callers test found
    // first.
    Header h;
    // Read for a change: a month-end stamp or another workstation's confirmation arriving
    // between this check and the UPDATE must wait, not turn the UPDATE into a silent no-op.
    QSqlQuery q = Sql::exec(m_db, kHeader + Dialect::lockReadSuffix(m_db), {{QStringLiteral(":BILLNO"), billNo}});
    if (q.next()) {
        h.found = true;
        h.storeId = q.value(0);
        h.suppId = q.value(1);
        h.state = q.value(2).toInt();
        h.billDate = Dialect::readDate(q.value(3));
        h.monDate = q.value(4);
    }
    return h;
}

Outcome ReceiptStore::keeperConfirm(const QString &billNo, bool noPackFee,
                                    const QDateTime &lastCloseDate) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const Header h = readHeader(billNo);
        // Parties are checked only for a receipt that exists and are reported before its state, so
        // an editing receipt without a supplier is refused for the supplier.
        if (const Outcome parties = checkParties(h.storeId, h.suppId); h.found && !parties.ok) {
            out = parties;
        } else if (!h.found || h.state != Editing) {
            out = Outcome::refused(QStringLiteral("单据不是编辑状态不能进行仓管确认！"));
        } else if (const QString r = CloseDates::dateRefusal(h.billDate, lastCloseDate); !r.isEmpty()) {
            out = Outcome::refused(r);
        } else if (lineCount(billNo) > 0) {
            // changed is true only if the guarded UPDATE touched a row; it is false when the state
            // had already moved.
            out.changed = Sql::run(m_db, kKeeperConfirm,
                                   {{QStringLiteral(":NOFEE"), noPackFee ? 1 : 0},
                                    {QStringLiteral(":BILLNO"), billNo},
                                    {QStringLiteral(":FROMSTATE"), BillStates::code(ReceiptState::Editing)},
                                    {QStringLiteral(":TOSTATE"), BillStates::code(ReceiptState::KeeperConfirmed)}}) > 0;
            if (out.changed)
                journal(billNo, JournalAction::Confirmed, QStringLiteral("仓管确认 BILLSTATE: 0→10"));
        }
    });
    return out;
}

Outcome ReceiptStore::financeConfirm(const QString &billNo, int staffId) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const Header h = readHeader(billNo);
        // Finance confirmation only follows keeper confirmation; an editing or already confirmed
        // receipt is refused.
        if (!h.found || h.state != KeeperConfirmed)
            out = Outcome::refused(QStringLiteral("未进行仓管确认不能进行财务确认，请先进行仓管确认！"));
        else if (!h.monDate.isNull())
            // A stamped month is frozen, here as in the receipt query.
            out = Outcome::refused(kMonthClosed);
        else if (lineCount(billNo) > 0)
            out.changed = Sql::run(m_db, kFinanceConfirm.arg(Dialect::nowExpr(m_db)),
                                   {{QStringLiteral(":APPSTF"), staffId}, {QStringLiteral(":BILLNO"), billNo},
                                    {QStringLiteral(":FROMSTATE"), BillStates::code(ReceiptState::KeeperConfirmed)},
                                    {QStringLiteral(":TOSTATE"), BillStates::code(ReceiptState::FinanceConfirmed)}}) > 0;
        if (out.changed)
            journal(billNo, JournalAction::Confirmed, QStringLiteral("财务确认 BILLSTATE: 10→20; APPSTF→%1").arg(staffId));
    });
    return out;
}

// Moves a keeper-confirmed receipt to finance-confirmed like financeConfirm, but without the line
// count check and without recomputing the amounts.
Outcome ReceiptStore::approve(const QString &billNo, int staffId) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const Header h = readHeader(billNo);
        if (!h.found || h.state != KeeperConfirmed)
            out = Outcome::refused(QStringLiteral("单据不是仓管确认状态,不能进行入帐确认！"));
        else if (!h.monDate.isNull())
            out = Outcome::refused(kMonthClosed);
        else
            out.changed = Sql::run(m_db, kApprove.arg(Dialect::nowExpr(m_db)),
                                   {{QStringLiteral(":APPSTF"), staffId}, {QStringLiteral(":BILLNO"), billNo},
                                    {QStringLiteral(":FROMSTATE"), BillStates::code(ReceiptState::KeeperConfirmed)},
                                    {QStringLiteral(":TOSTATE"), BillStates::code(ReceiptState::FinanceConfirmed)}}) > 0;
        if (out.changed)
            journal(billNo, JournalAction::EnteredIntoAccounts, QStringLiteral("BILLSTATE: 10→20; APPSTF→%1").arg(staffId));
    });
    return out;
}

// Reverses approve or financeConfirm: only a finance-confirmed receipt without a month-end stamp
// goes back to keeper-confirmed. Amounts stay as the confirmation left them.
Outcome ReceiptStore::unapprove(const QString &billNo) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const Header h = readHeader(billNo);
        if (!h.found || h.state != FinanceConfirmed)
            out = Outcome::refused(QStringLiteral("单据不是入帐确认状态,不能进行取消入帐！"));
        else if (!h.monDate.isNull())
            out = Outcome::refused(kMonthClosed);
        else
            out.changed = Sql::run(m_db, kUnapprove,
                                   {{QStringLiteral(":BILLNO"), billNo},
                                    {QStringLiteral(":FROMSTATE"), BillStates::code(ReceiptState::FinanceConfirmed)},
                                    {QStringLiteral(":TOSTATE"), BillStates::code(ReceiptState::KeeperConfirmed)}}) > 0;
        if (out.changed)
            journal(billNo, JournalAction::AccountCancelled, QStringLiteral("BILLSTATE: 20→10"));
    });
    return out;
}
