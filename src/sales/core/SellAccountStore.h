#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QSqlDatabase>
#include <QString>

// The cashier's changes to a sales bill after it was saved: correcting the amount
// actually received, and entering the bill into the accounts or withdrawing that. Each
// operation reads the bill afresh inside one transaction, so a row that another
// workstation changed meanwhile is judged by what is stored now.
class SellAccountStore
{
public:
    // Refusals the operator sees.
    static constexpr const char *NoRecord = "没有选中记录！";
    static constexpr const char *NotSaved = "单据还没有确认！";
    static constexpr const char *MonthClosed = "已经月结的单据不允许修改.";
    static constexpr const char *VoidedBill = "单据已经作废，不能修改实收金额！";
    static constexpr const char *AmountInAccounts = "单据已经入帐确认，不能修改实收金额！";
    static constexpr const char *ZeroAmount = "原实收金额为0，无法按比例计算折扣，不能修改实收金额！";
    static constexpr const char *NotShipped = "单据不是已发货状态,不能进行入帐确认！";
    static constexpr const char *OnAccount = "单据还在记帐状态，表示未收款完毕，不能进行入帐确认！";
    static constexpr const char *AlreadyInAccounts = "单据已经是入帐确认状态，不能再进行入帐确认！";
    static constexpr const char *NotInAccounts = "单据还没进行入帐，不能进行取消入帐！";
    // The note a corrected bill carries in its remark, once.
    static constexpr const char *AmountNote = "此单修改了实收金额";
    // A remark longer than this many GBK bytes has no room for the note.
    static constexpr int NoteRoom = 30;

    explicit SellAccountStore(const LoginContext &context) : m_ctx(context), m_db(context.server) {}

    // Outcomes say whether the bill was written (changed); a request that simply
    // changes nothing (the same amount, text that is no number) is done, unchanged.

    // Sets the received amount to the number in typed and scales the discount by the
    // same ratio. Text that is no number, or an amount equal to the stored one at two
    // decimals, changes nothing.
    Outcome correctRealAmt(const QString &billNo, const QString &typed) const;
    // Marks a shipped, fully paid bill as entered into the accounts by staff stfId at
    // the server's time. checkMonthEnd refuses month-closed bills.
    Outcome enterAccount(const QString &billNo, int stfId, bool checkMonthEnd) const;
    // Withdraws the entry into the accounts.
    Outcome cancelAccount(const QString &billNo) const;

    // Two decimals, ties to even.
    static double round2(double v);

    static const QString SqlReadBill;
    static const QString SqlAmountWithNote;
    static const QString SqlAmount;
    static const QString SqlEnterAccount;
    static const QString SqlCancelAccount;

private:
    LoginContext m_ctx;
    QSqlDatabase m_db;
};
