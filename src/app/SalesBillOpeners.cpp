#include "AppOpeners.h"

#include "frmBillOrder.h"
#include "frmBillSell.h"
#include "frmMain.h"

// Menu items of the sales and order bills; the only windows that work in local mode.
void WireSalesBillOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nBillSell"), [] { ShowSellBill(QString()); });
    main.setOpener(QStringLiteral("nBillOrder"), [] { ShowOrderBill(QString()); });
}
