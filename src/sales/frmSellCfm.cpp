/*
 * Lists sales bills waiting for or past warehouse shipment, shows the current bill's lines below
 * them, and lets the warehouse confirm or undo the shipment. The query group's check boxes and
 * inputs feed m_conditions, which turns them into the list statement. btnQueryClick opens m_bills
 * with that statement, reselects the previous bill and then calls loadLines, which opens m_lines
 * for the current bill. Lines can be corrected only while the bill's state is 10: edits pass
 * lineCheckValue, are stored by lineStore through OutboundStore, and lineAfterPost reloads them.
 * Confirm and undo each ask OutboundStore for a refusal, ask the operator, write, and re-run the
 * query.
 */
#include "frmSellCfm.h"

#include "BillGrid.h"
#include "BillQryModel.h"
#include "CellChecks.h"
#include "ColumnFit.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "GridDelegate.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "OutboundStore.h"
#include "SalesQueries.h"
#include "SelectRows.h"
#include "SellBillState.h"
#include "SharedLists.h"
#include "StatusNote.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Titles of the list's columns by field; the fields after them are hidden.
const QList<QPair<QString, QString>> kColumns = {
    {QStringLiteral("PAYSTATE"), QStringLiteral("记帐")},       {QStringLiteral("BILLDATE"), QStringLiteral("单据日期")},
    {QStringLiteral("BILLNO"), QStringLiteral("单据号")},        {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
    {QStringLiteral("CusNm"), QStringLiteral("销售客户")},       {QStringLiteral("StoreNm"), QStringLiteral("仓库")},
    {QStringLiteral("BillerNm"), QStringLiteral("开单员")},      {QStringLiteral("INACNTDATE"), QStringLiteral("入帐日期")},
    {QStringLiteral("DSPT"), QStringLiteral("备注")},            {QStringLiteral("DSPT2"), QStringLiteral("备注2")},
};

// A name from a shared list for the ID in another field of the row: looked up only for
// the rows the grid shows.
BillQryModel::Computed nameFrom(const QString &list, const QString &idField)
{
    // The returned function runs for each row the grid shows, looking the name up in the shared
    // list by that row's ID field.
    return [list, idField](const BillQryModel &m, int row) {
        return ListLookup::value(DM().lists()->list(list), QStringLiteral("ID"), m.value(row, idField), QStringLiteral("NAME"));
    };
}

} // namespace

TfrmSellCfm *ShowSellCfm()
{
    return MdiHost::open<TfrmSellCfm>(QStringLiteral("frmSellCfm"), [] { return new TfrmSellCfm; });
}

