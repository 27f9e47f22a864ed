#pragma once

#include "MaterialBillQuery.h"

// The material receipts ("入库单查询"): one row per line; a row opens its bill.
class TfrmBillQryStrIn : public MaterialBillQuery
{
    Q_OBJECT
public:
    explicit TfrmBillQryStrIn(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryStrIn";
    static TfrmBillQryStrIn *open();

protected:
    void openBill(const QString &billNo) override;
};
