#pragma once

#include "MoneyQueryForm.h"

// "付款单查询": what is owed to a supplier for accepted warehouse receipts against what
// was paid, with the running unpaid balance.
class TfrmTBillQryPayOut : public MoneyQueryForm
{
    Q_OBJECT
public:
    explicit TfrmTBillQryPayOut(QWidget *parent = nullptr);

    // How an "入仓" row opens its warehouse receipt; the warehouse windows register it.
    static void setReceiptBillOpener(std::function<void(const QString &billNo)> opener);

protected:
    Statement compute(int partyId, const QDate &from, const QDate &to) const override;
    void openRow(const QString &kind, const QString &billNo) override;
};

TfrmTBillQryPayOut *OpenBillQryPayOut();
