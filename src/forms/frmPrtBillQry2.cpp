/*
 * Lists bills one row per bill line. The constructor sets the default order and calls
 * setProductList(true). The static helpers give the column specs, the select-list text and the
 * PRODUCT join that a line query is built from. sortClause() appends SNO to whatever the base
 * returns, so the lines of one bill keep their line order under any sort entry.
 */
#include "frmPrtBillQry2.h"

#include <QAction>

TfrmPrtBillQry2::TfrmPrtBillQry2(const QString &formName, QWidget *parent)
    : TfrmPrtBillQry(formName, parent)
{
    // SNO comes last so that, within one date and bill number, the lines appear in line-number
    // order.
    OrderByClause = QStringLiteral("ORDER BY BILLDATE, P.BILLNO, SNO");
    setProductList(true);
}

QList<TfrmPrtBillQry::ColumnSpec> TfrmPrtBillQry2::lineColumns()
{
    using K = BillQryModel::Kind;
    // The field names must match the aliases in lineSelect() (InvNo, InvNm, Spec, Unit, Amt, QTY,
    // PRICE, SNO). BILLDATE, BILLNO and BillerNm are not produced by lineSelect(), so the query
    // that uses these columns has to select them itself.
    return {
        {QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
        {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
        {QStringLiteral("SNO"), QStringLiteral("序")},
        {QStringLiteral("InvNo"), QStringLiteral("物品代码")},
        {QStringLiteral("InvNm"), QStringLiteral("物品名称")},
        {QStringLiteral("Spec"), QStringLiteral("规格")},
        {QStringLiteral("Unit"), QStringLiteral("单位")},
        {QStringLiteral("QTY"), QStringLiteral("数量"), K::Number, QStringLiteral("0.##")},
        {QStringLiteral("PRICE"), QStringLiteral("单价"), K::Number, QStringLiteral("0.00")},
        {QStringLiteral("Amt"), QStringLiteral("金额"), K::Number, QStringLiteral("0.00")},
        {QStringLiteral("BillerNm"), QStringLiteral("制单人")},
    };
}

QString TfrmPrtBillQry2::lineSelect()
{
    // Amt is computed per row rather than read: QTY 3 at PRICE 2.50 gives 7.50.
    return QStringLiteral("C.SNO, V.NUMCODE AS InvNo, V.NAME AS InvNm, V.SPEC AS Spec, V.SELLUNIT AS Unit, "
                          "C.QTY, C.PRICE, C.QTY * C.PRICE AS Amt, C.INVID");
}

QString TfrmPrtBillQry2::lineJoins()
{
    // A LEFT JOIN keeps a line whose INVID matches no PRODUCT row; that line's product columns
    // come back null.
    return QStringLiteral("LEFT JOIN PRODUCT V ON V.ID = C.INVID");
}

QString TfrmPrtBillQry2::sortClause(QAction *entry) const
{
    // Whatever the chosen entry sorts by, the appended SNO keeps each bill's lines in line order.
    return TfrmPrtBillQry::sortClause(entry) + QStringLiteral(", SNO");
}
