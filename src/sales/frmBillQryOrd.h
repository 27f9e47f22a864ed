#pragma once

#include "frmPrtBillQry.h"

#include <functional>

// The order bill list ("订货单查询"): one row per order, in date order.
// The inherited lcDep/chkDep choose the customer here.
class TfrmBillQryOrd : public TfrmPrtBillQry
{
    Q_OBJECT
public:
    explicit TfrmBillQryOrd(QWidget *parent = nullptr);

    static constexpr const char *FormName = "frmBillQryOrd";
    static TfrmBillQryOrd *open();

    // Where a row's order opens: the order bill window, wired by the program.
    using BillOpener = std::function<void(const QString &billNo)>;
    static void setBillOpener(BillOpener opener);

    QCheckBox *chkUndo = nullptr;
    QCheckBox *chkDone = nullptr;
    QCheckBox *chkIswas = nullptr;
    QCheckBox *chkIswas2 = nullptr;

    static const QString SqlBase;
    // The order list keeps its date order whatever the sort menu says.
    static const QString SqlOrder;

protected:
    void runQuery() override;
    void openBill(const QString &billNo) override;
    void GenSumamt() override;
};
