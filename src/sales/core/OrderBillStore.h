#pragma once

#include "CustomerBillStore.h"

// What the operator set on the header of an order before "完成".
struct OrderHeaderInput {
    QVariant cusId;
    QVariant seller;
    QVariant storeId;
    QDateTime billDate;
    QDateTime expecDate;
    QVariant orderAtm;          // the deposit; empty is refused, 0 is accepted
    QString dspt;
};

// The order bill (BILLORDERP / BILLORDERC): at most four lines, a deposit required at
// save, the month-end checks, the upload in network mode, modify, delete and the void
// with its negated copy.
class OrderBillStore : public CustomerBillStore
{
public:
    explicit OrderBillStore(TDM &dm);

    // A new order in the local file, state 0, stamped with the cashier and the time.
    QString NewBill() override;

    BillOutcome Save(BillPlace place, const QString &billNo, const OrderHeaderInput &in);

    BillOutcome CheckModify(BillPlace place, const QString &billNo) const;
    BillOutcome Modify(BillPlace place, const QString &billNo) override;

    BillOutcome CheckVoid(BillPlace place, const QString &billNo) const;
    BillOutcome Void(BillPlace place, const QString &billNo);

    static QString stateName(int state);

protected:
    QSqlDatabase productDb() const override;
};
