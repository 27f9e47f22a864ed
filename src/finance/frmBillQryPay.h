#pragma once

#include "MoneyQueryForm.h"

// "收款单查询": a customer's receipts against the sales finance has entered in the
// accounts, with the running balance.
class TfrmBillQryPay : public MoneyQueryForm
{
    Q_OBJECT
public:
    explicit TfrmBillQryPay(QWidget *parent = nullptr);

    // How a "销售" row opens its sales bill; the sales windows register it at start-up.
    static void setSellBillOpener(std::function<void(const QString &billNo)> opener);

protected:
    Statement compute(int partyId, const QDate &from, const QDate &to) const override;
    void openRow(const QString &kind, const QString &billNo) override;
};

TfrmBillQryPay *OpenBillQryPay();
