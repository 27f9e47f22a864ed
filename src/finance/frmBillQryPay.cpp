/*
 * Customer statement query: MoneyQueryForm given customer texts and the field names of
 * Statements::customer's columns. compute fills the statement from the main database, and openRow
 * opens the bill behind a row by its kind text.
 */
#include "frmBillQryPay.h"

#include "DataModule.h"
#include "MdiHost.h"
#include "frmBillPay.h"

namespace {

// Function-local static, shared by every instance; empty until setSellBillOpener stores one.
std::function<void(const QString &)> &sellBillOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

MoneyQueryTexts customerTexts()
{
    MoneyQueryTexts t;
    t.formName = QStringLiteral("frmBillQryPay");
    t.caption = QStringLiteral("收款单查询");
    t.title = QStringLiteral("收款单查询");
    t.partyName = QStringLiteral("lcCus");
    t.lbParty = QStringLiteral("客户：");
    t.noParty = QStringLiteral("请输入要查询的客户。");
    t.btnQuery = QStringLiteral(" 查  询");
    t.btnPrint = QStringLiteral(" 打  印");
    t.btnOpen = QStringLiteral(" 打  开");
    t.partyTable = QStringLiteral("CUSTOMER");
    // These names must match the columns Statements::customer builds, or the form finds no in, out
    // or balance field.
    t.inField = QStringLiteral("INAMT");
    t.outField = QStringLiteral("SELLAMT");
    t.balField = QStringLiteral("BALAMT");
    t.acntDateField = QStringLiteral("INACNTDATE");
    t.acntStfNameField = QStringLiteral("InacnterNm");
    t.inTitle = QStringLiteral("收款金额");
    t.outTitle = QStringLiteral("销售金额");
    t.balTitle = QStringLiteral("余额");
    t.subTitleParty = QStringLiteral("　　客户：");
    return t;
}

} // namespace

TfrmBillQryPay::TfrmBillQryPay(QWidget *parent) : MoneyQueryForm(customerTexts(), parent) {}

void TfrmBillQryPay::setSellBillOpener(std::function<void(const QString &)> opener)
{
    sellBillOpener() = std::move(opener);
}

Statement TfrmBillQryPay::compute(int partyId, const QDate &from, const QDate &to) const
{
    return Statements::customer(DM().dbMain(), partyId, from, to);
}

void TfrmBillQryPay::openRow(const QString &kind, const QString &billNo)
{
    if (kind == QStringLiteral("销售")) {
        // With no opener registered, a sales row opens nothing.
        if (sellBillOpener())
            sellBillOpener()(billNo);
    } else if (kind == QStringLiteral("收款") || kind == QStringLiteral("折让")) {
        // Receipts and allowances both live in the receipt window; the opening row and unknown
        // kinds open nothing.
        OpenBillPay(billNo);
    }
}

TfrmBillQryPay *OpenBillQryPay()
{
    return MdiHost::open<TfrmBillQryPay>(QStringLiteral("frmBillQryPay"), [] { return new TfrmBillQryPay; });
}
