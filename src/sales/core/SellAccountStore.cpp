/*
 * Carries out the cashier's amount correction and account entry for a sales bill, each inside
 * RunInTransaction. readBill loads the header with the dialect's lock suffix, and the checks run
 * on that fresh copy in a fixed order that decides which refusal is shown. Only then is BILLSELLP
 * updated and a journal entry appended, in the same transaction. Each operation starts from an
 * unchanged outcome and sets changed only after a write, so a refusal or a no-op writes nothing.
 */
#include "SellAccountStore.h"

#include "Dialect.h"
#include "GbkText.h"
#include "Journal.h"
#include "Sql.h"
#include "Transaction.h"

#include <cfenv>
#include <cmath>
#include <optional>

// readBill reads these columns by position, so their order here must match it.
const QString SellAccountStore::SqlReadBill = QStringLiteral(
    "SELECT BILLSTATE, PAYSTATE, SELLAMT, DISCONT, DSPT, INACNTDATE, MONDATE FROM BILLSELLP WHERE BILLNO = :BILLNO");
// RTRIM: a fixed-width remark must not keep its padding in front of the note.
const QString SellAccountStore::SqlAmountWithNote = QStringLiteral(
    "UPDATE BILLSELLP SET SELLAMT = :SELLAMT, DISCONT = :DISCONT, DSPT = RTRIM(COALESCE(DSPT, '')) || :NOTE "
    "WHERE BILLNO = :BILLNO");
// Used when the remark already carries the note or has no room left for it.
const QString SellAccountStore::SqlAmount = QStringLiteral(
    "UPDATE BILLSELLP SET SELLAMT = :SELLAMT, DISCONT = :DISCONT WHERE BILLNO = :BILLNO");
// %1: the engine's current time. The NULL test keeps the first confirmation when two
// cashiers confirm at once.
const QString SellAccountStore::SqlEnterAccount = QStringLiteral(
    "UPDATE BILLSELLP SET INACNTDATE = %1, INACNTER = :INACNTER WHERE BILLNO = :BILLNO AND INACNTDATE IS NULL");
// Clears date and staff together. cancelAccount makes the in-accounts and month-end checks before
// it.
const QString SellAccountStore::SqlCancelAccount = QStringLiteral(
    "UPDATE BILLSELLP SET INACNTDATE = NULL, INACNTER = NULL WHERE BILLNO = :BILLNO");

namespace {

// inAccounts and monthClosed are true when INACNTDATE and MONDATE hold non-blank values.
struct Bill {
    int state = 0;
    int payState = 0;
    double sellAmt = 0;
    double discount = 1;
    QString remark;
    bool inAccounts = false;
    bool monthClosed = false;
};

std::optional<Bill> readBill(const QSqlDatabase &db, const QString &billNo)
{
    // The dialect supplies the suffix for db's engine, and the read runs inside the caller's
    // transaction.
    const QString sql = SellAccountStore::SqlReadBill + Dialect::lockReadSuffix(db);
    QSqlQuery q = Sql::exec(db, sql, {{QStringLiteral(":BILLNO"), billNo}});
    // A missing bill gives nullopt, which each operation turns into the NoRecord refusal.
    if (!q.next())
        return std::nullopt;
    Bill b;
    b.state = q.value(0).toInt();
    b.payState = q.value(1).toInt();
    b.sellAmt = q.value(2).toDouble();
    // A NULL discount reads as 1, so scaling it later starts from no discount.
    b.discount = q.value(3).isNull() ? 1.0 : q.value(3).toDouble();
    b.remark = q.value(4).toString();
    b.inAccounts = !q.value(5).isNull() && !q.value(5).toString().trimmed().isEmpty();
    b.monthClosed = !q.value(6).isNull() && !q.value(6).toString().trimmed().isEmpty();
    return b;
}

} // namespace

double SellAccountStore::round2(double v)
{
    // The caller's rounding mode is saved and restored, so forcing round-to-nearest has no lasting
    // effect. For example, 0.125 scales to exactly 12.5, which goes to the even 12, giving 0.12.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v * 100.0) / 100.0;
    std::fesetround(mode);
    return r;
}

