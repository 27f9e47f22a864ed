/*
 * Builds the sales bill entry window on SellBillForm; a SellBillStore member does the saving,
 * voiding, payment confirmation and order import. The constructor adds warehouse, cashier,
 * discount, unpaid and second-remark fields to the header and bottom bar, binds them to bill
 * fields and defines the line grid. FormCreate fills the customer, warehouse and staff lists. Each
 * time the header record refreshes, qryParentAfterScroll loads the stored discount factor into the
 * box and keeps the full value aside. discountText then returns that full value unless the clerk
 * types another factor, and btnSumClick applies it to the total. Every store step shows its
 * refusal through showRefusal and stops there. ShowSellBill opens the window and shows one bill.
 */
#include "frmBillSell.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "QueryList.h"
#include "Sql.h"
#include "qrpBillSell.h"
#include "StatusNote.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <cmath>

using namespace SellBillRules;

// Stays empty until setOrderNoAsker is called; btnFromOrderClick then falls back to a plain input
// dialog.
TfrmBillSell::OrderNoAsker TfrmBillSell::s_orderNoAsker;

namespace {

const QString kCustomerList = QStringLiteral(
    "SELECT ID, PYCODE, NAME, NUMCODE, TEL, CASE WHEN TRIM(COALESCE(TEL, '')) = '' THEN TRIM(NAME) "
    "ELSE TRIM(NAME) || '　Tel:' || TRIM(TEL) END AS SHOWNAME FROM CUSTOMER ORDER BY PYCODE, ID");

} // namespace

void TfrmBillSell::setOrderNoAsker(OrderNoAsker asker)
{
    s_orderNoAsker = std::move(asker);
}

