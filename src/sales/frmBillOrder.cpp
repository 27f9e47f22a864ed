/*
 * Builds the order window on top of SellBillForm. It adds pick-up date, cashier, deposit and
 * pick-up warehouse to the header and a void button to the toolbar, binds them to their fields and
 * defines the line grid. Saving, voiding and state names go through m_store. After each store
 * call, showRefusal decides whether the action stops; otherwise the window reloads the stored bill
 * with browseStored. FormCreate fills the lookups from shared lists after the base form has set
 * itself up.
 */
#include "frmBillOrder.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "qrpBillOrder.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace SellBillRules;

TfrmBillOrder::TfrmBillOrder(QWidget *parent)
    : SellBillForm(QStringLiteral("frmBillOrder"), QStringLiteral("BILLORDER"), m_store, BillKind::Order, parent),
      m_store(DM())
{
    setWindowTitle(QStringLiteral("订货单"));
    lbFormTitle->setText(QStringLiteral("产品订货单"));

    // Makes a header label with the given object name, parented to pnlHeader.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, pnlHeader);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    QLabel *expLabel = label("Label5", QStringLiteral("提货日："));
    dtpExpDate = new DatePicker(pnlHeader);
    dtpExpDate->setObjectName(QStringLiteral("dtpExpDate"));
    QLabel *amterLabel = label("Label6", QStringLiteral("收款员："));
    lcAmter = new LookupCombo(pnlHeader);
    lcAmter->setObjectName(QStringLiteral("lcAmter"));
    // The cashier is bound to AMTER but only shown, never picked here.
    lcAmter->setEnabled(false);
    QLabel *depositLabel = label("Label2", QStringLiteral("订金："));
    edOrderATM = new QLineEdit(pnlHeader);
    edOrderATM->setObjectName(QStringLiteral("edOrderATM"));
    edOrderATM->setMaximumWidth(100);
    // Accepts at most two decimals. An empty field is still allowed, and btnOKClick turns it into
    // a null deposit.
    edOrderATM->setValidator(new QDoubleValidator(-1e9, 1e9, 2, edOrderATM));
    QLabel *yuan = label("Label3", QStringLiteral("元"));
    QLabel *storeLabel = label("Label4", QStringLiteral("提货仓库："));
    lcStore = new LookupCombo(pnlHeader);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    lcStore->setMinimumWidth(120);
    // The edit, the "元" label and a stretch share one grid cell, so the unit stays right next to
    // the amount.
    auto *deposit = new QHBoxLayout;
    deposit->setSpacing(4);
    deposit->addWidget(edOrderATM);
    deposit->addWidget(yuan);
    deposit->addStretch(1);
    headerLayout->addWidget(expLabel, 1, 0, Qt::AlignRight);
    headerLayout->addWidget(dtpExpDate, 1, 1);
    headerLayout->addWidget(amterLabel, 1, 2, Qt::AlignRight);
    headerLayout->addWidget(lcAmter, 1, 3);
    headerLayout->addWidget(depositLabel, 1, 4, Qt::AlignRight);
    headerLayout->addLayout(deposit, 1, 5);
    headerLayout->addWidget(storeLabel, 1, 6, Qt::AlignRight);
    headerLayout->addWidget(lcStore, 1, 7);

    btnCancel = new QPushButton(QStringLiteral(" 作废单据"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFocusPolicy(Qt::TabFocus);
    // The void button goes just before the print button.
    toolLayout->insertWidget(toolLayout->indexOf(btnPrint), btnCancel);

    bindField(dtpExpDate, QStringLiteral("EXPECDATE"));
    bindField(lcAmter, QStringLiteral("AMTER"));
    bindField(edOrderATM, QStringLiteral("ORDERATM"));
    bindField(lcStore, QStringLiteral("STOREID"));
    // Enter walks these widgets in this order into the grid. The deposit and warehouse are reached
    // with the mouse or Tab.
    setEnterChain({edBillNo, dtpBillDate, lcDep, lcSeller, dtpExpDate, static_cast<QWidget *>(m_grid)});

    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("ProdClsNm"), QStringLiteral("货品级别"), {}, true, 70},
                   {QStringLiteral("SHOWUNIT"), QStringLiteral("单位"), {}, true, 50},
                   {QStringLiteral("COLORNO"), QStringLiteral("色号"), {}, true, 70},
                   {QStringLiteral("SIZENO"), QStringLiteral("尺码"), {}, true, 70},
                   {QStringLiteral("SHOWQTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 70},
                   {QStringLiteral("SHOWPRICE"), QStringLiteral("单价"), QStringLiteral("0.000"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("#0.00"), false, 90},
                   {QStringLiteral("DSPT"), QStringLiteral("备注"), {}, true, 100, 10}});

    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });
}

