/*
 * Builds the finished-goods outbound query window. It relabels the inherited department and staff
 * conditions to customer and seller, and adds grade, store, out-kind and sales-bill conditions to
 * the bottom group box. Nine checkbox and control pairs map onto MovementQueries fragments, and
 * the result lists outbound lines with a count and a box total in the footer. Opening a bill goes
 * through a static callback set by setBillOpener, so this window never calls a bill form itself;
 * until a callback is set, opening a row does nothing.
 */
#include "frmBillQryProdOut.h"

#include "DatePicker.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MovementQueries.h"
#include "SharedLists.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// One opener is shared by every instance; it starts empty.
TfrmBillQryProdOut::BillOpener TfrmBillQryProdOut::s_opener;

void TfrmBillQryProdOut::setBillOpener(BillOpener opener)
{
    // Replaces any earlier opener for all windows, including ones already open.
    s_opener = std::move(opener);
}

TfrmBillQryProdOut *TfrmBillQryProdOut::open()
{
    return MdiHost::open<TfrmBillQryProdOut>(QString::fromLatin1(FormName), [] { return new TfrmBillQryProdOut; });
}

TfrmBillQryProdOut::TfrmBillQryProdOut(QWidget *parent) : TfrmPrtBillQry(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("成品仓出仓单查询"));
    lbQryTitle->setText(QStringLiteral("成品仓出仓单查询"));
    chkBillNo->setText(QStringLiteral("单据号："));
    chkFrom->setText(QStringLiteral("时间从："));
    chkDep->setText(QStringLiteral("客户："));
    // The customer condition keys on the customer ID and shows its name.
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM CUSTOMER ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("客户名称")}});
    chkStf->setText(QStringLiteral("销售："));
    chkInv->setText(QStringLiteral("物料："));
    setProductList(true);

    // Takes the member pointer by reference, so the call stores the new checkbox in the field it
    // names.
    auto check = [this](QCheckBox *&box, const char *name, const char *caption) {
        box = new QCheckBox(QString::fromUtf8(caption), gbBottom);
        box->setObjectName(QString::fromLatin1(name));
    };
    auto combo = [this](LookupCombo *&c, const char *name) {
        c = new LookupCombo(gbBottom);
        c->setObjectName(QString::fromLatin1(name));
    };
    const QList<QPair<QString, QString>> codeName = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                                                     {QStringLiteral("NAME"), QStringLiteral("名称")}};
    check(chkProdCls, "chkProdCls", "级别：");
    combo(lcProdCls, "lcProdCls");
    // Grades key on ID and show the PRODCLS text.
    lcProdCls->setList(serverList(SharedLists::gradesSql()), QStringLiteral("ID"), QStringLiteral("PRODCLS"),
                       {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("PRODCLS"), QStringLiteral("名称")}});
    check(chkStore, "chkStore", "仓库：");
    combo(lcStore, "lcStore");
    lcStore->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")), QStringLiteral("ID"),
                     QStringLiteral("NAME"), codeName);
    check(chkOutKind, "chkOutKind", "类别：");
    combo(lcOutKind, "lcOutKind");
    // The reason's name is what a remark begins with.
    lcOutKind->setList(serverList(SharedLists::adjustReasonsSql()), QStringLiteral("NAME"), QStringLiteral("NAME"), codeName);
    check(chkBillSellNo, "chkBillSellNo", "销售单：");
    edBillSellNo = new QLineEdit(gbBottom);
    edBillSellNo->setObjectName(QStringLiteral("edBillSellNo"));
    // The sales-bill number is limited to ten characters in the editor.
    edBillSellNo->setMaxLength(10);
    // Return in the sales-bill field runs the query at once.
    connect(edBillSellNo, &QLineEdit::returnPressed, this, [this] { btnQueryClick(); });

    addCondition(chkProdCls, {lcProdCls});
    addCondition(chkStore, {lcStore});
    addCondition(chkOutKind, {lcOutKind});
    addCondition(chkBillSellNo, {edBillSellNo});
    bindCheck(chkProdCls, {lcProdCls}, true);
    bindCheck(chkStore, {lcStore}, false);
    bindCheck(chkOutKind, {lcOutKind}, false);
    bindCheck(chkBillSellNo, {edBillSellNo}, true);
    // The added conditions are laid out three to a row.
    setConditionsPerRow(3);

    QueryConditions &c = conditions();
    c.add(chkBillNo, edBillNo, MovementQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, MovementQueries::Period);
    c.add(chkDep, lcDep, MovementQueries::Customer);
    c.add(chkStf, lcStf, MovementQueries::Seller);
    c.add(chkInv, lcInv, MovementQueries::Product);
    c.add(chkProdCls, lcProdCls, MovementQueries::Grade);
    c.add(chkStore, lcStore, MovementQueries::Store);
    c.add(chkOutKind, lcOutKind, MovementQueries::OutKind);
    c.add(chkBillSellNo, edBillSellNo, MovementQueries::SellBillNo);

    using K = BillQryModel::Kind;
    setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("SNO"), QStringLiteral("序")},
                {QStringLiteral("InvNumCode"), QStringLiteral("产品编号")},
                {QStringLiteral("InvNm"), QStringLiteral("产品名称")},
                {QStringLiteral("InvSpec"), QStringLiteral("产品规格")},
                {QStringLiteral("ProdClsNm"), QStringLiteral("级别")},
                {QStringLiteral("COLORNO"), QStringLiteral("色号")},
                {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
                {QStringLiteral("SHOWUNIT"), QStringLiteral("单位")},
                {QStringLiteral("SHOWQTY"), QStringLiteral("数量"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("QTY"), QStringLiteral("数量（箱）"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("StoreNm"), QStringLiteral("仓库")},
                {QStringLiteral("BILLSELLNO"), QStringLiteral("销售单号")},
                {QStringLiteral("CusNm"), QStringLiteral("客户")},
                {QStringLiteral("BillerNm"), QStringLiteral("制单人")},
                {QStringLiteral("DSPT"), QStringLiteral("备注")},
                {QStringLiteral("MONDATE"), QStringLiteral("月结日期"), K::Date},
                {QStringLiteral("MonstfNm"), QStringLiteral("月结员")}});
    showTotalsTo(QStringLiteral("C"));
    setDesignedWidth(1200);
}

