/*
 * Builds the finished-goods intake query window on top of TfrmPrtBillQry. It sets the captions, a
 * product list, three conditions mapped onto MovementQueries fragments and the columns shown. The
 * department and staff conditions are disabled. The statement is MovementQueries::intakeLines with
 * its own order removed, so the entry chosen in the sort menu decides the ORDER BY. Opening a row
 * shows its intake bill.
 */
#include "frmBillQryProdIn.h"

#include "DatePicker.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MovementQueries.h"
#include "frmBillProdIn.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

TfrmBillQryProdIn *TfrmBillQryProdIn::open()
{
    return MdiHost::open<TfrmBillQryProdIn>(QString::fromLatin1(FormName), [] { return new TfrmBillQryProdIn; });
}

TfrmBillQryProdIn::TfrmBillQryProdIn(QWidget *parent) : TfrmPrtBillQry(QString::fromLatin1(FormName), parent)
{
    setWindowTitle(QStringLiteral("成品入库查询"));
    lbQryTitle->setText(QStringLiteral("成品仓入仓单查询"));
    chkBillNo->setText(QStringLiteral("单据号："));
    chkFrom->setText(QStringLiteral("时间从："));
    chkInv->setText(QStringLiteral("物料："));
    setProductList(true);
    // Department and staff stay on screen but cannot be used.
    for (QWidget *w : {static_cast<QWidget *>(chkDep), static_cast<QWidget *>(lcDep), static_cast<QWidget *>(chkStf),
                       static_cast<QWidget *>(lcStf)})
        w->setEnabled(false);

    QueryConditions &c = conditions();
    // Each condition ties a checkbox and its control to a MovementQueries fragment; only checked
    // ones filter.
    c.add(chkBillNo, edBillNo, MovementQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, MovementQueries::Period);
    c.add(chkInv, lcInv, MovementQueries::Product);

    nOrderByDep->setVisible(false); // no customer on an intake bill

    using K = BillQryModel::Kind;
    setColumns({{QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("WORKGRP"), QStringLiteral("班组")},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {QStringLiteral("SNO"), QStringLiteral("序")},
                {QStringLiteral("InvNumCode"), QStringLiteral("物品代码")},
                {QStringLiteral("InvNm"), QStringLiteral("物品名称")},
                {QStringLiteral("InvSpec"), QStringLiteral("规格")},
                {QStringLiteral("SellUnit"), QStringLiteral("单位")},
                {QStringLiteral("COLORNO"), QStringLiteral("色号")},
                {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
                {QStringLiteral("FIRSTQTY"), QStringLiteral("优等品"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("SECONDQTY"), QStringLiteral("正品"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("THIRDQTY"), QStringLiteral("合格品"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("FOURTHQTY"), QStringLiteral("次品"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("BillerNm"), QStringLiteral("制单人")}});
    setDesignedWidth(1100);
}

QueryStatement TfrmBillQryProdIn::baseStatement() const
{
    QueryStatement s = MovementQueries::intakeLines();
    s.order.clear(); // the sort menu's entry
    return s;
}

QString TfrmBillQryProdIn::sortClause(QAction *entry) const
{
    // Any entry other than sorting by product code falls back to sorting by date.
    return entry == nOrderByInvCode ? MovementQueries::intakeOrderByProduct() : MovementQueries::intakeOrderByDate();
}

void TfrmBillQryProdIn::openBill(const QString &billNo)
{
    // A row without a bill number opens nothing.
    if (!billNo.isEmpty())
        ShowIntakeBill(billNo);
}
