#include "AppOpeners.h"

#include "Dictionaries.h"
#include "frmBillQryOrd.h"
#include "frmBillQrySell.h"
#include "frmBillQrySell2.h"
#include "frmBillOrder.h"
#include "frmBillSell.h"
#include "frmMain.h"

// Menu items of the sales and order queries.
void WireSalesQueryOpeners(TfrmMain &main)
{
    // The line query's product search key uses the product list.
    TfrmPrtBillQry::setProductPicker([](TInventory &out, QWidget *parent) { return PickProduct(out, {}, parent); });
    // A row opens its bill in the sales or order bill window.
    TfrmBillQrySell::setBillOpener([](const QString &billNo) { ShowSellBill(billNo); });
    TfrmBillQryOrd::setBillOpener([](const QString &billNo) { ShowOrderBill(billNo); });
    main.setOpener(QStringLiteral("nBillQrySell"), [] { TfrmBillQrySell::open(); });
    main.setOpener(QStringLiteral("nBillQrySell2"), [] { TfrmBillQrySell2::open(); });
    main.setOpener(QStringLiteral("nBillQryOrder"), [] { TfrmBillQryOrd::open(); });
}
