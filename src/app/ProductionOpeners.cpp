#include "AppOpeners.h"

#include "frmBillProdCls.h"
#include "frmBillProdIn.h"
#include "frmBillProdOut.h"
#include "frmBillQryProdIn.h"
#include "frmBillQryProdOut.h"
#include "frmMain.h"

// Menu items of the finished-goods intake, its grading and the movement queries.
void WireProductionOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nBillProdIn"), [] { ShowIntakeBill(QString()); });
    main.setOpener(QStringLiteral("nBillProdCls"), [] { TfrmBillProdCls::open(); });
    main.setOpener(QStringLiteral("nBillQryProdIn"), [] { TfrmBillQryProdIn::open(); });
    main.setOpener(QStringLiteral("nBillQryProdOut"), [] { TfrmBillQryProdOut::open(); });
    // A row of the outbound query opens its bill in the sales subsystem's window.
    TfrmBillQryProdOut::setBillOpener([](const QString &billNo) { ShowProdOutBill(billNo); });
}
