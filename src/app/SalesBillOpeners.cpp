#include "AppOpeners.h"

#include "frmMain.h"

// Menu items of the sales and order bills.
void WireSalesBillOpeners(TfrmMain &main)
{
    (void)main;
}
