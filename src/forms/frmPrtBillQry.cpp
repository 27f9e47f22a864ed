/*
 * Builds the shared window behind the bill lists: a title strip, a box of ticked conditions, a
 * result grid with a footer and a sort menu, and print, open and locate actions. A query runs from
 * a button or menu through runQuery(), which applies the declared conditions to the derived
 * window's baseStatement() and passes the SQL to openResult(). openResult() stores the SQL, binds
 * and order so that reopen(), totals() and totalsOf() can reuse them, opens qryBill, and returns
 * the cursor to the bill that was current. The condition cells are laid out only at polish or
 * first show; after that, each addCondition() or dropCondition() lays them out again at once. One
 * product picker, set through setProductPicker(), serves F3 on lcInv and the locate button in
 * every window.
 */
#include "frmPrtBillQry.h"

#include "ColumnFit.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "FooterGrid.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "Rows.h"
#include "Sql.h"
#include "frmF1Book.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A function-local static created on first use, so setProductPicker() can run before any window
// exists. While it holds an empty std::function, F3 and locate do nothing.
TfrmPrtBillQry::ProductPicker &productPicker()
{
    static TfrmPrtBillQry::ProductPicker picker;
    return picker;
}
} // namespace

// Windows read the picker each time they use it, so a replacement reaches windows that are already
// open.
void TfrmPrtBillQry::setProductPicker(ProductPicker picker)
{
    productPicker() = std::move(picker);
}

void TfrmPrtBillQry::highlightAccounts()
{
    // The pair's first colour comes from INACNTER and its second from PAYSTATE, and each is an
    // invalid QColor when its test fails. For example, INACNTER "  " trims to empty, so that row
    // gets no blue, and PAYSTATE 2 gets no pink.
    qryBill->setRowColours([m = qryBill](int row) {
        const QVariant inAcnt = m->value(row, QStringLiteral("INACNTER"));
        const QVariant pay = m->value(row, QStringLiteral("PAYSTATE"));
        return QPair<QColor, QColor>(!inAcnt.isNull() && !inAcnt.toString().trimmed().isEmpty() ? QColor(Qt::blue) : QColor(),
                                     !pay.isNull() && pay.toInt() == 1 ? QColor(233, 203, 232) : QColor());
    });
}

TfrmPrtBillQry::TfrmPrtBillQry(const QString &formName, QWidget *parent)
    : TfrmPrtMDIChild(formName, parent)
{
    setWindowTitle(QStringLiteral("单据查询界面父类"));
    offerRefreshOnFront(false);
    // Sort order used until the sort menu picks another, and whenever baseStatement() supplies no
    // order of its own.
    OrderByClause = QStringLiteral("ORDER BY BILLDATE, P.BILLNO");
    buildUi();
}

TfrmPrtBillQry::~TfrmPrtBillQry() = default;

