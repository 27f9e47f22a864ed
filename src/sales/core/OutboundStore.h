#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The warehouse's confirmation that a sale's goods have left: an outbound bill copied
// from the sales bill, and its undo, a second outbound bill with the quantities negated.
// Each runs in one transaction on the server; the sale's state moves 10 → 30 or 30 → 10
// only when it still is what the check saw, so a sale voided or confirmed meanwhile on
// another workstation is refused, never shipped twice or shipped voided.
class OutboundStore
{
public:
    struct Outcome {
        bool ok = false;
        QString refusal;   // text for the operator when refused
        QString outNo;     // the outbound bill written
    };

    // biller: STAFF.ID of who confirms.
    OutboundStore(const QSqlDatabase &server, int biller);

    // "出库确认": only a saved sale (state 10).
    Outcome Confirm(const QString &sellNo, const QDateTime &now);
    // "取消出库确认": only a shipped sale (state 30) not yet entered into the accounts.
    Outcome Undo(const QString &sellNo, const QDateTime &now);

    // The check before the question; Confirm and Undo check again inside. A sale dated on
    // or before the last month-end close is refused with the close-date text.
    QString ConfirmRefusal(const QString &sellNo) const;
    QString UndoRefusal(const QString &sellNo) const;

    static const QString kNotUnshipped;  // "销售单不是未发货状态，不能做出库确认！"
    static const QString kNotShipped;    // "销售单不是已发货状态，不能取消出库确认！"
    static const QString kInAccounts;    // "销售单已进行入帐确认，不能取消出库！"

private:
    QSqlDatabase m_db;
    int m_biller;
};
