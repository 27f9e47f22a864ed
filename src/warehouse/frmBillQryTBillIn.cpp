/*
 * Configures the shared bill-query form for receipts, with one row per receipt. It relabels the
 * inherited filter widgets, turns the inherited store and product combos into store and supplier
 * lists, and adds two pairs of state check boxes. Each filter widget is bound in conditions() to a
 * ReceiptQueries condition that applies to the receiptList statement. GenSumamt writes the amount
 * totals into the grid footer. The two extra buttons enter the current receipt into the accounts
 * or take it out through ReceiptStore, and reopen the list afterwards.
 */
#include "frmBillQryTBillIn.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "ReceiptQueries.h"
#include "ReceiptQueryWindows.h"
#include "ReceiptStore.h"
#include "StatusNote.h"
#include "frmTBillIn.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ReceiptQueryWindows;

TfrmBillQryTBillIn *TfrmBillQryTBillIn::open()
{
    return MdiHost::open<TfrmBillQryTBillIn>(QString::fromLatin1(FormName), [] { return new TfrmBillQryTBillIn; });
}

TfrmBillQryTBillIn::TfrmBillQryTBillIn(QWidget *parent) : TfrmPrtBillQry(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("入仓单查询"));
    lbQryTitle->setText(QStringLiteral("入仓单查询界面"));
    chkBillNo->setText(QStringLiteral("单据号："));
    chkFrom->setText(QStringLiteral("时间从："));
    chkDep->setText(QStringLiteral("存放仓库："));
    // The store combo keeps the store ID as its value and shows the name. Its drop-down lists code
    // and name.
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    chkStf->setText(QStringLiteral("仓 管 员："));
    chkInv->setText(QStringLiteral("供 应 商："));
    // Removing the form as event filter detaches the product picker. The combo then behaves as a
    // plain supplier list whose value is the supplier ID.
    lcInv->removeEventFilter(this); // a supplier list: no product picker here
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM SUPPLIER ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});

    // All four boxes start checked, so by default both sides of each pair are let through.
    chkUndo = check(gbBottom, "chkUndo", "未入库", true);
    chkDone = check(gbBottom, "chkDone", "已入库", true);
    chkAcnt = check(gbBottom, "chkAcnt", "未入帐", true);
    chkAcnt2 = check(gbBottom, "chkAcnt2", "已入帐", true);
    // Each pair is laid out as one condition of two boxes. The row of conditions holds four boxes.
    addCondition(chkUndo, {chkDone});
    addCondition(chkAcnt, {chkAcnt2});
    setConditionsPerRow(4);

    // Each condition ties a check box, and its input where there is one, to a ReceiptQueries
    // filter. Store and supplier are matched by the combos' ID values.
    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, ReceiptQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, ReceiptQueries::Period);
    c.add(chkDep, lcDep, ReceiptQueries::Store);
    c.add(chkStf, lcStf, ReceiptQueries::Keeper);
    c.add(chkInv, lcInv, ReceiptQueries::Supplier);
    c.addPair(chkUndo, chkDone, ReceiptQueries::Stored);
    c.addPair(chkAcnt, chkAcnt2, ReceiptQueries::InAccounts);

    btnApp = new QPushButton(QStringLiteral("入帐确认"), gbBottom);
    btnApp->setObjectName(QStringLiteral("btnApp"));
    btnApp2 = new QPushButton(QStringLiteral("取消入帐"), gbBottom);
    btnApp2->setObjectName(QStringLiteral("btnApp2"));
    addButton(btnApp);
    addButton(btnApp2);
    connect(btnApp, &QPushButton::clicked, this, [this] { Guarded([this] { btnAppClick(); }); });
    connect(btnApp2, &QPushButton::clicked, this, [this] { Guarded([this] { btnApp2Click(); }); });

    nOrderByInvCode->setVisible(false); // one row per receipt: no product to sort by
    using K = BillQryModel::Kind;
    setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
                {QStringLiteral("InAcnt"), QStringLiteral("已入帐"), K::Check, {}, 1},
                {QStringLiteral("StoreNm"), QStringLiteral("存放地点")},
                {QStringLiteral("SELLAMT"), QStringLiteral("货物金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("PACKAMT"), QStringLiteral("装车费"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("CntAmt"), QStringLiteral("合计"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("SuppNm"), QStringLiteral("供应商")},
                {QStringLiteral("BillerName"), QStringLiteral("仓管员")},
                {QStringLiteral("AppNm"), QStringLiteral("财务")},
                {QStringLiteral("MONDATE"), QStringLiteral("月结日期"), K::Date},
                {QStringLiteral("MonstfNm"), QStringLiteral("月结员")}});
    colourAccountedRows(qryBill);
    showTotalsTo(QStringLiteral("C"));
    setDesignedWidth(980);
}

QueryStatement TfrmBillQryTBillIn::baseStatement() const
{
    return ReceiptQueries::receiptList();
}

void TfrmBillQryTBillIn::runQuery()
{
    TfrmPrtBillQry::runQuery();
}

void TfrmBillQryTBillIn::GenSumamt()
{
    // The three totals come back in the order of the SQL list. A missing value gives an invalid
    // QVariant, so its footer shows 0.00.
    const QVariantList t = totals(QStringLiteral("SUM(SELLAMT), SUM(PACKAMT), SUM(CntAmt)"));
    auto num = [&t](int i) { return BillQryModel::formatNumber(t.value(i).toDouble(), QStringLiteral("0.00")); };
    setFooter(QStringLiteral("SELLAMT"), num(0));
    setFooter(QStringLiteral("PACKAMT"), num(1));
    setFooter(QStringLiteral("CntAmt"), num(2));
}

void TfrmBillQryTBillIn::openBill(const QString &billNo)
{
    if (!billNo.isEmpty())
        ShowReceiptBill(billNo);
}

void TfrmBillQryTBillIn::btnAppClick()
{
    // With no current row the bill number is empty, and nothing is sent to the store.
    const QString no = currentBillNo();
    if (no.isEmpty())
        return;
    // The approval is recorded under the operator's staff ID. When the store refuses, its reason
    // is shown and the list is left as it was.
    const auto out = ReceiptStore(DM().context()).approve(no, DM().Operator.StfID);
    if (!out.ok) {
        MsgBox(mbError, out.refusal);
        return;
    }
    // The list is reread so the row shows its new state and accounts mark.
    reopen();
    StatusNote::show(QStringLiteral("入帐确认：入仓单 %1 已入帐。").arg(no));
}

void TfrmBillQryTBillIn::btnApp2Click()
{
    const QString no = currentBillNo();
    if (no.isEmpty())
        return;
    // Taking a receipt out of the accounts follows the same rules as approving it, but shows no
    // status note on success.
    const auto out = ReceiptStore(DM().context()).unapprove(no);
    if (!out.ok) {
        MsgBox(mbError, out.refusal);
        return;
    }
    reopen();
}
