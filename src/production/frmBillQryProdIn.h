#pragma once

#include "frmPrtBillQry.h"

// The intake count lines ("成品入库查询"): one row per line of an intake bill with its
// product; a row opens its bill. Intake bills have no department or staff condition
// and no customer to sort by.
class TfrmBillQryProdIn : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmBillQryProdIn(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryProdIn";
    static TfrmBillQryProdIn *open();

protected:
    QueryStatement baseStatement() const override;
    void openBill(const QString &billNo) override;
    QString sortClause(QAction *entry) const override;
};
