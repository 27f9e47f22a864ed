#include "AppOpeners.h"

#include "Dictionaries.h"

#include "frmBillPrsCnt.h"
#include "frmBillSalary.h"
#include "frmBillProdCls.h"
#include "frmBillProdIn.h"
#include "frmBillProdOut.h"
#include "frmBillQryProdIn.h"
#include "frmBillQryProdOut.h"
#include "frmBillQryStrIn.h"
#include "frmBillQryStrOut.h"
#include "frmBillStrIn.h"
#include "frmBillStrOut.h"
#include "frmMain.h"

// Menu items of the finished-goods intake, its grading, the movement queries and the
// material store.
void WireProductionOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nBillProdIn"), [] { ShowIntakeBill(QString()); });
    main.setOpener(QStringLiteral("nBillProdCls"), [] { TfrmBillProdCls::open(); });
    main.setOpener(QStringLiteral("nBillQryProdIn"), [] { TfrmBillQryProdIn::open(); });
    main.setOpener(QStringLiteral("nBillQryProdOut"), [] { TfrmBillQryProdOut::open(); });
    main.setOpener(QStringLiteral("nBillPrsCnt"), [&main] {
        TfrmBillPrsCnt dialog(&main);
        dialog.exec();
    });
    main.setOpener(QStringLiteral("nBillSalary"), [&main] {
        TfrmBillSalary dialog(&main);
        dialog.exec();
    });
    main.setOpener(QStringLiteral("nBillStrIn"), [] { ShowStrInBill(QString()); });
    main.setOpener(QStringLiteral("nBillStrOut"), [] { ShowStrOutBill(QString()); });
    main.setOpener(QStringLiteral("nBillQryStrIn"), [] { TfrmBillQryStrIn::open(); });
    main.setOpener(QStringLiteral("nBillQryStrOut"), [] { TfrmBillQryStrOut::open(); });
    // The pay sheet's "员工表" and "工种表" open the master-data dictionaries.
    TfrmBillSalary::setDictionaryOpener([](const QString &item, QWidget *parent) { OpenDictionary(item, parent); });
    // A row of the outbound query opens its bill in the sales subsystem's window.
    TfrmBillQryProdOut::setBillOpener([](const QString &billNo) { ShowProdOutBill(billNo); });
}
