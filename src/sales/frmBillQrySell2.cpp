/*
 * Builds the sales line list window on top of TfrmPrtBillQry2, with one grid row per sales bill
 * line. It has the bill list's period, customer, biller, cashier, category and state conditions,
 * plus product, store, grade, colour and size; here chkInv picks a product, and a separate lcStore
 * picks the warehouse. GenSumamt fills the footer with the count, amount and quantity from a
 * totals statement built from the last statement that ran. The button or F2 enters the bill of the
 * current line into the accounts. That action borrows the bill list's role check, and openBill
 * borrows the bill list's opener, so both windows follow the same rules.
 */
#include "frmBillQrySell2.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "SalesQueries.h"
#include "SellAccountStore.h"
#include "StatusNote.h"
#include "frmBillQrySell.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

TfrmBillQrySell2 *TfrmBillQrySell2::open()
{
    return MdiHost::open<TfrmBillQrySell2>(QString::fromLatin1(FormName), [] { return new TfrmBillQrySell2; });
}

TfrmBillQrySell2::TfrmBillQrySell2(QWidget *parent)
    : TfrmPrtBillQry2(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("销售单查询"));
    lbQryTitle->setText(QStringLiteral("销售（明细）单查询界面"));
    chkFrom->setChecked(true);
    chkFrom->setEnabled(false);
    chkDep->setText(QStringLiteral("客  户："));
    // The code-and-name column pair is kept in a variable because the store list reuses it.
    const QList<QPair<QString, QString>> codeName = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                                                     {QStringLiteral("NAME"), QStringLiteral("名称")}};
    useCustomerList();
    chkStf->setText(QStringLiteral("人  员："));
    chkInv->setText(QStringLiteral("物  料："));

    // Both helpers take the member pointer by reference, so each call assigns the field. Every new
    // widget gets gbBottom as its parent, and every combo gets a 110-pixel minimum width.
    auto check = [this](QCheckBox *&c, const char *name, const char *text) {
        // The captions arrive as char literals, so they are read as UTF-8.
        c = new QCheckBox(QString::fromUtf8(text), gbBottom);
        c->setObjectName(QString::fromLatin1(name));
    };
    auto combo = [this](LookupCombo *&lc, const char *name) {
        lc = new LookupCombo(gbBottom);
        lc->setObjectName(QString::fromLatin1(name));
        lc->setMinimumWidth(110);
    };
    check(chkAmter, "chkAmter", "收款员：");
    combo(lcAmter, "lcAmter");
    lcAmter->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STAFF ORDER BY NUMCODE")),
                     QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    // Warehouse has its own condition here because chkInv and lcInv select a product in this list.
    check(chkStore, "chkStore", "提货仓库：");
    combo(lcStore, "lcStore");
    lcStore->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")),
                     QStringLiteral("ID"), QStringLiteral("NAME"), codeName);
    check(chkProdCls, "chkProdCls", "级别：");
    combo(lcProdCls, "lcProdCls");
    lcProdCls->setList(serverList(SharedLists::gradesSql()), QStringLiteral("ID"), QStringLiteral("PRODCLS"),
                       {{QStringLiteral("PRODCLS"), QStringLiteral("级别")}});
    check(chkColor, "chkColor", "色号：");
    // Colour and size are typed as free text and passed to SalesQueries::Color and
    // SalesQueries::Size.
    edcolor = new QLineEdit(gbBottom);
    edcolor->setObjectName(QStringLiteral("edcolor"));
    check(chkSize, "chkSize", "尺码：");
    edSize = new QLineEdit(gbBottom);
    edSize->setObjectName(QStringLiteral("edSize"));
    check(chkOutKind, "chkOutKind", "类别：");
    combo(lcOutKind, "lcOutKind");
    lcOutKind->setList(serverList(SharedLists::adjustReasonsSql()), QStringLiteral("NAME"), QStringLiteral("NAME"),
                       {{QStringLiteral("NAME"), QStringLiteral("类别")}});
    // Each new box and its editor go into the condition area and are bound together, as in the
    // bill list.
    addCondition(chkAmter, {lcAmter});
    addCondition(chkStore, {lcStore});
    addCondition(chkProdCls, {lcProdCls});
    addCondition(chkColor, {edcolor});
    addCondition(chkSize, {edSize});
    addCondition(chkOutKind, {lcOutKind});
    bindCheck(chkAmter, {lcAmter});
    bindCheck(chkStore, {lcStore});
    bindCheck(chkProdCls, {lcProdCls});
    bindCheck(chkColor, {edcolor});
    bindCheck(chkSize, {edSize});
    bindCheck(chkOutKind, {lcOutKind});

    addStatePair(chkUndo, "chkUndo", QStringLiteral("未发货"), chkDone, "chkDone", QStringLiteral("已发货"));
    addStatePair(chkAmt, "chkAmt", QStringLiteral("未收款"), chkAmt2, "chkAmt2", QStringLiteral("已收款"));
    addStatePair(chkAcnt, "chkAcnt", QStringLiteral("未入帐"), chkAcnt2, "chkAcnt2", QStringLiteral("已入帐"));
    setConditionsPerRow(4);

    // Each registration links a check box and its editor to a SalesQueries clause. Product uses
    // the inherited lcInv, and warehouse uses lcStore.
    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, SalesQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, SalesQueries::Period);
    c.add(chkDep, lcDep, SalesQueries::Customer);
    c.add(chkStf, lcStf, SalesQueries::Biller);
    c.add(chkAmter, lcAmter, SalesQueries::Cashier);
    c.add(chkInv, lcInv, SalesQueries::Product);
    c.add(chkStore, lcStore, SalesQueries::Store);
    c.add(chkProdCls, lcProdCls, SalesQueries::Grade);
    c.add(chkColor, edcolor, SalesQueries::Color);
    c.add(chkSize, edSize, SalesQueries::Size);
    c.add(chkOutKind, lcOutKind, SalesQueries::OutKind);
    c.addPair(chkUndo, chkDone, SalesQueries::Shipped);
    c.addPair(chkAmt, chkAmt2, SalesQueries::Paid);
    c.addPair(chkAcnt, chkAcnt2, SalesQueries::InAccounts);

    // Entering the accounts is the one cashier action this list offers; neither amount correction
    // nor cancelling an entry is available here.
    btnInAcnt = new QPushButton(QStringLiteral("入帐确认(F2)"), gbBottom);
    btnInAcnt->setObjectName(QStringLiteral("btnInAcnt"));
    btnInAcnt->setToolTip(QStringLiteral("入帐确认，快捷键：F2"));
    addButton(btnInAcnt);
    connect(btnInAcnt, &QPushButton::clicked, this, &TfrmBillQrySell2::btnInAcntClick);
    // With the WidgetWithChildrenShortcut context, F2 fires only while focus is inside this
    // window. Other MDI windows therefore keep their own F2.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, &TfrmBillQrySell2::btnInAcntClick);

    using K = BillQryModel::Kind;
    // The bill number comes first and each line's sequence number follows, so the lines of one
    // bill read together.
    setColumns({{QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
                {QStringLiteral("PAYSTATE"), QStringLiteral("已收款"), K::Check, {}, 0},
                {QStringLiteral("InAcntNm"), QStringLiteral("已入帐"), K::Check, {}, 1},
                {QStringLiteral("SNO"), QStringLiteral("序")},
                {QStringLiteral("InvNo"), QStringLiteral("物品代码")},
                {QStringLiteral("InvNm"), QStringLiteral("物品名称")},
                {QStringLiteral("Spec"), QStringLiteral("规格")},
                {QStringLiteral("ProdClsNm"), QStringLiteral("级别")},
                {QStringLiteral("COLORNO"), QStringLiteral("色号")},
                {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
                {QStringLiteral("Unit"), QStringLiteral("单位")},
                {QStringLiteral("PRICE"), QStringLiteral("单价"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("QTY"), QStringLiteral("数量"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("Amt"), QStringLiteral("金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("StoreNm"), QStringLiteral("仓库")},
                {QStringLiteral("CusNm"), QStringLiteral("销售客户")},
                {QStringLiteral("BillerNm"), QStringLiteral("制单人")},
                {QStringLiteral("DSPT"), QStringLiteral("备注")},
                {QStringLiteral("DSPT2"), QStringLiteral("备注2")}});
    highlightAccounts();
    showTotalsTo(QStringLiteral("C"));
    setDesignedWidth(1000);
}

// The base statement for this list: one row per sales bill line.
QueryStatement TfrmBillQrySell2::baseStatement() const
{
    return SalesQueries::sellLineList();
}

void TfrmBillQrySell2::runQuery()
{
    TfrmPrtBillQry2::runQuery();
}

// The totals row holds three values: line count at index 0, amount at 1 and quantity at 2. Missing
// values read as 0.
void TfrmBillQrySell2::GenSumamt()
{
    // The lines of the same conditions, without the names the rows carry.
    const QVariantList t = totalsOf(SalesQueries::sellLineTotals(lastStatement()));
    // The count sits under the item name column.
    setFooter(QStringLiteral("InvNm"), QStringLiteral("记录数：") + QString::number(t.value(0).toInt()));
    setFooter(QStringLiteral("Amt"), BillQryModel::formatNumber(t.value(1).toDouble(), QStringLiteral("0.00")));
    // An empty result still shows two decimals, as the amount does.
    const double qty = t.value(2).toDouble();
    // Quantity carries the box unit. For example, 12.5 shows "12.5箱" and 12 shows "12箱", while an
    // empty result shows "0.00箱".
    setFooter(QStringLiteral("QTY"), (t.value(0).toInt() == 0 ? QStringLiteral("0.00")
                                                              : BillQryModel::formatNumber(qty, QStringLiteral("0.##")))
                                         + QStringLiteral("箱"));
}

// Uses the bill list's opener, so nothing opens until TfrmBillQrySell::setBillOpener has been
// called.
void TfrmBillQrySell2::openBill(const QString &billNo)
{
    if (TfrmBillQrySell::billOpener())
        TfrmBillQrySell::billOpener()(billNo);
}

// Follows the same steps as the bill list's entry button. currentBillNo is the bill of the current
// line, and the store is given only that bill number.
void TfrmBillQrySell2::btnInAcntClick()
{
    Guarded([this] {
        if (!TfrmBillQrySell::mayEnterAccounts())
            return;
        if (!hasRows() || currentRow() < 0) {
            MsgBox(mbError, QString::fromUtf8(SellAccountStore::NoRecord));
            return;
        }
        const QString no = currentBillNo();
        const auto out = SellAccountStore(DM().context()).enterAccount(no, DM().Operator.StfID, true);
        if (!out.refusal.isEmpty())
            MsgBox(mbError, out.refusal);
        if (out.changed) {
            reopen();
            // The note names the bill, not the line that was selected.
            StatusNote::show(QStringLiteral("入帐确认：销售单 %1 已入帐。").arg(no));
        }
    });
}
