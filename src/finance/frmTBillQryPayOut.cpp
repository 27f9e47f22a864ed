/*
 * Supplier statement query: MoneyQueryForm given supplier texts and the field names of
 * Statements::supplier's columns. compute fills the statement from the main database, and openRow
 * opens a row's bill by its kind text: warehouse receipts through a registered opener, payments
 * and allowances in the payment window.
 */
#include "frmTBillQryPayOut.h"

#include "DataModule.h"
#include "MdiHost.h"
#include "frmTBillPayOut.h"

namespace {

// Function-local static, shared by every instance; empty until setReceiptBillOpener stores one.
std::function<void(const QString &)> &receiptBillOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

MoneyQueryTexts supplierTexts()
{
    MoneyQueryTexts t;
    t.formName = QStringLiteral("frmTBillQryPayOut");
    t.caption = QStringLiteral("付款单查询");
    t.title = QStringLiteral("付款单查询");
    t.partyName = QStringLiteral("lcSup");
    t.lbParty = QStringLiteral("供应商：");
    t.noParty = QStringLiteral("请输入要查询的供应商。");
    t.btnQuery = QStringLiteral(" 查 询");
    t.btnPrint = QStringLiteral(" 打 印");
    t.btnOpen = QStringLiteral(" 打 开");
    t.partyTable = QStringLiteral("SUPPLIER");
    // These names must match the columns Statements::supplier builds: owed, paid and unpaid
    // amounts.
    t.inField = QStringLiteral("YINAMT");
    t.outField = QStringLiteral("YIAMT");
    t.balField = QStringLiteral("YUAMT");
    t.acntDateField = QStringLiteral("APPDATE");
    t.acntStfNameField = QStringLiteral("AppStfNm");
    t.inTitle = QStringLiteral("应付金额");
    t.outTitle = QStringLiteral("已付金额");
    t.balTitle = QStringLiteral("未付金额");
    t.subTitleParty = QStringLiteral("　　供应商：");
    return t;
}

} // namespace

TfrmTBillQryPayOut::TfrmTBillQryPayOut(QWidget *parent) : MoneyQueryForm(supplierTexts(), parent) {}

void TfrmTBillQryPayOut::setReceiptBillOpener(std::function<void(const QString &)> opener)
{
    receiptBillOpener() = std::move(opener);
}

Statement TfrmTBillQryPayOut::compute(int partyId, const QDate &from, const QDate &to) const
{
    return Statements::supplier(DM().dbMain(), partyId, from, to);
}

void TfrmTBillQryPayOut::openRow(const QString &kind, const QString &billNo)
{
    if (kind == QStringLiteral("入仓")) {
        // With no opener registered, a warehouse receipt row opens nothing.
        if (receiptBillOpener())
            receiptBillOpener()(billNo);
    } else if (kind == QStringLiteral("付款") || kind == QStringLiteral("折让")) {
        // Payments and allowances both live in the payment window; the opening row and unknown
        // kinds open nothing.
        OpenBillPayOut(billNo);
    }
}

TfrmTBillQryPayOut *OpenBillQryPayOut()
{
    // Opens the window or returns the one MdiHost already holds under this name.
    return MdiHost::open<TfrmTBillQryPayOut>(QStringLiteral("frmTBillQryPayOut"), [] { return new TfrmTBillQryPayOut; });
}
