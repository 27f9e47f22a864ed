#include "AppOpeners.h"

#include "frmBillProdOut.h"
#include "frmMain.h"
#include "frmSellCfm.h"

// Menu items of the outbound confirmation and stock adjustment.
void WireOutboundOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nSellCfm"), [] { ShowSellCfm(); });
    main.setOpener(QStringLiteral("nBillProdOut"), [] { ShowProdOutBill(); });
}
