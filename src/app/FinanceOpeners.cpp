#include "AppOpeners.h"

#include "frmMain.h"

// Menu items of the receipts, payments and month-end.
void WireFinanceOpeners(TfrmMain &main)
{
    (void)main;
}
