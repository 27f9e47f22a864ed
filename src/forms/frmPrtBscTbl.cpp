/*
 * Builds the shared master-data dialog: a keyword bar over a DictGrid bound to a DictModel, a
 * navigator and a record count below, and a status bar of key hints. A derived window must call
 * setTable() before openTable(); lookups, edit roles and the pinyin source are optional. The
 * model's new-record, before-change and after-change callbacks and the grid's delete guard are
 * routed to virtual tblResult* methods, so a derived window can replace them. btnModify toggles
 * between browsing and editing. Filtering, reset, refresh, leaving edit mode and closing all call
 * postPending() first, and they stop if the row being typed cannot be written.
 */
#include "frmPrtBscTbl.h"

#include "DBNavigator.h"
#include "DataModule.h"
#include "DictGrid.h"
#include "Guard.h"
#include "MsgBox.h"
#include "Pinyin.h"
#include "Sql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmPrtBscTbl::TfrmPrtBscTbl(QWidget *parent) : TfrmPrtDialog(parent)
{
    setObjectName(QStringLiteral("frmPrtBscTbl"));
    setWindowTitle(QStringLiteral("基础表维护查询界面父类"));

    auto *top = new QWidget(this);
    markToolBar(top);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 6, 8, 6);
    auto *lbKeyWord = new QLabel(QStringLiteral("关键字："), top);
    edKeyWord = new QLineEdit(top);
    edKeyWord->setObjectName(QStringLiteral("edKeyWord"));
    edKeyWord->setMinimumWidth(160);
    lbKeyWord->setBuddy(edKeyWord);
    rbNumCode = new QRadioButton(QStringLiteral("数字码"), top);
    rbNumCode->setObjectName(QStringLiteral("rbNumCode"));
    rbName = new QRadioButton(QStringLiteral("模糊查找"), top);
    rbName->setObjectName(QStringLiteral("rbName"));
    // With name search as the default, Return in the keyword box filters unless 数字码 is chosen.
    rbName->setChecked(true);
    auto button = [](const QString &name, const QString &text, QWidget *parent) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(name);
        // This keeps these buttons from acting as the dialog's default button. Return is then
        // handled by the keyword filter and the grid rather than pressing a focused button.
        b->setAutoDefault(false);
        return b;
    };
    btnFind = button(QStringLiteral("btnFind"), QStringLiteral(" 查找"), top);
    btnReset = button(QStringLiteral("btnReset"), QStringLiteral(" 全部"), top);
    btnModify = button(QStringLiteral("btnModify"), QStringLiteral(" 修改"), top);
    // The checked state mirrors edit mode; btnModifyClick() decides whether a press sticks.
    btnModify->setCheckable(true);
    topRow->addWidget(lbKeyWord);
    topRow->addWidget(edKeyWord, 1);
    topRow->addWidget(rbNumCode);
    topRow->addWidget(rbName);
    topRow->addSpacing(8);
    topRow->addWidget(btnFind);
    topRow->addWidget(btnReset);
    topRow->addStretch();
    topRow->addWidget(btnModify);

    m_grid = new DictGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgResult"));
    m_side = new QHBoxLayout;
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(8, 0, 8, 0);
    middle->addWidget(m_grid, 1);
    middle->addLayout(m_side);

    nav = new DBNavigator(m_grid, this);
    nav->setObjectName(QStringLiteral("nav"));
    // The navigator is shown only while editing; see setEditing().
    nav->hide();
    lbCount = new QLabel(QStringLiteral("记录数："), this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral(" 确  认"), this);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral(" 取  消"), this);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addWidget(nav);
    bottom->addSpacing(12);
    bottom->addWidget(lbCount);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    lbStatus = new QLabel(QStringLiteral("F2：切换修改状态　　Ctrl+Del：删除　　Ins：插入　　Escape：取消修改"), StatusBar1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    StatusBar1->addWidget(lbStatus, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);
    page->addWidget(top);
    page->addLayout(middle, 1);
    page->addLayout(bottom);
    page->addWidget(StatusBar1);

    // The filter in eventFilter() gives Return, Enter, Escape and Down in the keyword box their
    // meaning.
    edKeyWord->installEventFilter(this);
    connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(nav, &DBNavigator::refreshRequested, this, [this] { refreshTable(); });
    connect(m_grid, &DictGrid::enterWhileBrowsing, this, [this] { dbgResultEnter(); });
    // F2 goes through click(), so it gets the same role check and posting as a mouse press. It is
    // ignored while the button is disabled.
    connect(m_grid, &DictGrid::f2Pressed, this, [this] {
        if (btnModify->isEnabled())
            btnModify->click();
    });
    // The grid asks before deleting a row. The default answer comes from an OK/Cancel box.
    m_grid->beforeDelete = [this](int row) { return tblResultBeforeDelete(row); };
    setDesignedSize(760, 480);
}

