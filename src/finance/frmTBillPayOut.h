#pragma once

#include "MoneyBillForm.h"

// "付款单录入": a payment to a supplier.
class TfrmTBillPayOut : public MoneyBillForm
{
    Q_OBJECT
public:
    explicit TfrmTBillPayOut(QWidget *parent = nullptr);

protected:
    // Only entering the bank drop-down re-reads the supplier accounts.
    bool reloadAccountsOnAccountEnter() const override { return false; }
};

// Shows the payment window (opening it when needed) with the payment of that number
// loaded; an empty number leaves it without a record.
TfrmTBillPayOut *OpenBillPayOut(const QString &billNo);
