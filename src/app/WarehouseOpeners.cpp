#include "AppOpeners.h"

#include "StockQuery.h"
#include "frmBillBal.h"
#include "frmBillQryBal.h"
#include "frmBillQryTBillIn.h"
#include "frmBillQryTBillIn2.h"
#include "frmMain.h"
#include "frmPrtBillCus.h"
#include "frmProduct.h"
#include "frmTBillIn.h"

// Menu items of the warehouse receipts, the stocktaking and the stock query.
void WireWarehouseOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nProdDtl"), [&main] { ShowStockQuery(0, &main); });
    // The navigation bar's "入仓单" (actTBillIn) follows this item's opener.
    main.setOpener(QStringLiteral("NBillIn"), [] { ShowReceiptBill(QString()); });
    // The receipt list, where finance enters receipts into the accounts and takes them out.
    main.setOpener(QStringLiteral("nBillQryTBillIn"), [] { TfrmBillQryTBillIn::open(); });
    main.setOpener(QStringLiteral("nBillQryProdIn2"), [] { TfrmBillQryTBillIn2::open(); });
    // Stocktaking: its list, and the bill window opened on no bill.
    main.setOpener(QStringLiteral("N13"), [] { TfrmBillQryBal::open(); });
    main.setOpener(QStringLiteral("mmiBalDetail"), [] { ShowStocktakingBill(QStringLiteral("0")); });
    // Enter or a double click in the product list shows that product's stock.
    TfrmProduct::setStockOpener([](int productId, QWidget *parent) { ShowStockQuery(productId, parent); });
    // F3 in the lines of a customer bill shows the stock of the line's product.
    TfrmPrtBillCus::setStockQueryOpener([&main](int productId) { ShowStockQuery(productId, &main); });
}
