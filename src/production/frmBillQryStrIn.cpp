/*
 * Sets up the material receipt query as a MaterialBillQuery of receipts, with each row showing its
 * supplier in the SupNm column. A chosen row with a bill number opens that bill in the receipt
 * window through ShowStrInBill.
 */
#include "frmBillQryStrIn.h"

#include "MdiHost.h"
#include "frmBillStrIn.h"

#include <QLabel>

TfrmBillQryStrIn *TfrmBillQryStrIn::open()
{
    return MdiHost::open<TfrmBillQryStrIn>(QString::fromLatin1(FormName), [] { return new TfrmBillQryStrIn; });
}

TfrmBillQryStrIn::TfrmBillQryStrIn(QWidget *parent) : MaterialBillQuery(QString::fromLatin1(FormName), MaterialBill::Receipt, parent)
{
    setWindowTitle(QStringLiteral("入库单查询"));
    lbQryTitle->setText(QStringLiteral("物料入库单查询"));
    setRowColumns(QStringLiteral("SupNm"), QStringLiteral("供应商"));
    setDesignedWidth(1100);
}

void TfrmBillQryStrIn::openBill(const QString &billNo)
{
    if (!billNo.isEmpty())
        ShowStrInBill(billNo);
}
