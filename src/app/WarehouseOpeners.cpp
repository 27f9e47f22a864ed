#include "AppOpeners.h"

#include "frmMain.h"

// Menu items of the warehouse receipts and the stock query.
void WireWarehouseOpeners(TfrmMain &main)
{
    (void)main;
}
