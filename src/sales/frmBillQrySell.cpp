/*
 * Builds the sales bill list window on top of TfrmPrtBillQry. The constructor adds cashier and
 * category conditions and three paired state filters to the inherited ones. It registers each
 * condition with the SalesQueries clause it feeds, and it defines the grid columns, including a
 * computed difference column. GenSumamt fills the footer from a separate totals statement built
 * from the last statement that ran. The cashier strip under the grid corrects the received amount
 * and enters bills into the accounts or withdraws them through SellAccountStore; each action
 * reopens the list only when the store reports a change. Opening a row's bill goes through one
 * process-wide opener function, which the line list shares through billOpener().
 */
#include "frmBillQrySell.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "FooterGrid.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "SalesQueries.h"
#include "SellAccountStore.h"
#include "StatusNote.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>

namespace {
// The function-local static holds the single opener for every sales list window. It stays empty
// until setBillOpener is called, and until then openBill in both lists does nothing.
TfrmBillQrySell::BillOpener &opener()
{
    static TfrmBillQrySell::BillOpener o;
    return o;
}
} // namespace

// Replaces any earlier opener; passing an empty function switches row opening off again.
void TfrmBillQrySell::setBillOpener(BillOpener o)
{
    opener() = std::move(o);
}

// Lets TfrmBillQrySell2 open bills through the same opener without setting its own.
const TfrmBillQrySell::BillOpener &TfrmBillQrySell::billOpener()
{
    return opener();
}

TfrmBillQrySell *TfrmBillQrySell::open()
{
    // The key is the same FormName the constructor hands to the base class.
    return MdiHost::open<TfrmBillQrySell>(QString::fromLatin1(FormName), [] { return new TfrmBillQrySell; });
}