// Returns the same pointer, so a widget can be created and named in one expression whose
// objectName matches its member.
template <typename T>
static T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void TfrmPrtBillQry::buildUi()
{
    // Three stacked parts: title strip, condition box, then the grid, which gets stretch 1 and so
    // takes the spare height.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    pnlTop = named(new QWidget(this), "pnlTop");
    markToolBar(pnlTop);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(6, 2, 6, 2);
    lbQryTitle = named(new QLabel(pnlTop), "lbQryTitle");
    QFont tf = lbQryTitle->font();
    tf.setPointSize(tf.pointSize() + 4);
    tf.setBold(true);
    lbQryTitle->setFont(tf);
    btnLocate = named(new QToolButton(pnlTop), "btnLocate");
    btnLocate->setText(QStringLiteral("查找"));
    btnLocate->setToolTip(QStringLiteral("[F2]:按 名称或序号 查找项目"));
    btnHideBottom = named(new QToolButton(pnlTop), "btnHideBottom");
    btnHideBottom->setText(QStringLiteral("条件"));
    btnHideBottom->setToolTip(QStringLiteral("隐藏查询条件"));
    btnHideBottom->setCheckable(true);
    top->addWidget(lbQryTitle, 1);
    top->addWidget(btnLocate);
    top->addWidget(btnHideBottom);
    root->addWidget(pnlTop);

    gbBottom = named(new QGroupBox(QStringLiteral("查询条件："), this), "gbBottom");
    auto *box = new QHBoxLayout(gbBottom);
    m_conditionGrid = new QGridLayout;
    m_conditionGrid->setHorizontalSpacing(6);
    m_conditionGrid->setVerticalSpacing(4);
    box->addLayout(m_conditionGrid, 1);
    // Kept as a member so addButton() can insert new buttons before the stretch added below.
    auto *buttons = m_buttons = new QVBoxLayout;
    btnQuery = named(new QPushButton(QStringLiteral(" 查  询"), gbBottom), "btnQuery");
    btnPrint = named(new QPushButton(QStringLiteral(" 打  印"), gbBottom), "btnPrint");
    btnOpen = named(new QPushButton(QStringLiteral(" 打  开"), gbBottom), "btnOpen");
    // Enter in the bill-number field runs the query through its own returnPressed connection at
    // the end of buildUi().
    btnQuery->setDefault(false);
    btnQuery->setAutoDefault(false);
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnOpen);
    buttons->addStretch();
    box->addLayout(buttons);

    chkBillNo = named(new QCheckBox(QStringLiteral("单据号："), gbBottom), "chkBillNo");
    edBillNo = named(new QLineEdit(gbBottom), "edBillNo");
    chkFrom = named(new QCheckBox(QStringLiteral("时间从："), gbBottom), "chkFrom");
    dtpFrom = named(new DatePicker(gbBottom), "dtpFrom");
    lbTo = named(new QLabel(QStringLiteral("到："), gbBottom), "lbTo");
    dtpTo = named(new DatePicker(gbBottom), "dtpTo");
    chkDep = named(new QCheckBox(QStringLiteral("部门："), gbBottom), "chkDep");
    lcDep = named(new LookupCombo(gbBottom), "lcDep");
    chkStf = named(new QCheckBox(QStringLiteral("人员："), gbBottom), "chkStf");
    lcStf = named(new LookupCombo(gbBottom), "lcStf");
    chkInv = named(new QCheckBox(QStringLiteral("物料："), gbBottom), "chkInv");
    lcInv = named(new LookupCombo(gbBottom), "lcInv");
    for (LookupCombo *lc : {lcDep, lcStf, lcInv})
        lc->setMinimumWidth(130);

    // Lists of the base conditions; a derived window re-binds what it re-labels.
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE AS DEPNO, NAME AS DEPNAME, NAME FROM DEPT ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("DEPNO"), QStringLiteral("部门编码")}, {QStringLiteral("DEPNAME"), QStringLiteral("科室名称")}});
    lcStf->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM STAFF ORDER BY NUMCODE")),
                   QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    // The base list has no size column; a derived window can call setProductList(true).
    setProductList(false);
    // Lets eventFilter() catch F3 in the product box.
    lcInv->installEventFilter(this);

    // Ticked before any connection exists, so chkFromToggled() does not run here; showEvent() sets
    // the pickers' enabled state on first show.
    chkFrom->setChecked(true);
    // Cells are laid out in the order added. With three per row, bill number, period and
    // department fill row 0, and staff and product fill row 1.
    addCondition(chkBillNo, {edBillNo});
    addCondition(chkFrom, {dtpFrom, lbTo, dtpTo});
    addCondition(chkDep, {lcDep});
    addCondition(chkStf, {lcStf});
    addCondition(chkInv, {lcInv});
    bindCheck(chkBillNo, {edBillNo});
    bindCheck(chkDep, {lcDep});
    bindCheck(chkStf, {lcStf});
    bindCheck(chkInv, {lcInv});
    // The period keeps what was entered when switched off and on again.
    connect(chkFrom, &QCheckBox::toggled, this, &TfrmPrtBillQry::chkFromToggled);
    // Connected after bindCheck(), so the focus moves to the field first and the old number is
    // then selected for overtyping.
    connect(chkBillNo, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            edBillNo->selectAll();
    });
    root->addWidget(gbBottom);

    dbgBill = named(new FooterGrid(this), "dbgBill");
    qryBill = new BillQryModel(this);
    qryBill->setObjectName(QStringLiteral("qryBill"));
    dbgBill->setModel(qryBill);
    dbgBill->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBill->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBill->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgBill->verticalHeader()->setDefaultSectionSize(22);
    dbgBill->verticalHeader()->setVisible(false);
    m_fit = new ColumnFit(dbgBill);
    dbgBill->setContextMenuPolicy(Qt::DefaultContextMenu);
    dbgBill->installEventFilter(this);
    // Must follow setModel(), which replaces the selection model. An invalid index is reported as
    // -1.
    connect(dbgBill->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current.isValid() ? current.row() : -1); });
    root->addWidget(dbgBill, 1);

    pmDBGrid = named(new QMenu(this), "pmDBGrid");
    nOrderByDep = named(pmDBGrid->addAction(QStringLiteral("按填单科室排序")), "nOrderByDep");
    nOrderByBillDate = named(pmDBGrid->addAction(QStringLiteral("按填单时间排序")), "nOrderByBillDate");
    nOrderByInvCode = named(pmDBGrid->addAction(QStringLiteral("按物料代码排序")), "nOrderByInvCode");
    for (QAction *a : {nOrderByDep, nOrderByBillDate, nOrderByInvCode})
        connect(a, &QAction::triggered, this, [this, a] { sortBy(a); });

    connect(btnQuery, &QPushButton::clicked, this, &TfrmPrtBillQry::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrtBillQry::btnPrintClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmPrtBillQry::btnOpenClick);
    connect(btnLocate, &QToolButton::clicked, this, &TfrmPrtBillQry::btnLocateClick);
    connect(btnHideBottom, &QToolButton::clicked, this, &TfrmPrtBillQry::btnHideBottomClick);
    connect(edBillNo, &QLineEdit::returnPressed, this, &TfrmPrtBillQry::btnQueryClick);
    connect(dbgBill, &QAbstractItemView::doubleClicked, this, &TfrmPrtBillQry::btnOpenClick);
}

