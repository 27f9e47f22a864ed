#include "AppOpeners.h"

#include "frmMain.h"
#include "frmReport.h"

// "报表统计": the report centre, opened once and brought to the front after that.
void WireReportOpeners(TfrmMain &main)
{
    main.setOpener(QStringLiteral("nReport"), [&main] { TfrmReport::ShowReport(&main); });
}
