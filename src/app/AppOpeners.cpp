#include "AppOpeners.h"

void WireOpeners(TfrmMain &main)
{
    WireDictionaryOpeners(main);
    WireSalesBillOpeners(main);
    WireOutboundOpeners(main);
    WireSalesQueryOpeners(main);
    WireWarehouseOpeners(main);
    WireFinanceOpeners(main);
    WireBackupOpeners(main);
    WireProductionOpeners(main);
    WireReportOpeners(main);
    WireJournalOpeners(main);
}
