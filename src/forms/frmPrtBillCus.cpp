/*
 * Customer bill window built on the generic bill entry window. It adds a salesman to the header,
 * customer line columns, drop-down editors for product, grade, price, colour and size, and box and
 * weight totals. The constructor rearranges the inherited header grid and declares fields.
 * FormCreate attaches the customer and staff lists before the base opens the bill. The overridden
 * line hooks fill names, units and weights from the product list and reprice a line when its grade
 * or product changes. btnSumClick fills BillTotals after the base's footer, and F3 in the grid
 * hands the current product ID to a program-wide opener.
 */
#include "frmPrtBillCus.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "ProductLines.h"
#include "QueryList.h"
#include "SharedLists.h"
#include "Sql.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <cmath>

// One opener shared by every customer bill window; while it is empty, F3 does nothing.
TfrmPrtBillCus::StockQueryOpener TfrmPrtBillCus::s_stockOpener;

void TfrmPrtBillCus::setStockQueryOpener(StockQueryOpener opener)
{
    s_stockOpener = std::move(opener);
}

double TfrmPrtBillCus::roundTotal(double amount)
{
    // The small offset tips values just under a half upward: 12.4999 becomes 12.5 and rounds to
    // 13, and 12.49 becomes 12.4901 and rounds to 12. std::round takes halves away from zero, so
    // -2.5 becomes -2.4999 and gives -2.
    return std::round(amount + 0.0001);
}

TfrmPrtBillCus::TfrmPrtBillCus(const QString &formName, const QString &tableStem, QWidget *parent)
    : TfrmPrtBillInp(formName, tableStem, parent), qryPrice(new QStandardItemModel(this)), qryColorNo(new QStandardItemModel(this)),
      qrySizeNo(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("客户单父类"));
    lbDep->setText(QStringLiteral("客户："));
    lbBiller->setText(QStringLiteral("开单员："));
    lbSeller = new QLabel(QStringLiteral("业务员："), pnlHeader);
    lbSeller->setObjectName(QStringLiteral("lbSeller"));
    lcSeller = new LookupCombo(pnlHeader);
    lcSeller->setObjectName(QStringLiteral("lcSeller"));
    lcSeller->setMinimumWidth(100);
    // The state box is taken out and re-added at column 9 so that the seller label and combo fit
    // in columns 6 and 7. The stretch moves from column 6, where the base put it, to column 8,
    // which keeps the state box at the right edge.
    headerLayout->removeWidget(shpState);
    headerLayout->addWidget(lbSeller, 0, 6, Qt::AlignRight);
    headerLayout->addWidget(lcSeller, 0, 7);
    headerLayout->setColumnStretch(6, 0);
    headerLayout->setColumnStretch(8, 1);
    headerLayout->addWidget(shpState, 0, 9, Qt::AlignRight);
    // CUSID is shown in and pulled from the inherited department combo, which is relabelled for
    // the customer.
    bindField(lcDep, QStringLiteral("CUSID"));
    bindField(lcSeller, QStringLiteral("SELLER"));
    // Enter walks bill number, date, customer and salesman, then goes into the grid.
    setEnterChain({edBillNo, dtpBillDate, lcDep, lcSeller, static_cast<QWidget *>(m_grid)});

    // Called before setGridFields because it resets the line table's field set and reapplies
    // whatever grid fields are already set; the base always adds InvNo, InvName, Spec, Unit and
    // Amt to this list.
    setComputedLineFields({QStringLiteral("ProdClsNm"), QStringLiteral("Piece2Box"), QStringLiteral("Kg2Piece"),
                           QStringLiteral("ProdKindID"), QStringLiteral("Weight"), QStringLiteral("PackAmt")});
    // Each entry is field, title, number format, editable, width. Code, grade name, colour, size,
    // quantity, price and remark are typed in; the name, spec, unit and amount are derived.
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("ProdClsNm"), QStringLiteral("货品级别"), {}, true, 70},
                   {QStringLiteral("COLORNO"), QStringLiteral("色号"), {}, true, 70},
                   {QStringLiteral("SIZENO"), QStringLiteral("尺码"), {}, true, 70},
                   {QStringLiteral("Unit"), QStringLiteral("单位"), {}, false, 44},
                   {QStringLiteral("QTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 70},
                   {QStringLiteral("PRICE"), QStringLiteral("单价"), QStringLiteral("0.00##"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("#0.00##"), false, 90},
                   {QStringLiteral("DSPT"), QStringLiteral("备注"), {}, true, 100}});
    // Weight and PackAmt are not grid fields, but the line model still gets a title and format for
    // them.
    qryChild()->setTitle(QStringLiteral("Weight"), QStringLiteral("重量(Kg)"));
    qryChild()->setFormat(QStringLiteral("Weight"), QStringLiteral("0"));
    qryChild()->setFormat(QStringLiteral("PackAmt"), QStringLiteral("0.00"));

    // The grid asks lineEditor for each cell's editor, passing the row being edited.
    m_grid->setEditorFactory([this](QWidget *parent, const QString &field, int row) { return lineEditor(parent, field, row); });
    connect(m_grid, &BillGrid::keyPressedInGrid, this, [this](QKeyEvent *e) {
        // The base's handler is connected earlier and has already ignored the event. Accepting F3
        // here marks it handled, and every other key stays ignored.
        if (e->key() == Qt::Key_F3) {
            e->accept();
            Guarded([this, e] { dbgBillKeyDown(e); });
        }
    });
}

