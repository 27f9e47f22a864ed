#include "AppOpeners.h"

#include "StockQuery.h"
#include "frmMain.h"
#include "frmProduct.h"
#include "frmTBillIn.h"

// Menu items of the warehouse receipts and the stock query.
void WireWarehouseOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nProdDtl"), [&main] { ShowStockQuery(0, &main); });
    // The navigation bar's "入仓单" (actTBillIn) follows this item's opener.
    main.setOpener(QStringLiteral("NBillIn"), [] { ShowReceiptBill(QString()); });
    // Enter or a double click in the product list shows that product's stock.
    TfrmProduct::setStockOpener([](int productId, QWidget *parent) { ShowStockQuery(productId, parent); });
}
