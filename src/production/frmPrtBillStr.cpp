/*
 * Provides the header and line behaviour shared by the material receipt and issue windows, on top
 * of TfrmPrtBillInp. The constructor adds the partner and handler combos to the header and binds
 * the store and handler columns. FormCreate binds and fills the partner combo from the subclass's
 * answers, then runs the base setup. Each line computes Amt as QTY × PRICE and takes its code,
 * name, spec and unit from the material list; picking a material loads its catalogue price. Bills
 * are stored and browsed through a MaterialBillStore of the window's kind, and previous/next stays
 * within the operator's store.
 */
#include "frmPrtBillStr.h"

#include "BillGrid.h"
#include "Capitals.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MaterialPrices.h"
#include "NumberFormat.h"
#include "SharedLists.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The material list feeds the line editor and the computed line fields; the staff list feeds the
// handler combo and DeliStfNm.
const QString kMaterials = QStringLiteral("tblInventory");
const QString kStaff = QStringLiteral("tblStaff1");
} // namespace

TfrmPrtBillStr::TfrmPrtBillStr(const QString &formName, MaterialBill kind, QWidget *parent)
    : TfrmPrtBillInp(formName, MaterialBillStore::stemOf(kind), parent), m_kind(kind)
{
    lbFormTitle->setText(QStringLiteral("仓库单录入界面父类"));
    lbDep->setText(QStringLiteral("仓库:"));
    lbBiller->setText(QStringLiteral("仓管员:"));

    // Builds a caption label and a lookup combo on the header panel, handing both back through the
    // reference parameters.
    auto combo = [this](QLabel *&label, LookupCombo *&box, const QString &caption, const char *labelName, const char *name) {
        label = new QLabel(caption, pnlHeader);
        label->setObjectName(QString::fromLatin1(labelName));
        box = new LookupCombo(pnlHeader);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(150);
    };
    combo(lbRelDep, lcRelDep, QStringLiteral("部门:"), "lbRelDep", "lcRelDep");
    combo(lbHandler, lcHandler, QStringLiteral("经手人："), "lbHandler", "lcHandler");
    // shpState is taken out and added back at column 11, so the new combos fit in columns 6 to 9
    // and column 10 stretches to push the state to the right.
    headerLayout->removeWidget(shpState);
    headerLayout->setColumnStretch(6, 0);
    headerLayout->addWidget(lbRelDep, 0, 6, Qt::AlignRight);
    headerLayout->addWidget(lcRelDep, 0, 7);
    headerLayout->addWidget(lbHandler, 0, 8, Qt::AlignRight);
    headerLayout->addWidget(lcHandler, 0, 9);
    headerLayout->setColumnStretch(10, 1);
    headerLayout->addWidget(shpState, 0, 11, Qt::AlignRight);

    // lcDep is the store, bound to STOREID; lcHandler is the handler, bound to DELISTF.
    bindField(lcDep, QStringLiteral("STOREID"));
    bindField(lcHandler, QStringLiteral("DELISTF"));
    // Enter goes from the handler to the partner, and from the partner to the lines.
    setEnterChain({edBillNo, dtpBillDate, lcDep, lcHandler, lcRelDep, static_cast<QWidget *>(m_grid)});
    // Unit is computed for material bills; the issue window sets its own list, which also includes
    // Unit.
    setComputedLineFields({QStringLiteral("Unit")});
}

