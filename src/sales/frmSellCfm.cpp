#include "frmSellCfm.h"

#include "BillGrid.h"
#include "CellChecks.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "OutboundStore.h"
#include "SalesQueries.h"
#include "SellBillState.h"
#include "SharedLists.h"
#include "Sql.h"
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
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Columns of the bill list: field, title.
const QList<QPair<QString, QString>> kColumns = {
    {QStringLiteral("PAYSTATE"), QStringLiteral("记帐")},       {QStringLiteral("BILLDATE"), QStringLiteral("单据日期")},
    {QStringLiteral("BILLNO"), QStringLiteral("单据号")},        {QStringLiteral("BillStateNm"), QStringLiteral("单据状态")},
    {QStringLiteral("CusNm"), QStringLiteral("销售客户")},       {QStringLiteral("StoreNm"), QStringLiteral("仓库")},
    {QStringLiteral("BillerName"), QStringLiteral("开单员")},    {QStringLiteral("INACNTDATE"), QStringLiteral("入帐日期")},
    {QStringLiteral("DSPT"), QStringLiteral("备注")},            {QStringLiteral("DSPT2"), QStringLiteral("备注2")},
    {QStringLiteral("BILLSTATE"), QStringLiteral("BILLSTATE")},
};

int col(const QString &field)
{
    for (int i = 0; i < kColumns.size(); ++i)
        if (kColumns[i].first == field)
            return i;
    return -1;
}