void TfrmPrtBillCus::FormCreate()
{
    // Attached before the base FormCreate, which reopens the bill, so the lists are in place when
    // the header values are pushed into these combos.
    lcDep->setList(sharedList(QStringLiteral("tblCustomer"), QStringLiteral("qryCustomer")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lcSeller->setList(sharedList(QStringLiteral("tblStaff1"), QStringLiteral("tblStaff")), QStringLiteral("ID"),
                      QStringLiteral("NAME"), {{QStringLiteral("NAME"), QStringLiteral("姓名")}, {QStringLiteral("NUMCODE"), QStringLiteral("工号")}});
    TfrmPrtBillInp::FormCreate();
}

QAbstractItemModel *TfrmPrtBillCus::productList() const
{
    // The server or local product list, chosen by DM().LocalMode through sharedList.
    return sharedList(QStringLiteral("tblProduct1"), QStringLiteral("tblProduct"));
}

QVariant TfrmPrtBillCus::productField(const QVariant &prodId, const QString &field) const
{
    // The product's value in the given column, looked up by ID in the current product list.
    return ListLookup::value(productList(), QStringLiteral("ID"), prodId, field);
}

BillGrid::Editor TfrmPrtBillCus::lineEditor(QWidget *parent, const QString &field, int row)
{
    // Fields are compared upper-cased. The second member of each Editor names the stored field the
    // editor writes, which may differ from the shown cell.
    const QString f = field.toUpper();
    if (f == QLatin1String("INVNO"))
        return {ProductLines::productCombo(parent, productList()), QStringLiteral("INVID")};
    if (f == QLatin1String("PRODCLSNM"))
        return {ProductLines::gradeCombo(parent, sharedList(QStringLiteral("qryProdCls1"), QStringLiteral("qryProdCls"))),
                QStringLiteral("PRODCLS")};
    if (f == QLatin1String("PRICE")) {
        auto *combo = new LookupCombo(parent);
        combo->setObjectName(QStringLiteral("lcPrice"));
        // The row's price choices are reloaded when the editor is created, before the combo is
        // pointed at qryPrice.
        Guarded([this, row] { lcPriceEnter(row); });
        // PRICE is both key and shown column, so a chosen row puts its price in the cell; a typed
        // price is accepted as well.
        combo->setList(qryPrice, QStringLiteral("PRICE"), QStringLiteral("PRICE"),
                       {{QStringLiteral("PRICE"), QStringLiteral("单价")}, {QStringLiteral("LASTSELLDATE"), QStringLiteral("销售日期")}});
        combo->setAcceptsTypedValues(true);
        return {combo, QStringLiteral("PRICE")};
    }
    if (f == QLatin1String("COLORNO") || f == QLatin1String("SIZENO")) {
        // Both colour and size choices are reloaded for the line's product, whichever of the two
        // cells is being edited.
        Guarded([this, row] { lcColorNoEnter(row); });
        // colorSizeTyped decides whether numbers outside the lists are accepted; it is false in
        // this class.
        return {ProductLines::colorSizeCombo(parent, f, f == QLatin1String("COLORNO") ? qryColorNo : qrySizeNo, colorSizeTyped()), f};
    }
    // Any other field gets an empty Editor.
    return {};
}

void TfrmPrtBillCus::lcPriceEnter(int row)
{
    // The prices this customer paid for this product and grade in the last 30 days.
    QSqlQuery q = Sql::exec(DM().dbMain(),
                            QStringLiteral("SELECT C.PRICE, MAX(P.BILLDATE) AS LASTSELLDATE FROM BILLSELLP P, BILLSELLC C "
                                           "WHERE P.BILLNO = C.BILLNO AND P.CUSID = :CUSID AND C.INVID = :INVID "
                                           "AND C.PRODCLS = :PRODCLS AND P.BILLDATE > :SINCE "
                                           "GROUP BY C.PRICE ORDER BY MAX(P.BILLDATE) DESC"),
                            {{QStringLiteral("CUSID"), lcDep->keyValue()},
                             {QStringLiteral("INVID"), qryChild()->value(row, QStringLiteral("INVID"))},
                             {QStringLiteral("PRODCLS"), qryChild()->value(row, QStringLiteral("PRODCLS"))},
                             {QStringLiteral("SINCE"), Dialect::bindDate(DM().ServerNow().addDays(-30))}});
    FillListModel(qryPrice, q);
    // The last sale's day, the same on both engines.
    for (int r = 0; r < qryPrice->rowCount(); ++r) {
        // Column 1 is LASTSELLDATE by the query's column order; its value is replaced by
        // yyyy-MM-dd text.
        QStandardItem *day = qryPrice->item(r, 1);
        day->setData(Dialect::readDate(day->data(Qt::EditRole)).toString(QStringLiteral("yyyy-MM-dd")), Qt::EditRole);
    }
}

void TfrmPrtBillCus::lcColorNoEnter(int row)
{
    // Stock is always read from the local database, whichever database the bill itself uses.
    ProductLines::loadColorSize(DM().dbLocal(), qryChild()->value(row, QStringLiteral("INVID")), qryColorNo, qrySizeNo);
}

void TfrmPrtBillCus::dbgBillKeyDown(QKeyEvent *event)
{
    // Nothing happens without an opener, without a current grid cell, or on a line whose INVID is
    // still null.
    if (event->key() != Qt::Key_F3 || !s_stockOpener)
        return;
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid())
        return;
    const QVariant id = qryChild()->value(cur.row(), QStringLiteral("INVID"));
    if (!id.isNull())
        s_stockOpener(id.toInt());
}

void TfrmPrtBillCus::qryChildNewRecord(int row)
{
    // The base sets BILLNO and the next SNO first; here each new line then starts in grade 10.
    TfrmPrtBillInp::qryChildNewRecord(row);
    qryChild()->setValue(row, QStringLiteral("PRODCLS"), 10);
}

QString TfrmPrtBillCus::lineFocusField(const QString &column) const
{
    // The grade is typed by its name.
    if (column.compare(QStringLiteral("PRODCLS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ProdClsNm");
    return TfrmPrtBillInp::lineFocusField(column);
}

void TfrmPrtBillCus::qryChildCalcFields(int row)
{
    BillLines *l = qryChild();
    const QVariant qty = l->value(row, QStringLiteral("QTY"));
    // Amt is null while QTY is null, and a null price counts as 0. For example, QTY 3 and PRICE
    // 12.5 give 37.5, unrounded.
    l->setComputed(row, QStringLiteral("Amt"),
                   qty.isNull() ? QVariant() : QVariant(qty.toDouble() * l->value(row, QStringLiteral("PRICE")).toDouble()));
    const QVariant grade = l->value(row, QStringLiteral("PRODCLS"));
    l->setComputed(row, QStringLiteral("ProdClsNm"), grade.isNull() ? QVariant() : QVariant(SharedLists::gradeName(grade.toInt())));
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    if (id.isNull()) {
        // A typed code that names no product stays shown; the line check names it.
        for (const char *f : {"InvName", "Spec", "Unit", "Piece2Box", "Kg2Piece", "ProdKindID", "Weight"})
            l->setComputed(row, QString::fromLatin1(f), QVariant());
        return;
    }
    QAbstractItemModel *products = productList();
    // r is -1 when the ID is not in the current product list. field() then returns null for every
    // column, and it also returns null for a column the list lacks.
    const int r = ListLookup::row(products, QStringLiteral("ID"), id);
    auto field = [&](const char *name) {
        const int c = ListLookup::column(products, QString::fromLatin1(name));
        return r < 0 || c < 0 ? QVariant() : products->index(r, c).data(Qt::EditRole);
    };
    // Only the code is trimmed; the other values are taken as the list holds them.
    l->setComputed(row, QStringLiteral("InvNo"), r < 0 ? QVariant() : QVariant(field("NUMCODE").toString().trimmed()));
    l->setComputed(row, QStringLiteral("InvName"), field("NAME"));
    l->setComputed(row, QStringLiteral("Spec"), field("SPEC"));
    // The unit shown is the product's selling unit.
    l->setComputed(row, QStringLiteral("Unit"), field("SELLUNIT"));
    l->setComputed(row, QStringLiteral("Piece2Box"), field("PIECE2BOX"));
    l->setComputed(row, QStringLiteral("Kg2Piece"), field("KG2PIECE"));
    l->setComputed(row, QStringLiteral("ProdKindID"), field("PRODKINDID"));
    // Weight is kg per piece × pieces per box × quantity, with nulls counting as 0. KG2PIECE 0.5,
    // PIECE2BOX 20 and QTY 3 give 30, and an unknown product gives 0.
    l->setComputed(row, QStringLiteral("Weight"), field("KG2PIECE").toDouble() * field("PIECE2BOX").toDouble() * qty.toDouble());
}

void TfrmPrtBillCus::qryChildFieldChange(int row, const QString &field)
{
    // A change of grade or of product reprices the line; field names are compared without case.
    if (field.compare(QStringLiteral("PRODCLS"), Qt::CaseInsensitive) == 0 ||
        field.compare(QStringLiteral("INVID"), Qt::CaseInsensitive) == 0)
        qryChildPRODCLSChange(row);
}

void TfrmPrtBillCus::qryChildPRODCLSChange(int row)
{
    BillLines *l = qryChild();
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    if (id.isNull())
        return;
    // An empty column name from gradePriceColumn means the grade has no list price.
    const QString priceField = SharedLists::gradePriceColumn(l->value(row, QStringLiteral("PRODCLS")).toInt());
    if (priceField.isEmpty())
        return;
    // The list price overwrites whatever price the line held, typed or not.
    l->setValue(row, QStringLiteral("PRICE"), productField(id, priceField));
}

void TfrmPrtBillCus::btnSumClick()
{
    // The base clears the footer and writes count, amount and quantity. The lines below overwrite
    // those footers and add weight and pack amount.
    TfrmPrtBillInp::btnSumClick();
    // Reset first, so no total carries over from an earlier sum or bill.
    BillTotals = Totals{};
    BillLines *l = qryChild();
    // Box and odd quantities are counted only when the line table has both SHOWUNIT and SHOWQTY.
    const bool shown = l->hasField(QStringLiteral("SHOWUNIT")) && l->hasField(QStringLiteral("SHOWQTY"));
    for (int r = 0; r < l->rowCount(); ++r) {
        BillTotals.Amount += l->value(r, QStringLiteral("Amt")).toDouble();
        BillTotals.Weight += l->value(r, QStringLiteral("Weight")).toDouble();
        BillTotals.Qty += l->value(r, QStringLiteral("QTY")).toDouble();
        BillTotals.PackAmount += l->value(r, QStringLiteral("PackAmt")).toDouble();
        if (shown) {
            const double q = l->value(r, QStringLiteral("SHOWQTY")).toDouble();
            // A line whose trimmed shown unit is 箱 adds to BoxQty; any other unit, including an
            // empty one, adds to OddQty.
            if (l->value(r, QStringLiteral("SHOWUNIT")).toString().trimmed() == QStringLiteral("箱"))
                BillTotals.BoxQty += q;
            else
                BillTotals.OddQty += q;
        }
    }
    // Only the bill totals are rounded, after the unrounded line amounts are summed: lines of 10.3
    // and 20.4 give 30.7 and then 31. Weight and quantities stay unrounded.
    BillTotals.Amount = roundTotal(BillTotals.Amount);
    BillTotals.PackAmount = roundTotal(BillTotals.PackAmount);
    // Here both amounts start equal at the rounded value.
    BillTotals.AmountUndiscounted = BillTotals.Amount;
    m_grid->setFooter(QStringLiteral("InvName"), QStringLiteral("记录数：") + QString::number(l->rowCount()));
    // Quantity is shown in whole numbers, replacing the base's three-decimal footer.
    m_grid->setFooter(QStringLiteral("QTY"), NumberFormat::format(BillTotals.Qty, QStringLiteral("0")));
    m_grid->setFooter(QStringLiteral("Amt"), NumberFormat::format(BillTotals.Amount, QStringLiteral("0.00")));
    m_grid->setFooter(QStringLiteral("PackAmt"), NumberFormat::format(BillTotals.PackAmount, QStringLiteral("0.00")));
    m_grid->setFooter(QStringLiteral("Weight"), NumberFormat::format(BillTotals.Weight, QStringLiteral("#,##0")));
}