// The partner list and its name caption come from the subclass, suppliers or departments, while
// the store combo always lists departments. All three lists are set before the base FormCreate is
// called.
void TfrmPrtBillStr::FormCreate()
{
    // The partner's column is the derived bill's; bound once it can say which.
    bindField(lcRelDep, partnerField());
    SharedLists *lists = DM().lists();
    lcDep->setList(lists->list(QStringLiteral("tblDept")), QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    lcRelDep->setList(partnerList(), QStringLiteral("ID"), QStringLiteral("NAME"),
                      {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), partnerNameTitle()}});
    lcHandler->setList(lists->list(kStaff), QStringLiteral("ID"), QStringLiteral("NAME"),
                       {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    TfrmPrtBillInp::FormCreate();
}

// Each call makes a new store of the window's kind over the current context, and the caller owns
// it through the unique_ptr.
std::unique_ptr<BillDocumentStore> TfrmPrtBillStr::documentStore() const
{
    return std::make_unique<MaterialBillStore>(DM().context(), m_kind);
}

// Finds the bill before the current one among the operator's store's bills. When none is found,
// the current number is kept, trimmed, so browsing stops at the first bill.
QString TfrmPrtBillStr::LookupPriorBill(const QString &current)
{
    const QString found = MaterialBillStore(DM().context(), m_kind).priorBill(current, DM().Operator.DepID);
    return found.isEmpty() ? current.trimmed() : found;
}

// Works like LookupPriorBill, but towards the following bill; at the last bill the current number
// comes back trimmed.
QString TfrmPrtBillStr::LookupFollowingBill(const QString &current)
{
    const QString found = MaterialBillStore(DM().context(), m_kind).nextBill(current, DM().Operator.DepID);
    return found.isEmpty() ? current.trimmed() : found;
}

void TfrmPrtBillStr::postNewHeader()
{
    postNumberedHeader(headerTable());
}

void TfrmPrtBillStr::qryParentNewRecord()
{
    TfrmPrtBillInp::qryParentNewRecord();
    // A new bill is booked to the clerk's own store.
    qryParent()->setValue(QStringLiteral("STOREID"), DM().Operator.DepID);
    pushHeader();
}

// DeliStfNm is the handler's name, looked up by DELISTF in the staff list.
void TfrmPrtBillStr::qryParentCalcFields(BillRecord &h)
{
    TfrmPrtBillInp::qryParentCalcFields(h);
    h.setValue(QStringLiteral("DeliStfNm"), ListLookup::value(DM().lists()->list(kStaff), QStringLiteral("ID"),
                                                              h.value(QStringLiteral("DELISTF")), QStringLiteral("NAME")));
}

// The material combo shows NUMCODE, writes the material's ID to INVID, and accepts typed codes.
BillGrid::Editor TfrmPrtBillStr::materialEditor(QWidget *parent) const
{
    auto *combo = new LookupCombo(parent);
    combo->setObjectName(QStringLiteral("lcInv"));
    combo->setList(DM().lists()->list(kMaterials), QStringLiteral("ID"), QStringLiteral("NUMCODE"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("数字码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("SPEC"), QStringLiteral("规格")}});
    combo->setAcceptsTypedValues(true);
    return {combo, QStringLiteral("INVID")};
}

// Amt is null when QTY is null; otherwise it is QTY × PRICE, with a null price counting as 0. For
// example, QTY 12 and PRICE 3.5 give 42.
void TfrmPrtBillStr::qryChildCalcFields(int row)
{
    BillLines *l = qryChild();
    const QVariant qty = l->value(row, QStringLiteral("QTY"));
    l->setComputed(row, QStringLiteral("Amt"),
                   qty.isNull() ? QVariant() : QVariant(qty.toDouble() * l->value(row, QStringLiteral("PRICE")).toDouble()));
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    // A line without a material returns here, so InvNo, InvName, Spec and Unit are not set for it.
    if (id.isNull())
        return;
    // Each computed field is copied from its material column and trimmed; a missing value stays
    // null.
    static const QList<QPair<const char *, const char *>> fromMaterial = {
        {"InvNo", "NUMCODE"}, {"InvName", "NAME"}, {"Spec", "SPEC"}, {"Unit", "UNIT"}};
    for (const auto &[computed, column] : fromMaterial) {
        const QVariant v = ListLookup::value(DM().lists()->list(kMaterials), QStringLiteral("ID"), id, QString::fromLatin1(column));
        l->setComputed(row, QString::fromLatin1(computed), v.isNull() ? v : QVariant(v.toString().trimmed()));
    }
}

void TfrmPrtBillStr::qryChildFieldChange(int row, const QString &field)
{
    // A chosen material brings its catalogue price; the price stays editable.
    if (field.compare(QStringLiteral("INVID"), Qt::CaseInsensitive) != 0)
        return;
    const QVariant id = qryChild()->value(row, QStringLiteral("INVID"));
    if (!id.isNull())
        qryChild()->setValue(row, QStringLiteral("PRICE"), MaterialPrices::catalogPrice(boundDatabase(), id.toInt()));
}

// Every field of a material bill refuses negative values.
bool TfrmPrtBillStr::allowsNegative(const QString &) const
{
    return false;
}

// Sums the computed Amt of all lines; a null amount counts as 0. The total feeds both the footer
// and the printout.
double TfrmPrtBillStr::amountTotal() const
{
    double total = 0;
    for (int r = 0; r < qryChild()->rowCount(); ++r)
        total += qryChild()->value(r, QStringLiteral("Amt")).toDouble();
    return total;
}

// The footer shows the line count under the name column, and the totals of QTY and Amt under their
// own columns.
void TfrmPrtBillStr::btnSumClick()
{
    double qty = 0;
    for (int r = 0; r < qryChild()->rowCount(); ++r)
        qty += qryChild()->value(r, QStringLiteral("QTY")).toDouble();
    m_grid->clearFooter();
    m_grid->setFooter(QStringLiteral("InvName"), QStringLiteral("记录数：") + QString::number(qryChild()->rowCount()));
    m_grid->setFooter(QStringLiteral("QTY"), NumberFormat::format(qty, QStringLiteral("0.##")));
    m_grid->setFooter(QStringLiteral("Amt"), NumberFormat::format(amountTotal(), QStringLiteral("0.00")));
}

// The printed title is company, store and form title. The subtitle holds the bill number, date and
// partner, the total appears in figures and in capitals, and the last line names the clerk and the
// handler.
void TfrmPrtBillStr::btnPrintClick()
{
    const double total = amountTotal();
    printLines(DM().Company.ComName + QStringLiteral("--") + lcDep->currentText() + lbFormTitle->text(),
               QStringLiteral("单据号：") + edBillNo->text() + QStringLiteral("　　") + lbBillDate->text() +
                   dtpBillDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("　　") + lbRelDep->text() +
                   lcRelDep->currentText(),
               QStringLiteral("金额合计：") + NumberFormat::format(total, QStringLiteral("0.00")) + QStringLiteral("　￥") +
                   AmountInCapitals(total),
               QStringLiteral("仓管员:") + edBiller->text() + QStringLiteral("　　") + QStringLiteral("经手人：") +
                   lcHandler->currentText());
}
