/*
 * Sets up the material issue query as a MaterialBillQuery of issues, with each row showing its
 * requisitioning department in the DepNm column. A chosen row with a bill number opens that bill
 * in the issue window through ShowStrOutBill.
 */
#include "frmBillQryStrOut.h"

#include "MdiHost.h"
#include "frmBillStrOut.h"

#include <QLabel>

TfrmBillQryStrOut *TfrmBillQryStrOut::open()
{
    return MdiHost::open<TfrmBillQryStrOut>(QString::fromLatin1(FormName), [] { return new TfrmBillQryStrOut; });
}

TfrmBillQryStrOut::TfrmBillQryStrOut(QWidget *parent) : MaterialBillQuery(QString::fromLatin1(FormName), MaterialBill::Issue, parent)
{
    setWindowTitle(QStringLiteral("出库单查询"));
    lbQryTitle->setText(QStringLiteral("物料出库单查询"));
    setRowColumns(QStringLiteral("DepNm"), QStringLiteral("领料部门"));
    setDesignedWidth(1100);
}

void TfrmBillQryStrOut::openBill(const QString &billNo)
{
    if (!billNo.isEmpty())
        ShowStrOutBill(billNo);
}