QueryStatement TfrmBillQryProdOut::baseStatement() const
{
    // The statement's own order is dropped so the sort menu's entry supplies it.
    QueryStatement s = MovementQueries::outboundLines();
    s.order.clear(); // the sort menu's entry
    return s;
}

void TfrmBillQryProdOut::GenSumamt()
{
    // Runs the count and the box total over the current conditions, read back as values 0 and 1.
    const QVariantList t = totals(QStringLiteral("COUNT(*), SUM(QTY)"));
    const int rows = t.value(0).toInt();
    // With rows, the product-name footer shows the record count and the QTY footer shows the
    // summed boxes. For example, 12 rows give 记录：12. With no rows, fixed zero texts are shown
    // instead.
    if (rows > 0) {
        setFooter(QStringLiteral("InvNm"), QStringLiteral("记录：") + QString::number(rows));
        setFooter(QStringLiteral("QTY"), BillQryModel::formatNumber(t.value(1).toDouble(), QStringLiteral("0.##")) + QStringLiteral("箱"));
    } else {
        setFooter(QStringLiteral("InvNm"), QStringLiteral("记录数：0"));
        setFooter(QStringLiteral("QTY"), QStringLiteral("0.00箱"));
    }
}

void TfrmBillQryProdOut::openBill(const QString &billNo)
{
    // An empty bill number or an unset opener does nothing.
    if (!billNo.isEmpty() && s_opener)
        s_opener(billNo);
}
