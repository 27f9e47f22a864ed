#include "frmBillQryOrd.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "LookupCombo.h"
#include "MdiHost.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
TfrmBillQryOrd::BillOpener &opener()
{
    static TfrmBillQryOrd::BillOpener o;
    return o;
}
} // namespace

const QString TfrmBillQryOrd::SqlBase = QStringLiteral(
    "SELECT P.BILLDATE, P.BILLNO, CASE P.BILLSTATE WHEN 0 THEN '编辑态' WHEN 10 THEN '未开销售单' "
    "WHEN 20 THEN '已开销售单' WHEN 50 THEN '已作废' ELSE '' END AS BillStateNm, CU.NAME AS CusNm, P.ORDERATM, "
    "ST.NAME AS StoreNm, B.NAME AS BillerNm, P.BILLSELLNO, P.BILLER, P.BILLSTATE, P.CUSID, P.STOREID, "
    "P.PAYSTATE, P.INACNTER, P.DSPT "
    "FROM BILLORDERP P LEFT JOIN CUSTOMER CU ON CU.ID = P.CUSID LEFT JOIN STAFF B ON B.ID = P.BILLER "
    "LEFT JOIN STORE ST ON ST.ID = P.STOREID "
    "WHERE 1 = 1 ");
const QString TfrmBillQryOrd::SqlOrder = QStringLiteral("ORDER BY P.BILLDATE, P.BILLNO");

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
    chkFrom->setChecked(true);
    chkFrom->setEnabled(false);
    chkDep->setText(QStringLiteral("客    户："));
    useCustomerList();
    // The order's biller is the person who took the deposit.
    chkStf->setText(QStringLiteral("收 款 员："));
    chkInv->setText(QStringLiteral("提货仓库："));
    lcInv->removeEventFilter(this);
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});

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

void TfrmBillQryOrd::runQuery()
{
    const int current = rememberBill();
    Conditions c;
    if (chkBillNo->isChecked())
        c.add(QStringLiteral("AND P.BILLNO=:BILLNO "), QStringLiteral("BILLNO"), edBillNo->text());
    if (chkFrom->isChecked()) {
        // Dates are stored to the second, so the last second of To closes the period.
        c.add(QStringLiteral("AND P.BILLDATE BETWEEN :DFROM AND :DTO "));
        c.binds.insert(QStringLiteral("DFROM"), Dialect::bindDate(fromDate()));
        c.binds.insert(QStringLiteral("DTO"), Dialect::bindDate(toDate().addDays(1).addSecs(-1)));
    }
    if (chkDep->isChecked())
        c.add(QStringLiteral("AND P.CUSID=:CUSID "), QStringLiteral("CUSID"), lcDep->keyValue());
    if (chkStf->isChecked())
        c.add(QStringLiteral("AND P.BILLER=:STF "), QStringLiteral("STF"), lcStf->keyValue());
    if (chkInv->isChecked())
        c.add(QStringLiteral("AND P.STOREID=:STOREID "), QStringLiteral("STOREID"), lcInv->keyValue());
    pairCondition(c, chkUndo, chkDone, QStringLiteral("AND P.BILLSTATE IN (0,10) "), QStringLiteral("AND P.BILLSTATE IN (20) "));
    pairCondition(c, chkIswas, chkIswas2, QStringLiteral("AND P.BILLSTATE <> 50 "), QStringLiteral("AND P.BILLSTATE = 50 "));
    openResult(SqlBase + c.text, c.binds, SqlOrder, current);
}

void TfrmBillQryOrd::GenSumamt()
{
    const QVariantList t = totals(QStringLiteral("SUM(ORDERATM)"));
    setFooter(QStringLiteral("ORDERATM"), BillQryModel::formatNumber(t.value(0).toDouble(), QStringLiteral("0.00")));
}

void TfrmBillQryOrd::openBill(const QString &billNo)
{
    if (opener())
        opener()(billNo);
}
