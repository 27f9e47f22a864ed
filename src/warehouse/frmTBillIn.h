#pragma once

#include "BillGrid.h"
#include "ReceiptStore.h"
#include "frmPrtBillInp.h"

#include <memory>

class QCheckBox;
class QStandardItemModel;
class RowList;

// The warehouse receipt: finished goods received from a supplier into a store, by
// product, grade, colour and size, with a loading fee per line. It leaves the edit
// state only through the warehouse keeper's confirmation (10) and finance's (20).
// The inherited lcDep is the store the goods go into here (STOREID).
class TfrmTBillIn : public TfrmPrtBillInp
{
    Q_OBJECT
public:
    explicit TfrmTBillIn(QWidget *parent = nullptr);
    ~TfrmTBillIn() override;

    void OpenBill(const QString &billNo) override;
    void SetBrowseState(bool browsing) override;
    void btnInsertClick() override;
    void btnModifyClick() override;
    void btnSumClick() override;
    void btnPrintClick() override;
    void btnBillerClick();
    void btnAppClick();
    void chkNoPackAmtClick();

    struct Totals {
        double Amount = 0;
        double Qty = 0;
        double PackFee = 0;
    };
    Totals totals() const { return m_totals; }

protected:
    std::unique_ptr<BillDocumentStore> documentStore() const override;
    // The receipt's store, with "免收装车费" as the box shows it.
    ReceiptStore receiptStore() const;
    void FormCreate() override;
    void qryParentNewRecord() override;
    void postNewHeader() override;
    void qryParentCalcFields(BillRecord &header) override;
    QString billStateName(int state) const override;
    void qryChildNewRecord(int row) override;
    void qryChildCalcFields(int row) override;
    bool allowsNegative(const QString &field) const override;

private:
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row);
    void lcColorNoEnter(int row);
    void showHeaderColour();
    void afterConfirmation(const QString &billNo);
    QVariant productField(const QVariant &prodId, const QString &field) const;

    QLabel *lbSupp;
    LookupCombo *lcSupp;
    QLabel *lbTranSp;
    LookupCombo *lcTranSp;
    QLabel *lbApp;
    QLineEdit *edtApp;
    QCheckBox *chkNoPackAmt;
    QPushButton *btnBiller;
    QPushButton *btnApp;
    QStandardItemModel *qryColorNo;
    QStandardItemModel *qrySizeNo;
    Totals m_totals;
    std::unique_ptr<RowList> m_printRows;
};

// Shows the receipt window (one at most) with that receipt; an empty number shows none.
TfrmTBillIn *ShowReceiptBill(const QString &billNo);
