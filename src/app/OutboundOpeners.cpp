#include "AppOpeners.h"

#include "frmMain.h"

// Menu items of the outbound confirmation and stock adjustment.
void WireOutboundOpeners(TfrmMain &main)
{
    (void)main;
}
