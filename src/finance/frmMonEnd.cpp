/*
 * Month-end close dialog and its undo. ShowMonEnd keeps at most one dialog through a self-clearing
 * pointer; OK checks role B, asks for confirmation, closes through MonthEndStore and reports how
 * many bills each table got. CancelMonthEnd reads the latest close date afresh, asks, reopens that
 * close, and both paths read DM().LastCloseDate back from the store afterwards.
 */
#include "frmMonEnd.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "MonthEndRules.h"
#include "MonthEndStore.h"
#include "MsgBox.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNoRightB = QStringLiteral("你没有权限'B'！");

// QPointer turns null once the dialog is deleted on close, so the next ShowMonEnd builds a fresh
// one.
QPointer<TfrmMonEnd> &openDialog()
{
    static QPointer<TfrmMonEnd> dialog;
    return dialog;
}

} // namespace

TfrmMonEnd::TfrmMonEnd(QWidget *parent) : TfrmPrtDialog(parent)
{
    setObjectName(QStringLiteral("frmMonEnd"));
    setWindowTitle(QStringLiteral("月结"));
    setAttribute(Qt::WA_DeleteOnClose);

    dtpMonDate = new DatePicker(this);
    dtpMonDate->setObjectName(QStringLiteral("dtpMonDate"));
    dtpMonDate->setDate(QDate::currentDate());
    btnOK = new QPushButton(QStringLiteral(" 确  定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral(" 取  消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请输入月结日期："), this));
    row->addWidget(dtpMonDate, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addSpacing(8);
    top->addLayout(row);
    top->addSpacing(12);
    top->addLayout(buttons);
    setFixedWidth(340);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Closing deletes the dialog because of WA_DeleteOnClose.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

TfrmMonEnd *TfrmMonEnd::ShowMonEnd(QWidget *parent)
{
    QPointer<TfrmMonEnd> &dialog = openDialog();
    // An open dialog is reused as it is; the parent argument only matters when one is created.
    if (!dialog)
        dialog = new TfrmMonEnd(parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

namespace {

// "销售单 3 张，订货单 0 张，…" in the order the close walks the tables.
QString stampedCounts(const Outcome &out)
{
    // Unknown table names are shown as the table name itself.
    static const QHash<QString, QString> kinds = {{QStringLiteral("TBILLINP"), QStringLiteral("入仓单")},
                                                  {QStringLiteral("BILLSELLP"), QStringLiteral("销售单")},
                                                  {QStringLiteral("BILLPRODOUTP"), QStringLiteral("出库及调整单")},
                                                  {QStringLiteral("BILLORDERP"), QStringLiteral("订货单")}};
    QStringList parts;
    const QStringList &tables = MonthEndStore::stampedTables();
    // Tables and counts are paired by position, stopping at the shorter list.
    for (int i = 0; i < tables.size() && i < out.tableRows.size(); ++i)
        parts << QStringLiteral("%1 %2 张").arg(kinds.value(tables.at(i), tables.at(i))).arg(out.tableRows.at(i));
    return QStringLiteral("本次月结：") + parts.join(QStringLiteral("，")) + QStringLiteral("。");
}

} // namespace

void TfrmMonEnd::btnOKClick()
{
    Guarded([&] {
        if (!DM().StaffHasRole(QStringLiteral("B"))) {
            MsgBox(mbError, kNoRightB);
            return;
        }
        // The close takes the midnight that starts the picked day.
        const QDateTime closeDate = dtpMonDate->date().startOfDay();
        const QString day = dtpMonDate->date().toString(QStringLiteral("yyyy-MM-dd"));
        if (MsgBox(mbOkCancel, QStringLiteral("确实要月结到 %1 吗？%1 以前的单据月结后不能再修改。").arg(day)) != mrOk)
            return;
        // LastCloseDate is read back from the store rather than set to closeDate, so it reflects
        // what the tables hold.
        const Outcome out = MonthEndStore(DM().context()).close(closeDate);
        DM().LastCloseDate = MonthEndStore(DM().context()).lastCloseDate();
        // Example: counts {3, 0} for two tables give "本次月结：入仓单 3 张，销售单 0 张。" when those are the
        // first two stamped tables.
        MsgBox(mbInformation, QStringLiteral("月结成功！") + stampedCounts(out));
    });
}

void CancelMonthEnd()
{
    Guarded([] {
        if (!DM().StaffHasRole(QStringLiteral("B"))) {
            MsgBox(mbError, kNoRightB);
            return;
        }
        // Read afresh over all four tables: another workstation may have closed since
        // the login, and a close need not have stamped any sales bill.
        const QDateTime last = MonthEndStore(DM().context()).lastCloseDate();
        DM().LastCloseDate = last;
        if (MsgBox(mbOkCancel, QStringLiteral("确实要取消最后月结日期为：") + MonthEnd::DateText(last) +
                                   QStringLiteral("的月结记录吗？")) != mrOk)
            return;
        // Reopens exactly the date shown in the prompt, read just before it.
        MonthEndStore(DM().context()).reopen(last);
        // Read again after the reopen, so it names the close before the one removed.
        DM().LastCloseDate = MonthEndStore(DM().context()).lastCloseDate();
        MsgBox(mbInformation, QStringLiteral("取消月结成功！"));
    });
}
