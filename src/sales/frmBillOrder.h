#pragma once

#include "OrderBillStore.h"
#include "SellBillForm.h"

class DatePicker;

// "订货单": a customer's order with a deposit and a pick-up date, at most four lines.
// Like a sale it is entered in the local file and goes to the server when saved.
class TfrmBillOrder : public SellBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillOrder(QWidget *parent = nullptr);

    int maxLines() const override { return 4; }

    void btnOKClick() override;
    void btnPrintClick() override;
    void btnCancelClick();

protected:
    void FormCreate() override;
    bool qryChildBeforeInsert() override;
    QString billStateName(int state) const override;
    void enableHeaderEdits(bool on) override;

private:
    OrderBillStore m_store;
    DatePicker *dtpExpDate;
    LookupCombo *lcAmter;
    QLineEdit *edOrderATM;
    LookupCombo *lcStore;
    QPushButton *btnCancel;
};

// Shows the order window and opens order billNo (none for an empty number).
TfrmBillOrder *ShowOrderBill(const QString &billNo);
