/*
 * Sets up the material issue bill window on TfrmPrtBillStr with the Issue kind, using departments
 * as the partner. Each line adds a price picked from the material's remaining purchase lots, a
 * product kind, and a glaze-use remark. Two local models back these pickers. qryPrice is refilled
 * from MaterialPrices::remaining each time a price cell gets its editor, and qryUse holds three
 * fixed uses. The product kind's name is computed per line from the shared kind list, on top of
 * the base's amount and material fields.
 */
#include "frmBillStrOut.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MaterialPrices.h"
#include "SharedLists.h"

#include <QLabel>
#include <QStandardItemModel>

namespace {
// The name of the shared product-kind list, used both by the kind editor and to compute
// ProdKindNm.
const QString kKinds = QStringLiteral("tblProdKind");
} // namespace

TfrmBillStrOut *ShowStrOutBill(const QString &billNo)
{
    return ShowBillWindow<TfrmBillStrOut>(QStringLiteral("frmBillStrOut"), billNo, [] { return new TfrmBillStrOut; });
}

TfrmBillStrOut::TfrmBillStrOut(QWidget *parent)
    : TfrmPrtBillStr(QStringLiteral("frmBillStrOut"), MaterialBill::Issue, parent), qryPrice(new QStandardItemModel(this)),
      qryUse(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("物料出仓单"));
    lbFormTitle->setText(QStringLiteral("物料出仓单"));
    lbRelDep->setText(QStringLiteral("领料部门："));
    qryPrice->setHorizontalHeaderLabels({QStringLiteral("PRICE"), QStringLiteral("QTY"), QStringLiteral("BILLDATE")});
    // What the glaze is used for; the remark keeps the name.
    qryUse->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("NAME")});
    // The IDs 1 to 3 only number the uses in the picker; the remark stores the use's name itself.
    int id = 0;
    for (const QString &use : {QStringLiteral("底釉"), QStringLiteral("面釉"), QStringLiteral("花釉")})
        qryUse->appendRow({new QStandardItem(QString::number(++id)), new QStandardItem(use)});

    // Unit and ProdKindNm are computed line fields; this window's qryChildCalcFields fills
    // ProdKindNm.
    setComputedLineFields({QStringLiteral("Unit"), QStringLiteral("ProdKindNm")});
    // Unlike the receipt, price comes before quantity here. Code, price, quantity, kind and remark
    // carry true.
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("Unit"), QStringLiteral("单位"), {}, false, 44},
                   {QStringLiteral("PRICE"), QStringLiteral("单价"), QStringLiteral("0.00##"), true, 80},
                   {QStringLiteral("QTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("0.00"), false, 90},
                   {QStringLiteral("ProdKindNm"), QStringLiteral("产品类别"), {}, true, 100},
                   {QStringLiteral("DSPT"), QStringLiteral("备注"), {}, true, 90, 10}});
    m_grid->setEditorFactory([this](QWidget *parent, const QString &field, int row) { return lineEditor(parent, field, row); });
    setDesignedWidth(1100);
}

QAbstractItemModel *TfrmBillStrOut::partnerList() const
{
    return DM().lists()->list(QStringLiteral("tblDept"));
}

// Empties qryPrice first, so a line without a material offers no prices. Otherwise there is one
// row per remaining price, with its quantity and last receipt date, and the date is blank when it
// is not valid.
void TfrmBillStrOut::loadPrices(int row)
{
    qryPrice->removeRows(0, qryPrice->rowCount());
    const QVariant id = qryChild()->value(row, QStringLiteral("INVID"));
    if (id.isNull())
        return;
    for (const MaterialPrices::Remaining &r : MaterialPrices::remaining(boundDatabase(), id.toInt()))
        qryPrice->appendRow({new QStandardItem(QString::number(r.price)), new QStandardItem(QString::number(r.qty)),
                             new QStandardItem(r.lastReceipt.isValid() ? r.lastReceipt.toString(QStringLiteral("yyyy-MM-dd"))
                                                                        : QString())});
}

BillGrid::Editor TfrmBillStrOut::lineEditor(QWidget *parent, const QString &field, int row)
{
    // Fields are compared upper-cased, so InvNo and INVNO both match.
    const QString f = field.toUpper();
    if (f == QLatin1String("INVNO"))
        return materialEditor(parent);
    if (f == QLatin1String("PRICE")) {
        // The prices left of the line's material, read afresh each time the cell is entered.
        Guarded([this, row] { loadPrices(row); });
        // A new combo is built each time the cell is edited. Typed values are accepted, so a price
        // that is not in the list can still be entered, and the choice is written to PRICE.
        auto *combo = new LookupCombo(parent);
        combo->setObjectName(QStringLiteral("lcPrice"));
        combo->setList(qryPrice, QStringLiteral("PRICE"), QStringLiteral("PRICE"),
                       {{QStringLiteral("BILLDATE"), QStringLiteral("购入日期")}, {QStringLiteral("PRICE"), QStringLiteral("购入价")},
                        {QStringLiteral("QTY"), QStringLiteral("库存数")}});
        combo->setAcceptsTypedValues(true);
        return {combo, QStringLiteral("PRICE")};
    }
    // The kind picker shows names but writes the ID to PRODKINDID; the shown name comes back
    // through qryChildCalcFields.
    if (f == QLatin1String("PRODKINDNM")) {
        auto *combo = new LookupCombo(parent);
        combo->setObjectName(QStringLiteral("lcProdKind"));
        combo->setList(DM().lists()->list(kKinds), QStringLiteral("ID"), QStringLiteral("NAME"),
                       {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("产品分类名称")}});
        return {combo, QStringLiteral("PRODKINDID")};
    }
    // The remark picker writes the use's name itself into DSPT and also takes free text.
    if (f == QLatin1String("DSPT")) {
        auto *combo = new LookupCombo(parent);
        combo->setObjectName(QStringLiteral("lcUse"));
        combo->setList(qryUse, QStringLiteral("NAME"), QStringLiteral("NAME"),
                       {{QStringLiteral("ID"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("产品分类名称")}});
        combo->setAcceptsTypedValues(true);
        return {combo, QStringLiteral("DSPT")};
    }
    // Every other field gets an empty Editor.
    return {};
}

// Runs the base's amount and material fields first, then looks up the kind's name by PRODKINDID; a
// line with no kind gets a null name.
void TfrmBillStrOut::qryChildCalcFields(int row)
{
    TfrmPrtBillStr::qryChildCalcFields(row);
    const QVariant kind = qryChild()->value(row, QStringLiteral("PRODKINDID"));
    qryChild()->setComputed(row, QStringLiteral("ProdKindNm"),
                            kind.isNull() ? QVariant()
                                          : ListLookup::value(DM().lists()->list(kKinds), QStringLiteral("ID"), kind,
                                                              QStringLiteral("NAME")));
}
