#include "AppOpeners.h"

#include "frmBillPay.h"
#include "frmBillQryPay.h"
#include "frmBillSell.h"
#include "frmMain.h"
#include "frmMonEnd.h"
#include "frmTBillIn.h"
#include "frmTBillPayOut.h"
#include "frmTBillQryPayOut.h"

// Menu items of the receipts, payments and month-end.
void WireFinanceOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nBillPay"), [] { OpenBillPay(QString()); });
    main.setOpener(QStringLiteral("nBillQryPay"), [] { OpenBillQryPay(); });
    main.setOpener(QStringLiteral("N15"), [] { OpenBillPayOut(QString()); });
    main.setOpener(QStringLiteral("N16"), [] { OpenBillQryPayOut(); });
    main.setOpener(QStringLiteral("nMon"), [&main] { TfrmMonEnd::ShowMonEnd(&main); });
    main.setOpener(QStringLiteral("nCanMon"), [] { CancelMonthEnd(); });
    // The supplier statement opens an accepted warehouse receipt in its own window.
    TfrmTBillQryPayOut::setReceiptBillOpener([](const QString &billNo) { ShowReceiptBill(billNo); });
    // The customer statement opens a sale in the sales bill window.
    TfrmBillQryPay::setSellBillOpener([](const QString &billNo) { ShowSellBill(billNo); });
}
