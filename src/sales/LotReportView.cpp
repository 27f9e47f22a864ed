/*
 * Opens the lot stock report in the sheet viewer, computing rows from the main database at the
 * server's current time.
 */
#include "LotReportView.h"

#include "DataModule.h"
#include "LotChoice.h"
#include "LotReport.h"
#include "LotStock.h"
#include "MsgBox.h"
#include "frmF1Book.h"

TfrmF1Book *ShowLotReport(QWidget *parent, bool modal)
{
    TDM &dm = DM();
    // The report needs server bills, so local mode is refused with a message.
    if (dm.LocalMode) {
        MsgBox(mbInformation, QStringLiteral("批次库存表要读服务器上的单据，单机版不能查看。"));
        return nullptr;
    }
    const LotStock::Settings settings = LotStock::settings(dm.context());
    const QDateTime now = dm.ServerNow();
    // The rows are heap-owned and freed only when the viewer is destroyed.
    auto *rows = new RowList(LotReport::compute(dm.dbMain(), now, settings.remnantBoxes));
    auto *viewer = new TfrmF1Book(parent);
    // The viewer reads the rows until it is gone.
    QObject::connect(viewer, &QObject::destroyed, [rows] { delete rows; });
    viewer->SheetTitle = QStringLiteral("批次库存表");
    viewer->SubTitle = QStringLiteral("统计时间：") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                       QStringLiteral("　　零头：可销少于 %1 箱，请先销").arg(LotChoice::boxes(settings.remnantBoxes));
    viewer->BottomLine = QStringLiteral("打印人：") + dm.Operator.StfName;
    viewer->Rows = rows;
    viewer->sheet()->showZeroValues = false;
    // exec() ends with the viewer closed and deleting itself, so no pointer is returned.
    if (modal) {
        viewer->exec();
        return nullptr;
    }
    viewer->ShowAndFill();
    return viewer;
}
