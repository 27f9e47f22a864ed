/*
 * Receipt entry window: MoneyBillForm of the Receipt kind with receipt texts, adding a
 * receipt-or-allowance choice above and a one-row grid below. Both added widgets write into m_bill
 * and call edited() only while a record is loaded (m_state not None) and the form is not filling
 * its own widgets (m_showing). showExtra refreshes both from m_bill; OpenBillPay shows the window
 * through MdiHost and loads a bill.
 */
#include "frmBillPay.h"

#include "DataModule.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "NumberFormat.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace {

MoneyBillTexts receiptTexts()
{
    MoneyBillTexts t;
    t.formName = QStringLiteral("frmBillPay");
    t.caption = QStringLiteral("收款单");
    t.lbBillNo = QStringLiteral("收款单号：");
    t.lbBillDate = QStringLiteral("收款日期：");
    t.lbStf = QStringLiteral("收款人：");
    t.lbParty = QStringLiteral("付款客户：");
    t.lbAmt = QStringLiteral("金额：");
    t.lbPayMthd = QStringLiteral("付款方式：");
    t.lbBank = QStringLiteral("收款银行：");
    t.lbAccNo = QStringLiteral("收款账号：");
    t.lbDspt = QStringLiteral("收款说明：");
    t.btnInsert = QStringLiteral("新  增");
    t.btnSave = QStringLiteral("保  存");
    t.btnClose = QStringLiteral("取  消");
    t.partyList = QStringLiteral("tblCustomer");
    t.partyColumns = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("客户名称")}};
    // %1 is the number the operator had, %2 the number the receipt was saved under.
    t.renumbered = QStringLiteral("收款单号%1已被其他用户使用，本单已存为%2。");
    return t;
}

// Same order as the grid's header labels and as the cell list built in showExtra.
enum GridColumn { cBillNo, cBillDate, cBiller, cCus, cSellNo, cAmt, cDspt };

} // namespace

TfrmBillPay::TfrmBillPay(QWidget *parent) : MoneyBillForm(PayBillStore::Kind::Receipt, receiptTexts(), parent)
{
    // Called here rather than in the base constructor so that the overrides below are the ones
    // dispatched.
    buildForm();
}

QWidget *TfrmBillPay::kindRow()
{
    // Receipt and allowance only: the statement knows no other kind.
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("收款类型："), box));
    rgBillKd = new QButtonGroup(box);
    rgBillKd->setObjectName(QStringLiteral("rgBillKd"));
    // Button ids are the BILLKD codes: 0 for a receipt, 10 for an allowance, the codes the
    // statement shows as 收款 and 折让.
    const QList<QPair<QString, int>> kinds = {{QStringLiteral("收款"), 0}, {QStringLiteral("折让"), 10}};
    for (const auto &[text, code] : kinds) {
        auto *rb = new QRadioButton(text, box);
        rb->setObjectName(code == 0 ? QStringLiteral("rbPay") : QStringLiteral("rbAllowance"));
        rgBillKd->addButton(rb, code);
        row->addWidget(rb);
    }
    row->addStretch(1);
    connect(rgBillKd, &QButtonGroup::idClicked, this, [this](int code) {
        // Ignores clicks made while showExtra sets the buttons and clicks with no record loaded.
        if (m_showing || m_state == State::None)
            return;
        m_bill.billKd = code;
        edited();
    });
    return box;
}

QWidget *TfrmBillPay::belowButtons()
{
    dbgPay = new QTableWidget(1, 7, this);
    dbgPay->setObjectName(QStringLiteral("dbgPay"));
    dbgPay->setHorizontalHeaderLabels({QStringLiteral("收款单号"), QStringLiteral("收款日期"), QStringLiteral("收款人"),
                                       QStringLiteral("收款客户"), QStringLiteral("销售单号"), QStringLiteral("金额"),
                                       QStringLiteral("收款说明")});
    dbgPay->verticalHeader()->hide();
    dbgPay->horizontalHeader()->setStretchLastSection(true);
    dbgPay->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {75, 85, 70, 100, 80, 90, 100};
    for (int c = 0; c < 7; ++c) {
        dbgPay->setColumnWidth(c, widths[c]);
        auto *item = new QTableWidgetItem;
        if (c == cAmt)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Every cell but the sales bill number is read-only; that cell's flags are set again by
        // showExtra depending on whether a record is loaded.
        if (c != cSellNo)
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        dbgPay->setItem(0, c, item);
    }
    connect(dbgPay, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // setText in showExtra also raises itemChanged; the m_showing check keeps that from
        // counting as an edit.
        if (m_showing || item->column() != cSellNo || m_state == State::None)
            return;
        // Trimmed and cut to 10 characters: "S2403010012" is stored as "S240301001".
        m_bill.billSellNo = item->text().trimmed().left(10);
        edited();
    });
    return dbgPay;
}

void TfrmBillPay::showExtra()
{
    // Saved and restored rather than reset to false, so a call made while the form is already
    // showing keeps the outer flag.
    const bool was = m_showing;
    m_showing = true;
    const bool has = m_state != State::None;
    // The button is checked only when a record is loaded and its kind code has a button; any other
    // code or no record clears the choice.
    if (QAbstractButton *b = rgBillKd->button(m_bill.billKd); b && has)
        b->setChecked(true);
    else {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted while all are cleared.
        rgBillKd->setExclusive(false);
        for (QAbstractButton *rb : rgBillKd->buttons())
            rb->setChecked(false);
        rgBillKd->setExclusive(true);
    }
    for (QAbstractButton *rb : rgBillKd->buttons())
        rb->setEnabled(has);

    // The grid shows the record as it stands; only the sales bill number is typed here.
    const QStringList cells = {
        has ? m_bill.billNo : QString(),
        has && m_bill.billDate.isValid() ? m_bill.billDate.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
        has ? lcStf->currentText() : QString(),
        has ? lcCus->currentText() : QString(),
        has ? m_bill.billSellNo : QString(),
        has && m_bill.amt.isValid() && !m_bill.amt.isNull() ? NumberFormat::format(m_bill.amt.toDouble(), QStringLiteral("#,##0.00")) : QString(),
        has ? m_bill.dspt : QString()};
    for (int c = 0; c < cells.size(); ++c)
        dbgPay->item(0, c)->setText(cells.at(c));
    auto *sellNo = dbgPay->item(0, cSellNo);
    sellNo->setFlags(has ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                         : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    m_showing = was;
}

TfrmBillPay *OpenBillPay(const QString &billNo)
{
    // OpenBill runs only when the window was obtained; a null result is returned as is.
    auto *w = MdiHost::open<TfrmBillPay>(QStringLiteral("frmBillPay"), [] { return new TfrmBillPay; });
    if (w)
        w->OpenBill(billNo);
    return w;
}