QSqlQueryModel *TfrmPrtBillQry::serverList(const QString &sql)
{
    // Parented to the window, so the list lives as long as the window does. A failed prepare or
    // exec throws DbError carrying the SQL.
    auto *m = new QSqlQueryModel(this);
    QSqlQuery q(DM().dbMain());
    if (!q.prepare(sql) || !q.exec())
        throw DbError::fromSql(q.lastError(), sql);
    m->setQuery(std::move(q));
    // Fetches every row now, so the drop-down holds the whole list and not just the first batch.
    while (m->canFetchMore())
        m->fetchMore();
    return m;
}

void TfrmPrtBillQry::addCondition(QCheckBox *check, const QList<QWidget *> &inputs)
{
    // Before the first layout pass this only records the cell; arrangeConditions() places it
    // later.
    m_conditions.append({check, inputs});
    if (m_arranged)
        arrangeConditions();
}

void TfrmPrtBillQry::addButton(QWidget *button)
{
    // Inserts just before the trailing stretch, so buttons stay packed at the top. With three
    // buttons plus the stretch, count() is 4 and the new button goes to index 3.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
}

void TfrmPrtBillQry::dropCondition(QCheckBox *check)
{
    for (int i = 0; i < m_conditions.size(); ++i) {
        if (m_conditions[i].check != check)
            continue;
        // Unticking fires the cell's toggled handlers, so its inputs are disabled. The hidden box
        // also no longer feeds conditionLine().
        check->hide();
        check->setChecked(false);
        for (QWidget *w : m_conditions[i].inputs)
            w->hide();
        m_conditions.removeAt(i);
        // Only the first matching cell is removed. An unknown box changes nothing except the
        // re-layout that follows.
        break;
    }
    if (m_arranged)
        arrangeConditions();
}

