/*
 * Builds the receipt bill window on the shared bill-input form: a header with store, supplier and
 * transport combos, and a grid of product lines. Line values are computed from the shared product,
 * grade and staff lists. A receipt leaves editing through two steps, a keeper confirmation and
 * then a finance confirmation. Both go through a ReceiptStore that carries the form's
 * no-loading-fee box. Each step is followed by afterConfirmation, which reopens the bill in browse
 * mode and recolours the header by state. btnSumClick keeps totals in m_totals, which
 * btnPrintClick uses for the printed sheet's totals and amounts in capitals.
 */
#include "frmTBillIn.h"

#include "Capitals.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "ProductLines.h"
#include "ReceiptStore.h"
#include "Rows.h"
#include "SharedLists.h"
#include "Sql.h"
#include "frmF1Book.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <cmath>

namespace {
// Names of shared lists from DM().lists(): staff for the finance clerk's name, products for line
// lookups.
const QString kStaff = QStringLiteral("tblStaff1");
const QString kProducts = QStringLiteral("tblProduct1");
} // namespace

// ShowBillWindow receives the window name, the bill number and a factory for a new TfrmTBillIn.
TfrmTBillIn *ShowReceiptBill(const QString &billNo)
{
    return ShowBillWindow<TfrmTBillIn>(QStringLiteral("frmTBillIn"), billNo, [] { return new TfrmTBillIn; });
}

