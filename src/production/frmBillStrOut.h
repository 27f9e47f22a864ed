#pragma once

#include "frmPrtBillStr.h"

class QStandardItemModel;

// The material issue ("物料出仓单"): materials handed from the clerk's store to a
// requisitioning department, each line costed at a purchase price the storekeeper picks
// from what is left at each price.
class TfrmBillStrOut : public TfrmPrtBillStr
{
    Q_OBJECT
public:
    explicit TfrmBillStrOut(QWidget *parent = nullptr);

    // The purchase prices offered for the line being edited (PRICE, QTY, BILLDATE).
    QStandardItemModel *purchasePrices() const { return qryPrice; }

protected:
    QString partnerField() const override { return QStringLiteral("DEPID"); }
    QAbstractItemModel *partnerList() const override;
    QString partnerNameTitle() const override { return QStringLiteral("仓库名称"); }
    void qryChildCalcFields(int row) override;

private:
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row);
    void loadPrices(int row);

    QStandardItemModel *qryPrice;
    QStandardItemModel *qryUse;
};

// Shows the issue window (one at most) with that bill; an empty number shows none.
TfrmBillStrOut *ShowStrOutBill(const QString &billNo);
