/*
 * The shared base of the material receipt and issue query forms. It relabels the inherited
 * conditions and switches off the staff condition. It fills the store and material lookups from
 * the server and registers each condition with its MaterialQueries filter. It hides the sort by
 * department and starts in bill-number order. Subclasses call setRowColumns with their partner
 * column. baseStatement and sortClause supply the SQL for the bill kind and the chosen sort entry.
 */
#include "MaterialBillQuery.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "LookupCombo.h"
#include "MaterialQueries.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

MaterialBillQuery::MaterialBillQuery(const QString &formName, MaterialBill kind, QWidget *parent)
    : TfrmPrtBillQry(formName, parent), m_kind(kind)
{
    chkBillNo->setText(QStringLiteral("单据号："));
    chkFrom->setText(QStringLiteral("时间从："));
    chkDep->setText(QStringLiteral("仓库："));
    chkStf->setText(QStringLiteral("人员："));
    chkInv->setText(QStringLiteral("物料："));
    // The checkbox and its lookup are both disabled, so the staff condition can never be switched
    // on.
    chkStf->setEnabled(false);
    lcStf->setEnabled(false);
    // The NAME heading depends on the kind: receipts use a plain name heading, every other kind a
    // store-name heading.
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM DEPT ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                    {QStringLiteral("NAME"), kind == MaterialBill::Receipt ? QStringLiteral("名称") : QStringLiteral("仓库名称")}});
    // INVTEXT joins trimmed code and name with one space, so code "A01  " and name "Bolt" show as
    // "A01 Bolt" in the picked value.
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME, SPEC, RTRIM(NUMCODE) || ' ' || RTRIM(NAME) AS INVTEXT "
                                             "FROM INVENTORY ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("INVTEXT"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("数字码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("SPEC"), QStringLiteral("规格")}});

    QueryConditions &c = conditions();
    // Each checkbox is paired with its editor and filter; the period condition uses both date
    // pickers as its bounds.
    c.add(chkBillNo, edBillNo, MaterialQueries::BillNo);
    c.addPeriod(chkFrom, dtpFrom, dtpTo, MaterialQueries::Period);
    c.add(chkDep, lcDep, MaterialQueries::Store);
    c.add(chkInv, lcInv, MaterialQueries::Material);

    // Material bills have no customer to sort by; until the operator picks an order the
    // bills follow their numbers.
    nOrderByDep->setVisible(false);
    // The order clause is taken from MaterialQueries for the main database, the same source
    // sortClause uses.
    OrderByClause = MaterialQueries::orderByNumber(DM().dbMain());
}

void MaterialBillQuery::setRowColumns(const QString &partnerField, const QString &partnerTitle)
{
    using K = BillQryModel::Kind;
    // The partner column is fourth, after store, date and number; quantities show up to two
    // decimals, prices and amounts exactly two.
    setColumns({{QStringLiteral("StoreNm"), QStringLiteral("仓库名称")},
                {QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), K::Date},
                {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
                {partnerField, partnerTitle},
                {QStringLiteral("SNO"), QStringLiteral("序")},
                {QStringLiteral("InvNo"), QStringLiteral("物料编码")},
                {QStringLiteral("InvName"), QStringLiteral("物料名称")},
                {QStringLiteral("Spec"), QStringLiteral("规格")},
                {QStringLiteral("Unit"), QStringLiteral("单位")},
                {QStringLiteral("QTY"), QStringLiteral("数量"), K::Number, QStringLiteral("0.##")},
                {QStringLiteral("PRICE"), QStringLiteral("单价"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("Amt"), QStringLiteral("金额"), K::Number, QStringLiteral("0.00")},
                {QStringLiteral("BillerNm"), QStringLiteral("制单人")}});
}

QueryStatement MaterialBillQuery::baseStatement() const
{
    return MaterialQueries::lines(m_kind); // ordered by the sort menu's entry
}

QString MaterialBillQuery::sortClause(QAction *entry) const
{
    // The material-code entry sorts by material and the bill-date entry by date; any other entry,
    // including the hidden department entry, falls back to bill number.
    if (entry == nOrderByInvCode)
        return MaterialQueries::orderByMaterial(DM().dbMain());
    return entry == nOrderByBillDate ? MaterialQueries::orderByDate(DM().dbMain()) : MaterialQueries::orderByNumber(DM().dbMain());
}
