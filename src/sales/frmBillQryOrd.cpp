/*
 * A query window for order bills. It reuses TfrmPrtBillQry's conditions, relabels them for orders,
 * adds checkbox pairs for the sold and voided states, and maps each condition to a SalesQueries
 * filter on orderList(). Bills are opened through one process-wide BillOpener set with
 * setBillOpener. Without an opener, openBill does nothing.
 */
#include "frmBillQryOrd.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "SalesQueries.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
TfrmBillQryOrd::BillOpener &opener()
{
    // A function-local static, built on first use and shared by every window.
    static TfrmBillQryOrd::BillOpener o;
    return o;
}
} // namespace

void TfrmBillQryOrd::setBillOpener(BillOpener o)
{
    opener() = std::move(o);
}

TfrmBillQryOrd *TfrmBillQryOrd::open()
{
    return MdiHost::open<TfrmBillQryOrd>(QString::fromLatin1(FormName), [] { return new TfrmBillQryOrd; });
}

TfrmBillQryOrd::TfrmBillQryOrd(QWidget *parent)
    : TfrmPrtBillQry(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("销售单查询"));
    lbQryTitle->setText(QStringLiteral("订货单查询界面"));
    // The period always applies: its box is checked and locked.
    chkFrom->setChecked(true);
    chkFrom->setEnabled(false);
    chkDep->setText(QStringLiteral("客    户："));
    useCustomerList();
    // The order's biller is the person who took the deposit.
    chkStf->setText(QStringLiteral("收 款 员："));
    chkInv->setText(QStringLiteral("提货仓库："));
    // lcInv stops going through this window's event filter and instead lists warehouses from
    // STORE, ordered by code.
    lcInv->removeEventFilter(this);
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});

    // Makes two boxes in gbBottom, both checked at start, and registers the second with the first
    // through addCondition.
    auto pair = [this](QCheckBox *&a, const char *an, const char *at, QCheckBox *&b, const char *bn, const char *bt) {
        a = new QCheckBox(QString::fromUtf8(at), gbBottom);
        a->setObjectName(QString::fromLatin1(an));
        b = new QCheckBox(QString::fromUtf8(bt), gbBottom);
        b->setObjectName(QString::fromLatin1(bn));
        a->setChecked(true);
        b->setChecked(true);
        addCondition(a, {b});
    };
    pair(chkUndo, "chkUndo", "未开销售单", chkDone, "chkDone", "已开销售单");
    pair(chkIswas, "chkIswas", "未作废", chkIswas2, "chkIswas2", "已作废");

    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, SalesQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, SalesQueries::Period);
    c.add(chkDep, lcDep, SalesQueries::Customer);
    c.add(chkStf, lcStf, SalesQueries::Biller);
    c.add(chkInv, lcInv, SalesQueries::Store);
    c.addPair(chkUndo, chkDone, SalesQueries::OrderSold);
    c.addPair(chkIswas, chkIswas2, SalesQueries::OrderVoided);

    using K = BillQryModel::Kind;
    setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
                {QStringLiteral("CusNm"), QStringLiteral("销售客户")},
                {QStringLiteral("ORDERATM"), QStringLiteral("订金金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("StoreNm"), QStringLiteral("提货仓库")},
                {QStringLiteral("BillerNm"), QStringLiteral("收款人")},
                {QStringLiteral("BILLSELLNO"), QStringLiteral("对应销售单号")}});
    highlightAccounts();
    showTotalsTo(QStringLiteral("C"));
    setDesignedWidth(860);
}

QueryStatement TfrmBillQryOrd::baseStatement() const
{
    return SalesQueries::orderList();
}

void TfrmBillQryOrd::runQuery()
{
    TfrmPrtBillQry::runQuery();
}

void TfrmBillQryOrd::GenSumamt()
{
    // The footer shows the deposit sum of the listed bills. An empty result shows 0.00.
    const QVariantList t = totals(QStringLiteral("SUM(ORDERATM)"));
    setFooter(QStringLiteral("ORDERATM"), BillQryModel::formatNumber(t.value(0).toDouble(), QStringLiteral("0.00")));
}

void TfrmBillQryOrd::openBill(const QString &billNo)
{
    // Does nothing until setBillOpener has been given a callable.
    if (opener())
        opener()(billNo);
}
