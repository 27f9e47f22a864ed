/*
 * Uploads the bills saved on this workstation to the central database. It first lists them and
 * asks, then counts what is still waiting to report how many went up. WaitingBillsText builds the
 * list grouped by kind.
 */
#include "LocalUpload.h"

#include "DataModule.h"
#include "DbError.h"
#include "MsgBox.h"

#include <QStringList>

void UploadLocalData()
{
    const QList<WaitingBill> waiting = LocalBillsWaiting(DM().dbLocal());
    if (waiting.isEmpty()) {
        MsgBox(mbInformation, QStringLiteral("本机没有等待上传的单据。"));
        return;
    }
    if (MsgBox(mbOkCancel, WaitingBillsText(waiting) + QStringLiteral("\n上传本地数据需要一定的时间，确实要上传吗？")) != mrOk)
        return;
    bool done = false;
    QString failure;
    try {
        done = UploadAllLocalBills(DM().dbMain(), DM().dbLocal(), DM().context());
    } catch (const DbError &e) {
        failure = e.text();
    }
    // The queue is read again after the attempt, so a partial upload reports exact numbers. For
    // example, 10 waiting and 3 left gives 7 uploaded.
    const int left = int(LocalBillsWaiting(DM().dbLocal()).size());
    const int up = int(waiting.size()) - left;
    // Success needs both a true result and an empty queue. A DbError leaves done false, so the
    // failure text is added below the counts.
    if (done && left == 0) {
        MsgBox(mbInformation, QStringLiteral("本地数据已成功上传到中心服务器！共上传 %1 张单据。").arg(up));
        return;
    }
    QString text = QStringLiteral("本地数据未能上传到中心服务器！请检查系统网络连接。\n已上传 %1 张单据，%2 张仍在本机。").arg(up).arg(left);
    if (!failure.isEmpty())
        text += u'\n' + failure;
    MsgBox(mbError, text);
}

QString WaitingBillsText(const QList<WaitingBill> &waiting)
{
    // Numbers and dates of each kind; a long list is cut after the first twenty.
    constexpr int kShown = 20;
    QString text = QStringLiteral("本机有 %1 张单据等待上传：").arg(waiting.size());
    // Only sale and order bills are listed. A waiting bill of any other kind counts toward the
    // total on the first line but appears in no group.
    for (const QString &kind : {QStringLiteral("BILLSELL"), QStringLiteral("BILLORDER")}) {
        QStringList items;
        int count = 0;
        for (const WaitingBill &b : waiting) {
            if (b.kind != kind)
                continue;
            if (++count <= kShown)
                items << QStringLiteral("%1（%2）").arg(b.no, b.date.toString(QStringLiteral("yyyy-MM-dd")));
        }
        if (count == 0)
            continue;
        text += QStringLiteral("\n%1 %2 张：").arg(kind == QLatin1String("BILLSELL") ? QStringLiteral("销售单") : QStringLiteral("订货单"))
                    .arg(count)
                + items.join(QStringLiteral("、")) + (count > kShown ? QStringLiteral(" 等") : QString());
    }
    return text;
}