TfrmTBillIn::TfrmTBillIn(QWidget *parent)
    : TfrmPrtBillInp(QStringLiteral("frmTBillIn"), QStringLiteral("TBILLIN"), parent),
      qryColorNo(new QStandardItemModel(this)), qrySizeNo(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("产品入仓单（产品调整单）"));
    lbFormTitle->setText(QStringLiteral("产品入仓单"));
    lbDep->setText(QStringLiteral("存放地点："));

    // Creates a caption label and a LookupCombo in the header panel, written through the
    // referenced member pointers.
    auto combo = [this](QLabel *&label, LookupCombo *&box, const char *caption, const char *name) {
        label = new QLabel(QString::fromUtf8(caption), pnlHeader);
        box = new LookupCombo(pnlHeader);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(150);
    };
    combo(lbSupp, lcSupp, "供应商：", "lcSupp");
    combo(lbTranSp, lcTranSp, "运输车队：", "lcTranSp");
    // The state shape is taken out and added back at column 11. The stretch moves from column 6 to
    // column 10, so the new supplier and transport pairs sit in columns 6 to 9 and the shape stays
    // at the right edge.
    headerLayout->removeWidget(shpState);
    headerLayout->setColumnStretch(6, 0);
    headerLayout->addWidget(lbSupp, 0, 6, Qt::AlignRight);
    headerLayout->addWidget(lcSupp, 0, 7);
    headerLayout->addWidget(lbTranSp, 0, 8, Qt::AlignRight);
    headerLayout->addWidget(lcTranSp, 0, 9);
    headerLayout->setColumnStretch(10, 1);
    headerLayout->addWidget(shpState, 0, 11, Qt::AlignRight);
    // The state text box is made wide enough for its longest label, the finance-confirmed state,
    // plus 4 pixels.
    dbtState->setMinimumWidth(dbtState->fontMetrics().horizontalAdvance(QStringLiteral("状态：财务确认")) + 4);
    bindField(lcDep, QStringLiteral("STOREID"));
    bindField(lcSupp, QStringLiteral("SUPPID"));
    bindField(lcTranSp, QStringLiteral("TRANSPID"));
    // Enter moves focus along this chain, from the bill number through the header combos into the
    // line grid.
    setEnterChain({edBillNo, dtpBillDate, lcDep, lcSupp, lcTranSp, static_cast<QWidget *>(m_grid)});

    lbBiller->setText(QStringLiteral("仓管员："));
    lbApp = new QLabel(QStringLiteral("财务："), pnlBottom);
    edtApp = new QLineEdit(pnlBottom);
    edtApp->setObjectName(QStringLiteral("edtApp"));
    edtApp->setReadOnly(true);
    edtApp->setMaximumWidth(110);
    bindField(edtApp, QStringLiteral("AppName"));
    chkNoPackAmt = new QCheckBox(QStringLiteral("免收装车费"), pnlBottom);
    chkNoPackAmt->setObjectName(QStringLiteral("chkNoPackAmt"));
    btnBiller = new QPushButton(QStringLiteral(" 仓管确认"), pnlBottom);
    btnBiller->setObjectName(QStringLiteral("btnBiller"));
    btnApp = new QPushButton(QStringLiteral(" 财务确认"), pnlBottom);
    btnApp->setObjectName(QStringLiteral("btnApp"));
    // Each insert goes at the OK button's index, pushing earlier inserts right. The final order is
    // lbApp, edtApp, chkNoPackAmt, btnBiller, btnApp, then the hidden OK button.
    const int okAt = bottomLayout->indexOf(btnOK);
    bottomLayout->insertWidget(okAt, btnApp);
    bottomLayout->insertWidget(okAt, btnBiller);
    bottomLayout->insertWidget(okAt, chkNoPackAmt);
    bottomLayout->insertWidget(okAt, edtApp);
    bottomLayout->insertWidget(okAt, lbApp);
    // A receipt leaves the edit state only through the two confirmations.
    btnOK->hide();
    connect(btnBiller, &QPushButton::clicked, this, [this] { Guarded([this] { btnBillerClick(); }); });
    connect(btnApp, &QPushButton::clicked, this, [this] { Guarded([this] { btnAppClick(); }); });
    connect(chkNoPackAmt, &QCheckBox::clicked, this, [this] { Guarded([this] { chkNoPackAmtClick(); }); });

    // These line fields are filled by qryChildCalcFields rather than read from stored columns.
    setComputedLineFields({QStringLiteral("ProdClsNm"), QStringLiteral("Kg2Piece"), QStringLiteral("Piece2Box"),
                           QStringLiteral("ProdKindID"), QStringLiteral("ShowWeight")});
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, true, 90},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 150},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 90},
                   {QStringLiteral("ProdClsNm"), QStringLiteral("货品级别"), {}, true, 70},
                   {QStringLiteral("COLORNO"), QStringLiteral("色号"), {}, true, 70},
                   {QStringLiteral("SIZENO"), QStringLiteral("尺码"), {}, true, 70},
                   {QStringLiteral("Unit"), QStringLiteral("单位"), {}, false, 44},
                   {QStringLiteral("QTY"), QStringLiteral("数量"), QStringLiteral("0.##"), true, 70},
                   {QStringLiteral("ShowWeight"), QStringLiteral("重量(Kg)"), QStringLiteral("0.00"), false, 80},
                   {QStringLiteral("PRICE"), QStringLiteral("单价"), QStringLiteral("0.00"), true, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("0.00"), false, 90},
                   {QStringLiteral("PACKFEE"), QStringLiteral("装车费"), QStringLiteral("0.00"), false, 70}});
    m_grid->setEditorFactory([this](QWidget *parent, const QString &field, int row) { return lineEditor(parent, field, row); });
}

TfrmTBillIn::~TfrmTBillIn() = default;

