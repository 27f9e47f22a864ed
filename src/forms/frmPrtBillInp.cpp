/*
 * Generic bill entry window: a header record, a grid of lines, and a tool strip for stepping
 * through, adding, changing, finishing, deleting, summing and printing bills. Derived windows
 * override its hooks for fields, editors and checks. Header widgets are bound to fields by name;
 * pushHeader copies the record into them, and pullHeader copies edits back only while the record
 * is being edited. The window switches between browsing and editing through SetBrowseState, which
 * toggles panels and buttons and reopens the bill each time. Writes and checks go through
 * documentStore(), whose Outcome results are shown to the user and may name a field to focus.
 */
#include "frmPrtBillInp.h"

#include "BillGrid.h"
#include "BillNumbers.h"
#include "BillStates.h"
#include "CellChecks.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Dialect.h"
#include "Guard.h"
#include "JournalHistory.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "ProductRef.h"
#include "Rows.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "frmF1Book.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

// One picker shared by every bill window; while it is empty, F2 and the locate button do nothing.
TfrmPrtBillInp::ProductPicker TfrmPrtBillInp::s_productPicker;

void TfrmPrtBillInp::setProductPicker(ProductPicker picker)
{
    s_productPicker = std::move(picker);
}

TfrmPrtBillInp::TfrmPrtBillInp(const QString &formName, const QString &tableStem, QWidget *parent)
    : TfrmPrtMDIChild(formName, parent), TableStem(tableStem), m_header(new BillRecord(this)), m_lines(new BillLines(this, this))
{
    setWindowTitle(QStringLiteral("单据录入界面父类"));
    buildWindow();
    // Computed header fields, such as the state name and biller name, are recalculated through
    // qryParentCalcFields.
    m_header->calcFields = [this](BillRecord &h) { qryParentCalcFields(h); };
    // A header without a key yet is inserted; otherwise it is updated by its key, each time
    // through the current document store.
    m_header->setWriter([this](const QString &key, const QVariantMap &values) {
        const auto store = documentStore();
        if (key.isEmpty())
            store->insertHeader(values);
        else
            store->updateHeader(key, values);
    });
    // Whenever the header is re-read, the bound widgets and the state label follow it.
    connect(m_header, &BillRecord::refreshed, this, [this] {
        pushHeader();
        showState();
    });
    // Sets the line table with only the base's computed fields; derived constructors call this
    // again with their own fields.
    setComputedLineFields({});
    setGridFields({{QStringLiteral("SNO"), QStringLiteral("序"), {}, false, 32},
                   {QStringLiteral("InvNo"), QStringLiteral("编码"), {}, false, 80},
                   {QStringLiteral("InvName"), QStringLiteral("物品名称"), {}, false, 160},
                   {QStringLiteral("Spec"), QStringLiteral("规格"), {}, false, 100},
                   {QStringLiteral("Unit"), QStringLiteral("单位"), {}, false, 48},
                   {QStringLiteral("QTY"), QStringLiteral("数量"), QStringLiteral("0.###"), false, 80},
                   {QStringLiteral("PRICE"), QStringLiteral("单价"), QStringLiteral("0.00##"), false, 80},
                   {QStringLiteral("Amt"), QStringLiteral("金额"), QStringLiteral("#0.00##"), false, 90}});
    // m_db starts on the main database; openFound may later switch it to the local one.
    m_db = DM().dbMain();
}

TfrmPrtBillInp::~TfrmPrtBillInp()
{
    // The grid and its open editor go before the datasets they show.
    delete m_grid;
    // Nulled so that m_grid does not keep pointing at the deleted grid for the rest of
    // destruction.
    m_grid = nullptr;
}