// The base class receives the form name, the BILLSELL table, the store and the sales kind.
TfrmBillSell::TfrmBillSell(QWidget *parent)
    : SellBillForm(QStringLiteral("frmBillSell"), QStringLiteral("BILLSELL"), m_store, BillKind::Sell, parent),
      m_store(DM()), qryCustomer(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("销售单"));
    lbFormTitle->setText(QStringLiteral("产品销售单"));
    // The salesman comes from an imported order; it is not edited here.
    lbSeller->hide();
    lcSeller->hide();
    // The customer shows with the phone.
    lcDep->setMinimumWidth(lcDep->fontMetrics().horizontalAdvance(QStringLiteral("佛山市恒丰陶瓷有限公司　Tel:0757-88888888")) + 40);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, pnlHeader);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    QLabel *storeLabel = label("Label1", QStringLiteral("提货仓库："));
    lcStore = new LookupCombo(pnlHeader);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    lcStore->setMinimumWidth(120);
    QLabel *amterLabel = label("Label5", QStringLiteral("收款员："));
    lcAmter = new LookupCombo(pnlHeader);
    lcAmter->setObjectName(QStringLiteral("lcAmter"));
    // The cashier is shown but not edited here.
    lcAmter->setEnabled(false);
    chkDiscount = new QCheckBox(QStringLiteral("打折"), pnlHeader);
    chkDiscount->setObjectName(QStringLiteral("chkDiscount"));
    edtDiscount = new QLineEdit(pnlHeader);
    edtDiscount->setObjectName(QStringLiteral("edtDiscount"));
    // Room for "0.9982": four decimals at most are shown.
    edtDiscount->setMinimumWidth(edtDiscount->fontMetrics().horizontalAdvance(QStringLiteral("0.99999")) + 20);
    // Setting the maximum equal to the minimum fixes the box's width.
    edtDiscount->setMaximumWidth(edtDiscount->minimumWidth());
    // The box is enabled only while chkDiscount is checked, in both qryParentAfterScroll and
    // chkDiscountClick.
    edtDiscount->setEnabled(false);
    QLabel *hint = label("Label3", QStringLiteral("(0.7表示7折)"));
    chkIsAcnt = new QCheckBox(QStringLiteral("未收款"), pnlHeader);
    chkIsAcnt->setObjectName(QStringLiteral("chkIsAcnt"));
    auto *discount = new QHBoxLayout;
    discount->setSpacing(4);
    discount->addWidget(chkDiscount);
    discount->addWidget(edtDiscount);
    discount->addWidget(hint);
    discount->addSpacing(12);
    discount->addWidget(chkIsAcnt);
    discount->addStretch(1);
    // Row 1 of the header holds the warehouse, the cashier, and then the discount group across
    // columns 4 to 7.
    headerLayout->addWidget(storeLabel, 1, 0, Qt::AlignRight);
    headerLayout->addWidget(lcStore, 1, 1);
    headerLayout->addWidget(amterLabel, 1, 2, Qt::AlignRight);
    headerLayout->addWidget(lcAmter, 1, 3);
    headerLayout->addLayout(discount, 1, 4, 1, 4);

    // Remark 1 holds the system's notes; remark 2 is the clerk's.
    Label1->setObjectName(QStringLiteral("Label4"));
    Label1->setText(QStringLiteral("备注1："));
    auto *remark2 = new QLabel(QStringLiteral("备注2："), pnlBottom);
    remark2->setObjectName(QStringLiteral("Label7"));
    edDspt2 = new QLineEdit(pnlBottom);
    edDspt2->setObjectName(QStringLiteral("edDspt2"));
    edDspt2->setMaxLength(60);
    // Both are inserted just before btnOK, in order, so the bar reads label, remark box, OK; the
    // remark box takes the spare width.
    bottomLayout->insertWidget(bottomLayout->indexOf(btnOK), remark2);
    bottomLayout->insertWidget(bottomLayout->indexOf(btnOK), edDspt2, 1);

    // Each button is inserted just before btnPrint in the tool row. With Qt::TabFocus a click does
    // not move focus, so focus stays where the clerk was typing.
    auto button = [this](QPushButton *&b, const char *name, const QString &caption, const QString &hint) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::TabFocus);
        toolLayout->insertWidget(toolLayout->indexOf(btnPrint), b);
    };
    button(btnFromOrder, "btnFromOrder", QStringLiteral("订货单导入"), QStringLiteral("丛订货单据导入"));
    button(btnCancel, "btnCancel", QStringLiteral("作废单据"), QStringLiteral("作废单据"));
    button(btnAmt, "btnAmt", QStringLiteral("收款确认"), QStringLiteral("收款确认"));
    // Hidden at first; qryParentAfterScroll shows it only when PAYSTATE is 1.
    btnAmt->hide();

    // Each new header widget is bound to its bill column.
    bindField(lcStore, QStringLiteral("STOREID"));
    bindField(lcAmter, QStringLiteral("AMTER"));
    bindField(chkIsAcnt, QStringLiteral("PAYSTATE"));
    bindField(edDspt2, QStringLiteral("DSPT2"));
    // Enter moves from bill number to date, customer and warehouse, then into the line grid.
    setEnterChain({edBillNo, dtpBillDate, lcDep, lcStore, static_cast<QWidget *>(m_grid)});

    setComputedLineFields({QStringLiteral("ProdClsNm"), QStringLiteral("Piece2Box"), QStringLiteral("Kg2Piece"),
                           QStringLiteral("ProdKindID"), QStringLiteral("Weight"), QStringLiteral("PackAmt")});
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("ProdClsNm"), QStringLiteral("级别"), {}, true, 70},
                   {QStringLiteral("COLORNO"), QStringLiteral("色号"), {}, true, 70},
                   {QStringLiteral("SIZENO"), QStringLiteral("尺码"), {}, true, 70},
                   {QStringLiteral("SHOWUNIT"), QStringLiteral("单位"), {}, true, 50},
                   {QStringLiteral("SHOWQTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 70},
                   {QStringLiteral("SHOWPRICE"), QStringLiteral("单价"), QStringLiteral("0.000"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("#0.00"), false, 90},
                   {QStringLiteral("DSPT"), QStringLiteral("备注"), {}, true, 100, 10}});

    // textEdited fires only on the clerk's typing, not on setText, so loading a bill's factor does
    // not trigger a recalculation. Every handler runs inside Guarded.
    connect(chkDiscount, &QCheckBox::clicked, this, [this] { Guarded([this] { chkDiscountClick(); }); });
    connect(edtDiscount, &QLineEdit::textEdited, this, [this] { Guarded([this] { btnSumClick(); }); });
    connect(btnFromOrder, &QPushButton::clicked, this, [this] { Guarded([this] { btnFromOrderClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });
    connect(btnAmt, &QPushButton::clicked, this, [this] { Guarded([this] { btnAmtClick(); }); });
    // Each header refresh reloads the discount box and the payment button for the bill now shown.
    connect(qryParent(), &BillRecord::refreshed, this, [this] { qryParentAfterScroll(); });
}

// Customers are read from the local database each time the form is created, so new customers
// appear when the window is next opened. Warehouses and staff come from the shared lists.
void TfrmBillSell::FormCreate()
{
    TfrmPrtBillCus::FormCreate();
    // Customers and warehouses as the local copies name them, in both modes; the chosen
    // customer shows with the phone.
    QSqlQuery customers = Sql::exec(DM().dbLocal(), kCustomerList);
    FillListModel(qryCustomer, customers);
    lcDep->setList(qryCustomer, QStringLiteral("ID"), QStringLiteral("SHOWNAME"),
                   {{QStringLiteral("PYCODE"), QStringLiteral("拼音码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("NUMCODE"), QStringLiteral("编码")}});
    lcStore->setList(DM().lists()->list(QStringLiteral("tblStore")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    lcAmter->setList(DM().lists()->list(QStringLiteral("tblStaff")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NAME"), QStringLiteral("姓名")}});
    // Starts in browse state: unpaid box and remarks locked, payment button enabled.
    enableHeaderEdits(false);
}

QString TfrmBillSell::billStateName(int state) const
{
    return SellBillStore::stateName(state);
}

// The phone comes from the shared qryCustomer list: the TEL of the row whose ID matches the
// header's CUSID.
void TfrmBillSell::qryParentCalcFields(BillRecord &header)
{
    TfrmPrtBillCus::qryParentCalcFields(header);
    const QVariant cus = header.value(QStringLiteral("CUSID"));
    QAbstractItemModel *customers = DM().lists()->list(QStringLiteral("qryCustomer"));
    header.setValue(QStringLiteral("CusTel"), ListLookup::value(customers, QStringLiteral("ID"), cus, QStringLiteral("TEL")));
}

// Clearing both properties first keeps a bill without DISCONT from taking the previous bill's
// factor. The box is checked only for factors below 1, so a stored 1 loads unchecked. Worked
// example: 0.998248686514886 becomes "0.9982" in the box, while the tooltip and storedFactor keep
// 15 significant digits.
void TfrmBillSell::qryParentAfterScroll()
{
    const BillRecord *h = qryParent();
    const QVariant d = h->value(QStringLiteral("DISCONT"));
    edtDiscount->setProperty("storedFactor", QVariant());
    edtDiscount->setProperty("shownFactor", QVariant());
    if (!d.isNull() && d.isValid()) {
        chkDiscount->setChecked(d.toDouble() < 1);
        // At most four decimals: a factor worked out from a total (0.998248686514886)
        // would not fit the box.
        QString shown = QString::number(d.toDouble(), 'f', 4);
        // Trailing zeros are dropped, and then the dot if nothing follows it: "0.7000" becomes
        // "0.7", and "1.0000" becomes "1". Once the dot is gone the loop stops, so zeros before
        // the decimal point stay.
        while (shown.contains(u'.') && (shown.endsWith(u'0') || shown.endsWith(u'.')))
            shown.chop(1);
        edtDiscount->setText(shown);
        edtDiscount->setToolTip(QString::number(d.toDouble(), 'g', 15));
        edtDiscount->setProperty("storedFactor", QString::number(d.toDouble(), 'g', 15));
        edtDiscount->setProperty("shownFactor", shown);
    }
    edtDiscount->setEnabled(chkDiscount->isChecked());
    // The payment button is visible only when PAYSTATE is 1.
    btnAmt->setVisible(h->value(QStringLiteral("PAYSTATE")).toInt() == 1);
}

// On while a bill is edited: the unpaid box and remarks can be changed and the payment button is
// locked. Off while browsing, the reverse.
void TfrmBillSell::enableHeaderEdits(bool on)
{
    chkIsAcnt->setEnabled(on);
    edDspt->setEnabled(on);
    edDspt2->setEnabled(on);
    btnAmt->setEnabled(!on);
}

// The typed grid line is posted and the lots confirmed before anything is saved; either failing
// stops here. The bill date takes the picker's date with the stored time, or the current time for
// a new bill. For example, a bill stored at 09:15 keeps 09:15 when its date changes. After a
// successful save the bill at the returned place and number is shown, followed by any notice.
void TfrmBillSell::btnOKClick()
{
    if (!postTypedLine())
        return;
    if (!confirmLots())
        return;
    SellHeaderInput in;
    in.cusId = lcDep->keyValue();
    in.storeId = lcStore->keyValue();
    const QDateTime was = qryParent()->value(QStringLiteral("BILLDATE")).toDateTime();
    in.billDate = QDateTime(dtpBillDate->date(), was.isValid() ? was.time() : QTime::currentTime());
    in.discount = chkDiscount->isChecked();
    in.discountText = discountText();
    in.unpaid = chkIsAcnt->isChecked();
    in.dspt2 = edDspt2->text();
    const Outcome out = m_store.save(place(), billNo(), in);
    if (showRefusal(out))
        return;
    browseStored(out.place, out.billNo);
    if (!out.notice.isEmpty())
        MsgBox(mbInformation, out.notice);
}

// Worked example: the box shows "0.9982" for a stored 0.998248686514886. Left untouched, the text
// equals shownFactor and the full stored value is returned; a typed "0.9" is returned as "0.9".
QString TfrmBillSell::discountText() const
{
    // The stored factor stays whole unless the clerk typed another one.
    if (edtDiscount->text() == edtDiscount->property("shownFactor").toString())
        return edtDiscount->property("storedFactor").toString();
    return edtDiscount->text();
}

// The base total is multiplied by the factor and rounded to a whole amount. For example, with a
// total of 1234.56 and factor 0.9: (1234.56 + 0.0001) × 0.9 = 1111.10409, which rounds to 1111,
// and the footer shows "1111.00".
void TfrmBillSell::btnSumClick()
{
    TfrmPrtBillCus::btnSumClick();
    if (chkDiscount->isChecked()) {
        const double d = discountFactor(discountText());
        BillTotals.Amount = std::round((BillTotals.Amount + 0.0001) * d);
    }
    dbgBill()->setFooter(QStringLiteral("Amt"), NumberFormat::format(BillTotals.Amount, QStringLiteral("0.00")));
}

// Unchecking resets the factor to "1" before the recalculation; checking keeps whatever text is in
// the box.
void TfrmBillSell::chkDiscountClick()
{
    edtDiscount->setEnabled(chkDiscount->isChecked());
    if (!chkDiscount->isChecked())
        edtDiscount->setText(QStringLiteral("1"));
    btnSumClick();
}

// Steps run in this order: the store's pre-check, the clerk's confirmation, posting the open grid
// line when editing, the void, then a reload. A refusal at either store step stops the sequence.
void TfrmBillSell::btnCancelClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    if (showRefusal(m_store.checkVoid(place(), no)))
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("确实要作废当前单据吗?")) != mrOk)
        return;
    if (!Browsing && !dbgBill()->postLine())
        return;
    if (showRefusal(m_store.voidBill(place(), no)))
        return;
    browseStored(place(), no);
}

// Only acts on a stored bill being browsed; a bill still being edited is left alone. After
// confirmation the bill is reloaded.
void TfrmBillSell::btnAmtClick()
{
    const QString no = billNo();
    if (no.isEmpty() || !Browsing)
        return;
    if (showRefusal(m_store.confirmPayment(place(), no)))
        return;
    OpenBill(no);
    StatusNote::show(QStringLiteral("收款确认：销售单 %1 已收款。").arg(no));
}

// Importing needs browse state. If the asker or dialog is cancelled, nothing happens; an empty
// order number still goes to the store, which decides.
void TfrmBillSell::btnFromOrderClick()
{
    if (!Browsing) {
        MsgBox(mbError, QStringLiteral("当前有单据正在编辑状态,不能打开别的单."));
        return;
    }
    QString orderNo;
    bool ok = false;
    if (s_orderNoAsker) {
        ok = s_orderNoAsker(this, &orderNo);
    } else {
        orderNo = QInputDialog::getText(this, QStringLiteral("从订货单导入"), QStringLiteral("从订货单导入吗？是则请输入订货单号码："),
                                        QLineEdit::Normal, QString(), &ok);
    }
    if (!ok)
        return;
    const Outcome out = m_store.importOrder(orderNo);
    if (showRefusal(out))
        return;
    // The imported bill is edited against the local database with its number hidden, and the
    // header stays locked.
    bindDatabase(DM().dbLocal());
    showNumber(false);
    editStoredBill(out.billNo);
    // Customer and warehouse stay as the order had them.
    pnlHeader->setEnabled(false);
    dbgBill()->setFocus();
    if (!out.notice.isEmpty())
        MsgBox(mbInformation, out.notice);
}

void TfrmBillSell::btnPrintClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    // The report receives the database the form is bound to, the local database, the bill number
    // and the company.
    TqrpBillSell form(boundDatabase(), DM().dbLocal(), no, DM().Company);
    form.preview(this);
}

// Returns nullptr when MdiHost gives no window. Inside an MDI subwindow the window is maximized
// before the bill is shown.
TfrmBillSell *ShowSellBill(const QString &billNo)
{
    auto *w = MdiHost::open<TfrmBillSell>(QStringLiteral("frmBillSell"), [] { return new TfrmBillSell; });
    if (!w)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    w->showBill(billNo);
    return w;
}
