/*
 * Opens the product stock dialog modally, but only for staff holding role A, B or C; everyone else
 * gets an error box. Guarded wraps the whole path.
 */
#include "StockQuery.h"

#include "DataModule.h"
#include "Guard.h"
#include "MsgBox.h"
#include "frmProdDtl.h"

void ShowStockQuery(int prodId, QWidget *parent)
{
    Guarded([&] {
        if (!DM().StaffHasRole(QStringLiteral("A")) && !DM().StaffHasRole(QStringLiteral("B"))
            && !DM().StaffHasRole(QStringLiteral("C"))) {
            MsgBox(mbError, QStringLiteral("你没有权限查看产品库存！"));
            return;
        }
        TfrmProdDtl dlg(parent);
        dlg.LoadProduct(prodId);
        dlg.exec();
    });
}