TfrmBillQrySell::TfrmBillQrySell(QWidget *parent)
    : TfrmPrtBillQry(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("销售单查询"));
    lbQryTitle->setText(QStringLiteral("销售单查询界面"));

    // The period is always part of the query.
    chkFrom->setChecked(true);
    // Locking the box as well as checking it keeps the Period condition registered below active on
    // every run.
    chkFrom->setEnabled(false);
    chkDep->setText(QStringLiteral("客    户："));
    useCustomerList();
    chkStf->setText(QStringLiteral("人    员："));
    chkInv->setText(QStringLiteral("提货仓库："));
    lcInv->removeEventFilter(this); // a store list: no product picker here
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});

    chkAmter = new QCheckBox(QStringLiteral("收 款 员："), gbBottom);
    chkAmter->setObjectName(QStringLiteral("chkAmter"));
    lcAmter = new LookupCombo(gbBottom);
    lcAmter->setObjectName(QStringLiteral("lcAmter"));
    lcAmter->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STAFF ORDER BY NUMCODE")),
                     QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    chkOutKind = new QCheckBox(QStringLiteral("类    别："), gbBottom);
    chkOutKind->setObjectName(QStringLiteral("chkOutKind"));
    lcOutKind = new LookupCombo(gbBottom);
    lcOutKind->setObjectName(QStringLiteral("lcOutKind"));
    // The category list is keyed and shown by NAME, so the OutKind condition compares the category
    // text, not an ID.
    lcOutKind->setList(serverList(SharedLists::adjustReasonsSql()), QStringLiteral("NAME"), QStringLiteral("NAME"),
                       {{QStringLiteral("NAME"), QStringLiteral("类别")}});
    // Each box is placed with its editor in the condition area, then bound to it.
    addCondition(chkAmter, {lcAmter});
    addCondition(chkOutKind, {lcOutKind});
    // Binding ties each editor to its check box.
    bindCheck(chkAmter, {lcAmter});
    bindCheck(chkOutKind, {lcOutKind});

    // Each pair offers the two opposite states of one bill attribute. Further down, addPair turns
    // each pair into a single SalesQueries condition: Shipped, Paid or InAccounts.
    addStatePair(chkUndo, "chkUndo", QStringLiteral("未发货"), chkDone, "chkDone", QStringLiteral("已发货"));
    addStatePair(chkAmt, "chkAmt", QStringLiteral("未收款"), chkAmt2, "chkAmt2", QStringLiteral("已收款"));
    addStatePair(chkAcnt, "chkAcnt", QStringLiteral("未入帐"), chkAcnt2, "chkAcnt2", QStringLiteral("已入帐"));
    setConditionsPerRow(4);

    // Each registration links a check box and its editor to the SalesQueries clause it contributes
    // to the statement.
    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, SalesQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, SalesQueries::Period);
    c.add(chkDep, lcDep, SalesQueries::Customer);
    c.add(chkStf, lcStf, SalesQueries::Biller);
    c.add(chkAmter, lcAmter, SalesQueries::Cashier);
    c.add(chkInv, lcInv, SalesQueries::Store);
    c.add(chkOutKind, lcOutKind, SalesQueries::OutKind);
    c.addPair(chkUndo, chkDone, SalesQueries::Shipped);
    c.addPair(chkAmt, chkAmt2, SalesQueries::Paid);
    c.addPair(chkAcnt, chkAcnt2, SalesQueries::InAccounts);

    // The grouped result carries no product, so it cannot be ordered by one.
    nOrderByInvCode->setVisible(false);

    using K = BillQryModel::Kind;
    // RAMT is not taken from the query: the setComputed call below fills it. In GenSumamt the
    // AMTERNM column carries the record count in the footer.
    setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
                {QStringLiteral("PAYSTATE"), QStringLiteral("已收款"), K::Check, {}, 0},
                {QStringLiteral("InAcntNm"), QStringLiteral("已入帐"), K::Check, {}, 1},
                {QStringLiteral("CusNm"), QStringLiteral("销售客户")},
                {QStringLiteral("BillerNm"), QStringLiteral("制单人")},
                {QStringLiteral("AMTERNM"), QStringLiteral("收款人")},
                {QStringLiteral("SELLAMT"), QStringLiteral("实收金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("YAMT"), QStringLiteral("应收金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("RAMT"), QStringLiteral("差额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("StoreNm"), QStringLiteral("提货仓库")},
                {QStringLiteral("INACNTERNM"), QStringLiteral("入帐人")},
                {QStringLiteral("MONDATE"), QStringLiteral("月结日期"), K::Date},
                {QStringLiteral("MonStfNm"), QStringLiteral("月结人")}});
    highlightAccounts();
    // The difference is received minus receivable, worked out per row. For example, SELLAMT 950.00
    // against YAMT 1000.00 shows -50.00. A null YAMT leaves the cell empty instead of showing the
    // whole received amount.
    qryBill->setComputed(QStringLiteral("RAMT"), [](const BillQryModel &m, int row) -> QVariant {
        const QVariant yamt = m.value(row, QStringLiteral("YAMT"));
        if (yamt.isNull())
            return {};
        return m.value(row, QStringLiteral("SELLAMT")).toDouble() - yamt.toDouble();
    });

    // The cashier's strip under the grid.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlCashier"));
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    chkRealAmt = new QCheckBox(QStringLiteral("修改实收金额"), strip);
    chkRealAmt->setObjectName(QStringLiteral("chkRealAmt"));
    edtRealAmt = new QLineEdit(strip);
    edtRealAmt->setObjectName(QStringLiteral("edtRealAmt"));
    edtRealAmt->setMaximumWidth(120);
    btnRealAmt = new QPushButton(QStringLiteral(" 确认实收"), strip);
    btnRealAmt->setObjectName(QStringLiteral("btnRealAmt"));
    btnInAcnt = new QPushButton(QStringLiteral(" 入帐确认"), strip);
    btnInAcnt->setObjectName(QStringLiteral("btnInAcnt"));
    btnApp2 = new QPushButton(QStringLiteral(" 取消入帐"), strip);
    btnApp2->setObjectName(QStringLiteral("btnApp2"));
    h->addWidget(chkRealAmt);
    h->addWidget(edtRealAmt);
    h->addWidget(btnRealAmt);
    h->addSpacing(24);
    h->addWidget(btnInAcnt);
    h->addWidget(btnApp2);
    h->addStretch();
    // The strip goes into the form's own layout, after everything already in it.
    layout()->addWidget(strip);
    // These start disabled. currentRowChanged enables chkRealAmt only for a row whose amount may
    // still be corrected.
    chkRealAmt->setEnabled(false);
    edtRealAmt->setEnabled(false);
    btnRealAmt->setEnabled(false);
    // Checking chkRealAmt switches the amount box and the confirm button on and off together.
    bindCheck(chkRealAmt, {edtRealAmt, btnRealAmt});

    // Enter in the amount box re-runs the query; only the button confirms an amount.
    connect(edtRealAmt, &QLineEdit::returnPressed, this, &TfrmPrtBillQry::btnQueryClick);
    // Each strip button runs its own handler, and each handler wraps its work in Guarded.
    connect(btnRealAmt, &QPushButton::clicked, this, &TfrmBillQrySell::btnRealAmtClick);
    connect(btnInAcnt, &QPushButton::clicked, this, &TfrmBillQrySell::btnInAcntClick);
    connect(btnApp2, &QPushButton::clicked, this, &TfrmBillQrySell::btnApp2Click);
    showTotalsTo(QStringLiteral("C"));
    setDesignedWidth(980);
}

// The base statement that the registered conditions are added to: one row per sales bill.
QueryStatement TfrmBillQrySell::baseStatement() const
{
    return SalesQueries::sellList();
}

void TfrmBillQrySell::runQuery()
{
    TfrmPrtBillQry::runQuery();
}

