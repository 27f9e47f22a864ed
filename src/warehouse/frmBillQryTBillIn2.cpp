/*
 * Configures the detail variant of the receipt query, with one row per receipt line, on top of
 * TfrmPrtBillQry2. It relabels the inherited filters and fills the store list. It then builds four
 * more check-box and combo filters: supplier, finance clerk, product kind and grade. It also adds
 * a pair of boxes for keeper and finance confirmation. Every filter is registered in conditions()
 * against a ReceiptQueries condition applied to the lineList statement. GenSumamt shows the record
 * count, amount and quantity totals, and openBill opens the receipt of a chosen line.
 */
#include "frmBillQryTBillIn2.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "ReceiptQueries.h"
#include "ReceiptQueryWindows.h"
#include "SharedLists.h"
#include "frmTBillIn.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace ReceiptQueryWindows;

TfrmBillQryTBillIn2 *TfrmBillQryTBillIn2::open()
{
    return MdiHost::open<TfrmBillQryTBillIn2>(QString::fromLatin1(FormName), [] { return new TfrmBillQryTBillIn2; });
}

TfrmBillQryTBillIn2::TfrmBillQryTBillIn2(QWidget *parent) : TfrmPrtBillQry2(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("入仓单查询"));
    lbQryTitle->setText(QStringLiteral("入仓(明细)单查询界面"));
    chkBillNo->setText(QStringLiteral("单据号："));
    chkFrom->setText(QStringLiteral("时间从："));
    chkDep->setText(QStringLiteral("存放地点："));
    // The code and name columns shared by the store, supplier, product kind and grade-free lists.
    // The staff and grade lists use their own headings.
    const QList<QPair<QString, QString>> codeName = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                                                     {QStringLiteral("NAME"), QStringLiteral("名称")}};
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), codeName);
    chkStf->setText(QStringLiteral("仓 管 员："));
    chkInv->setText(QStringLiteral("货品名称："));

    // Builds a LookupCombo in the bottom group, fills it from a server query, keys it on the given
    // column and shows another column.
    auto combo = [this](const char *name, const QString &sql, const QString &key, const QString &shown,
                        const QList<QPair<QString, QString>> &columns) {
        auto *c = new LookupCombo(gbBottom);
        c->setObjectName(QString::fromLatin1(name));
        c->setList(serverList(sql), key, shown, columns);
        return c;
    };
    chkSupp = check(gbBottom, "chkSupp", "供应商：");
    lcSupp = combo("lcSupp", QStringLiteral("SELECT ID, NUMCODE, NAME FROM SUPPLIER ORDER BY NUMCODE"), QStringLiteral("ID"),
                   QStringLiteral("NAME"), codeName);
    chkApp1 = check(gbBottom, "chkApp1", "财务：");
    lcApp = combo("lcApp", QStringLiteral("SELECT ID, NUMCODE, NAME FROM STAFF ORDER BY NUMCODE"), QStringLiteral("ID"),
                  QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    chkProdKind = check(gbBottom, "chkProdKind", "产品分类：");
    lcProdKind = combo("lcProdKind", QStringLiteral("SELECT ID, NUMCODE, NAME FROM PRODKIND ORDER BY NUMCODE"),
                       QStringLiteral("ID"), QStringLiteral("NAME"), codeName);
    chkProdCls = check(gbBottom, "chkProdCls", "级别：");
    lcProdCls = combo("lcProdCls", SharedLists::gradesSql(), QStringLiteral("ID"), QStringLiteral("PRODCLS"),
                      {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("PRODCLS"), QStringLiteral("级别")}});
    // Each box is laid out together with its combo, and bindCheck links the box to that combo.
    for (const auto &[box, input] : {std::pair{chkSupp, lcSupp}, std::pair{chkApp1, lcApp},
                                     std::pair{chkProdKind, lcProdKind}, std::pair{chkProdCls, lcProdCls}}) {
        addCondition(box, {input});
        bindCheck(box, {input});
    }
    // The two confirmation boxes form one condition. They are bound below as a single pair filter
    // on the confirmed state.
    chkBill = check(gbBottom, "chkBill", "仓管确认");
    chkApp = check(gbBottom, "chkApp", "财务确认");
    addCondition(chkBill, {chkApp});
    setConditionsPerRow(4);

    // The order of registration follows the order of the widgets on the form. Each condition pairs
    // a check box with its input and a ReceiptQueries filter.
    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, ReceiptQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, ReceiptQueries::Period);
    c.add(chkDep, lcDep, ReceiptQueries::Store);
    c.add(chkStf, lcStf, ReceiptQueries::Keeper);
    c.add(chkInv, lcInv, ReceiptQueries::Product);
    c.add(chkSupp, lcSupp, ReceiptQueries::Supplier);
    c.addPair(chkBill, chkApp, ReceiptQueries::Confirmed);
    c.add(chkApp1, lcApp, ReceiptQueries::Finance);
    c.add(chkProdKind, lcProdKind, ReceiptQueries::ProductKind);
    c.add(chkProdCls, lcProdCls, ReceiptQueries::Grade);

    using K = BillQryModel::Kind;
    setColumns({{QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
                {QStringLiteral("InAcnt"), QStringLiteral("已入帐"), K::Check, {}, 1},
                {QStringLiteral("StoreNm"), QStringLiteral("仓库")},
                {QStringLiteral("SuppNm"), QStringLiteral("供应商")},
                {QStringLiteral("SNO"), QStringLiteral("序")},
                {QStringLiteral("InvNo"), QStringLiteral("物品代码")},
                {QStringLiteral("InvName"), QStringLiteral("物品名称")},
                {QStringLiteral("Spec"), QStringLiteral("规格")},
                {QStringLiteral("ProdClsNm"), QStringLiteral("级别")},
                {QStringLiteral("COLORNO"), QStringLiteral("色号")},
                {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
                {QStringLiteral("Unit"), QStringLiteral("单位")},
                {QStringLiteral("QTY"), QStringLiteral("数量"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("PRICE"), QStringLiteral("单价"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("Amt"), QStringLiteral("金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("BillerName"), QStringLiteral("仓管员")},
                {QStringLiteral("AppNm"), QStringLiteral("财务")},
                {QStringLiteral("ProdKindNm"), QStringLiteral("产品分类")}});
    colourAccountedRows(qryBill);
    showTotalsTo(QStringLiteral("A"));
    setDesignedWidth(1100);
}

QueryStatement TfrmBillQryTBillIn2::baseStatement() const
{
    return ReceiptQueries::lineList();
}

void TfrmBillQryTBillIn2::runQuery()
{
    TfrmPrtBillQry2::runQuery();
}

void TfrmBillQryTBillIn2::GenSumamt()
{
    // COUNT(*) counts lines, not receipts, because the statement returns one row per line.
    const QVariantList t = totals(QStringLiteral("COUNT(*), SUM(Amt), SUM(QTY)"));
    // The record count sits in the BILLDATE footer cell. The amount and quantity totals sit under
    // their own columns. A missing value shows as 0 or 0.00.
    setFooter(QStringLiteral("BILLDATE"), QStringLiteral("记录数：") + QString::number(t.value(0).toInt()));
    setFooter(QStringLiteral("Amt"), BillQryModel::formatNumber(t.value(1).toDouble(), QStringLiteral("0.00")));
    setFooter(QStringLiteral("QTY"), BillQryModel::formatNumber(t.value(2).toDouble(), QStringLiteral("0.00")));
}

// An empty bill number, as from a row with no bill, opens nothing.
void TfrmBillQryTBillIn2::openBill(const QString &billNo)
{
    if (!billNo.isEmpty())
        ShowReceiptBill(billNo);
}
