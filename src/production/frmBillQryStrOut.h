#pragma once

#include "MaterialBillQuery.h"

// The material issues ("出库单查询"): one row per line; a row opens its bill.
class TfrmBillQryStrOut : public MaterialBillQuery
{
    Q_OBJECT
public:
    explicit TfrmBillQryStrOut(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryStrOut";
    static TfrmBillQryStrOut *open();

protected:
    void openBill(const QString &billNo) override;
};