void TfrmPrtBillQry::bindCheck(QCheckBox *check, const QList<QWidget *> &inputs, bool focusFirst)
{
    // Focus moves only while the box is visible, so ticking a box in a hidden window does not grab
    // focus.
    auto apply = [check, inputs, focusFirst](bool on) {
        for (QWidget *w : inputs)
            w->setEnabled(on);
        if (on && focusFirst && !inputs.isEmpty() && check->isVisible())
            inputs.first()->setFocus();
    };
    // Sets the starting enabled state from the box's current tick, since toggled fires only on
    // later changes.
    for (QWidget *w : inputs)
        w->setEnabled(check->isChecked());
    connect(check, &QCheckBox::toggled, this, apply);
}

void TfrmPrtBillQry::chkFromToggled(bool on)
{
    dtpFrom->setEnabled(on);
    dtpTo->setEnabled(on);
    if (!on)
        return;
    const QDate today = QDate::currentDate();
    // A date equal to the picker's minimum counts as unset and gets a default. Any other entry
    // survives switching off and on again.
    if (!dtpFrom->date().isValid() || dtpFrom->date() == dtpFrom->minimumDate())
        dtpFrom->setDate(today.addMonths(-1));
    if (!dtpTo->date().isValid() || dtpTo->date() == dtpTo->minimumDate())
        dtpTo->setDate(today.addDays(1));
    // Only a visible window takes focus for the From picker.
    if (isVisible())
        dtpFrom->setFocus();
}

void TfrmPrtBillQry::arrangeConditions()
{
    // Deletes only the layout items, including the inner row layouts of the previous pass. The
    // widgets stay children of gbBottom and are added again below.
    while (QLayoutItem *item = m_conditionGrid->takeAt(0))
        delete item;
    int row = 0, cell = 0;
    for (const ConditionCell &c : m_conditions) {
        auto *inputs = new QHBoxLayout;
        inputs->setSpacing(3);
        for (QWidget *w : c.inputs)
            inputs->addWidget(w, qobject_cast<QLabel *>(w) ? 0 : 1);
        // Cell n goes to row n / m_perRow, check column 2·cell and input column 2·cell+1. With
        // three per row, the fifth condition lands in row 1 at grid columns 2 and 3.
        m_conditionGrid->addWidget(c.check, row, cell * 2);
        m_conditionGrid->addLayout(inputs, row, cell * 2 + 1);
        if (++cell == m_perRow) {
            cell = 0;
            ++row;
        }
    }
    // Only the input columns stretch, so the check boxes keep their natural width.
    for (int c = 0; c < m_perRow; ++c)
        m_conditionGrid->setColumnStretch(c * 2 + 1, 1);
    m_arranged = true;
}

// Conditions are added by the concrete window's constructor, so they are laid out when the
// window is polished: before the MDI host measures it, not at its first show.
bool TfrmPrtBillQry::event(QEvent *event)
{
    // Runs after a derived constructor has added its conditions but before the MDI host measures
    // the window.
    if (event->type() == QEvent::Polish && !m_arranged)
        arrangeConditions();
    return TfrmPrtMDIChild::event(event);
}

