#pragma once

#include "SellBillForm.h"
#include "SellBillStore.h"

#include <functional>

class QCheckBox;
class QStandardItemModel;

// "销售单": a sale of tiles to a customer from one warehouse. New bills are entered in
// the local file and, in network mode, go to the server when saved.
class TfrmBillSell : public SellBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillSell(QWidget *parent = nullptr);

    // The order number for "丛订货单据导入"; false when the operator cancels. Set by
    // tests; the window asks with an input box otherwise.
    using OrderNoAsker = std::function<bool(QWidget *parent, QString *orderNo)>;
    static void setOrderNoAsker(OrderNoAsker asker);

    void btnOKClick() override;
    void btnSumClick() override;
    void btnPrintClick() override;
    void btnFromOrderClick();
    void btnCancelClick();
    void btnAmtClick();
    void chkDiscountClick();

protected:
    void FormCreate() override;
    void qryParentCalcFields(BillRecord &header) override;
    QString billStateName(int state) const override;
    bool colorSizeTyped() const override { return true; }
    bool unitFromProduct() const override { return true; }
    void enableHeaderEdits(bool on) override;

private:
    void qryParentAfterScroll();

    SellBillStore m_store;
    LookupCombo *lcAmter;
    LookupCombo *lcStore;
    QCheckBox *chkDiscount;
    QLineEdit *edtDiscount;
    QCheckBox *chkIsAcnt;
    QLineEdit *edDspt2;
    QPushButton *btnFromOrder;
    QPushButton *btnCancel;
    QPushButton *btnAmt;
    QStandardItemModel *qryCustomer;
    static OrderNoAsker s_orderNoAsker;
};

// Shows the sales bill window and opens bill billNo (none for an empty number).
TfrmBillSell *ShowSellBill(const QString &billNo);
