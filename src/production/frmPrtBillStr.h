#pragma once

#include "MaterialBillStore.h"
#include "BillGrid.h"
#include "frmPrtBillInp.h"

class QLabel;
class LookupCombo;

// The base of the two material store bills. The inherited lcDep is the store (a
// department, the clerk's own on a new bill); lcRelDep is the partner of the movement
// (the supplier of a receipt, the requisitioning department of an issue); lcHandler
// the person who delivered or collected. Bills are stepped through within the clerk's
// store only, in the order of their numbers.
class TfrmPrtBillStr : public TfrmPrtBillInp
{
    Q_OBJECT
public:
    TfrmPrtBillStr(const QString &formName, MaterialBill kind, QWidget *parent = nullptr);

    void btnSumClick() override;
    void btnPrintClick() override;

    QLabel *lbRelDep;
    LookupCombo *lcRelDep;
    QLabel *lbHandler;
    LookupCombo *lcHandler;

    // The Amt total of the footer, as the print shows it.
    double amountTotal() const;

protected:
    std::unique_ptr<BillDocumentStore> documentStore() const override;
    void FormCreate() override;
    QString LookupPriorBill(const QString &current) override;
    QString LookupFollowingBill(const QString &current) override;
    void postNewHeader() override;
    void qryParentNewRecord() override;
    void qryParentCalcFields(BillRecord &header) override;
    void qryChildCalcFields(int row) override;
    void qryChildFieldChange(int row, const QString &field) override;
    bool allowsNegative(const QString &field) const override;

    // The partner's column (SUPID, DEPID), its list and the list's name column heading.
    virtual QString partnerField() const = 0;
    virtual QAbstractItemModel *partnerList() const = 0;
    virtual QString partnerNameTitle() const = 0;

    BillGrid::Editor materialEditor(QWidget *parent) const;
    MaterialBill kind() const { return m_kind; }

private:
    MaterialBill m_kind;
};
