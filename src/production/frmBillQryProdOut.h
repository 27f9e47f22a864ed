#pragma once

#include "frmPrtBillQry.h"

#include <functional>

// The outbound and stock-adjustment lines ("成品仓出仓单查询"): one row per line, with
// the conditions of the outbound bill (customer, seller, grade, store, reason, sales
// bill); a row opens its bill through the opener the program installs. The inherited
// lcDep/chkDep choose the customer, lcStf/chkStf the seller.
class TfrmBillQryProdOut : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmBillQryProdOut(QWidget *parent = nullptr);
    static constexpr const char *FormName = "frmBillQryProdOut";
    static TfrmBillQryProdOut *open();

    // The outbound bill window lives with the sales windows; the program hands it in.
    using BillOpener = std::function<void(const QString &billNo)>;
    static void setBillOpener(BillOpener opener);

    QCheckBox *chkProdCls = nullptr;
    LookupCombo *lcProdCls = nullptr;
    QCheckBox *chkStore = nullptr;
    LookupCombo *lcStore = nullptr;
    QCheckBox *chkOutKind = nullptr;
    LookupCombo *lcOutKind = nullptr;
    QCheckBox *chkBillSellNo = nullptr;
    QLineEdit *edBillSellNo = nullptr;

protected:
    QueryStatement baseStatement() const override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;

private:
    static BillOpener s_opener;
};