Outcome SellAccountStore::correctRealAmt(const QString &billNo, const QString &typed) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const std::optional<Bill> b = readBill(m_db, billNo);
        if (!b) {
            out = Outcome::refused(QString::fromUtf8(NoRecord));
            return;
        }
        // States below 10 are unsaved. The order of checks decides the message, so an unsaved,
        // month-closed bill reports NotSaved.
        if (b->state < 10) {
            out = Outcome::refused(QString::fromUtf8(NotSaved));
            return;
        }
        if (b->monthClosed) {
            out = Outcome::refused(QString::fromUtf8(MonthClosed));
            return;
        }
        if (b->state == 60) {
            out = Outcome::refused(QString::fromUtf8(VoidedBill));
            return;
        }
        if (b->inAccounts) {
            out = Outcome::refused(QString::fromUtf8(AmountInAccounts));
            return;
        }
        bool ok = false;
        double amount = typed.trimmed().toDouble(&ok);
        // Text that is not a finite number falls back to the stored amount, which the next
        // comparison treats as no change.
        if (!ok || !std::isfinite(amount))
            amount = b->sellAmt;
        // The amounts are compared at two decimals, so 100.004 against a stored 100 changes
        // nothing.
        if (round2(amount) == round2(b->sellAmt))
            return;
        // The discount follows the ratio of the amounts; from nothing there is no ratio.
        if (b->sellAmt == 0) {
            out = Outcome::refused(QString::fromUtf8(ZeroAmount));
            return;
        }
        // For example, a stored 1000 at discount 0.9 corrected to 950 gives 0.9 × 950 / 1000 =
        // 0.855.
        const double discount = b->discount * amount / b->sellAmt;
        const QString remark = b->remark.trimmed();
        const QString note = QString::fromUtf8(AmountNote);
        // The note is added only once, and only when the trimmed remark is at most NoteRoom GBK
        // bytes. Otherwise only amount and discount are written.
        if (!remark.contains(note) && gbkLength(remark) <= NoteRoom)
            Sql::run(m_db, SqlAmountWithNote,
                     {{QStringLiteral(":SELLAMT"), amount}, {QStringLiteral(":DISCONT"), discount},
                      {QStringLiteral(":NOTE"), note}, {QStringLiteral(":BILLNO"), billNo}});
        else
            Sql::run(m_db, SqlAmount,
                     {{QStringLiteral(":SELLAMT"), amount}, {QStringLiteral(":DISCONT"), discount},
                      {QStringLiteral(":BILLNO"), billNo}});
        // Old and new amount and discount are logged in the same transaction as the update.
        Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), billNo, JournalAction::AmountCorrected,
                        Journal::changes({{QStringLiteral("SELLAMT"), b->sellAmt}, {QStringLiteral("DISCONT"), b->discount}},
                                         {{QStringLiteral("SELLAMT"), amount}, {QStringLiteral("DISCONT"), discount}}));
        out.changed = true;
    });
    return out;
}

Outcome SellAccountStore::enterAccount(const QString &billNo, int stfId, bool checkMonthEnd) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const std::optional<Bill> b = readBill(m_db, billNo);
        if (!b)
            out = Outcome::refused(QString::fromUtf8(NoRecord));
        else if (b->state != 30)
            out = Outcome::refused(QString::fromUtf8(NotShipped));
        else if (b->payState == 1)
            out = Outcome::refused(QString::fromUtf8(OnAccount));
        else if (b->inAccounts)
            out = Outcome::refused(QString::fromUtf8(AlreadyInAccounts));
        else if (checkMonthEnd && b->monthClosed)
            out = Outcome::refused(QString::fromUtf8(MonthClosed));
        // A refusal from the chain above ends the body before any write.
        if (!out.ok)
            return;
        // Because of the update's NULL test, a bill confirmed by another cashier after the read
        // matches no row and is reported as AlreadyInAccounts.
        const int n = Sql::run(m_db, SqlEnterAccount.arg(Dialect::nowExpr(m_db)),
                               {{QStringLiteral(":INACNTER"), stfId}, {QStringLiteral(":BILLNO"), billNo}});
        if (n == 0) {
            out = Outcome::refused(QString::fromUtf8(AlreadyInAccounts));
            return;
        }
        // The journal records only the new staff id, since the checks above ensured there was no
        // entry before.
        Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), billNo, JournalAction::EnteredIntoAccounts,
                        QStringLiteral("INACNTER: →%1").arg(stfId));
        out.changed = true;
    });
    return out;
}

Outcome SellAccountStore::cancelAccount(const QString &billNo) const
{
    Outcome out;
    RunInTransaction(m_db, [&] {
        out = Outcome::unchanged(billNo);
        const std::optional<Bill> b = readBill(m_db, billNo);
        if (!b)
            out = Outcome::refused(QString::fromUtf8(NoRecord));
        else if (!b->inAccounts)
            out = Outcome::refused(QString::fromUtf8(NotInAccounts));
        else if (b->monthClosed)
            out = Outcome::refused(QString::fromUtf8(MonthClosed));
        if (!out.ok)
            return;
        // changed and the journal entry follow the updated row count. No state other than
        // in-accounts and month-end is checked, so a bill in any state can be withdrawn.
        out.changed = Sql::run(m_db, SqlCancelAccount, {{QStringLiteral(":BILLNO"), billNo}}) > 0;
        if (out.changed)
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), billNo, JournalAction::AccountCancelled);
    });
    return out;
}