void TfrmBillOrder::FormCreate()
{
    TfrmPrtBillCus::FormCreate();
    // The seller and the cashier read the same staff list. The cashier's drop-down shows only the
    // name.
    lcSeller->setList(sharedList(QStringLiteral("tblStaff1"), QStringLiteral("tblStaff")), QStringLiteral("ID"), QStringLiteral("NAME"),
                      {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    lcStore->setList(sharedList(QStringLiteral("tblStore1"), QStringLiteral("tblStore")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    lcAmter->setList(sharedList(QStringLiteral("tblStaff1"), QStringLiteral("tblStaff")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NAME"), QStringLiteral("姓名")}});
    // The remark starts locked. See enableHeaderEdits.
    enableHeaderEdits(false);
}

QString TfrmBillOrder::billStateName(int state) const
{
    return OrderBillStore::stateName(state);
}

void TfrmBillOrder::enableHeaderEdits(bool on)
{
    // The remark is the clerk's while the order is edited.
    edDspt->setReadOnly(!on);
    edDspt->setEnabled(on);
}

void TfrmBillOrder::btnOKClick()
{
    // The typed line must post and the lots must be confirmed. Either failure stops the save
    // before anything is written.
    if (!postTypedLine())
        return;
    if (!confirmLots())
        return;
    OrderHeaderInput in;
    in.cusId = lcDep->keyValue();
    in.seller = lcSeller->keyValue();
    in.storeId = lcStore->keyValue();
    // A stored bill keeps its time of day when only the date is changed, so 14:05 stays 14:05. A
    // new bill takes the current time.
    const QDateTime was = qryParent()->value(QStringLiteral("BILLDATE")).toDateTime();
    in.billDate = QDateTime(dtpBillDate->date(), was.isValid() ? was.time() : QTime::currentTime());
    // The pick-up date is stored at midnight.
    in.expecDate = QDateTime(dtpExpDate->date(), QTime(0, 0));
    const QString deposit = edOrderATM->text().trimmed();
    // An empty deposit is sent as null, not as 0.
    in.orderAtm = deposit.isEmpty() ? QVariant() : QVariant(deposit);
    in.dspt = edDspt->text();
    const Outcome out = m_store.save(place(), billNo(), in);
    if (showRefusal(out))
        return;
    // Reopens the bill from the place and number the store returned, since a save may assign them.
    browseStored(out.place, out.billNo);
    if (!out.notice.isEmpty())
        MsgBox(mbInformation, out.notice);
}

void TfrmBillOrder::btnCancelClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    // The store's refusal comes before the question, so the operator is not asked about a bill
    // that cannot be voided.
    if (showRefusal(m_store.checkVoid(place(), no)))
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("确实要作废当前单据吗?")) != mrOk)
        return;
    // While editing, the open line has to post first. If it fails, the bill is not voided.
    if (!Browsing && !dbgBill()->postLine())
        return;
    if (showRefusal(m_store.voidBill(place(), no)))
        return;
    // Reloads the bill so the voided state is shown.
    browseStored(place(), no);
}

void TfrmBillOrder::btnPrintClick()
{
    const QString no = billNo();
    if (no.isEmpty())
        return;
    // The report reads the bill by number through the form's bound database and the command
    // database.
    TqrpBillOrder form(boundDatabase(), DM().commandDb(), no, DM().Company);
    form.preview(this);
}

TfrmBillOrder *ShowOrderBill(const QString &billNo)
{
    auto *w = MdiHost::open<TfrmBillOrder>(QStringLiteral("frmBillOrder"), [] { return new TfrmBillOrder; });
    if (!w)
        return nullptr;
    // Maximised only when the window sits in an MDI subwindow.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    // An empty number opens the window with no bill.
    w->showBill(billNo);
    return w;
}