void TfrmPrtBscTbl::setTable(const QString &table, const QList<DictColumn> &columns, const QString &orderBy)
{
    // Every method that dereferences m_model relies on this having run first; before it, only
    // rowsShown() and done() check for a null model.
    m_model = new DictModel(DM().dbMain(), table, this);
    QList<DictColumn> cols = columns;
    // Marking ID read-only here means a new row gets its key from tblResultNewRecord().
    for (DictColumn &c : cols)
        c.readOnly = c.readOnly || c.field == QLatin1String("ID"); // keys are given, never typed
    m_model->setColumns(cols);
    // An empty orderBy leaves the model's own order. The default argument gives ORDER BY NUMCODE.
    if (!orderBy.isEmpty())
        m_model->setSelect({}, QStringLiteral("ORDER BY ") + orderBy);
    m_model->onNewRecord = [this](int row) { tblResultNewRecord(row); };
    m_model->beforeChange = [this](int row, const QString &f, const QVariant &v) {
        return tblResultBeforeChange(row, f, v);
    };
    m_model->afterChange = [this](int row, const QString &f) { tblResultFieldChanged(row, f); };
    m_grid->setDictModel(m_model);
    // The selection model belongs to the model just set, so this connection has to come after
    // setDictModel().
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { dbgResultRowChanged(current.row()); });
}

void TfrmPrtBscTbl::setEditRoles(const QString &letters, const QString &refusal)
{
    m_editRoles = letters;
    m_refusal = refusal;
}

void TfrmPrtBscTbl::setStatusText(const QString &text)
{
    lbStatus->setText(text);
}

void TfrmPrtBscTbl::setDesignedSize(int width, int height)
{
    setMinimumSize(width, height);
    resize(width, height);
}

std::shared_ptr<DictLookup> TfrmPrtBscTbl::addLookup(const QString &sql, const QString &codeTitle,
                                                      const QString &nameTitle)
{
    auto l = std::make_shared<DictLookup>();
    l->sql = sql;
    l->codeTitle = codeTitle;
    l->nameTitle = nameTitle;
    m_lookups << l;
    return l;
}

void TfrmPrtBscTbl::openTable()
{
    // The lookups are read from the same database as the table, before its rows are opened.
    Guarded([this] {
        for (const auto &l : std::as_const(m_lookups))
            l->load(m_model->database());
        m_model->open();
    });
    // Only a non-empty table gets a current row; otherwise the grid has none.
    if (m_model->rowCount() > 0)
        m_grid->goToRow(0, 0);
    updateCount();
}

void TfrmPrtBscTbl::updateCount()
{
    lbCount->setText(QStringLiteral("记录数：") + QString::number(rowsShown()));
}

int TfrmPrtBscTbl::rowsShown() const
{
    // This returns 0 before setTable() has made a model.
    return m_model ? m_model->totalRows() : 0;
}

bool TfrmPrtBscTbl::isEditing() const
{
    return m_grid->isEditing();
}

QVariant TfrmPrtBscTbl::currentValue(const QString &field) const
{
    return m_model->value(m_grid->currentRowIndex(), field);
}

// Exact mode jumps to a row whose second column equals the keyword, without posting or filtering;
// a miss leaves the current row unchanged. Name mode posts first, then filters on the third column
// and lands on the first result.
void TfrmPrtBscTbl::btnFindClick()
{
    const QString keyword = edKeyWord->text();
    if (rbNumCode->isChecked()) {
        const int row = m_model->findExact(m_exactColumn, keyword);
        if (row >= 0)
            m_grid->goToRow(row);
    } else if (postPending()) {
        m_model->setFilter(m_filterColumn, keyword);
        if (m_model->rowCount() > 0)
            m_grid->goToRow(0, qMin(1, m_model->columnCount() - 1));
        updateCount();
    }
    m_grid->setFocus();
}

void TfrmPrtBscTbl::btnResetClick()
{
    if (!postPending())
        return;
    m_model->clearFilter();
    if (m_model->rowCount() > 0)
        m_grid->goToRow(0);
    updateCount();
}

void TfrmPrtBscTbl::btnModifyClick()
{
    // The button's pressed state is flipped already; this decides whether it stays.
    if (!isEditing()) {
        // Entering edit mode needs the role check; a refusal leaves the button unpressed.
        if (!canModify()) {
            btnModify->setChecked(false);
            return;
        }
        btnModify->setChecked(true);
        setEditing(true);
    } else {
        // Leaving edit mode needs the pending row written. If that fails, the button stays pressed
        // and editing goes on.
        if (!postPending()) {
            btnModify->setChecked(true);
            return;
        }
        btnModify->setChecked(false);
        setEditing(false);
    }
}

