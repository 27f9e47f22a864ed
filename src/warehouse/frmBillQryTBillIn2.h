#pragma once

#include "frmPrtBillQry2.h"

// The receipt line list ("入仓(明细)单查询"): one row per received line, filtered also by
// product, kind, grade and the finance clerk.
// The inherited lcDep/chkDep choose the store here.
class TfrmBillQryTBillIn2 : public TfrmPrtBillQry2
{
    Q_OBJECT
public:
    explicit TfrmBillQryTBillIn2(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryTBillIn2";
    static TfrmBillQryTBillIn2 *open();

    QCheckBox *chkSupp = nullptr;
    LookupCombo *lcSupp = nullptr;
    QCheckBox *chkBill = nullptr;
    QCheckBox *chkApp = nullptr;
    QCheckBox *chkApp1 = nullptr;
    LookupCombo *lcApp = nullptr;
    QCheckBox *chkProdKind = nullptr;
    LookupCombo *lcProdKind = nullptr;
    QCheckBox *chkProdCls = nullptr;
    LookupCombo *lcProdCls = nullptr;

protected:
    void runQuery() override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;
};