void TfrmPrtBillInp::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    // Title and tool strip.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    toolLayout = new QHBoxLayout(top);
    toolLayout->setContentsMargins(4, 2, 4, 2);
    lbFormTitle = new QLabel(QStringLiteral("单据录入界面父类"), top);
    lbFormTitle->setObjectName(QStringLiteral("lbFormTitle"));
    QFont tf = lbFormTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    lbFormTitle->setFont(tf);
    toolLayout->addWidget(lbFormTitle);
    toolLayout->addStretch(1);
    // Builds one tool button. The tooltip defaults to the caption, and Qt::TabFocus stops a click
    // from taking focus away from the field being edited.
    auto button = [&](QPushButton *&b, const char *name, const QString &caption, const QString &hint = {}) {
        b = new QPushButton(caption, top);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint.isEmpty() ? caption : hint);
        b->setFocusPolicy(Qt::TabFocus);
        toolLayout->addWidget(b);
    };
    button(btnPrior, "btnPrior", QStringLiteral("上一张单"));
    button(btnNext, "btnNext", QStringLiteral("下一张单"));
    button(btnInsert, "btnInsert", QStringLiteral("新增单据"));
    button(btnDelete, "btnDelete", QStringLiteral("删除单据"));
    button(btnModify, "btnModify", QStringLiteral("修改单据"));
    button(btnLocate, "btnLocate", QStringLiteral("查找"), QStringLiteral("[F2]:按 名称或序号 查找项目"));
    button(btnSum, "btnSum", QStringLiteral("合计"), QStringLiteral("对单据合计金额"));
    button(btnPrint, "btnPrint", QStringLiteral("打印单据"));
    button(btnHistory, "btnHistory", QStringLiteral("单据历史"), QStringLiteral("谁在什么时候对这张单据做了什么"));
    markToolBar(top);
    root->addWidget(top);

    // Header panel.
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    headerLayout = new QGridLayout(pnlHeader);
    headerLayout->setContentsMargins(4, 2, 4, 2);
    headerLayout->setHorizontalSpacing(6);
    lbBillNo = new QLabel(QStringLiteral("单据号："), pnlHeader);
    lbBillNo->setObjectName(QStringLiteral("lbBillNo"));
    edBillNo = new QLineEdit(pnlHeader);
    edBillNo->setObjectName(QStringLiteral("edBillNo"));
    // The number is assigned when the bill is stored, never typed.
    edBillNo->setReadOnly(true);
    edBillNo->setMaximumWidth(120);
    lbBillDate = new QLabel(QStringLiteral("单据日期："), pnlHeader);
    lbBillDate->setObjectName(QStringLiteral("lbBillDate"));
    dtpBillDate = new DatePicker(pnlHeader);
    dtpBillDate->setObjectName(QStringLiteral("dtpBillDate"));
    lbDep = new QLabel(QStringLiteral("部门："), pnlHeader);
    lbDep->setObjectName(QStringLiteral("lbDep"));
    lcDep = new LookupCombo(pnlHeader);
    lcDep->setObjectName(QStringLiteral("lcDep"));
    lcDep->setMinimumWidth(160);
    headerLayout->addWidget(lbBillNo, 0, 0, Qt::AlignRight);
    headerLayout->addWidget(edBillNo, 0, 1);
    headerLayout->addWidget(lbBillDate, 0, 2, Qt::AlignRight);
    headerLayout->addWidget(dtpBillDate, 0, 3);
    headerLayout->addWidget(lbDep, 0, 4, Qt::AlignRight);
    headerLayout->addWidget(lcDep, 0, 5);
    // The state box sits in column 7, with the stretch on column 6 between it and the department
    // combo.
    shpState = new QFrame(pnlHeader);
    shpState->setObjectName(QStringLiteral("shpState"));
    shpState->setFrameShape(QFrame::StyledPanel);
    auto *stateLay = new QHBoxLayout(shpState);
    stateLay->setContentsMargins(6, 1, 6, 1);
    dbtState = new QLabel(shpState);
    dbtState->setObjectName(QStringLiteral("dbtState"));
    stateLay->addWidget(dbtState);
    headerLayout->addWidget(shpState, 0, 7, Qt::AlignRight);
    headerLayout->setColumnStretch(6, 1);
    root->addWidget(pnlHeader);

    // Lines.
    m_grid = new BillGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgBill"));
    m_grid->setToolTip(QStringLiteral("Ins:增加记录  Ctrl-Del:删除记录"));
    m_grid->setLines(m_lines);
    root->addWidget(m_grid, 1);

    // Bottom panel.
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    bottomLayout = new QHBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(4, 2, 4, 2);
    lbBiller = new QLabel(QStringLiteral("录入人："), pnlBottom);
    lbBiller->setObjectName(QStringLiteral("lbBiller"));
    edBiller = new QLineEdit(pnlBottom);
    edBiller->setObjectName(QStringLiteral("edBiller"));
    edBiller->setReadOnly(true);
    edBiller->setMaximumWidth(110);
    Label1 = new QLabel(QStringLiteral("备注："), pnlBottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    edDspt = new QLineEdit(pnlBottom);
    edDspt->setObjectName(QStringLiteral("edDspt"));
    // Read-only here, so pullHeader leaves DSPT alone unless a derived window makes the edit
    // writable.
    edDspt->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral(" 完  成"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    bottomLayout->addWidget(lbBiller);
    bottomLayout->addWidget(edBiller);
    bottomLayout->addWidget(Label1);
    bottomLayout->addWidget(edDspt, 1);
    bottomLayout->addWidget(btnOK);
    root->addWidget(pnlBottom);

    bindField(edBillNo, QStringLiteral("BILLNO"));
    bindField(dtpBillDate, QStringLiteral("BILLDATE"));
    // BillerName is computed, not stored, so pullHeader never writes it back.
    bindField(edBiller, QStringLiteral("BillerName"));
    bindField(edDspt, QStringLiteral("DSPT"));

    // Each handler runs under Guarded.
    connect(btnPrior, &QPushButton::clicked, this, [this] { Guarded([this] { btnPriorClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Guarded([this] { btnNextClick(); }); });
    connect(btnInsert, &QPushButton::clicked, this, [this] { Guarded([this] { btnInsertClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
    connect(btnModify, &QPushButton::clicked, this, [this] { Guarded([this] { btnModifyClick(); }); });
    connect(btnLocate, &QPushButton::clicked, this, [this] { Guarded([this] { btnLocateClick(); }); });
    connect(btnSum, &QPushButton::clicked, this, [this] { Guarded([this] { btnSumClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { btnPrintClick(); }); });
    connect(btnHistory, &QPushButton::clicked, this, [this] { Guarded([this] { btnHistoryClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // F2 fires anywhere inside this window, including the grid and its editors.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] { Guarded([this] { btnLocateClick(); }); });
    // Edits that reach the lines (Insert, Ctrl+Del, a post) report database errors.
    connect(m_grid, &BillGrid::keyPressedInGrid, this, [](QKeyEvent *e) { e->ignore(); });

    // Enter moves along this chain. The grid is the last stop and gets no event filter, so its own
    // Enter handling stays intact.
    setEnterChain({edBillNo, dtpBillDate, lcDep, static_cast<QWidget *>(m_grid)});
}

QString TfrmPrtBillInp::billNo() const
{
    // Trimmed; empty when no bill is open.
    return m_header->value(QStringLiteral("BILLNO")).toString().trimmed();
}

bool TfrmPrtBillInp::boundToLocal() const
{
    // Compared by connection name, since m_db is a copy of one of the two handles.
    return m_db.connectionName() == DM().dbLocal().connectionName();
}

QAbstractItemModel *TfrmPrtBillInp::sharedList(const QString &serverName, const QString &localName) const
{
    // The same list is taken from the local or the server set, depending on DM().LocalMode.
    return DM().lists()->list(DM().LocalMode ? localName : serverName);
}

void TfrmPrtBillInp::setComputedLineFields(const QStringList &fields)
{
    // The five base computed fields are always present, and a name already in the list in any case
    // is not added again: {"amt", "Weight"} adds only Weight. Grid fields already set are then
    // reapplied over the new table.
    QStringList all = {QStringLiteral("InvNo"), QStringLiteral("InvName"), QStringLiteral("Spec"),
                       QStringLiteral("Unit"), QStringLiteral("Amt")};
    for (const QString &f : fields)
        if (!all.contains(f, Qt::CaseInsensitive))
            all << f;
    m_lines->setTable(lineTable(), all);
    if (!m_gridFields.isEmpty())
        setGridFields(m_gridFields);
}

void TfrmPrtBillInp::setGridFields(const QList<GridField> &fields)
{
    // Titles, formats and editability are set on the line model, then the grid shows just these
    // fields in this order. Widths go by the model's column index, so a field the table lacks gets
    // no width.
    m_gridFields = fields;
    QStringList shown;
    QStringList editable;
    for (const GridField &f : fields) {
        shown << f.field;
        m_lines->setTitle(f.field, f.title);
        if (!f.format.isEmpty())
            m_lines->setFormat(f.field, f.format);
        if (f.editable)
            editable << f.field;
    }
    m_lines->setEditableFields(editable);
    m_grid->showFields(shown);
    for (const GridField &f : fields) {
        if (f.width > 0 && m_lines->fieldIndex(f.field) >= 0)
            m_grid->setColumnWidth(m_lines->fieldIndex(f.field), f.width);
        m_grid->setMaxLength(f.field, f.maxLength);
    }
}

void TfrmPrtBillInp::bindField(QWidget *control, const QString &field)
{
    m_bindings.append({control, field});
}

void TfrmPrtBillInp::unbindField(QWidget *control)
{
    // Removes every binding of that control.
    m_bindings.removeIf([control](const QPair<QWidget *, QString> &b) { return b.first == control; });
}

void TfrmPrtBillInp::pushHeader()
{
    // Signals are blocked while each widget is filled, so a fill does not look like an edit. A
    // null date shows today, null text shows empty, and a check box is ticked for any non-zero
    // value.
    for (const auto &[w, field] : m_bindings) {
        const QVariant v = m_header->value(field);
        const QSignalBlocker block(w);
        if (auto *d = qobject_cast<DatePicker *>(w))
            d->setDate(v.isNull() ? QDate::currentDate() : v.toDateTime().date());
        else if (auto *c = qobject_cast<LookupCombo *>(w))
            c->setKeyValue(v);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(v.isNull() ? QString() : v.toString().trimmed());
        else if (auto *b = qobject_cast<QCheckBox *>(w))
            b->setChecked(v.toInt() != 0);
    }
}

void TfrmPrtBillInp::pullHeader()
{
    // Outside editing, nothing is written back.
    if (!m_header->isEditing())
        return;
    const QStringList stored = m_header->storedFields();
    for (const auto &[w, field] : m_bindings) {
        // Only stored fields are written, and never BILLNO, which is set when the bill is
        // numbered.
        if (!stored.contains(field, Qt::CaseInsensitive) || field.compare(QStringLiteral("BILLNO"), Qt::CaseInsensitive) == 0)
            continue;
        if (auto *d = qobject_cast<DatePicker *>(w)) {
            const QDateTime was = m_header->value(field).toDateTime();
            // Only the day can change: an unchanged day writes nothing, a changed day keeps the
            // stored time of day, and a value that had no date takes the current time.
            if (!was.isValid() || was.date() != d->date())
                m_header->setValue(field, QDateTime(d->date(), was.isValid() ? was.time() : QTime::currentTime()));
        } else if (auto *c = qobject_cast<LookupCombo *>(w)) {
            m_header->setValue(field, c->keyValue());
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Read-only edits are skipped, and empty or blank text is stored as null.
            if (!e->isReadOnly()) {
                const QString t = e->text().trimmed();
                m_header->setValue(field, t.isEmpty() ? QVariant() : QVariant(t));
            }
        } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
            m_header->setValue(field, b->isChecked() ? 1 : 0);
        }
    }
}

void TfrmPrtBillInp::postHeader()
{
    pullHeader();
    const QString remark = m_header->value(QStringLiteral("DSPT")).toString();
    const int width = m_header->width(QStringLiteral("DSPT"));
    // A width of 0 or less means no limit. With a width of 50, a 51-character remark throws
    // DbError before anything is posted.
    if (width > 0 && remark.size() > width)
        throw DbError(QStringLiteral("备注不能超过%1个字。").arg(width));
    m_header->post();
}

void TfrmPrtBillInp::reopenDatasets(const QString &no)
{
    // The header opens first; lines open for the number only when the header found a record, and
    // otherwise open empty. Lines are read-only while browsing.
    m_header->open(m_db, headerTable(), no);
    m_lines->setReadOnly(Browsing);
    m_lines->open(m_db, m_header->isEmpty() ? QString() : no);
}

void TfrmPrtBillInp::setEnterChain(const QList<QWidget *> &chain)
{
    // Filters are removed from the old chain first, so a widget left out of the new chain stops
    // reacting to Enter.
    for (QWidget *w : std::as_const(m_enterChain))
        if (w != m_grid)
            w->removeEventFilter(this);
    m_enterChain = chain;
    for (QWidget *w : chain)
        if (w != m_grid)
            w->installEventFilter(this);
}

bool TfrmPrtBillInp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const int at = m_enterChain.indexOf(static_cast<QWidget *>(watched));
            // Enter in a chain member moves focus to the next one and is consumed; the last member
            // and widgets outside the chain fall through. Entering a grid that has lines selects
            // the first row.
            if (at >= 0 && at + 1 < m_enterChain.size()) {
                QWidget *next = m_enterChain[at + 1];
                if (next == m_grid && m_lines->rowCount() > 0)
                    m_grid->goTo(0, QString());
                next->setFocus();
                return true;
            }
        }
    }
    return TfrmPrtMDIChild::eventFilter(watched, event);
}

void TfrmPrtBillInp::FormCreate()
{
    m_db = DM().dbMain();
    // The base starts browsing; since no bill number is shown yet, the datasets reopen with an
    // empty number.
    SetBrowseState(true);
}

void TfrmPrtBillInp::OpenBill(const QString &no)
{
    // Runs FormCreate first if the window has never been shown.
    ensureCreated();
    if (!Browsing) {
        MsgBox(mbError, QStringLiteral("当前有单据正在编辑状态,不能打开别的单."));
        return;
    }
    reopenDatasets(no.trimmed());
    // The footer and state label are refreshed for the bill just opened.
    btnSumClick();
    showState();
    btnInsert->setEnabled(true);
    btnModify->setEnabled(true);
    btnDelete->setEnabled(true);
}

void TfrmPrtBillInp::showState()
{
    // Reads the shown number rather than the record, so the box appears only once a number is
    // displayed.
    const bool shown = !edBillNo->text().trimmed().isEmpty();
    shpState->setVisible(shown);
    dbtState->setText(QStringLiteral("状态：") + m_header->value(QStringLiteral("BillStateNm")).toString());
}

void TfrmPrtBillInp::SetBrowseState(bool browsing)
{
    Browsing = browsing;
    pnlHeader->setEnabled(!browsing);
    btnPrior->setEnabled(browsing);
    btnNext->setEnabled(browsing);
    btnInsert->setEnabled(browsing);
    btnModify->setEnabled(browsing);
    btnPrint->setEnabled(browsing);
    // Delete stays enabled in both states, while OK works only while editing.
    btnDelete->setEnabled(true);
    btnOK->setEnabled(!browsing);
    m_grid->setEditing(!browsing);
    // Editing shows in the title and the grid headings.
    const QString edit = QStringLiteral("color: #b00000;");
    lbFormTitle->setStyleSheet(browsing ? QString() : edit);
    m_grid->horizontalHeader()->setStyleSheet(browsing ? QString() : QStringLiteral("QHeaderView::section { color: #b00000; }"));
    // Reopened on the current number on every switch, so entering editing rereads the bill from
    // its database.
    reopenDatasets(billNo());
}

void TfrmPrtBillInp::qryParentNewRecord()
{
    m_header->setValue(QStringLiteral("BILLNO"), QString());
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped: 10:15:30.123 becomes 10:15:30.000.
    m_header->setValue(QStringLiteral("BILLDATE"), now.addMSecs(-now.time().msec()));
    // The biller is the logged-in operator, and a new bill starts in state 0.
    m_header->setValue(QStringLiteral("BILLER"), DM().Operator.StfID);
    m_header->setValue(QStringLiteral("BILLSTATE"), 0);
}

QString TfrmPrtBillInp::billStateName(int state) const
{
    return BillStates::name(kEntryStateNames, state);
}

void TfrmPrtBillInp::qryParentCalcFields(BillRecord &h)
{
    const QVariant state = h.value(QStringLiteral("BILLSTATE"));
    // A null state gives an empty name; the biller's name is found in the staff list by the BILLER
    // ID.
    h.setValue(QStringLiteral("BillStateNm"), state.isNull() ? QString() : billStateName(state.toInt()));
    h.setValue(QStringLiteral("BillerName"),
               ListLookup::value(sharedList(QStringLiteral("tblStaff1"), QStringLiteral("tblStaff")), QStringLiteral("ID"),
                                 h.value(QStringLiteral("BILLER")), QStringLiteral("NAME")));
}

void TfrmPrtBillInp::postNumberedHeader(const QString &headerTable)
{
    // BillNumbers allocates the number and calls back with it; the header is posted inside that
    // callback, so the number is stored with it.
    BillNumbers::InsertNumberedBill(m_db, headerTable, [this](const QString &no) {
        m_header->setValue(QStringLiteral("BILLNO"), no);
        postHeader();
    });
}

void TfrmPrtBillInp::btnInsertClick()
{
    // The order matters: enter editing, append a blank header, fill its defaults, open empty
    // lines, then store the header so the bill has a number before any line is typed. If storing
    // throws, the append is cancelled, browsing is restored and the error is passed on.
    SetBrowseState(false);
    m_header->append();
    qryParentNewRecord();
    m_lines->open(m_db, QString());
    // The new bill is stored at once, in state 0.
    try {
        postNewHeader();
    } catch (...) {
        m_header->cancel();
        SetBrowseState(true);
        throw;
    }
    // The stored header goes back into edit mode for the rest of the entry.
    m_header->edit();
    // Lines now belong to the stored number.
    m_lines->open(m_db, billNo());
    pushHeader();
    showState();
    lcDep->setFocus();
}

void TfrmPrtBillInp::btnModifyClick()
{
    if (m_header->isEmpty())
        return;
    const QString no = billNo();
    // The store decides whether this bill may be changed; show() reports a refusal and returns
    // false, and nothing changes.
    if (!documentStore()->modify(no).show())
        return;
    SetBrowseState(false); // reads the bill back, now being edited
    m_header->edit();
    pushHeader();
    showState();
}

void TfrmPrtBillInp::btnDeleteClick()
{
    const QString no = billNo();
    // Without a bill number, there is nothing to delete.
    if (no.isEmpty())
        return;
    const auto store = documentStore();
    if (!store->checkDelete(no).show())
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("删除当前单据吗?")) != mrOk)
        return;
    // Any line being typed is cancelled before the removal.
    m_lines->cancel();
    // Lines and header go together or not at all, in either database.
    if (!store->remove(no).show())
        return;
    // Browsing is set before the header closes. SetBrowseState then reopens with no number, and
    // OpenBill clears the footer and state for an empty window.
    Browsing = true;
    m_header->close();
    SetBrowseState(true);
    OpenBill(QString());
}

void TfrmPrtBillInp::btnOKClick()
{
    const QString no = billNo();
    const auto store = documentStore();
    // On refusal, this focuses the child whose object name the outcome gives, if any, and reports
    // true.
    auto refused = [this](const Outcome &out) {
        if (out.show())
            return false;
        if (QWidget *w = out.focus.isEmpty() ? nullptr : findChild<QWidget *>(out.focus))
            w->setFocus();
        return true;
    };
    // The header as shown is judged before the typed line is posted.
    pullHeader();
    // checkFinish sees the header's pending changes before any line is posted.
    if (refused(store->checkFinish(no, m_header->changes())))
        return;
    // An untouched new row is dropped; a line that fails to post stops the finish.
    if (!postTypedLine())
        return;
    // Same remark-length rule as postHeader, but reported as a message with focus on the remark
    // instead of thrown.
    const QString remark = m_header->value(QStringLiteral("DSPT")).toString();
    const int width = m_header->width(QStringLiteral("DSPT"));
    if (width > 0 && remark.size() > width) {
        MsgBox(mbError, QStringLiteral("备注不能超过%1个字。").arg(width));
        edDspt->setFocus();
        return;
    }
    if (refused(store->finish(no, m_header->changes())))
        return;
    // The header is cancelled rather than posted, because its changes went to the store through
    // finish. The bill is then reread in browsing state.
    m_header->cancel();
    SetBrowseState(true);
    OpenBill(no);
}

Outcome TfrmPrtBillInp::lineStore(LineChange change, int sno, const QVariantMap &values)
{
    const auto store = documentStore();
    Outcome out;
    switch (change) {
    case LineChange::Insert: out = store->insertLine(billNo(), values); break;
    case LineChange::Update: out = store->updateLine(billNo(), sno, values); break;
    case LineChange::Delete: out = store->deleteLine(billNo(), sno); break;
    }
    // The field the store names is mapped to the one the operator edits, e.g. INVNO to the typed
    // code.
    if (!out.ok)
        out.focus = lineFocusField(out.focus);
    return out;
}

bool TfrmPrtBillInp::postTypedLine()
{
    // A new row the operator has not modified is cancelled, so it is never stored as an empty
    // line.
    if (m_lines->isInserting() && !m_lines->lineModified())
        m_lines->cancel();
    return m_grid->postLine();
}

QString TfrmPrtBillInp::priorLocalSql(const QString &stem)
{
    // Local stepping compares BILLNO as text.
    return QStringLiteral("SELECT MAX(BILLNO) AS MAXNO FROM %1P WHERE BILLNO < :BILLNO").arg(stem);
}

QString TfrmPrtBillInp::nextLocalSql(const QString &stem)
{
    return QStringLiteral("SELECT MIN(BILLNO) AS MAXNO FROM %1P WHERE BILLNO > :BILLNO").arg(stem);
}

// The numeric value of the bill number, written as the numbering index has it, so that
// stepping reads one index entry instead of every header.
QString TfrmPrtBillInp::priorServerSql(const QSqlDatabase &db, const QString &stem)
{
    const QString v = Dialect::billNoValueExpr(db);
    // Values below 0 are left out when stepping back.
    return QStringLiteral("SELECT MAX(%1) AS BILLNO FROM %2P WHERE %1 < :BILLNO AND %1 >= 0").arg(v, stem);
}

QString TfrmPrtBillInp::nextServerSql(const QSqlDatabase &db, const QString &stem)
{
    const QString v = Dialect::billNoValueExpr(db);
    return QStringLiteral("SELECT MIN(%1) AS BILLNO FROM %2P WHERE %1 > :BILLNO").arg(v, stem);
}

QString TfrmPrtBillInp::LookupPriorBill(const QString &current)
{
    const QString cur = current.trimmed();
    QVariant r;
    // With no current bill, the local query binds "ZZ" and the server query binds 999999999 as the
    // starting point. A non-numeric number becomes 0 on the server, which finds nothing below it.
    if (DM().LocalMode)
        r = Sql::scalar(DM().dbLocal(), priorLocalSql(TableStem), {{QStringLiteral("BILLNO"), cur.isEmpty() ? QStringLiteral("ZZ") : cur}});
    else
        r = Sql::scalar(DM().dbMain(), priorServerSql(DM().dbMain(), TableStem),
                        {{QStringLiteral("BILLNO"), cur.isEmpty() ? 999999999LL : cur.toLongLong()}});
    const QString found = r.isNull() ? QString() : r.toString().trimmed();
    // When nothing lies beyond, the current number comes back unchanged, and the buttons read that
    // as the end.
    return found.isEmpty() ? cur : found;
}

QString TfrmPrtBillInp::LookupFollowingBill(const QString &current)
{
    const QString cur = current.trimmed();
    QVariant r;
    if (DM().LocalMode)
        // An empty text, not NULL: every number sorts after it.
        r = Sql::scalar(DM().dbLocal(), nextLocalSql(TableStem), {{QStringLiteral("BILLNO"), cur.isEmpty() ? QStringLiteral("") : cur}});
    else
        r = Sql::scalar(DM().dbMain(), nextServerSql(DM().dbMain(), TableStem),
                        {{QStringLiteral("BILLNO"), cur.isEmpty() ? 1LL : cur.toLongLong()}});
    const QString found = r.isNull() ? QString() : r.toString().trimmed();
    return found.isEmpty() ? cur : found;
}

void TfrmPrtBillInp::openFound(const QString &found, bool local)
{
    // The window's database follows the mode in which the bill was found, and is set before the
    // bill opens.
    m_db = local ? DM().dbLocal() : DM().dbMain();
    OpenBill(found);
}

void TfrmPrtBillInp::btnPriorClick()
{
    const QString cur = billNo();
    const QString r = LookupPriorBill(cur);
    // Finding another bill re-enables the opposite button; finding none disables this one.
    if (r != cur) {
        openFound(r, DM().LocalMode);
        btnNext->setEnabled(true);
    } else {
        btnPrior->setEnabled(false);
    }
}

void TfrmPrtBillInp::btnNextClick()
{
    const QString cur = billNo();
    const QString r = LookupFollowingBill(cur);
    if (r != cur) {
        openFound(r, DM().LocalMode);
        btnPrior->setEnabled(true);
    } else {
        btnNext->setEnabled(false);
    }
}

void TfrmPrtBillInp::btnSumClick()
{
    // Null amounts and quantities count as 0. The footer is cleared first, so a derived window's
    // earlier footers vanish before these are set.
    double amt = 0;
    double qty = 0;
    const int n = m_lines->rowCount();
    for (int r = 0; r < n; ++r) {
        amt += m_lines->value(r, QStringLiteral("Amt")).toDouble();
        qty += m_lines->value(r, QStringLiteral("QTY")).toDouble();
    }
    m_grid->clearFooter();
    m_grid->setFooter(QStringLiteral("InvName"), QStringLiteral("记录数：") + QString::number(n));
    m_grid->setFooter(QStringLiteral("Amt"), NumberFormat::format(amt, QStringLiteral("0.00")));
    m_grid->setFooter(QStringLiteral("QTY"), NumberFormat::format(qty, QStringLiteral("0.###")));
}

void TfrmPrtBillInp::btnHistoryClick()
{
    // History is read from the database of the current document store.
    JournalHistory::showFor(documentStore()->database(), TableStem, billNo(), this);
}

void TfrmPrtBillInp::btnPrintClick()
{
    // Joins the company report name with the window title; the subtitle strings together the
    // header labels and values as shown.
    printLines(DM().Company.ReportName + QStringLiteral("--") + lbFormTitle->text(),
               lbBillNo->text() + edBillNo->text() + QStringLiteral("　　") + lbBillDate->text() +
                   dtpBillDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("　　") + lbDep->text() +
                   lcDep->currentText(),
               lbBiller->text() + edBiller->text());
}

void TfrmPrtBillInp::printLines(const QString &sheetTitle, const QString &subTitle, const QString &bottomLine,
                                const QString &bottomLine2)
{
    // The lines as the grid shows them, totals marked on quantity and amount.
    RowList rows;
    for (const GridField &f : std::as_const(m_gridFields)) {
        const bool numeric = !f.format.isEmpty();
        const bool summed = f.field.compare(QStringLiteral("QTY"), Qt::CaseInsensitive) == 0 ||
                            f.field.compare(QStringLiteral("SHOWQTY"), Qt::CaseInsensitive) == 0 ||
                            f.field.compare(QStringLiteral("Amt"), Qt::CaseInsensitive) == 0 ||
                            f.field.compare(QStringLiteral("Weight"), Qt::CaseInsensitive) == 0 ||
                            f.field.compare(QStringLiteral("PackAmt"), Qt::CaseInsensitive) == 0;
        // A field is numeric when it has a format, and summed when it is quantity, shown quantity,
        // amount, weight or pack amount. Its print width is the pixel width / 8, at least 4: 90
        // pixels give 11 and 32 give 4.
        rows.addField(f.field, f.title, qMax(4, f.width / 8), numeric, summed ? TagSum : 0, f.format);
    }
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        QVariantList values;
        for (const GridField &f : std::as_const(m_gridFields))
            values << m_lines->value(r, f.field);
        rows.addRow(values);
    }
    auto *book = new TfrmF1Book(this);
    book->SheetTitle = sheetTitle;
    book->SubTitle = subTitle;
    book->BottomLine = bottomLine;
    book->BottomLine2 = bottomLine2;
    // The book holds a pointer to the local rows; exec() runs modally, so rows is still alive
    // while the book reads it.
    book->Rows = &rows;
    book->exec();
}

void TfrmPrtBillInp::btnLocateClick()
{
    if (!s_productPicker)
        return;
    const QString code = s_productPicker(this).trimmed();
    if (code.isEmpty())
        return;
    // The first line whose trimmed code equals the picked code gets the cursor; if none matches,
    // nothing happens.
    for (int r = 0; r < m_lines->rowCount(); ++r)
        if (m_lines->value(r, QStringLiteral("InvNo")).toString().trimmed() == code) {
            m_grid->goTo(r, QStringLiteral("InvNo"));
            return;
        }
}

bool TfrmPrtBillInp::qryChildBeforeInsert()
{
    // The store's line limit, asked before a row opens; it is checked again on insert.
    return documentStore()->checkNewLine(billNo()).show();
}

void TfrmPrtBillInp::qryChildNewRecord(int row)
{
    // Each new line carries the current bill number.
    m_lines->setValue(row, QStringLiteral("BILLNO"), billNo());
    // The highest number + 1, so a line deleted in the middle never makes two lines
    // share a number.
    m_lines->setValue(row, QStringLiteral("SNO"), m_lines->maxSno() + 1);
}

void TfrmPrtBillInp::refuseLine(int row, const QString &field, const QString &text)
{
    // Shows the refusal, then emits the line model's focusField signal so that the field can take
    // focus.
    MsgBox(mbError, text);
    emit m_lines->focusField(row, field);
}

bool TfrmPrtBillInp::qryChildBeforePost(int row)
{
    // The store's line rule, asked before the line is handed on so that the refusal
    // comes while the cursor is still in the row; the store applies it again on write.
    QVariantMap values = m_lines->storedValues(row);
    // The typed product code goes with the stored values when the table has it, so the store can
    // judge a code that names no product.
    if (m_lines->hasField(ProductRef::kTypedCode))
        values.insert(ProductRef::kTypedCode, m_lines->value(row, ProductRef::kTypedCode));
    const Outcome out = documentStore()->checkLine(billNo(), values);
    if (out.ok)
        return true;
    out.show();
    // The field the store names is mapped first, so a refusal about INVNO focuses the typed-code
    // field.
    emit m_lines->focusField(row, lineFocusField(out.focus));
    return false;
}

QString TfrmPrtBillInp::lineFocusField(const QString &column) const
{
    // A refusal about the product code goes to the code the operator types.
    const QString c = column.toUpper();
    if (c == QLatin1String("INVNO") || c == QLatin1String("INVCODE"))
        return ProductRef::kTypedCode;
    return column;
}

void TfrmPrtBillInp::qryChildAfterPost(int row)
{
    const int sno = m_lines->value(row, QStringLiteral("SNO")).toInt();
    // Reloading may reorder rows, so the posted line is found again by its SNO and the cursor goes
    // back to it in the same column. If the line is no longer present, the cursor is left alone;
    // the sum then follows.
    m_lines->reload();
    const int at = m_lines->rowOfSno(sno);
    if (at >= 0)
        m_grid->goTo(at, m_grid->currentIndex().isValid() ? m_lines->fieldName(m_grid->currentIndex().column()) : QString(),
                     false);
    btnSumClick();
}

bool TfrmPrtBillInp::qryChildBeforeDelete(int)
{
    const bool ok = MsgBox(mbOkCancel, QStringLiteral("删除当前记录吗？")) == mrOk;
    if (ok)
        QMetaObject::invokeMethod(this, [this] { Guarded([this] { btnSumClick(); }); }, Qt::QueuedConnection);
    return ok;
}

void TfrmPrtBillInp::qryChildCalcFields(int row)
{
    const double qty = m_lines->value(row, QStringLiteral("QTY")).toDouble();
    const double price = m_lines->value(row, QStringLiteral("PRICE")).toDouble();
    const QVariant q = m_lines->value(row, QStringLiteral("QTY"));
    m_lines->setComputed(row, QStringLiteral("Amt"), q.isNull() ? QVariant() : QVariant(qty * price));
    // Material items by default; customer bills name products instead.
    QAbstractItemModel *items = DM().lists()->list(QStringLiteral("tblInventory"));
    const QVariant id = m_lines->value(row, QStringLiteral("INVID"));
    // With no INVID, the names computed earlier are left as they were.
    if (id.isNull())
        return;
    m_lines->setComputed(row, QStringLiteral("InvNo"), ListLookup::value(items, QStringLiteral("ID"), id, QStringLiteral("NUMCODE")));
    m_lines->setComputed(row, QStringLiteral("InvName"), ListLookup::value(items, QStringLiteral("ID"), id, QStringLiteral("NAME")));
    m_lines->setComputed(row, QStringLiteral("Spec"), ListLookup::value(items, QStringLiteral("ID"), id, QStringLiteral("SPEC")));
    m_lines->setComputed(row, QStringLiteral("Unit"), ListLookup::value(items, QStringLiteral("ID"), id, QStringLiteral("UNIT")));
}

// The base does not react to field changes.
void TfrmPrtBillInp::qryChildFieldChange(int, const QString &) {}

bool TfrmPrtBillInp::allowsNegative(const QString &) const
{
    // Negative numbers are allowed unless a derived window says otherwise.
    return true;
}

const Schema::Column *TfrmPrtBillInp::lineColumn(const QString &field) const
{
    // Matches the column by name, ignoring case; returns null when the table or the column is not
    // in the schema.
    if (const Schema::Table *tab = Schema::find(m_lines->table()))
        for (const Schema::Column &c : tab->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

QString TfrmPrtBillInp::qryChildCheckValue(int row, const QString &field, QVariant &value)
{
    // Returns empty to accept. Computed fields and null or invalid values are accepted unchecked.
    if (!m_lines->isStored(field) || value.isNull() || !value.isValid())
        return {};
    const QString title = m_lines->headerData(m_lines->fieldIndex(field), Qt::Horizontal, Qt::DisplayRole).toString();
    // Width and number checks follow the column's type in the line table.
    const QVariant stored = m_lines->value(row, field);
    static const QStringList numbers = {QStringLiteral("QTY"), QStringLiteral("PRICE"), QStringLiteral("SHOWQTY"),
                                        QStringLiteral("SHOWPRICE"), QStringLiteral("WEIGHT"), QStringLiteral("PACKFEE")};
    QString refusal;
    // Known number fields use the number check, which takes allowsNegative into account.
    if (numbers.contains(field.toUpper())) {
        refusal = CellChecks::number(value, title, allowsNegative(field));
    } else if (const Schema::Column *c = lineColumn(field);
               c && (c->type == Schema::Type::SmallInt || c->type == Schema::Type::Integer)) {
        // Whole-number columns (grades, item IDs) take only what the column holds, so a
        // typed number never reaches the engine out of its range.
        refusal = CellChecks::wholeNumber(value, title, c->type == Schema::Type::SmallInt ? 32767 : 2147483647);
    } else if (value.typeId() == QMetaType::QString) {
        // Other text is trimmed and measured against the column width: with width 10, 12
        // characters left after trimming are refused. The trimmed text replaces the value either
        // way.
        const QString t = value.toString().trimmed();
        const Schema::Table *tab = Schema::find(m_lines->table());
        for (const Schema::Column &c : tab->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0 && c.width > 0 && t.size() > c.width)
                refusal = QStringLiteral("%1不能超过%2个字！").arg(title).arg(c.width);
        value = t;
    }
    (void)stored;
    // On refusal, the message is shown and focus is sent to the field.
    if (!refusal.isEmpty())
        refuseLine(row, field, refusal);
    return refusal;
}

void TfrmPrtBillInp::showEvent(QShowEvent *event)
{
    // The first show runs FormCreate once, before the base shows the window.
    ensureCreated();
    TfrmPrtMDIChild::showEvent(event);
}

void TfrmPrtBillInp::ensureCreated()
{
    if (m_created)
        return;
    // Set before FormCreate runs, so a nested call made during FormCreate returns at once.
    m_created = true;
    FormCreate();
}
