#pragma once

#include "BillGrid.h"
#include "frmPrtBillInp.h"

#include <memory>

// The intake count bill: one delivery of a work team into the finished-goods store, a
// line per product with the boxes counted per grade and the rejects. The inherited lcDep
// is the work team here (WORKGRP), labelled "班别：".
class TfrmBillProdIn : public TfrmPrtBillInp
{
    Q_OBJECT
public:
    explicit TfrmBillProdIn(QWidget *parent = nullptr);

    void btnSumClick() override;

protected:
    std::unique_ptr<BillDocumentStore> documentStore() const override;
    void FormCreate() override;
    void postNewHeader() override;
    void qryChildNewRecord(int row) override;
    void qryChildCalcFields(int row) override;
    QString qryChildCheckValue(int row, const QString &field, QVariant &value) override;

private:
    BillGrid::Editor lineEditor(QWidget *parent, const QString &field, int row);
};

// Shows the intake bill window (one at most) with that bill; an empty number shows none.
TfrmBillProdIn *ShowIntakeBill(const QString &billNo);
