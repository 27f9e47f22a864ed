/*
 * The intake count bill of the finished-goods store, built on TfrmPrtBillInp. The header carries
 * the work team. Each line carries a product and four grade counts, and the total and the
 * product's code, name, spec and unit are computed from the counts and the product list. New bills
 * are numbered under BILLPRODINP, and IntakeStore stores the bill.
 */
#include "frmBillProdIn.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "IntakeStore.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "ProductLines.h"
#include "SharedLists.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// The shared product list that the product editor and the computed product columns both read.
const QString kProducts = QStringLiteral("tblProduct1");
} // namespace

TfrmBillProdIn *ShowIntakeBill(const QString &billNo)
{
    return ShowBillWindow<TfrmBillProdIn>(QStringLiteral("frmBillProdIn"), billNo, [] { return new TfrmBillProdIn; });
}

TfrmBillProdIn::TfrmBillProdIn(QWidget *parent)
    : TfrmPrtBillInp(QStringLiteral("frmBillProdIn"), QStringLiteral("BILLPRODIN"), parent)
{
    setWindowTitle(QStringLiteral("成品仓入库点数"));
    lbFormTitle->setText(QStringLiteral("成品仓入库收数单"));
    lbDep->setText(QStringLiteral("班别："));
    lbBiller->setText(QStringLiteral("仓管员："));
    // The department lookup is reused to hold the work team, which is stored in WORKGRP.
    bindField(lcDep, QStringLiteral("WORKGRP"));
    // Enter in the work team goes on to the lines.
    setEnterChain({edBillNo, dtpBillDate, lcDep, static_cast<QWidget *>(m_grid)});

    setComputedLineFields({QStringLiteral("SellUnit"), QStringLiteral("TtlQty")});
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 160},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("SellUnit"), QStringLiteral("单位"), {}, false, 44},
                   {QStringLiteral("FIRSTQTY"), QStringLiteral("优等品数"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("SECONDQTY"), QStringLiteral("正品数"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("THIRDQTY"), QStringLiteral("合格品数"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("FOURTHQTY"), QStringLiteral("次品数"), QStringLiteral("0.##"), true, 80},
                   {QStringLiteral("TtlQty"), QStringLiteral("小计"), QStringLiteral("0.##"), false, 80}});
    // Only InvNo gets its own editor, a product combo writing INVID; lineEditor returns an empty
    // Editor for every other field.
    m_grid->setEditorFactory([this](QWidget *parent, const QString &field, int row) { return lineEditor(parent, field, row); });
    setDesignedWidth(900);
}

void TfrmBillProdIn::FormCreate()
{
    // The work-team list is set before the base FormCreate runs.
    lcDep->setList(DM().lists()->list(QStringLiteral("qryWorkGrp")), QStringLiteral("WORKGRP"), QStringLiteral("WORKGRP"),
                   {{QStringLiteral("WORKGRP"), QStringLiteral("班别")}});
    TfrmPrtBillInp::FormCreate();
}

BillGrid::Editor TfrmBillProdIn::lineEditor(QWidget *parent, const QString &field, int)
{
    if (field.compare(QStringLiteral("InvNo"), Qt::CaseInsensitive) == 0)
        return {ProductLines::productCombo(parent, DM().lists()->list(kProducts)), QStringLiteral("INVID")};
    return {};
}

std::unique_ptr<BillDocumentStore> TfrmBillProdIn::documentStore() const
{
    return std::make_unique<IntakeStore>(DM().context());
}

void TfrmBillProdIn::postNewHeader()
{
    postNumberedHeader(QStringLiteral("BILLPRODINP"));
}

void TfrmBillProdIn::qryChildNewRecord(int row)
{
    TfrmPrtBillInp::qryChildNewRecord(row);
    // A new line starts with every count at 0, so its total is 0 instead of empty.
    for (const QString &c : IntakeStore::countColumns())
        qryChild()->setValue(row, c, 0);
}

void TfrmBillProdIn::qryChildCalcFields(int row)
{
    BillLines *l = qryChild();
    // The total is the sum of the counts; for example 10, 5, 2 and 1 give 18.
    double total = 0;
    for (const QString &c : IntakeStore::countColumns())
        total += l->value(row, c).toDouble();
    l->setComputed(row, QStringLiteral("TtlQty"), total);
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    // A line without a product keeps its total but gets no product columns.
    if (id.isNull())
        return;
    QAbstractItemModel *products = DM().lists()->list(kProducts);
    static const QList<QPair<const char *, const char *>> fromProduct = {
        {"InvNo", "NUMCODE"}, {"InvName", "NAME"}, {"Spec", "SPEC"}, {"SellUnit", "SELLUNIT"}};
    for (const auto &[computed, column] : fromProduct) {
        // Each product column is looked up by the product ID and trimmed; a value that is not
        // found stays null.
        QVariant v = ListLookup::value(products, QStringLiteral("ID"), id, QString::fromLatin1(column));
        l->setComputed(row, QString::fromLatin1(computed), v.isNull() ? v : QVariant(v.toString().trimmed()));
    }
}

QString TfrmBillProdIn::qryChildCheckValue(int row, const QString &field, QVariant &value)
{
    // Fields that are not counts are checked by the base form.
    if (!IntakeStore::countColumns().contains(field.toUpper()))
        return TfrmPrtBillInp::qryChildCheckValue(row, field, value);
    // An empty count is stored as 0.0, not null, so the total stays a number.
    if (value.isNull() || value.toString().trimmed().isEmpty()) {
        value = 0.0;
        return {};
    }
    const QString refusal = IntakeStore::checkCount(field.toUpper(), value);
    // A refused count is also marked on the line through refuseLine before it is returned.
    if (!refusal.isEmpty())
        refuseLine(row, field, refusal);
    return refusal;
}

void TfrmBillProdIn::btnSumClick()
{
    // The footer shows only the number of lines, under the name column.
    m_grid->clearFooter();
    m_grid->setFooter(QStringLiteral("InvName"), QStringLiteral("记录数：") + QString::number(qryChild()->rowCount()));
}
