/*
 * Turns the customer-bill form into the warehouse adjustment bill. The inherited lcDep picks the
 * reason that is stored in DSPT. The seller and the bottom remark go away, a read-only sale number
 * and customer name are added, and the warehouse moves to the bottom row. FormCreate binds the
 * form to the main database, and documentStore routes changes through StockAdjustStore. On each
 * header refresh, qryParentAfterOpen sets the reason combo, customer name and title from the bill.
 * lcDepChange writes a picked reason back only while editing. The line hooks default the unit to
 * boxes and reprice a line when its unit or grade changes.
 */
#include "frmBillProdOut.h"

#include "AdjustmentMarks.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "SellBillRules.h"
#include "SharedLists.h"
#include "StockAdjustStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


TfrmBillProdOut *ShowProdOutBill(const QString &billNo)
{
    return ShowBillWindow<TfrmBillProdOut>(QStringLiteral("frmBillProdOut"), billNo, [] { return new TfrmBillProdOut; });
}

TfrmBillProdOut::TfrmBillProdOut(QWidget *parent)
    : TfrmPrtBillCus(QStringLiteral("frmBillProdOut"), QStringLiteral("BILLPRODOUT"), parent)
{
    setWindowTitle(QStringLiteral("成品仓库存调整单"));
    lbFormTitle->setText(QStringLiteral("成品仓库存调整单"));

    // Header: the reason replaces the customer; the customer and the sale are shown only.
    lbDep->setText(QStringLiteral("出库类型："));
    // lcDep is no longer bound. Its value travels to and from DSPT through lcDepChange and
    // qryParentAfterOpen.
    unbindField(lcDep);
    lbSeller->hide();
    lcSeller->hide();
    unbindField(lcSeller);
    edtDspt = new QLineEdit(pnlHeader);
    edtDspt->setObjectName(QStringLiteral("edtDspt"));
    // Shows DSPT. It changes only when a reason is picked in lcDep.
    edtDspt->setReadOnly(true);
    auto *lbSellNo = new QLabel(QStringLiteral("销售单号："), pnlHeader);
    edBillSellNo = new QLineEdit(pnlHeader);
    edBillSellNo->setObjectName(QStringLiteral("edBillSellNo"));
    edBillSellNo->setReadOnly(true);
    edBillSellNo->setMaximumWidth(110);
    auto *lbCus = new QLabel(QStringLiteral("客户："), pnlHeader);
    edCusNm = new QLineEdit(pnlHeader);
    edCusNm->setObjectName(QStringLiteral("edCusNm"));
    edCusNm->setReadOnly(true);
    // The reason text goes to column 5. Sale number and customer take columns 0 to 3 of the same
    // row.
    headerLayout->addWidget(edtDspt, 1, 5);
    headerLayout->addWidget(lbSellNo, 1, 0, Qt::AlignRight);
    headerLayout->addWidget(edBillSellNo, 1, 1);
    headerLayout->addWidget(lbCus, 1, 2, Qt::AlignRight);
    headerLayout->addWidget(edCusNm, 1, 3);
    bindField(edtDspt, QStringLiteral("DSPT"));
    bindField(edBillSellNo, QStringLiteral("BILLSELLNO"));
    // CusNm is filled by qryParentAfterOpen from the customer list.
    bindField(edCusNm, QStringLiteral("CusNm"));

    // Bottom: the warehouse instead of the remark.
    Label1->hide();
    edDspt->hide();
    unbindField(edDspt);
    lbStore = new QLabel(QStringLiteral("仓库："), pnlBottom);
    lbStore->setObjectName(QStringLiteral("lbStore"));
    lcStore = new LookupCombo(pnlBottom);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    lcStore->setMinimumWidth(140);
    // Each insert goes before btnOK, so the row ends as label, combo, stretch, then btnOK.
    bottomLayout->insertWidget(bottomLayout->indexOf(btnOK), lbStore);
    bottomLayout->insertWidget(bottomLayout->indexOf(btnOK), lcStore);
    bottomLayout->insertStretch(bottomLayout->indexOf(btnOK), 1);
    bindField(lcStore, QStringLiteral("STOREID"));

    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("ProdClsNm"), QStringLiteral("货品级别"), {}, true, 70},
                   {QStringLiteral("COLORNO"), QStringLiteral("色号"), {}, true, 70},
                   {QStringLiteral("SIZENO"), QStringLiteral("尺码"), {}, true, 70},
                   {QStringLiteral("SHOWUNIT"), QStringLiteral("单位"), {}, true, 50},
                   {QStringLiteral("SHOWQTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 80}});
    setEnterChain({edBillNo, dtpBillDate, lcDep, static_cast<QWidget *>(m_grid)});

    // keyChanged also fires while a bill loads. lcDepChange and the signal blocker below keep that
    // from writing DSPT.
    connect(lcDep, &LookupCombo::keyChanged, this, [this] { lcDepChange(); });
    connect(qryParent(), &BillRecord::refreshed, this, [this] { qryParentAfterOpen(); });
}

void TfrmBillProdOut::FormCreate()
{
    TfrmPrtBillCus::FormCreate();
    // Key and shown value are both NAME, so the reason's name itself is what goes into DSPT.
    lcDep->setList(DM().lists()->list(QStringLiteral("qryDspt")), QStringLiteral("NAME"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lcStore->setList(DM().lists()->list(QStringLiteral("tblStore1")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    // Adjustments live on the server in both respects: lists and bills.
    bindDatabase(DM().dbMain());
}

bool TfrmBillProdOut::isConfirmationBill() const
{
    // Decided only from the DSPT text of the loaded header.
    return StockAdjustStore::isConfirmationBill(qryParent()->value(QStringLiteral("DSPT")).toString());
}

void TfrmBillProdOut::qryParentAfterOpen()
{
    // Without the blocker, setting the combo from the loaded bill would call lcDepChange.
    const QSignalBlocker block(lcDep);
    lcDep->setKeyValue(qryParent()->value(QStringLiteral("DSPT")));
    // Looks up the customer's name from CUSID on every refresh, so the shown name follows the
    // list.
    qryParent()->setValue(QStringLiteral("CusNm"),
                          ListLookup::value(DM().lists()->list(QStringLiteral("tblCustomer")), QStringLiteral("ID"),
                                            qryParent()->value(QStringLiteral("CUSID")), QStringLiteral("NAME")));
    edCusNm->setText(qryParent()->value(QStringLiteral("CusNm")).toString());
    const QString remark = qryParent()->value(QStringLiteral("DSPT")).toString();
    // A gain/loss remark gives the stocktake title with its number. Otherwise a confirmation bill
    // gets the outbound title, and every other bill the adjustment title. Printing reuses this
    // title.
    if (AdjustmentMarks::isGainLoss(remark))
        lbFormTitle->setText(QStringLiteral("盘点盈亏单（盘点单：%1）").arg(AdjustmentMarks::stocktakeOf(remark)));
    else
        lbFormTitle->setText(isConfirmationBill() ? QStringLiteral("成品仓出库单") : QStringLiteral("成本仓库存调整单"));
}

void TfrmBillProdOut::lcDepChange()
{
    // A pick while browsing does not touch the bill.
    if (!qryParent()->isEditing())
        return;
    const QVariant reason = lcDep->keyValue();
    // When nothing is picked, DSPT keeps its value.
    if (!reason.isValid())
        return;
    qryParent()->setValue(QStringLiteral("DSPT"), reason);
    edtDspt->setText(reason.toString());
}

void TfrmBillProdOut::qryParentNewRecord()
{
    TfrmPrtBillCus::qryParentNewRecord();
    // Every new adjustment starts with this reason.
    qryParent()->setValue(QStringLiteral("DSPT"), QStringLiteral("破损"));
}

void TfrmBillProdOut::postNewHeader()
{
    postNumberedHeader(QStringLiteral("BILLPRODOUTP"));
}

std::unique_ptr<BillDocumentStore> TfrmBillProdOut::documentStore() const
{
    // Builds a fresh store from the data module's context on each call.
    return std::make_unique<StockAdjustStore>(DM().context());
}

void TfrmBillProdOut::btnPrintClick()
{
    // The page title repeats the window title after the company name. The footer leaves the
    // witness and remark slots blank.
    printLines(DM().Company.ComName + QStringLiteral("--") + lbFormTitle->text(),
               QStringLiteral("单据号：") + billNo() + QStringLiteral("　　") + QStringLiteral("单据日期：") +
                   dtpBillDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("　　") +
                   QStringLiteral("仓库：") + lcStore->currentText(),
               QStringLiteral("开单员：") + edBiller->text() + QStringLiteral("　　") + QStringLiteral("　　证明人：") +
                   QStringLiteral("　　") + QStringLiteral("出库类型：") + qryParent()->value(QStringLiteral("DSPT")).toString() +
                   QStringLiteral("　　") + QStringLiteral("　　备注："));
}

BillGrid::Editor TfrmBillProdOut::lineEditor(QWidget *parent, const QString &field, int row)
{
    // The unit column gets its own combo keyed and shown by name, so the unit name is what the
    // line stores.
    if (field.compare(QStringLiteral("SHOWUNIT"), Qt::CaseInsensitive) == 0) {
        auto *units = new LookupCombo(parent);
        units->setObjectName(QStringLiteral("cbUnit"));
        units->setList(DM().lists()->list(QStringLiteral("qryUnit")), QStringLiteral("NAME"), QStringLiteral("NAME"),
                       {{QStringLiteral("NAME"), QStringLiteral("单位")}});
        return {units, QStringLiteral("SHOWUNIT")};
    }
    BillGrid::Editor e = TfrmPrtBillCus::lineEditor(parent, field, row);
    // Grades may be typed as their numbers as well as picked.
    if (field.compare(QStringLiteral("ProdClsNm"), Qt::CaseInsensitive) == 0 && e.widget) {
        static_cast<LookupCombo *>(e.widget)->setAcceptsTypedValues(true);
        e.typedToTarget = true;
    }
    return e;
}

void TfrmBillProdOut::qryChildNewRecord(int row)
{
    TfrmPrtBillCus::qryChildNewRecord(row);
    // New lines start in boxes ("箱").
    qryChild()->setValue(row, QStringLiteral("SHOWUNIT"), QStringLiteral("箱"));
}

void TfrmBillProdOut::qryChildFieldChange(int row, const QString &field)
{
    TfrmPrtBillCus::qryChildFieldChange(row, field);
    if (field.compare(QStringLiteral("SHOWUNIT"), Qt::CaseInsensitive) == 0)
        qryChildPRODCLSChange(row); // the unit's price follows the unit
}

void TfrmBillProdOut::qryChildPRODCLSChange(int row)
{
    BillLines *l = qryChild();
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    // Lines with no product, or with a grade that has no price column, keep their price.
    if (id.isNull())
        return;
    const QString priceField = SharedLists::gradePriceColumn(l->value(row, QStringLiteral("PRODCLS")).toInt());
    if (priceField.isEmpty())
        return;
    // The grade price is per box. shownPrice turns it into the line's unit using PIECE2BOX.
    const double boxPrice = productField(id, priceField).toDouble();
    const double p2b = productField(id, QStringLiteral("PIECE2BOX")).toDouble();
    l->setValue(row, QStringLiteral("SHOWPRICE"),
                SellBillRules::shownPrice(l->value(row, QStringLiteral("SHOWUNIT")).toString().trimmed(), boxPrice, p2b));
}

