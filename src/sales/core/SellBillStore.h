#pragma once

#include "CustomerBillStore.h"

// What the operator set on the header of a sales bill before "完成".
struct SellHeaderInput {
    QVariant cusId;
    QVariant storeId;
    QDateTime billDate;
    bool discount = false;     // "打折"
    QString discountText;      // the factor as typed
    bool unpaid = false;       // "未收款"
    QString dspt2;
};

// The sales bill (BILLSELLP / BILLSELLC): new bills in the local file, save with the
// month-end checks, the amount and the cashier, the upload in network mode, modify,
// delete, void with its negated copy, payment confirmation and the import of an order.
class SellBillStore : public CustomerBillStore
{
public:
    explicit SellBillStore(TDM &dm);

    // A new bill in the local file, in both modes: customer 1, warehouse 1, no discount,
    // paid, state 0. Returns its local number.
    QString NewBill() override;

    // "完成". In network mode a bill from the local file goes to the server and the
    // outcome names its server number; a bill without lines is deleted (billNo empty).
    BillOutcome Save(BillPlace place, const QString &billNo, const SellHeaderInput &in);

    BillOutcome CheckModify(BillPlace place, const QString &billNo) const;
    BillOutcome Modify(BillPlace place, const QString &billNo) override;

    // Checks before the question; the void itself checks the state again inside its
    // transaction. The outcome's notice holds the number of the negated copy.
    BillOutcome CheckVoid(BillPlace place, const QString &billNo) const;
    BillOutcome Void(BillPlace place, const QString &billNo);

    // "收款确认": paid now, by the logged-in cashier.
    BillOutcome ConfirmPayment(BillPlace place, const QString &billNo);

    // Imports an order (server in network mode, local file in local mode) into a new
    // bill in the local file and marks the order converted (20). Refused orders leave
    // nothing behind. The outcome names the new local bill; lines the product checks
    // refuse are named in its notice.
    BillOutcome ImportOrder(const QString &orderNo);

    // BILLSTATE names of the sales bill.
    static QString stateName(int state);

protected:
    QSqlDatabase productDb() const override;
};
