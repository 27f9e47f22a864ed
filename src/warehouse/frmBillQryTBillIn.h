#pragma once

#include "frmPrtBillQry.h"

// The receipt list ("入仓单查询"): one row per receipt with its goods amount and loading
// fee; finance enters a keeper-confirmed receipt into the accounts here and takes it
// out again.
// The inherited lcDep/chkDep choose the store here.
class TfrmBillQryTBillIn : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmBillQryTBillIn(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryTBillIn";
    static TfrmBillQryTBillIn *open();

    QCheckBox *chkUndo = nullptr;
    QCheckBox *chkDone = nullptr;
    QCheckBox *chkAcnt = nullptr;
    QCheckBox *chkAcnt2 = nullptr;
    QPushButton *btnApp = nullptr;
    QPushButton *btnApp2 = nullptr;

    void btnAppClick();
    void btnApp2Click();

protected:
    void runQuery() override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;
};