// A stored date as text to the minute (16) or the day (10). The query reads dates as
// text; converting thousands of them through local time would cost more than the query.
QString dateText(const QVariant &v, int length)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString().left(length);
    return v.toDateTime().toString(length == 10 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

TfrmSellCfm *ShowSellCfm()
{
    return MdiHost::open<TfrmSellCfm>(QStringLiteral("frmSellCfm"), [] { return new TfrmSellCfm; });
}

TfrmSellCfm::TfrmSellCfm(QWidget *parent)
    : TfrmPrtMDIChild(QStringLiteral("frmSellCfm"), parent), m_bills(new QStandardItemModel(this)),
      m_lines(new BillLines(this, this))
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

    m_conditions.addPeriod(chkFrom, dtpFrom, dtpTo, SalesQueries::Period);
    m_conditions.add(chkBillNo, edBillNo, SalesQueries::BillNo);
    m_conditions.add(chkDep, lcDep, SalesQueries::Customer);
    m_conditions.add(chkStore, lcStore, SalesQueries::Store);
    m_conditions.addPair(rbUndo, rbDone, SalesQueries::Shipped);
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
    m_billGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_billGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_billGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_billGrid->verticalHeader()->hide();
    // Column widths from the first rows: a month holds thousands of bills.
    m_billGrid->horizontalHeader()->setResizeContentsPrecision(50);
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
    m_lines->setEditableFields({QStringLiteral("COLORNO"), QStringLiteral("SIZENO"), QStringLiteral("SHOWQTY")});
    wwDBGrid1->showFields(shown);

    connect(btnQuery, &QPushButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(rbUndo, &QRadioButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(rbDone, &QRadioButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(btnCfm, &QPushButton::clicked, this, [this] { Guarded([this] { btnCfmClick(); }); });
    connect(btnUnCfm, &QPushButton::clicked, this, [this] { Guarded([this] { btnUnCfmClick(); }); });
    const QDate today = QDate::currentDate();
    dtpFrom->setDate(today.addMonths(-1));
    dtpTo->setDate(today);
}

void TfrmSellCfm::refreshFromStore()
{
    if (m_started)
        Guarded([this] { btnQueryClick(); });
}

void TfrmSellCfm::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    if (m_started)
        return;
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
    const QString keep = currentBillNo();
    const QueryStatement list = listStatement();
    QSqlQuery q = Sql::exec(DM().dbMain(), list.full(), list.binds);

    QAbstractItemModel *customers = DM().lists()->list(QStringLiteral("tblCustomer"));
    QAbstractItemModel *stores = DM().lists()->list(QStringLiteral("tblStore1"));
    QAbstractItemModel *staff = DM().lists()->list(QStringLiteral("tblStaff1"));
    // Filled apart from the grid and then shown at once: a month holds thousands of bills.
    auto *bills = new QStandardItemModel(this);
    QStringList titles;
    for (const auto &c : kColumns)
        titles << c.second;
    bills->setColumnCount(kColumns.size());
    bills->setHorizontalHeaderLabels(titles);
    const QColor entered(0xc8, 0xf0, 0xc8);
    while (q.next()) {
        QList<QStandardItem *> row;
        for (int i = 0; i < kColumns.size(); ++i)
            row << new QStandardItem;
        const int state = q.value(3).toInt();
        row[col(QStringLiteral("PAYSTATE"))]->setCheckState(q.value(0).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        row[col(QStringLiteral("BILLDATE"))]->setText(dateText(q.value(1), 16));
        row[col(QStringLiteral("BILLNO"))]->setText(q.value(2).toString().trimmed());
        row[col(QStringLiteral("BillStateNm"))]->setText(sellBillStateName(state));
        row[col(QStringLiteral("CusNm"))]->setText(ListLookup::value(customers, QStringLiteral("ID"), q.value(4), QStringLiteral("NAME")).toString());
        row[col(QStringLiteral("StoreNm"))]->setText(ListLookup::value(stores, QStringLiteral("ID"), q.value(5), QStringLiteral("NAME")).toString());
        row[col(QStringLiteral("BillerName"))]->setText(ListLookup::value(staff, QStringLiteral("ID"), q.value(6), QStringLiteral("NAME")).toString());
        const QString inAccounts = dateText(q.value(7), 10);
        row[col(QStringLiteral("INACNTDATE"))]->setText(inAccounts);
        row[col(QStringLiteral("DSPT"))]->setText(q.value(8).toString().trimmed());
        row[col(QStringLiteral("DSPT2"))]->setText(q.value(9).toString().trimmed());
        row[col(QStringLiteral("BILLSTATE"))]->setData(state, Qt::EditRole);
        if (!inAccounts.isEmpty())
            for (QStandardItem *item : row)
                item->setBackground(entered);
        bills->appendRow(row);
    }
    QStandardItemModel *old = m_bills;
    QItemSelectionModel *oldSelection = m_billGrid->selectionModel();
    m_bills = bills;
    m_billGrid->setModel(bills);
    delete oldSelection;
    delete old;
    connect(m_billGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { loadLines(); }); });
    m_billGrid->setColumnHidden(col(QStringLiteral("BILLSTATE")), true);
    m_billGrid->resizeColumnsToContents();
    lbCnt->setText(QStringLiteral("销售单：") + QString::number(m_bills->rowCount()) + QStringLiteral("张"));
    if (!selectBill(keep) && m_bills->rowCount() > 0)
        m_billGrid->setCurrentIndex(m_bills->index(0, col(QStringLiteral("BILLNO"))));
    loadLines();
}

QString TfrmSellCfm::currentBillNo() const
{
    const QModelIndex cur = m_billGrid->currentIndex();
    return cur.isValid() ? m_bills->item(cur.row(), col(QStringLiteral("BILLNO")))->text() : QString();
}

int TfrmSellCfm::currentState() const
{
    const QModelIndex cur = m_billGrid->currentIndex();
    return cur.isValid() ? m_bills->item(cur.row(), col(QStringLiteral("BILLSTATE")))->data(Qt::EditRole).toInt() : -1;
}

bool TfrmSellCfm::selectBill(const QString &billNo)
{
    if (billNo.isEmpty())
        return false;
    for (int r = 0; r < m_bills->rowCount(); ++r)
        if (m_bills->item(r, col(QStringLiteral("BILLNO")))->text() == billNo) {
            m_billGrid->setCurrentIndex(m_bills->index(r, col(QStringLiteral("BILLNO"))));
            return true;
        }
    return false;
}

void TfrmSellCfm::loadLines()
{
    if (m_lines->isEditingLine())
        postLines();
    const QString no = currentBillNo();
    // Lines are corrected only while the goods are still in the warehouse.
    const bool editable = currentState() == 10;
    m_lines->setReadOnly(!editable);
    wwDBGrid1->setEditing(editable);
    m_lines->open(DM().dbMain(), no);
}

void TfrmSellCfm::postLines()
{
    wwDBGrid1->postLine();
}

void TfrmSellCfm::lineAfterPost(int row)
{
    const int sno = m_lines->value(row, QStringLiteral("SNO")).toInt();
    m_lines->reload();
    const int at = m_lines->rowOfSno(sno);
    if (at >= 0)
        wwDBGrid1->goTo(at, QString(), false);
}

void TfrmSellCfm::lineCalcFields(int row)
{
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
    if (field.compare(QStringLiteral("SHOWQTY"), Qt::CaseInsensitive) == 0) {
        refusal = CellChecks::number(value, QStringLiteral("数量"));
    } else if (!value.isNull() && value.toString().trimmed().size() > 10) {
        refusal = QStringLiteral("色号、尺码不能超过10个字！");
    } else if (!value.isNull()) {
        value = value.toString().trimmed();
    }
    if (!refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        emit m_lines->focusField(row, field);
    }
    return refusal;
}

Outcome TfrmSellCfm::lineStore(LineChange change, int sno, const QVariantMap &values)
{
    // Only corrections reach here: the grid neither adds nor deletes lines.
    if (change != LineChange::Update)
        return Outcome::refused(QStringLiteral("出库确认时不能增删明细！"));
    return OutboundStore(DM().context())
        .correctLine(m_lines->billNo(), sno, values.value(QStringLiteral("COLORNO")).toString(),
                     values.value(QStringLiteral("SIZENO")).toString(), values.value(QStringLiteral("SHOWQTY")));
}

void TfrmSellCfm::btnCfmClick()
{
    const QString no = currentBillNo();
    if (no.isEmpty())
        return;
    if (currentState() != 10) {
        MsgBox(mbError, OutboundStore::kNotUnshipped);
        return;
    }
    OutboundStore store(DM().context());
    if (const QString refusal = store.confirmRefusal(no); !refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        return;
    }
    if (MsgBox(mbOkCancel, QStringLiteral("要对销售单出库确认吗？")) != mrOk)
        return;
    // Corrections typed into the lines are written first, then copied.
    if (!wwDBGrid1->postLine())
        return;
    const Outcome out = store.confirm(no, DM().ServerNow());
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
    const QString refusal = store.undoRefusal(no);
    if (!refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        return;
    }
    if (MsgBox(mbOkCancel, QStringLiteral("要对销售单做取消出库确认吗？")) != mrOk)
        return;
    const Outcome out = store.undo(no, DM().ServerNow());
    btnQueryClick();
    out.show();
}