// The three header combos are filled from shared lists before the base FormCreate runs. Each list
// is keyed on ID and shows NAME.
void TfrmTBillIn::FormCreate()
{
    SharedLists *lists = DM().lists();
    lcDep->setList(lists->list(QStringLiteral("tblStore1")), QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    lcSupp->setList(lists->list(QStringLiteral("tblSupplier")), QStringLiteral("ID"), QStringLiteral("NAME"),
                    {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lcTranSp->setList(lists->list(QStringLiteral("tblTranSport")), QStringLiteral("ID"), QStringLiteral("NAME"),
                      {{QStringLiteral("PYCODE"), QStringLiteral("拼音码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    TfrmPrtBillInp::FormCreate();
}

QVariant TfrmTBillIn::productField(const QVariant &prodId, const QString &field) const
{
    return ListLookup::value(DM().lists()->list(kProducts), QStringLiteral("ID"), prodId, field);
}

BillGrid::Editor TfrmTBillIn::lineEditor(QWidget *parent, const QString &field, int row)
{
    // Field names are compared in upper case. A field with no case here gets an empty Editor.
    const QString f = field.toUpper();
    if (f == QLatin1String("INVNO"))
        return {ProductLines::productCombo(parent, DM().lists()->list(kProducts)), QStringLiteral("INVID")};
    if (f == QLatin1String("PRODCLSNM"))
        return {ProductLines::gradeCombo(parent, DM().lists()->list(QStringLiteral("qryProdCls1"))), QStringLiteral("PRODCLS")};
    if (f == QLatin1String("COLORNO") || f == QLatin1String("SIZENO")) {
        // The colour and size choices are reloaded for this row's product before either editor
        // opens. Both models are refreshed whichever of the two fields is edited.
        Guarded([this, row] { lcColorNoEnter(row); });
        // New colours and sizes arrive with the goods: any value may be typed.
        return {ProductLines::colorSizeCombo(parent, f, f == QLatin1String("COLORNO") ? qryColorNo : qrySizeNo, true), f};
    }
    return {};
}

void TfrmTBillIn::lcColorNoEnter(int row)
{
    // The choices are what the server holds in stock of the line's product.
    ProductLines::loadColorSize(DM().dbMain(), qryChild()->value(row, QStringLiteral("INVID")), qryColorNo, qrySizeNo);
}

void TfrmTBillIn::qryParentNewRecord()
{
    TfrmPrtBillInp::qryParentNewRecord();
    // The ReceiptStore defaults are set after the base new record, so they replace whatever the
    // base put in these fields.
    qryParent()->setValue(QStringLiteral("STOREID"), ReceiptStore::kNewStoreId);
    qryParent()->setValue(QStringLiteral("SUPPID"), ReceiptStore::kNewSuppId);
    qryParent()->setValue(QStringLiteral("PACKAMT"), ReceiptStore::kNewPackAmt);
    chkNoPackAmt->setChecked(false);
    // The controls show the defaults, so posting the new header keeps them.
    pushHeader();
}

void TfrmTBillIn::qryParentCalcFields(BillRecord &h)
{
    TfrmPrtBillInp::qryParentCalcFields(h);
    // With no finance staff ID the name stays null. Otherwise the name is looked up in the staff
    // list by ID.
    const QVariant app = h.value(QStringLiteral("APPSTF"));
    h.setValue(QStringLiteral("AppName"),
               app.isNull() ? QVariant() : ListLookup::value(DM().lists()->list(kStaff), QStringLiteral("ID"), app, QStringLiteral("NAME")));
}

QString TfrmTBillIn::billStateName(int state) const
{
    return ReceiptStore::stateText(state);
}

void TfrmTBillIn::SetBrowseState(bool browsing)
{
    TfrmPrtBillInp::SetBrowseState(browsing);
    // The remark can be typed only while editing, and follows the same browse state as the base
    // fields.
    edDspt->setReadOnly(browsing);
}

void TfrmTBillIn::OpenBill(const QString &no)
{
    TfrmPrtBillInp::OpenBill(no);
    const bool shown = !qryParent()->isEmpty();
    // An empty header leaves the box unchecked. Otherwise ReceiptStore::noPackFee decides from the
    // stored loading amount whether the receipt was saved without the fee.
    chkNoPackAmt->setChecked(shown && ReceiptStore::noPackFee(qryParent()->value(QStringLiteral("PACKAMT")).toDouble()));
    showHeaderColour();
}

void TfrmTBillIn::showHeaderColour()
{
    const int state = qryParent()->value(QStringLiteral("BILLSTATE")).toInt();
    // Keeper-confirmed shows blue, finance-confirmed shows green, and every other state, editing
    // included, shows black.
    const QString colour = state == ReceiptStore::KeeperConfirmed    ? QStringLiteral("blue")
                           : state == ReceiptStore::FinanceConfirmed ? QStringLiteral("green")
                                                                     : QStringLiteral("black");
    pnlHeader->setStyleSheet(QStringLiteral("QLabel, QLineEdit, QComboBox { color: %1; }").arg(colour));
    dbtState->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

ReceiptStore TfrmTBillIn::receiptStore() const
{
    ReceiptStore store(DM().context());
    // Every store the form hands out carries the current state of the no-loading-fee box.
    store.setNoPackFee(chkNoPackAmt->isChecked());
    return store;
}

std::unique_ptr<BillDocumentStore> TfrmTBillIn::documentStore() const
{
    return std::make_unique<ReceiptStore>(receiptStore());
}

void TfrmTBillIn::postNewHeader()
{
    postNumberedHeader(QStringLiteral("TBILLINP"));
}

void TfrmTBillIn::btnInsertClick()
{
    TfrmPrtBillInp::btnInsertClick();
    // The lines belong to the number the new receipt was stored under, so that lines
    // posted now are read back (and numbered) as lines of this receipt.
    if (!qryParent()->isEmpty())
        qryChild()->open(boundDatabase(), billNo());
}

void TfrmTBillIn::btnModifyClick()
{
    if (qryParent()->isEmpty())
        return;
    TfrmPrtBillInp::btnModifyClick();
    showHeaderColour();
}

void TfrmTBillIn::btnSumClick()
{
    BillLines *l = qryChild();
    // Totals are rebuilt from zero each time. A null amount, quantity or fee counts as 0.
    m_totals = Totals();
    const int n = l->rowCount();
    for (int r = 0; r < n; ++r) {
        m_totals.Amount += l->value(r, QStringLiteral("Amt")).toDouble();
        m_totals.Qty += l->value(r, QStringLiteral("QTY")).toDouble();
        m_totals.PackFee += l->value(r, QStringLiteral("PACKFEE")).toDouble();
    }
    m_grid->clearFooter();
    m_grid->setFooter(QStringLiteral("InvName"), QStringLiteral("记录数：") + QString::number(n));
    // Quantity is shown with no decimals in the footer, although the grid column shows up to two.
    m_grid->setFooter(QStringLiteral("QTY"), NumberFormat::format(m_totals.Qty, QStringLiteral("0")));
    m_grid->setFooter(QStringLiteral("Amt"), NumberFormat::format(m_totals.Amount, QStringLiteral("0.00")));
    m_grid->setFooter(QStringLiteral("PACKFEE"), NumberFormat::format(m_totals.PackFee, QStringLiteral("0.00")));
}

void TfrmTBillIn::qryChildNewRecord(int row)
{
    TfrmPrtBillInp::qryChildNewRecord(row);
    qryChild()->setValue(row, QStringLiteral("PRODCLS"), ReceiptStore::kNewLineGrade);
    qryChild()->setValue(row, QStringLiteral("QTY"), ReceiptStore::kNewLineQty);
}

bool TfrmTBillIn::allowsNegative(const QString &field) const
{
    // Every field except PRICE, compared case-insensitively, may hold a negative value.
    return field.compare(QStringLiteral("PRICE"), Qt::CaseInsensitive) != 0;
}

void TfrmTBillIn::qryChildCalcFields(int row)
{
    BillLines *l = qryChild();
    const QVariant qty = l->value(row, QStringLiteral("QTY"));
    // The amount is QTY times PRICE, with a null price counting as 0. For example, 3 times 12.5
    // gives 37.5. A null quantity leaves the amount null.
    l->setComputed(row, QStringLiteral("Amt"),
                   qty.isNull() ? QVariant() : QVariant(qty.toDouble() * l->value(row, QStringLiteral("PRICE")).toDouble()));
    const QVariant grade = l->value(row, QStringLiteral("PRODCLS"));
    l->setComputed(row, QStringLiteral("ProdClsNm"), grade.isNull() ? QVariant() : QVariant(SharedLists::gradeName(grade.toInt())));
    const QVariant id = l->value(row, QStringLiteral("INVID"));
    // These pairs map a computed line field to the product list column it is copied from.
    static const QList<QPair<const char *, const char *>> fromProduct = {
        {"InvNo", "NUMCODE"},    {"InvName", "NAME"},        {"Spec", "SPEC"},          {"Unit", "SELLUNIT"},
        {"Kg2Piece", "KG2PIECE"}, {"Piece2Box", "PIECE2BOX"}, {"ProdKindID", "PRODKINDID"}};
    for (const auto &[computed, column] : fromProduct) {
        // A line with no product ID gets null for every product field. String values are trimmed
        // of padding.
        QVariant v = id.isNull() ? QVariant() : productField(id, QString::fromLatin1(column));
        if (v.typeId() == QMetaType::QString)
            v = v.toString().trimmed();
        // A typed code that names no product stays shown; the line check names it.
        if (qstrcmp(computed, "InvNo") == 0 && id.isNull())
            continue;
        l->setComputed(row, QString::fromLatin1(computed), v);
    }
    // The weight uses the Kg2Piece and Piece2Box values written just above, so it must follow the
    // loop. With missing factors it is 0.
    const double weight = l->value(row, QStringLiteral("Kg2Piece")).toDouble() *
                          l->value(row, QStringLiteral("Piece2Box")).toDouble() * qty.toDouble();
    // The weight is rounded to two decimals. For example, 0.333 × 10 × 1 = 3.33, and 1.005 × 2 × 1
    // = 2.01.
    l->setComputed(row, QStringLiteral("ShowWeight"), std::round(weight * 100.0) / 100.0);
}

void TfrmTBillIn::chkNoPackAmtClick()
{
    // Only a stored receipt still in the Editing state has its fees rewritten at once.
    if (qryParent()->isEmpty() || qryParent()->value(QStringLiteral("BILLSTATE")).toInt() != ReceiptStore::Editing)
        return; // the box counts at the next confirmation
    // The line being typed goes first, with its checks; its fee is then written again.
    if (qryChild()->isEditingLine() && !m_grid->postLine())
        return;
    // The store returns how many lines it changed. Lines and totals are reread only when at least
    // one changed.
    if (receiptStore().repostLineFees(billNo(), chkNoPackAmt->isChecked()) > 0) {
        qryChild()->reload();
        btnSumClick();
    }
}

void TfrmTBillIn::btnBillerClick()
{
    // Store and supplier must be chosen first. On a failure the message is shown and focus goes to
    // the widget named in the outcome.
    if (const Outcome parties = ReceiptStore::checkParties(lcDep->keyValue(), lcSupp->keyValue()); !parties.show()) {
        if (QWidget *w = findChild<QWidget *>(parties.focus))
            w->setFocus();
        return;
    }
    // A line still being typed is discarded here, not posted, so only stored lines are confirmed.
    if (qryChild()->isEditingLine())
        qryChild()->cancel();
    const QString no = billNo();
    const bool editing = qryParent()->isEditing();
    // The shown header values are stored before confirming, so the confirmation sees the current
    // store, supplier and date.
    if (editing)
        postHeader(); // store, supplier, date and remark as shown
    // The check box decides the loading fee at confirmation. The last close date is passed so the
    // store can check the bill date against it.
    const Outcome out = receiptStore().keeperConfirm(no, chkNoPackAmt->isChecked(), DM().LastCloseDate);
    if (!out.show()) {
        // On a refusal the header goes back into editing if it was being edited, and focus moves
        // to the field the store named, if any.
        if (editing)
            qryParent()->edit();
        if (QWidget *w = out.focus.isEmpty() ? nullptr : findChild<QWidget *>(out.focus))
            w->setFocus();
        return;
    }
    afterConfirmation(no);
}

void TfrmTBillIn::btnAppClick()
{
    if (qryChild()->isEditingLine())
        qryChild()->cancel();
    const QString no = billNo();
    // The finance confirmation records the operator's staff ID. A refused confirmation leaves the
    // form as it was.
    if (!receiptStore().financeConfirm(no, DM().Operator.StfID).show())
        return;
    afterConfirmation(no);
}

void TfrmTBillIn::afterConfirmation(const QString &no)
{
    // The bottom panel is enabled again and the bill reread, so the new state, its colour and the
    // finance name show.
    SetBrowseState(true);
    pnlBottom->setEnabled(true);
    OpenBill(no);
}

void TfrmTBillIn::btnPrintClick()
{
    // The lines as the grid shows them; quantity and amount totalled by the sheet.
    m_printRows = std::make_unique<RowList>();
    const QList<GridField> fields = gridFields();
    // Each grid field becomes a print column. Its width in characters is the pixel width divided
    // by 8, at least 4 (90 px gives 11, 32 px gives 4). A field with a format counts as a number,
    // and QTY and Amt are summed by the sheet.
    for (const GridField &f : fields) {
        const bool summed = f.field == u"QTY" || f.field == u"Amt";
        m_printRows->addField(f.field, f.title, qMax(4, f.width / 8), !f.format.isEmpty(), summed ? TagSum : 0, f.format);
    }
    BillLines *l = qryChild();
    for (int r = 0; r < l->rowCount(); ++r) {
        QVariantList values;
        for (const GridField &f : fields)
            values << l->value(r, f.field);
        m_printRows->addRow(values);
    }
    // The totals are refreshed so the amounts written below the data match the lines just copied.
    btnSumClick();
    const TCompany &c = DM().Company;
    auto *book = new TfrmF1Book(this);
    book->FontSize = 14;
    book->SheetTitle = c.ComName + QStringLiteral("----") + QStringLiteral("产品入仓单");
    // The rows live in a member because the book window keeps this raw pointer after the method
    // returns.
    book->Rows = m_printRows.get();
    book->show();
    // If the sheet cannot be filled, nothing is written into its header or footer cells.
    if (!book->FillSheet())
        return;
    Sheet *s = book->sheet();
    s->setText(2, 2, QStringLiteral("地址：") + c.ComAddr + QStringLiteral("         电话：") + c.ComTel);
    s->setText(2, 12, QStringLiteral("单 据 号：") + billNo());
    s->setText(3, 2, QStringLiteral("供应商：") + lcSupp->currentText());
    s->setText(3, 5, QStringLiteral("单据日期：") + dtpBillDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    s->setText(3, 8, QStringLiteral("存放仓库：") + lcDep->currentText());
    const FillResult &res = book->fillResult();
    // The text below the data starts after the sheet's totals row when there is one, otherwise
    // after the last data row.
    const int n = res.totalsRow > 0 ? res.totalsRow : res.lastDataRow;
    // The printed total adds the loading fees to the goods amount, and the capitals line repeats
    // that sum.
    const double total = m_totals.Amount + m_totals.PackFee;
    s->setText(n + 1, 12, QStringLiteral("金额合计：") + NumberFormat::format(total, QStringLiteral("0.00")));
    s->setText(n + 1, 2, QStringLiteral("箱数合计：") + AmountInCapitalsYuan(m_totals.Qty) + QStringLiteral("箱"));
    s->setText(n + 2, 12, QStringLiteral("￥") + AmountInCapitals(total));
    s->setText(n + 3, 2, QStringLiteral("仓管员：") + edBiller->text() + QStringLiteral("　　财务："));
    s->setText(n + 3, 6, QStringLiteral("送货车辆：                 备注：") + edDspt->text());
    // Row 3, which holds the supplier, date and store texts, is made 1.8 times its height.
    s->setRowHeight(3, int(s->rowHeight(3) * 1.8));
}
