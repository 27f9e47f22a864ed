#pragma once

#include "frmPrtBillStr.h"

// The material receipt ("物料入仓单"): materials bought from a supplier booked into the
// clerk's store. The partner is the supplier.
class TfrmBillStrIn : public TfrmPrtBillStr
{
    Q_OBJECT
public:
    explicit TfrmBillStrIn(QWidget *parent = nullptr);

protected:
    QString partnerField() const override { return QStringLiteral("SUPID"); }
    QAbstractItemModel *partnerList() const override;
    QString partnerNameTitle() const override { return QStringLiteral("名称"); }

private:
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row);
};

// Shows the receipt window (one at most) with that bill; an empty number shows none.
TfrmBillStrIn *ShowStrInBill(const QString &billNo);
