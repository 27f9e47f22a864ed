#pragma once

#include "MoneyBillForm.h"

class QRadioButton;

// "收款单": a customer receipt or allowance, with the sales bill it pays for.
class TfrmBillPay : public MoneyBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillPay(QWidget *parent = nullptr);

protected:
    QWidget *kindRow() override;
    QWidget *belowButtons() override;
    bool reloadAccountsOnAccountEnter() const override { return true; }
    void showExtra() override;

private:
    QButtonGroup *rgBillKd = nullptr;
    QTableWidget *dbgPay = nullptr;
};

// Shows the receipt window (opening it when needed) with the receipt of that number
// loaded; an empty number leaves it without a record.
TfrmBillPay *OpenBillPay(const QString &billNo);
