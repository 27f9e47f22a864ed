#pragma once

#include "frmPrtBillQry.h"

#include <functional>

class QLineEdit;

// The sales bill list ("销售单查询"): one row per bill with the amount receivable from its
// lines. It is also the cashier's desk: the received amount is corrected here and a
// shipped, paid bill is entered into the accounts or withdrawn from them.
// The inherited lcDep/chkDep choose the customer here.
class TfrmBillQrySell : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmBillQrySell(QWidget *parent = nullptr);

    static constexpr const char *FormName = "frmBillQrySell";
    // Opens the window of the menu item, or brings the open one to the front.
    static TfrmBillQrySell *open();

    // Where a row's bill opens: the sales bill window, wired by the program.
    using BillOpener = std::function<void(const QString &billNo)>;
    static void setBillOpener(BillOpener opener);
    static const BillOpener &billOpener();

    QCheckBox *chkAmter = nullptr;
    LookupCombo *lcAmter = nullptr;
    QCheckBox *chkOutKind = nullptr;
    LookupCombo *lcOutKind = nullptr;
    QCheckBox *chkUndo = nullptr;
    QCheckBox *chkDone = nullptr;
    QCheckBox *chkAmt = nullptr;
    QCheckBox *chkAmt2 = nullptr;
    QCheckBox *chkAcnt = nullptr;
    QCheckBox *chkAcnt2 = nullptr;
    QCheckBox *chkRealAmt = nullptr;
    QLineEdit *edtRealAmt = nullptr;
    QPushButton *btnRealAmt = nullptr;
    QPushButton *btnInAcnt = nullptr;
    QPushButton *btnApp2 = nullptr;

    void btnRealAmtClick();
    void btnInAcntClick();
    void btnApp2Click();

    // Entering bills into the accounts changes statements and costs: finance (E) or the
    // manager (B) only. False, after telling the operator, for anyone else.
    static bool mayEnterAccounts();

protected:
    QueryStatement baseStatement() const override;
    void runQuery() override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;
    void currentRowChanged(int row) override;
};
