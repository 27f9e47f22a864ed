#pragma once

#include "frmPrtBillCus.h"

// "成品仓库存调整单": outbound movements entered by hand (breakage, exchanges,
// downgrades, samples) with their reason; also shows the outbound bills the warehouse's
// confirmation wrote, which cannot be changed here.
// The inherited lcDep is the adjustment's reason here (its name is written into DSPT).
class TfrmBillProdOut : public TfrmPrtBillCus
{
    Q_OBJECT
public:
    explicit TfrmBillProdOut(QWidget *parent = nullptr);

    void btnPrintClick() override;

    // A bill written by the outbound confirmation or its undo.
    bool isConfirmationBill() const;

protected:
    // Modify, delete, "完成" and the lines go through the adjustment's store.
    std::unique_ptr<BillDocumentStore> documentStore() const override;
    void FormCreate() override;
    void qryParentNewRecord() override;
    void postNewHeader() override;
    void qryChildNewRecord(int row) override;
    void qryChildPRODCLSChange(int row) override;
    void qryChildFieldChange(int row, const QString &field) override;
    bool colorSizeTyped() const override { return true; }
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row) override;

    void qryParentAfterOpen();
    void lcDepChange();

private:
    QLineEdit *edtDspt;
    QLineEdit *edBillSellNo;
    QLineEdit *edCusNm;
    QLabel *lbStore;
    LookupCombo *lcStore;
};

// Shows the adjustment window (one per main window) with that bill, or none.
TfrmBillProdOut *ShowProdOutBill(const QString &billNo = {});
