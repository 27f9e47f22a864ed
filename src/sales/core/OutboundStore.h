#pragma once

#include "LoginContext.h"
#include "Outcome.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The warehouse's confirmation that a sale's goods have left: an outbound bill copied
// from the sales bill, and its undo, a second outbound bill with the quantities negated.
// Each runs in one transaction on the server; the sale's state moves 10 → 30 or 30 → 10
// only when it still is what the check saw, so a sale voided or confirmed meanwhile on
// another workstation is refused, never shipped twice or shipped voided.
class OutboundStore
{
public:
    // The context's operator confirms (the outbound bill's BILLER); its server holds the sale.
    explicit OutboundStore(const LoginContext &context);

    // "出库确认": only a saved sale (state 10). The outcome's otherNo is the outbound bill.
    Outcome confirm(const QString &sellNo, const QDateTime &now);
    // "取消出库确认": only a shipped sale (state 30) not yet entered into the accounts.
    Outcome undo(const QString &sellNo, const QDateTime &now);

    // The keeper's correction of a line before the goods leave: colour, size and shown
    // quantity. The boxes (QTY) follow from the line's unit and pieces per box and the
    // sale's amount from its lines and discount, in the same transaction, so the sale,
    // the outbound bill copied from it and the stock agree. Only while the sale is
    // unshipped (state 10).
    Outcome correctLine(const QString &sellNo, int sno, const QString &colorNo, const QString &sizeNo,
                        const QVariant &showQty);

    // The check before the question; confirm and undo check again inside. A sale dated on
    // or before the last month-end close is refused with the close-date text.
    QString confirmRefusal(const QString &sellNo) const;
    QString undoRefusal(const QString &sellNo) const;

    static const QString kNotUnshipped;  // "销售单不是未发货状态，不能做出库确认！"
    static const QString kNotShipped;    // "销售单不是已发货状态，不能取消出库确认！"
    static const QString kInAccounts;    // "销售单已进行入帐确认，不能取消出库！"
    static const QString kNotCorrectable; // a correction of a sale no longer unshipped

private:
    LoginContext m_ctx;
    QSqlDatabase m_db;
    int m_biller;
};
