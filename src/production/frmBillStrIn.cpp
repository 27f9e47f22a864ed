/*
 * Sets up the material receipt bill window on the shared TfrmPrtBillStr base with the Receipt
 * kind. It gives the window its captions, its eight line columns, suppliers as the partner list,
 * and a material picker for the code column. ShowStrInBill opens the window for a bill number
 * through ShowBillWindow, keyed by frmBillStrIn.
 */
#include "frmBillStrIn.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "SharedLists.h"

#include <QLabel>

TfrmBillStrIn *ShowStrInBill(const QString &billNo)
{
    return ShowBillWindow<TfrmBillStrIn>(QStringLiteral("frmBillStrIn"), billNo, [] { return new TfrmBillStrIn; });
}

TfrmBillStrIn::TfrmBillStrIn(QWidget *parent) : TfrmPrtBillStr(QStringLiteral("frmBillStrIn"), MaterialBill::Receipt, parent)
{
    setWindowTitle(QStringLiteral("物料入仓单"));
    lbFormTitle->setText(QStringLiteral("物料入仓单"));
    lbBillDate->setText(QStringLiteral("日期:"));
    lbRelDep->setText(QStringLiteral("供应商:"));
    // Code, quantity and price carry true. The base computes the name, spec and unit from the
    // chosen material, and the amount as QTY × PRICE.
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 160},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 100},
                   {QStringLiteral("Unit"), QStringLiteral("单位"), {}, false, 50},
                   {QStringLiteral("QTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("PRICE"), QStringLiteral("单价"), QStringLiteral("0.00##"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("0.00"), false, 100}});
    m_grid->setEditorFactory([this](QWidget *parent, const QString &field, int row) { return lineEditor(parent, field, row); });
    setDesignedWidth(1000);
}

QAbstractItemModel *TfrmBillStrIn::partnerList() const
{
    return DM().lists()->list(QStringLiteral("tblSupplier"));
}

// Only the code column gets its own editor, the material combo that writes INVID. The field name
// is compared without regard to case, and every other field gets an empty Editor.
BillGrid::Editor TfrmBillStrIn::lineEditor(QWidget *parent, const QString &field, int)
{
    if (field.compare(QStringLiteral("InvNo"), Qt::CaseInsensitive) == 0)
        return materialEditor(parent);
    return {};
}