bool TfrmPrtBscTbl::canModify()
{
    if (m_editRoles.isEmpty())
        return true;
    bool allowed = false;
    Guarded([&] {
        // Any one letter suffices: with letters "AB", an operator holding only B may edit. The ||
        // stops asking once one letter matches.
        for (const QChar c : std::as_const(m_editRoles))
            allowed = allowed || DM().StaffHasRole(QString(c));
    });
    if (!allowed)
        MsgBox(mbError, m_refusal);
    return allowed;
}

void TfrmPrtBscTbl::setEditing(bool on)
{
    // OK and Cancel are hidden while editing, so the dialog cannot be confirmed from the buttons
    // mid-edit.
    m_grid->setEditing(on);
    nav->setVisible(on);
    btnOK->setVisible(!on);
    btnCancel->setVisible(!on);
}

bool TfrmPrtBscTbl::postPending()
{
    return m_grid->postCurrent();
}

void TfrmPrtBscTbl::btnOKClick()
{
    done(mrOk);
}

void TfrmPrtBscTbl::btnCancelClick()
{
    done(mrCancel);
}

void TfrmPrtBscTbl::reject()
{
    done(mrCancel);
}

// reject(), 确认 and 取消 all end here. A failed post keeps the window open, and without a model there
// is nothing to post.
void TfrmPrtBscTbl::done(int result)
{
    // A row being typed is written, not lost, when the window closes.
    if (m_model && !postPending())
        return;
    TfrmPrtDialog::done(result);
}

int TfrmPrtBscTbl::nextId() const
{
    const QVariant max = Sql::scalar(m_model->database(), QStringLiteral("SELECT MAX(ID) ID FROM ") + m_model->tableName());
    // MAX over an empty table yields null, hence 1. With IDs 1, 2 and 7 the next is 8; gaps are
    // not reused.
    return max.isNull() ? 1 : max.toInt() + 1;
}

void TfrmPrtBscTbl::tblResultNewRecord(int row)
{
    Guarded([&] { m_model->setValue(row, QStringLiteral("ID"), nextId()); });
}

bool TfrmPrtBscTbl::tblResultBeforeDelete(int)
{
    return MsgBox(mbOkCancel, QStringLiteral("删除当前行的记录吗？")) == mrOk;
}

// By default every change is accepted.
bool TfrmPrtBscTbl::tblResultBeforeChange(int, const QString &, const QVariant &)
{
    return true;
}

void TfrmPrtBscTbl::setPinyinSource(const QString &field)
{
    m_pinyinSource = field;
}

void TfrmPrtBscTbl::tblResultFieldChanged(int row, const QString &field)
{
    // Only a change to the source field enters this branch, so the PYCODE write below does not
    // come back into it.
    if (!m_pinyinSource.isEmpty() && field == m_pinyinSource) {
        const QString initials = PinyinInitials(m_model->value(row, field).toString().trimmed());
        // The initials are cut to PYCODE's column length: initials "ABCDEF" in a column four wide
        // are stored as "ABCD".
        m_model->setValue(row, QStringLiteral("PYCODE"), initials.left(m_model->maxLengthOf(QStringLiteral("PYCODE"))));
    }
}

void TfrmPrtBscTbl::dbgResultEnter()
{
    // While browsing, Enter confirms the dialog the same way 确认 does; while editing, it does
    // nothing here.
    if (!btnModify->isChecked())
        btnOK->click();
}

// This hook is empty by default; a derived window can react to the current row moving.
void TfrmPrtBscTbl::dbgResultRowChanged(int) {}

// Remembers the current row by the first primary-key field, reopens the table, and returns to the
// row with that key. If the row is gone, the grid stays on row 0 as set by openTable().
void TfrmPrtBscTbl::refreshTable()
{
    if (!postPending())
        return;
    const int row = m_grid->currentRowIndex();
    const QString keyField = m_model->schema().primaryKey.value(0);
    const QVariant key = m_model->value(row, keyField);
    openTable();
    const int again = m_model->findRow(keyField, key);
    if (again >= 0)
        m_grid->goToRow(again);
}

void TfrmPrtBscTbl::showEvent(QShowEvent *event)
{
    TfrmPrtDialog::showEvent(event);
    // Selecting the old keyword lets the operator type a new one over it.
    edKeyWord->selectAll();
    edKeyWord->setFocus();
}

bool TfrmPrtBscTbl::eventFilter(QObject *watched, QEvent *event)
{
    // These keys are consumed, so the line edit never sees them. Other keys and other watched
    // objects go to the base filter.
    if (watched == edKeyWord && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnFind->click();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Down:
            m_grid->setFocus();
            return true;
        default:
            break;
        }
    }
    return TfrmPrtDialog::eventFilter(watched, event);
}