void TfrmPrtBillQry::showEvent(QShowEvent *event)
{
    // Covers a window that is shown without a polish event having laid it out.
    if (!m_arranged)
        arrangeConditions();
    // Runs on the first show only. It sets the period to a month back through tomorrow and aligns
    // the pickers with chkFrom, whose toggle handler never ran for the initial tick; later shows
    // keep what the operator entered.
    if (!m_shownOnce) {
        m_shownOnce = true;
        const QDate today = QDate::currentDate();
        dtpFrom->setDate(today.addMonths(-1));
        dtpTo->setDate(today.addDays(1));
        dtpFrom->setEnabled(chkFrom->isChecked());
        dtpTo->setEnabled(chkFrom->isChecked());
        dtpFrom->setFocus();
    }
    TfrmPrtMDIChild::showEvent(event);
}

bool TfrmPrtBillQry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbgBill && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the grid opens the bill and is consumed, so the grid never handles the key
        // itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOpenClick();
            return true;
        }
    }
    if (watched == dbgBill && event->type() == QEvent::ContextMenu) {
        // The sort menu pops up at the pointer in place of any context menu the grid would show.
        pmDBGrid->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (watched == lcInv && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        lcInvF3();
        return true;
    }
    // All other events pass to the base class.
    return TfrmPrtMDIChild::eventFilter(watched, event);
}

