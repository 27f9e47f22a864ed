/*
 * Wires the journal menu item. It also gives the journal window a callback that opens a row's bill
 * by its kind code and reports whether a window came up.
 */
#include "AppOpeners.h"

#include "JournalWindow.h"
#include "frmBillOrder.h"
#include "frmBillPay.h"
#include "frmBillProdOut.h"
#include "frmBillSell.h"
#include "frmMain.h"
#include "frmTBillIn.h"
#include "frmTBillPayOut.h"

// "单据日志" of the system menu, and the windows its rows open.
void WireJournalOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nJournal"), [] { JournalWindow::ShowJournal(); });
    JournalWindow::setDocumentOpener([](const QString &kind, const QString &billNo) {
        if (kind == QLatin1String("BILLSELL"))
            return ShowSellBill(billNo) != nullptr;
        if (kind == QLatin1String("BILLORDER"))
            return ShowOrderBill(billNo) != nullptr;
        if (kind == QLatin1String("BILLPRODOUT"))
            return ShowProdOutBill(billNo) != nullptr;
        if (kind == QLatin1String("TBILLIN"))
            return ShowReceiptBill(billNo) != nullptr;
        if (kind == QLatin1String("BILLPAY"))
            return OpenBillPay(billNo) != nullptr;
        if (kind == QLatin1String("TBILLPAYOUT"))
            return OpenBillPayOut(billNo) != nullptr;
        // Any other kind code opens nothing and returns false, the same result as a known kind
        // whose window did not open.
        return false;
    });
}