TfrmSellCfm::TfrmSellCfm(QWidget *parent)
    : TfrmPrtMDIChild(QStringLiteral("frmSellCfm"), parent),
      m_bills(new BillQryModel(this)), m_lines(new BillLines(this, this))
{
    // The list of bills waiting for the warehouse goes stale quickly: re-read by default.
    offerRefreshOnFront(true);
    setWindowTitle(QStringLiteral("销售单出库确认"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    auto *gbBottom = new QGroupBox(QStringLiteral("查询条件："), this);
    gbBottom->setObjectName(QStringLiteral("gbBottom"));
    auto *g = new QGridLayout(gbBottom);
    chkFrom = new QCheckBox(QStringLiteral("时间从："), gbBottom);
    chkFrom->setObjectName(QStringLiteral("chkFrom"));
    chkFrom->setChecked(true);
    chkFrom->setEnabled(false); // the date range always applies
    dtpFrom = new DatePicker(gbBottom);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    Label1 = new QLabel(QStringLiteral("到"), gbBottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    dtpTo = new DatePicker(gbBottom);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    chkBillNo = new QCheckBox(QStringLiteral("单据号："), gbBottom);
    chkBillNo->setObjectName(QStringLiteral("chkBillNo"));
    edBillNo = new QLineEdit(gbBottom);
    edBillNo->setObjectName(QStringLiteral("edBillNo"));
    edBillNo->setMaxLength(10);
    chkDep = new QCheckBox(QStringLiteral("客户："), gbBottom);
    chkDep->setObjectName(QStringLiteral("chkDep"));
    lcDep = new LookupCombo(gbBottom);
    lcDep->setObjectName(QStringLiteral("lcDep"));
    chkStore = new QCheckBox(QStringLiteral("仓库："), gbBottom);
    chkStore->setObjectName(QStringLiteral("chkStore"));
    lcStore = new LookupCombo(gbBottom);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    rbUndo = new QRadioButton(QStringLiteral("未发货"), gbBottom);
    rbUndo->setObjectName(QStringLiteral("rbUndo"));
    rbUndo->setChecked(true);
    rbDone = new QRadioButton(QStringLiteral("已发货"), gbBottom);
    rbDone->setObjectName(QStringLiteral("rbDone"));
    btnQuery = new QPushButton(QStringLiteral("查   询"), gbBottom);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    g->addWidget(chkFrom, 0, 0);
    g->addWidget(dtpFrom, 0, 1);
    g->addWidget(Label1, 0, 2);
    g->addWidget(dtpTo, 0, 3);
    g->addWidget(chkBillNo, 0, 4);
    g->addWidget(edBillNo, 0, 5);
    g->addWidget(rbUndo, 0, 6);
    g->addWidget(rbDone, 0, 7);
    g->addWidget(chkDep, 1, 0);
    g->addWidget(lcDep, 1, 1, 1, 3);
    g->addWidget(chkStore, 1, 4);
    g->addWidget(lcStore, 1, 5);
    g->addWidget(btnQuery, 0, 8, 2, 1);
    g->setColumnStretch(9, 1);
    root->addWidget(gbBottom);

    // Each entry ties a check box and its input to a SalesQueries clause; listStatement applies
    // them all to the base statement.
    m_conditions.addPeriod(chkFrom, dtpFrom, dtpTo, SalesQueries::Period);
    m_conditions.add(chkBillNo, edBillNo, SalesQueries::BillNo);
    m_conditions.add(chkDep, lcDep, SalesQueries::Customer);
    m_conditions.add(chkStore, lcStore, SalesQueries::Store);
    // The two radio buttons pick one of the two branches of the Shipped clause.
    m_conditions.addPair(rbUndo, rbDone, SalesQueries::Shipped);
    // The bill number, customer and store inputs start disabled and follow their check boxes;
    // switching a check box on also moves focus to its input.
    for (auto [check, input] : {std::pair<QCheckBox *, QWidget *>{chkBillNo, edBillNo}, {chkDep, lcDep}, {chkStore, lcStore}}) {
        input->setEnabled(false);
        connect(check, &QCheckBox::toggled, input, [input](bool on) {
            input->setEnabled(on);
            if (on)
                input->setFocus();
        });
    }

    auto *split = new QSplitter(Qt::Vertical, this);
    m_billGrid = new QTableView(split);
    m_billGrid->setObjectName(QStringLiteral("dbgBill"));
    m_billGrid->setModel(m_bills);
    m_billGrid->setItemDelegate(new GridDelegate(m_billGrid));
    m_bills->setColumnKind(QStringLiteral("PAYSTATE"), BillQryModel::Kind::Check, {}, 1);
    m_bills->setColumnKind(QStringLiteral("BILLDATE"), BillQryModel::Kind::Date, QStringLiteral("yyyy-MM-dd HH:mm"));
    m_bills->setColumnKind(QStringLiteral("INACNTDATE"), BillQryModel::Kind::Date, QStringLiteral("yyyy-MM-dd"));
    // Customer, store and biller names are looked up per shown row from shared lists rather than
    // read from the statement's own fields.
    m_bills->setComputed(QStringLiteral("CusNm"), nameFrom(QStringLiteral("tblCustomer"), QStringLiteral("CUSID")));
    m_bills->setComputed(QStringLiteral("StoreNm"), nameFrom(QStringLiteral("tblStore1"), QStringLiteral("STOREID")));
    m_bills->setComputed(QStringLiteral("BillerNm"), nameFrom(QStringLiteral("tblStaff1"), QStringLiteral("BILLER")));
    // Bills entered into the accounts are drawn green.
    m_bills->setRowColours([this](int row) {
        // The second colour of the pair is green for bills that have an accounts-entry date and
        // the default otherwise.
        const bool entered = !m_bills->value(row, QStringLiteral("INACNTDATE")).isNull();
        return qMakePair(QColor(), entered ? QColor(0xc8, 0xf0, 0xc8) : QColor());
    });
    // Changing the current bill reloads its lines; btnQueryClick blocks this signal while it
    // repositions the grid.
    connect(m_billGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { loadLines(); }); });
    m_billGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_billGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_billGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_billGrid->verticalHeader()->hide();
    for (const auto &[field, title] : kColumns)
        m_bills->setTitle(field, title);
    // ColumnFit is attached once here; btnQueryClick calls fit after each query, when the visible
    // columns are known.
    m_fit = new ColumnFit(m_billGrid);
    wwDBGrid1 = new BillGrid(split);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setToolTip(QStringLiteral("Ins:增加记录  Ctrl-Del:删除记录"));
    wwDBGrid1->setFooterVisible(false);
    wwDBGrid1->setLines(m_lines);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    lbCnt = new QLabel(this);
    lbCnt->setObjectName(QStringLiteral("lbCnt"));
    btnCfm = new QPushButton(QStringLiteral("出库确认"), this);
    btnCfm->setObjectName(QStringLiteral("btnCfm"));
    btnUnCfm = new QPushButton(QStringLiteral("取消出库确认"), this);
    btnUnCfm->setObjectName(QStringLiteral("btnUnCfm"));
    bottom->addWidget(lbCnt);
    bottom->addStretch(1);
    bottom->addWidget(btnCfm);
    bottom->addWidget(btnUnCfm);
    root->addLayout(bottom);

    // The second list names the computed line fields that lineCalcFields fills for each row.
    m_lines->setTable(QStringLiteral("BILLSELLC"), {QStringLiteral("INVNO"), QStringLiteral("INVNAME"), QStringLiteral("SPEC"),
                                                     QStringLiteral("PRODCLSNM")});
    const QList<QPair<QString, QString>> lineTitles = {
        {QStringLiteral("SNO"), QStringLiteral("序号")},        {QStringLiteral("INVNO"), QStringLiteral("物品编码")},
        {QStringLiteral("INVNAME"), QStringLiteral("物品名称")}, {QStringLiteral("SPEC"), QStringLiteral("规格")},
        {QStringLiteral("PRODCLSNM"), QStringLiteral("级别")},   {QStringLiteral("COLORNO"), QStringLiteral("色号")},
        {QStringLiteral("SIZENO"), QStringLiteral("尺码")},      {QStringLiteral("SHOWUNIT"), QStringLiteral("单位")},
        {QStringLiteral("SHOWQTY"), QStringLiteral("数量")}};
    QStringList shown;
    for (const auto &[field, title] : lineTitles) {
        m_lines->setTitle(field, title);
        shown << field;
    }
    m_lines->setFormat(QStringLiteral("SHOWQTY"), QStringLiteral("0.##"));
    // Only colour, size and quantity can be edited; the rest of a line is read-only.
    m_lines->setEditableFields({QStringLiteral("COLORNO"), QStringLiteral("SIZENO"), QStringLiteral("SHOWQTY")});
    wwDBGrid1->showFields(shown);

    connect(btnQuery, &QPushButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    // Switching between unshipped and shipped re-runs the query at once.
    connect(rbUndo, &QRadioButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(rbDone, &QRadioButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(btnCfm, &QPushButton::clicked, this, [this] { Guarded([this] { btnCfmClick(); }); });
    connect(btnUnCfm, &QPushButton::clicked, this, [this] { Guarded([this] { btnUnCfmClick(); }); });
    // The default period runs from one month before the local date up to today.
    const QDate today = QDate::currentDate();
    dtpFrom->setDate(today.addMonths(-1));
    dtpTo->setDate(today);
}

void TfrmSellCfm::refreshFromStore()
{
    // Before the first show nothing is queried; showEvent runs the first query.
    if (m_started)
        Guarded([this] { btnQueryClick(); });
}

void TfrmSellCfm::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    if (m_started)
        return;
    // m_started ensures the lookup lists are attached and the first query runs only on the first
    // show.
    m_started = true;
    lcDep->setList(DM().lists()->list(QStringLiteral("tblCustomer")), QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lcStore->setList(DM().lists()->list(QStringLiteral("tblStore1")), QStringLiteral("ID"), QStringLiteral("NAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    Guarded([this] { btnQueryClick(); });
}

QueryStatement TfrmSellCfm::listStatement() const
{
    return m_conditions.apply(SalesQueries::confirmationList());
}

void TfrmSellCfm::btnQueryClick()
{
    // The current bill number is read before the model is reopened, so that the same bill can be
    // selected again afterwards.
    const QString keep = currentBillNo();
    const QueryStatement list = listStatement();
    // Rows arrive a page at a time as the grid scrolls; the count comes from the engine.
    const QueryStatement count = SalesQueries::confirmationCount(list);
    // The count runs as its own query, because the model holds only the pages fetched so far.
    const int bills = Sql::selectValue(DM().dbMain(), count.sql(), count.binds).toInt();
    {
        // The grid's current row moves by itself below; the lines follow once at the end.
        const QSignalBlocker quiet(m_billGrid->selectionModel());
        m_bills->open(DM().dbMain(), list.full(), list.binds);
        const QSqlRecord fields = m_bills->record();
        // Every field is hidden first, then only the kColumns fields are shown, so any other field
        // of the statement stays hidden.
        for (int c = 0; c < fields.count(); ++c)
            m_billGrid->setColumnHidden(c, true);
        for (const auto &[field, title] : kColumns)
            m_billGrid->setColumnHidden(m_bills->fieldIndex(field), false);
        m_fit->fit();
        // If the kept bill is gone, the first row is taken; an empty list leaves no current row.
        int row = selectedRow(keep);
        if (row < 0 && m_bills->rowCount() > 0)
            row = 0;
        if (row >= 0)
            m_billGrid->setCurrentIndex(m_bills->index(row, m_bills->fieldIndex(QStringLiteral("BILLNO"))));
    }
    // The count label comes from the count query, not from the rows the model has loaded.
    lbCnt->setText(QStringLiteral("销售单：") + QString::number(bills) + QStringLiteral("张"));
    // Runs once after the blocker's scope, because the row change inside it sent no signal.
    loadLines();
}

int TfrmSellCfm::selectedRow(const QString &billNo)
{
    if (billNo.isEmpty())
        return -1;
    const int col = m_bills->fieldIndex(QStringLiteral("BILLNO"));
    // Bill numbers are trimmed before comparing, the same way currentBillNo trims them; no match
    // returns a negative row.
    return m_bills->locate([&](int r) { return m_bills->value(r, col).toString().trimmed() == billNo; });
}

QString TfrmSellCfm::currentBillNo() const
{
    const QModelIndex cur = m_billGrid->currentIndex();
    return cur.isValid() ? m_bills->value(cur.row(), QStringLiteral("BILLNO")).toString().trimmed() : QString();
}

int TfrmSellCfm::currentState() const
{
    const QModelIndex cur = m_billGrid->currentIndex();
    // With no current row the state is -1, so every check for state 10 fails.
    return cur.isValid() ? m_bills->value(cur.row(), QStringLiteral("BILLSTATE")).toInt() : -1;
}

bool TfrmSellCfm::selectBill(const QString &billNo)
{
    const int row = selectedRow(billNo);
    if (row < 0)
        return false;
    m_billGrid->setCurrentIndex(m_bills->index(row, m_bills->fieldIndex(QStringLiteral("BILLNO"))));
    return true;
}

void TfrmSellCfm::loadLines()
{
    // A pending line edit is posted before switching, so it is written to the bill it was made on.
    if (m_lines->isEditingLine())
        postLines();
    const QString no = currentBillNo();
    // Lines are corrected only while the goods are still in the warehouse.
    const bool editable = currentState() == 10;
    m_lines->setReadOnly(!editable);
    wwDBGrid1->setEditing(editable);
    // With no current bill the number is empty.
    m_lines->open(DM().dbMain(), no);
    showShortLots();
}

QList<LotStock::ShortLine> TfrmSellCfm::shortLots() const
{
    const QString no = currentBillNo();
    // No warning is given without a bill, outside state 10, or when the lot-stock settings are
    // disabled.
    if (no.isEmpty() || currentState() != 10 || !LotStock::settings(DM().dbMain()).enabled)
        return {};
    return LotStock::shortOnHand(DM().dbMain(), no);
}

void TfrmSellCfm::showShortLots()
{
    // Lines that would take their lot below zero on hand are marked before confirming.
    QHash<int, QString> marks;
    // A short line whose SNO is not found in the grid gets no mark.
    for (const LotStock::ShortLine &l : shortLots())
        if (const int row = m_lines->rowOfSno(l.sno); row >= 0)
            marks.insert(row, l.note);
    m_lines->setMarks(marks);
}

void TfrmSellCfm::postLines()
{
    wwDBGrid1->postLine();
}

void TfrmSellCfm::lineAfterPost(int row)
{
    // The SNO is taken before the reload, because the reload may move the line to another row.
    const int sno = m_lines->value(row, QStringLiteral("SNO")).toInt();
    m_lines->reload();
    showShortLots();
    const int at = m_lines->rowOfSno(sno);
    if (at >= 0)
        wwDBGrid1->goTo(at, QString(), false);
}

void TfrmSellCfm::lineCalcFields(int row)
{
    // Number, name and specification come from the product list by INVID; the grade name comes
    // from PRODCLS.
    QAbstractItemModel *products = DM().lists()->list(QStringLiteral("tblProduct1"));
    const QVariant id = m_lines->value(row, QStringLiteral("INVID"));
    m_lines->setComputed(row, QStringLiteral("INVNO"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("NUMCODE")));
    m_lines->setComputed(row, QStringLiteral("INVNAME"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("NAME")));
    m_lines->setComputed(row, QStringLiteral("SPEC"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("SPEC")));
    m_lines->setComputed(row, QStringLiteral("PRODCLSNM"), SharedLists::gradeName(m_lines->value(row, QStringLiteral("PRODCLS")).toInt()));
}

QString TfrmSellCfm::lineCheckValue(int row, const QString &field, QVariant &value)
{
    QString refusal;
    // The field name is compared case-insensitively. The other editable fields, colour and size,
    // are limited to 10 characters, and a value that passes is trimmed in place.
    if (field.compare(QStringLiteral("SHOWQTY"), Qt::CaseInsensitive) == 0) {
        refusal = CellChecks::number(value, QStringLiteral("数量"));
    } else if (!value.isNull() && value.toString().trimmed().size() > 10) {
        refusal = QStringLiteral("色号、尺码不能超过10个字！");
    } else if (!value.isNull()) {
        value = value.toString().trimmed();
    }
    if (!refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        // Emitting focusField returns the cursor to the refused cell.
        emit m_lines->focusField(row, field);
    }
    return refusal;
}

Outcome TfrmSellCfm::lineStore(LineChange change, int sno, const QVariantMap &values)
{
    // Only corrections reach here: the grid neither adds nor deletes lines.
    if (change != LineChange::Update)
        return Outcome::refused(QStringLiteral("出库确认时不能增删明细！"));
    // Sends the bill number, the line's SNO and the new colour, size and quantity to
    // OutboundStore, whose Outcome is returned to the grid.
    return OutboundStore(DM().context())
        .correctLine(m_lines->billNo(), sno, values.value(QStringLiteral("COLORNO")).toString(),
                     values.value(QStringLiteral("SIZENO")).toString(), values.value(QStringLiteral("SHOWQTY")));
}

void TfrmSellCfm::btnCfmClick()
{
    const QString no = currentBillNo();
    if (no.isEmpty())
        return;
    // Only a bill in state 10 can be confirmed; this is checked before OutboundStore is asked for
    // a refusal.
    if (currentState() != 10) {
        MsgBox(mbError, OutboundStore::kNotUnshipped);
        return;
    }
    OutboundStore store(DM().context());
    if (const QString refusal = store.confirmRefusal(no); !refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        return;
    }
    // The question is preceded by the text for lines short of lot stock, if any.
    if (MsgBox(mbOkCancel, LotStock::shortOnHandText(shortLots()) + QStringLiteral("要对销售单出库确认吗？")) != mrOk)
        return;
    // Corrections typed into the lines are written first, then copied.
    if (!wwDBGrid1->postLine())
        return;
    // The confirmation is stamped with the server's time.
    const Outcome out = store.confirm(no, DM().ServerNow());
    // The query re-runs whatever the outcome, so the list shows the bill's state as it now stands
    // before any error is shown.
    btnQueryClick();
    if (!out.ok)
        out.show();
    else
        StatusNote::show(QStringLiteral("出库确认：销售单 %1 已出库，状态为“%2”。").arg(no, sellBillStateName(int(SellBillState::Shipped))));
}

void TfrmSellCfm::btnUnCfmClick()
{
    const QString no = currentBillNo();
    if (no.isEmpty())
        return;
    OutboundStore store(DM().context());
    // Undo makes no state check of its own; OutboundStore's refusal decides whether undo is
    // allowed.
    const QString refusal = store.undoRefusal(no);
    if (!refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        return;
    }
    if (MsgBox(mbOkCancel, QStringLiteral("要对销售单做取消出库确认吗？")) != mrOk)
        return;
    const Outcome out = store.undo(no, DM().ServerNow());
    btnQueryClick();
    // The outcome is shown for both success and failure, after the list has been refreshed.
    out.show();
}