void TfrmPrtBillQry::setProductList(bool withSpec)
{
    // The box shows the chosen product's code and name (and its size, 规格, at line
    // level) while the condition binds its ID.
    const QString text = withSpec
        ? QStringLiteral("RTRIM(NUMCODE) || ' ' || RTRIM(NAME) || ' ' || RTRIM(COALESCE(SPEC, ''))")
        : QStringLiteral("RTRIM(NUMCODE) || ' ' || RTRIM(NAME)");
    lcInv->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME, SPEC, %1 AS INVTEXT FROM PRODUCT ORDER BY NUMCODE").arg(text)),
                   QStringLiteral("ID"), QStringLiteral("INVTEXT"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("数字码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("SPEC"), QStringLiteral("规格")}});
}

void TfrmPrtBillQry::lcInvF3()
{
    if (!productPicker())
        return;
    TInventory inv;
    // A cancelled pick or a blank product code leaves the box as it was.
    if (!productPicker()(inv, this) || inv.InvNo.trimmed().isEmpty())
        return;
    // The condition compares product IDs, so the picked product stands for its ID.
    if (lcInv->rowOfKey(inv.InvID) >= 0)
        lcInv->setKeyValue(inv.InvID);
}

// ---- result ------------------------------------------------------------------------

int TfrmPrtBillQry::currentRow() const
{
    // A closed or empty result gives -1 even if the view still holds an index.
    if (!qryBill->isOpen() || qryBill->rowCount() == 0)
        return -1;
    const QModelIndex i = dbgBill->currentIndex();
    return i.isValid() ? i.row() : -1;
}

bool TfrmPrtBillQry::hasRows() const
{
    return qryBill->isOpen() && qryBill->rowCount() > 0;
}

QString TfrmPrtBillQry::currentBillNo() const
{
    const int row = currentRow();
    // Trimmed because the column can come back space-padded.
    return row < 0 ? QString() : qryBill->value(row, QStringLiteral("BILLNO")).toString().trimmed();
}

void TfrmPrtBillQry::setCurrentRow(int row)
{
    if (row < 0 || row >= qryBill->rowCount())
        return;
    // Uses the column shown at the grid's left edge. qMax turns the -1 that means no column there
    // into column 0.
    const int col = qMax(0, dbgBill->horizontalHeader()->logicalIndexAt(0));
    dbgBill->setCurrentIndex(qryBill->index(row, col));
    dbgBill->scrollTo(qryBill->index(row, col));
}

int TfrmPrtBillQry::rememberBill() const
{
    // An empty or non-numeric number gives 0, which openResult() treats as nothing to return to.
    // For example, "00123" becomes 123.
    return currentBillNo().toInt();
}

void TfrmPrtBillQry::openResult(const QString &sql, const QVariantMap &binds, const QString &orderBy, int returnTo)
{
    // Stored before opening, so reopen() and totals() use this statement even if the open throws.
    m_lastSql = sql;
    m_lastOrder = orderBy;
    m_lastBinds = binds;
    qryBill->open(DM().dbMain(), sql + u' ' + orderBy, binds);
    // Columns are arranged before the cursor moves, so setCurrentRow() picks a visible column.
    applyColumns();

    int target = qryBill->rowCount() > 0 ? 0 : -1;
    const int col = qryBill->fieldIndex(QStringLiteral("BILLNO"));
    if (returnTo > 0 && col >= 0) {
        // Compares numerically and stops at the first row found. Bill " 0123" matches returnTo
        // 123; with no match, the first row stays the target.
        const int at = qryBill->locate([&](int r) { return qryBill->value(r, col).toString().trimmed().toInt() == returnTo; });
        if (at >= 0)
            target = at;
    }
    setCurrentRow(target);
    // The grid reports a move only when the row number changes.
    currentRowChanged(target);
    // Cleared before GenSumamt() runs, so old figures never sit under new rows. An empty
    // m_totalsRole lets every operator see totals.
    dbgBill->clearFooter();
    if (m_totalsRole.isEmpty() || DM().StaffHasRole(m_totalsRole))
        GenSumamt();
}

void TfrmPrtBillQry::refreshFromStore()
{
    reopen();
}

void TfrmPrtBillQry::reopen()
{
    // Does nothing before the first run.
    if (m_lastSql.isEmpty())
        return;
    // rememberBill() reads the current row before the model is reopened.
    openResult(m_lastSql, m_lastBinds, m_lastOrder, rememberBill());
}

QVariantList TfrmPrtBillQry::totals(const QString &expressions) const
{
    if (m_lastSql.isEmpty() || !qryBill->isOpen())
        return {};
    QueryStatement s;
    // Wraps the last SQL, which holds no ORDER BY, as derived table T. "COUNT(*), SUM(SELLAMT)"
    // becomes SELECT COUNT(*), SUM(SELLAMT) FROM (…) T with the same binds. Before a run, or with
    // the result closed, the list is empty.
    s.base = QStringLiteral("SELECT %1 FROM (%2) T").arg(expressions, m_lastSql);
    s.binds = m_lastBinds;
    return totalsOf(s);
}

QVariantList TfrmPrtBillQry::totalsOf(const QueryStatement &s) const
{
    QVariantList out;
    if (m_lastSql.isEmpty() || !qryBill->isOpen())
        return out;
    QSqlQuery q = Sql::exec(DM().dbMain(), s.sql(), s.binds);
    // Reads only the first row and returns every column of it; with no row the list is empty.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

QueryStatement TfrmPrtBillQry::statement() const
{
    // With the default empty baseStatement(), only the declared conditions shape the statement.
    return m_declared.apply(baseStatement());
}

void TfrmPrtBillQry::runQuery()
{
    const QueryStatement s = statement();
    // Captured before the model reopens, so the cursor can return to the same bill.
    const int current = rememberBill();
    m_last = s;
    // An order given by the statement wins over the sort menu's OrderByClause.
    openResult(s.sql(), s.binds, s.order.isEmpty() ? OrderByClause : s.order, current);
}

QDateTime TfrmPrtBillQry::fromDate() const
{
    return QDateTime(dtpFrom->date(), QTime(0, 0));
}

QDateTime TfrmPrtBillQry::toDate() const
{
    // Both ends are midnight of their picked day. The To picker defaults to tomorrow.
    return QDateTime(dtpTo->date(), QTime(0, 0));
}

// ---- columns and footer --------------------------------------------------------------

void TfrmPrtBillQry::setColumns(const QList<ColumnSpec> &columns)
{
    m_columns = columns;
    // Old display kinds are cleared first, so fields dropped from the list revert to plain
    // display.
    qryBill->clearColumnKinds();
    for (const ColumnSpec &c : columns)
        qryBill->setColumnKind(c.field, c.kind, c.mask, c.checkedWhen);
    applyColumns();
}

void TfrmPrtBillQry::applyColumns()
{
    const QSqlRecord rec = qryBill->record();
    QHeaderView *h = dbgBill->horizontalHeader();
    // Hides every field first; only fields named in m_columns are shown again.
    for (int c = 0; c < rec.count(); ++c)
        dbgBill->setColumnHidden(c, true);
    int visual = 0;
    for (const ColumnSpec &spec : m_columns) {
        const int c = qryBill->fieldIndex(spec.field);
        if (c < 0)
            continue;
        qryBill->setHeaderData(c, Qt::Horizontal, spec.label);
        dbgBill->setColumnHidden(c, false);
        // Each found field moves to the next visual slot, and a field missing from the result
        // leaves no gap. With specs A, B, C and B absent, A shows first and C second.
        h->moveSection(h->visualIndex(c), visual++);
    }
    // Widths are fitted only when the result has fields.
    if (rec.count() > 0)
        m_fit->fit();
}

int TfrmPrtBillQry::gridColumn(const QString &field) const
{
    return qryBill->fieldIndex(field);
}

void TfrmPrtBillQry::setFooter(const QString &field, const QString &text)
{
    const int c = gridColumn(field);
    // A field that is not in the result is ignored.
    if (c < 0)
        return;
    dbgBill->setFooterText(c, text);
    // A total is wider than the column's values more often than not.
    QFont bold = dbgBill->font();
    bold.setBold(true);
    // Measured in a bold version of the grid's font with 12 px of padding. The column only ever
    // widens here and never narrows.
    const int need = QFontMetrics(bold).horizontalAdvance(text) + 12;
    if (dbgBill->columnWidth(c) < need)
        dbgBill->setColumnWidth(c, need);
}

// ---- handlers -------------------------------------------------------------------------

void TfrmPrtBillQry::btnQueryClick()
{
    Guarded([this] { runQuery(); });
}

void TfrmPrtBillQry::btnOpenClick()
{
    Guarded([this] { openBill(currentBillNo()); });
}

QString TfrmPrtBillQry::sortClause(QAction *entry) const
{
    if (entry == nOrderByDep)
        return QStringLiteral("ORDER BY CUSID, BILLDATE, P.BILLNO");
    if (entry == nOrderByBillDate)
        return QStringLiteral("ORDER BY BILLDATE, P.BILLNO, CUSID");
    // Any other action, including the product entry, orders by product.
    return QStringLiteral("ORDER BY INVID, BILLDATE, P.BILLNO, CUSID");
}

void TfrmPrtBillQry::sortBy(QAction *entry)
{
    OrderByClause = sortClause(entry);
    // The new order applies at once through a fresh run.
    btnQueryClick();
}

void TfrmPrtBillQry::btnHideBottomClick()
{
    // Checked hides the condition box; unchecked shows it again.
    gbBottom->setVisible(!btnHideBottom->isChecked());
}

void TfrmPrtBillQry::btnLocateClick()
{
    Guarded([this] {
        if (!productPicker())
            return;
        TInventory inv;
        if (!productPicker()(inv, this) || inv.InvNo.trimmed().isEmpty())
            return;
        // The picker is shown first; a result with no InvNo field then ends the search without a
        // match.
        const int col = qryBill->fieldIndex(QStringLiteral("InvNo"));
        if (col < 0 || !qryBill->isOpen())
            return; // only line-level results carry the product code
        // Loads every row so the search also covers rows not yet fetched. The first row whose code
        // matches becomes current.
        qryBill->fetchAll();
        for (int r = 0; r < qryBill->rowCount(); ++r)
            if (qryBill->value(r, col).toString().trimmed() == inv.InvNo.trimmed()) {
                setCurrentRow(r);
                return;
            }
    });
}

QString TfrmPrtBillQry::conditionLine() const
{
    QString s;
    if (chkBillNo->isChecked())
        s += QStringLiteral("单据号：") + edBillNo->text() + QStringLiteral("　　");
    if (chkFrom->isChecked())
        s += QStringLiteral("时间段：") + dtpFrom->text() + QStringLiteral("---") + dtpTo->text();
    // The labels stay as printed here even where a window re-labels its check boxes.
    if (chkDep->isChecked())
        s += QStringLiteral("　　部门：") + lcDep->currentText();
    if (chkInv->isChecked())
        s += QStringLiteral("　　物料：") + lcInv->currentText();
    return s;
}

RowList TfrmPrtBillQry::printRows() const
{
    RowList rows;
    if (!qryBill->isOpen())
        return rows;
    qryBill->fetchAll();
    const QHeaderView *h = dbgBill->horizontalHeader();
    QList<int> cols;
    for (int v = 0; v < h->count(); ++v) {
        // Walks columns in their on-screen order, skipping hidden ones, so the print matches the
        // grid.
        const int c = h->logicalIndex(v);
        if (dbgBill->isColumnHidden(c))
            continue;
        cols << c;
        const ColumnSpec *spec = nullptr;
        // Looks the spec up by field index; if several specs match, the last one wins.
        for (const ColumnSpec &s : m_columns)
            if (qryBill->fieldIndex(s.field) == c)
                spec = &s;
        const bool number = spec && spec->kind == BillQryModel::Kind::Number;
        RowField &f = rows.addField(qryBill->record().fieldName(c), qryBill->headerData(c, Qt::Horizontal).toString(),
                                    10, number, 0, number ? (spec->mask.isEmpty() ? QStringLiteral("0.00") : spec->mask) : QString());
        if (number)
            f.alignment = Qt::AlignRight;
    }
    rows.reserve(qryBill->rowCount());
    for (int r = 0; r < qryBill->rowCount(); ++r) {
        QVariantList values;
        for (int i = 0; i < cols.size(); ++i) {
            // Field i was added in the same pass as cols[i], so the two lists line up. Numbers
            // print as doubles, with NULL kept empty, and other columns as the grid's display
            // text.
            if (rows.fields().at(i).numeric) {
                const QVariant v = qryBill->value(r, cols[i]);
                values << (v.isNull() ? QVariant() : QVariant(v.toDouble()));
            } else {
                values << qryBill->displayText(r, cols[i]);
            }
        }
        rows.addRow(values);
    }
    return rows;
}

void TfrmPrtBillQry::btnPrintClick()
{
    Guarded([this] {
        const RowList rows = printRows();
        auto *viewer = new TfrmF1Book(this);
        viewer->SheetTitle = lbQryTitle->text();
        viewer->SubTitle = conditionLine();
        viewer->BottomLine = QStringLiteral("打印人：") + DM().Operator.StfName;
        // The viewer gets the address of the local rows, which exist until the lambda returns
        // after exec().
        viewer->Rows = &rows;
        viewer->exec();
    });
}

void TfrmPrtBillQry::useCustomerList()
{
    // Replaces lcDep's list with customers, still keyed by ID.
    lcDep->setList(serverList(QStringLiteral("SELECT ID, NUMCODE, NAME FROM CUSTOMER ORDER BY NUMCODE")), QStringLiteral("ID"),
                   QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
}

void TfrmPrtBillQry::addStatePair(QCheckBox *&first, const char *firstName, const QString &firstText, QCheckBox *&second,
                                  const char *secondName, const QString &secondText)
{
    first = new QCheckBox(firstText, gbBottom);
    first->setObjectName(QString::fromLatin1(firstName));
    second = new QCheckBox(secondText, gbBottom);
    second->setObjectName(QString::fromLatin1(secondName));
    // Both boxes start ticked. The second box stands in the first's cell as its input and is never
    // disabled by it, since no bindCheck() ties them.
    first->setChecked(true);
    second->setChecked(true);
    addCondition(first, {second});
}