// The totals row holds three values: count at index 0, received amount at 1 and receivable amount
// at 2. QVariantList::value returns an invalid QVariant past the end, so a short or empty result
// shows 0. The difference footer is derived: received 5000 and receivable 5200 give -200.00.
void TfrmBillQrySell::GenSumamt()
{
    // One pass over the bills of the same conditions, without the names the rows carry.
    const QVariantList t = totalsOf(SalesQueries::sellTotals(lastStatement()));
    const double sell = t.value(1).toDouble();
    const double receivable = t.value(2).toDouble();
    auto num = [](double v) { return BillQryModel::formatNumber(v, QStringLiteral("0.00")); };
    setFooter(QStringLiteral("AMTERNM"), QStringLiteral("记录数：") + QString::number(t.value(0).toInt()));
    setFooter(QStringLiteral("SELLAMT"), num(sell));
    setFooter(QStringLiteral("YAMT"), num(receivable));
    setFooter(QStringLiteral("RAMT"), num(sell - receivable));
}

// Does nothing until setBillOpener has supplied a function.
void TfrmBillQrySell::openBill(const QString &billNo)
{
    if (opener())
        opener()(billNo);
}

// Every row change first unchecks the correction box and disables its editors, so a correction
// never carries over to another bill. With no current row (row < 0), the amount is cleared and the
// box stays disabled.
void TfrmBillQrySell::currentRowChanged(int row)
{
    chkRealAmt->setChecked(false);
    edtRealAmt->setEnabled(false);
    btnRealAmt->setEnabled(false);
    if (row < 0) {
        edtRealAmt->clear();
        chkRealAmt->setEnabled(false);
        return;
    }
    // Preloads the box with the received amount as the grid shows it, so the cashier edits from
    // the current value.
    edtRealAmt->setText(qryBill->displayText(row, qryBill->fieldIndex(QStringLiteral("SELLAMT"))));
    const int state = qryBill->value(row, QStringLiteral("BILLSTATE")).toInt();
    const QVariant inAcnt = qryBill->value(row, QStringLiteral("INACNTDATE"));
    // A correction is offered only when BILLSTATE is neither 0 nor 60 and INACNTDATE is null or
    // only whitespace, meaning the bill has no entry date in the accounts.
    chkRealAmt->setEnabled(state != 0 && state != 60 && (inAcnt.isNull() || inAcnt.toString().trimmed().isEmpty()));
}

// Only role E may correct the amount, which is narrower than mayEnterAccounts. The text goes to
// the store unparsed; SellAccountStore::correctRealAmt decides whether it is acceptable.
void TfrmBillQrySell::btnRealAmtClick()
{
    Guarded([this] {
        if (!DM().StaffHasRole(QStringLiteral("E"))) {
            MsgBox(mbError, QStringLiteral("你没有权限！"));
            return;
        }
        if (!hasRows() || currentRow() < 0) {
            MsgBox(mbError, QString::fromUtf8(SellAccountStore::NoRecord));
            return;
        }
        const QString no = currentBillNo();
        const auto out = SellAccountStore(DM().context()).correctRealAmt(no, edtRealAmt->text());
        // A refusal and a change are checked separately, so a message and a reload can both
        // happen.
        if (!out.refusal.isEmpty())
            MsgBox(mbError, out.refusal);
        if (out.changed) {
            // The reload shows the new amount; the status note quotes the trimmed text the cashier
            // typed.
            reopen();
            StatusNote::show(QStringLiteral("确认实收：销售单 %1 的实收金额改为 %2。").arg(no, edtRealAmt->text().trimmed()));
        }
    });
}

// Static, so the line list checks accounts rights with the same rule.
bool TfrmBillQrySell::mayEnterAccounts()
{
    if (DM().StaffHasRole(QStringLiteral("E")) || DM().StaffHasRole(QStringLiteral("B")))
        return true;
    MsgBox(mbError, QStringLiteral("你没有权限！"));
    return false;
}

void TfrmBillQrySell::btnInAcntClick()
{
    Guarded([this] {
        if (!mayEnterAccounts())
            return;
        if (!hasRows() || currentRow() < 0) {
            MsgBox(mbError, QString::fromUtf8(SellAccountStore::NoRecord));
            return;
        }
        const QString no = currentBillNo();
        // The logged-in staff ID is recorded as the person who entered the bill.
        const auto out = SellAccountStore(DM().context()).enterAccount(no, DM().Operator.StfID, true);
        if (!out.refusal.isEmpty())
            MsgBox(mbError, out.refusal);
        if (out.changed) {
            reopen();
            StatusNote::show(QStringLiteral("入帐确认：销售单 %1 已入帐。").arg(no));
        }
    });
}

// Withdraws the current bill from the accounts after the same role and row checks. Unlike entry,
// it shows no status note on success.
void TfrmBillQrySell::btnApp2Click()
{
    Guarded([this] {
        if (!mayEnterAccounts())
            return;
        if (!hasRows() || currentRow() < 0) {
            MsgBox(mbError, QString::fromUtf8(SellAccountStore::NoRecord));
            return;
        }
        const auto out = SellAccountStore(DM().context()).cancelAccount(currentBillNo());
        if (!out.refusal.isEmpty())
            MsgBox(mbError, out.refusal);
        if (out.changed)
            reopen();
    });
}
