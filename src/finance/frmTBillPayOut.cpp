/*
 * Supplier payment entry window: MoneyBillForm of the Payment kind with payment texts and no
 * widgets of its own. OpenBillPayOut shows it through MdiHost and loads the payment of a number.
 */
#include "frmTBillPayOut.h"

#include "MdiHost.h"

namespace {

MoneyBillTexts paymentTexts()
{
    MoneyBillTexts t;
    t.formName = QStringLiteral("frmTBillPayOut");
    t.caption = QStringLiteral("付款单录入");
    t.lbBillNo = QStringLiteral("付款单号：");
    t.lbBillDate = QStringLiteral("付款日期：");
    t.lbStf = QStringLiteral("付 款 人：");
    t.lbParty = QStringLiteral("收款供应商：");
    t.lbAmt = QStringLiteral("金      额：");
    t.lbPayMthd = QStringLiteral("付款 方 式：");
    t.lbBank = QStringLiteral("付款银行：");
    t.lbAccNo = QStringLiteral("付款账号：");
    t.lbDspt = QStringLiteral("付款说明：");
    t.btnInsert = QStringLiteral(" 新 增");
    t.btnSave = QStringLiteral(" 保 存");
    t.btnClose = QStringLiteral(" 取 消");
    t.partyList = QStringLiteral("tblSupplier");
    t.partyColumns = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}};
    // %1 is the number the operator had, %2 the number the payment was saved under.
    t.renumbered = QStringLiteral("付款单号%1已被其他用户使用，本单已存为%2。");
    return t;
}

} // namespace

TfrmTBillPayOut::TfrmTBillPayOut(QWidget *parent) : MoneyBillForm(PayBillStore::Kind::Payment, paymentTexts(), parent)
{
    // Run from the derived constructor so the overrides of this class are dispatched.
    buildForm();
}

TfrmTBillPayOut *OpenBillPayOut(const QString &billNo)
{
    auto *w = MdiHost::open<TfrmTBillPayOut>(QStringLiteral("frmTBillPayOut"), [] { return new TfrmTBillPayOut; });
    // OpenBill runs only when the window was obtained; a null result is returned as is.
    if (w)
        w->OpenBill(billNo);
    return w;
}
