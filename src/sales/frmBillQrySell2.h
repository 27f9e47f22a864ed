#pragma once

#include "frmPrtBillQry2.h"

class QLineEdit;

// The sales line list ("销售明细查询"): one row per sales bill line, with the entry into
// the accounts (button or F2) for the bill of the current line.
// The inherited lcDep/chkDep choose the customer here.
class TfrmBillQrySell2 : public TfrmPrtBillQry2
{
    Q_OBJECT
public:
    explicit TfrmBillQrySell2(QWidget *parent = nullptr);

    static constexpr const char *FormName = "frmBillQrySell2";
    static TfrmBillQrySell2 *open();

    QCheckBox *chkAmter = nullptr;
    LookupCombo *lcAmter = nullptr;
    QCheckBox *chkStore = nullptr;
    LookupCombo *lcStore = nullptr;
    QCheckBox *chkProdCls = nullptr;
    LookupCombo *lcProdCls = nullptr;
    QCheckBox *chkColor = nullptr;
    QLineEdit *edcolor = nullptr;
    QCheckBox *chkSize = nullptr;
    QLineEdit *edSize = nullptr;
    QCheckBox *chkOutKind = nullptr;
    LookupCombo *lcOutKind = nullptr;
    QCheckBox *chkUndo = nullptr;
    QCheckBox *chkDone = nullptr;
    QCheckBox *chkAmt = nullptr;
    QCheckBox *chkAmt2 = nullptr;
    QCheckBox *chkAcnt = nullptr;
    QCheckBox *chkAcnt2 = nullptr;
    QPushButton *btnInAcnt = nullptr;

    void btnInAcntClick();

    static const QString SqlBase;
    // Lines stay together under their bill whatever the sort menu says.
    static const QString SqlOrder;

protected:
    void runQuery() override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;

private:
    QString m_conditions; // the condition lines of the last run, for the totals
};
