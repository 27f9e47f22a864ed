#include "AppOpeners.h"

#include "frmMain.h"

// Menu items of the sales and order queries.
void WireSalesQueryOpeners(TfrmMain &main)
{
    (void)main;
}
