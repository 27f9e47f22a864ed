/*
 * Builds and drives the stocktaking window: a header of read-only bill fields, a hidden creation
 * panel for the moment and store of a new stocktaking, a grid over the TBILLBALC lines, and a
 * footer row of totals. OpenBill is the one path that reloads everything from the database:
 * header, lines, read-only state, colours, footers and which buttons are enabled. The confirm,
 * withdraw and delete handlers call it again after a database error or a refusal, so the window
 * catches up with what another workstation did. Every change to the bill goes through a fresh
 * StocktakeStore, and typed cells reach it through the BillLineEvents callbacks. Creating,
 * confirming and printing first post the line being typed, so the action sees the stored count.
 */
#include "frmBillBal.h"

#include "BillGrid.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "Rows.h"
#include "StocktakeQueries.h"
#include "StocktakeStore.h"
#include "frmF1Book.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The grid's columns: field, title, format, editable, width.
struct Column {
    const char *field;
    const char *title;
    const char *format;
    bool editable;
    int width;
};
// A column whose field the line table lacks is computed in lineCalcFields (the constructor finds
// these). An empty format means no display format, and the column prints as text. Only PRICE and
// ACTQTY are editable.
const Column kColumns[] = {
    {"Spec", "规格", "", false, 80},       {"Invno", "编码", "", false, 70},
    {"Invnm", "名称", "", false, 110},     {"ProdClsNm", "级别", "", false, 44},
    {"COLORNO", "色号", "", false, 56},    {"SIZENO", "尺码", "", false, 56},
    {"ShowUnit", "单位", "", false, 40},   {"PRICE", "单价", "0.00", true, 64},
    {"COMQTY", "电脑数", "0.00", false, 70}, {"COMAMT", "电脑金额", "0.00", false, 84},
    {"ACTQTY", "实点数", "0.00", true, 70},  {"ACTAMT", "实点金额", "0.00", false, 84},
    {"GainQty", "盈亏数", "0.00", false, 64}, {"GAINAMT", "盈亏金额", "0.00", false, 84},
};

// Grade codes of PRODCLS mapped to their names. Any other code, including 0 for a null grade,
// gives an empty name.
QString gradeName(int grade)
{
    switch (grade) {
    case 10: return QStringLiteral("优等");
    case 20: return QStringLiteral("正品");
    case 30: return QStringLiteral("合格");
    default: return {};
    }
}

// Display format of the bill date. The confirmation date uses its own format with two spaces.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

TfrmBillBal *ShowStocktakingBill(const QString &billNo)
{
    // A null window means none could be opened. The caller gets nullptr and no bill is read.
    auto *w = MdiHost::open<TfrmBillBal>(QStringLiteral("frmBillBal"), [] { return new TfrmBillBal; });
    if (!w)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    // Guarded reports a failure to read the bill to the operator, and the window stays open
    // without a bill.
    Guarded([&] { w->OpenBill(billNo); });
    return w;
}

TfrmBillBal::TfrmBillBal(QWidget *parent)
    : TfrmPrtMDIChild(QStringLiteral("frmBillBal"), parent), m_lines(new BillLines(this, this))
{
    setWindowTitle(QStringLiteral("盘点单"));
    // Fields the line table has are read from it. Every other listed field (Spec, Invno, amounts,
    // gain quantity…) is held per row and filled by lineCalcFields.
    QStringList computed;
    for (const Column &c : kColumns)
        if (!m_lines->hasField(QString::fromLatin1(c.field)))
            computed << QString::fromLatin1(c.field);
    m_lines->setTable(QStringLiteral("TBILLBALC"), computed);
    buildWindow();
    // Another workstation may confirm or delete the bill meanwhile.
    offerRefreshOnFront(true);
    // Starts with no bill loaded, so the header is blank and the bill buttons are disabled until a
    // bill is opened or created.
    Guarded([this] { OpenBill(QString()); });
}

TfrmBillBal::~TfrmBillBal()
{
    // The grid and its open editor go before the lines they show.
    delete dbgBillBalC;
    dbgBillBalC = nullptr;
}

void TfrmBillBal::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    auto label = [this](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        return l;
    };
    // Header texts are read-only line edits. A width of 0 leaves the edit free to stretch.
    auto edit = [](const char *name, QWidget *parent, int width) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        if (width > 0)
            e->setMaximumWidth(width);
        return e;
    };
    // With the special value text shown at the minimum date-time, setting a date field to its
    // minimum shows it blank. OpenBill does this when the bill has no date or no confirmation
    // date.
    auto stamp = [](const char *name, QWidget *parent, const QString &format) {
        auto *d = new QDateTimeEdit(parent);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(format);
        d->setReadOnly(true);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        return d;
    };

    lbFormTitle = new QLabel(QStringLiteral("盘   点   单"), this);
    lbFormTitle->setObjectName(QStringLiteral("lbFormTitle"));
    lbFormTitle->setAlignment(Qt::AlignCenter);
    QFont tf = lbFormTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.8);
    tf.setBold(true);
    lbFormTitle->setFont(tf);
    root->addWidget(lbFormTitle);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(4, 2, 4, 2);
    edBillNo = edit("edBillNo", header, 110);
    dtpBillDate = stamp("dtpBillDate", header, kTimeFormat);
    edBiller = edit("edBiller", header, 110);
    lcStore = new LookupCombo(header);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    lcStore->setEnabled(false); // shown only: a stocktaking keeps the store it was made for
    lcStore->setMinimumWidth(130);
    const QList<QPair<QString, QWidget *>> heads = {{QStringLiteral("单据号："), edBillNo},
                                                    {QStringLiteral("制单日期："), dtpBillDate},
                                                    {QStringLiteral("制单员："), edBiller},
                                                    {QStringLiteral("提货仓库："), lcStore}};
    for (const auto &[text, w] : heads) {
        QLabel *l = label(text, header);
        l->setBuddy(w);
        hl->addWidget(l);
        hl->addWidget(w);
        // Collected so that showHeader can colour every header and footer text by the bill's
        // state.
        m_headerTexts << w;
    }
    hl->addStretch(1);
    root->addWidget(header);

    // The creation panel: the moment and the store of a new stocktaking.
    pnlBaldate = new QWidget(this);
    pnlBaldate->setObjectName(QStringLiteral("pnlBaldate"));
    auto *pl = new QHBoxLayout(pnlBaldate);
    pl->setContentsMargins(4, 4, 4, 4);
    dtpBalDate = new DatePicker(pnlBaldate);
    dtpBalDate->setObjectName(QStringLiteral("dtpBalDate"));
    dtpBalDate->setCaption(QStringLiteral("盘点日期"));
    lkcbStore = new LookupCombo(pnlBaldate);
    lkcbStore->setObjectName(QStringLiteral("lkcbStore"));
    lkcbStore->setMinimumWidth(150);
    btnOK = new QPushButton(QStringLiteral("确   认"), pnlBaldate);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取   消"), pnlBaldate);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QLabel *lbDate = label(QStringLiteral("请输入盘点日期时间："), pnlBaldate);
    lbDate->setBuddy(dtpBalDate);
    QLabel *lbStore = label(QStringLiteral("盘点货仓："), pnlBaldate);
    lbStore->setBuddy(lkcbStore);
    pl->addWidget(lbDate);
    pl->addWidget(dtpBalDate);
    pl->addSpacing(12);
    pl->addWidget(lbStore);
    pl->addWidget(lkcbStore);
    pl->addSpacing(12);
    pl->addWidget(btnOK);
    pl->addWidget(btnCancel);
    pl->addStretch(1);
    pnlBaldate->setAutoFillBackground(true);
    markToolBar(pnlBaldate);
    pnlBaldate->hide();
    root->addWidget(pnlBaldate);

    dbgBillBalC = new BillGrid(this);
    dbgBillBalC->setObjectName(QStringLiteral("dbgBillBalC"));
    dbgBillBalC->setToolTip(QStringLiteral("只能修改“单价”和“实点数”；Ctrl-Del:删除记录"));
    dbgBillBalC->setLines(m_lines);
    // The shown, titled and formatted columns follow kColumns in order. Widths are set by field
    // index, so they stay right if the line model orders its fields differently.
    QStringList shown;
    QStringList editable;
    for (const Column &c : kColumns) {
        const QString f = QString::fromLatin1(c.field);
        shown << f;
        m_lines->setTitle(f, QString::fromUtf8(c.title));
        if (*c.format)
            m_lines->setFormat(f, QString::fromLatin1(c.format));
        if (c.editable)
            editable << f;
    }
    m_lines->setEditableFields(editable);
    dbgBillBalC->showFields(shown);
    for (const Column &c : kColumns)
        dbgBillBalC->setColumnWidth(m_lines->fieldIndex(QString::fromLatin1(c.field)), c.width);
    root->addWidget(dbgBillBalC, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bl = new QGridLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    edtCfmer = edit("edtCfmer", bottom, 110);
    edDspt = edit("edDspt", bottom, 0);
    dtpCfmDate = stamp("dtpCfmDate", bottom, QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
    bl->addWidget(label(QStringLiteral("确认人："), bottom), 0, 0);
    bl->addWidget(edtCfmer, 0, 1);
    bl->addWidget(label(QStringLiteral("确认日期："), bottom), 0, 2);
    bl->addWidget(dtpCfmDate, 0, 3);
    bl->addWidget(label(QStringLiteral("备注："), bottom), 0, 4);
    bl->addWidget(edDspt, 0, 5);
    bl->setColumnStretch(5, 1);
    // The confirmation fields join the header texts that are coloured by state.
    m_headerTexts << edtCfmer << dtpCfmDate << edDspt;
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, bottom);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    button(btnNew, "btnNew", QStringLiteral("新建盘点单"));
    button(btnCfm, "btnCfm", QStringLiteral("确认盘点单"));
    button(btnUnCfm, "btnUnCfm", QStringLiteral("取消确认"));
    button(btnDel, "btnDel", QStringLiteral("删除盘点单"));
    button(btnPrint, "btnPrint", QStringLiteral("打   印"));
    button(btnClose, "btnClose", QStringLiteral("关    闭"));
    bl->addLayout(buttons, 1, 0, 1, 6);
    root->addWidget(bottom);

    // Both store combos share one store list keyed by ID and showing NAME. The header combo only
    // displays the bill's store; the creation combo supplies the store passed to create.
    QAbstractItemModel *stores = DM().lists()->list(QStringLiteral("tblStore1"));
    const QList<QPair<QString, QString>> storeColumns = {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                                                         {QStringLiteral("NAME"), QStringLiteral("仓库名称")}};
    lkcbStore->setList(stores, QStringLiteral("ID"), QStringLiteral("NAME"), storeColumns);
    lcStore->setList(stores, QStringLiteral("ID"), QStringLiteral("NAME"), storeColumns);

    // Every bill button runs its handler inside Guarded, so an exception from a handler is
    // reported instead of escaping the Qt event loop.
    auto on = [this](QPushButton *b, void (TfrmBillBal::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    on(btnNew, &TfrmBillBal::btnNewClick);
    on(btnOK, &TfrmBillBal::btnOKClick);
    on(btnCancel, &TfrmBillBal::btnCancelClick);
    on(btnCfm, &TfrmBillBal::btnCfmClick);
    on(btnUnCfm, &TfrmBillBal::btnUnCfmClick);
    on(btnDel, &TfrmBillBal::btnDelClick);
    on(btnPrint, &TfrmBillBal::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Database errors of a line post reach the operator through the handlers' guard.
    connect(dbgBillBalC, &BillGrid::keyPressedInGrid, this, [](QKeyEvent *e) { e->ignore(); });
    // The filter gives the creation panel its keyboard handling (see eventFilter).
    dtpBalDate->installEventFilter(this);
    lkcbStore->installEventFilter(this);
    setTabOrder(dtpBalDate, lkcbStore);
    setTabOrder(lkcbStore, btnOK);
    setTabOrder(btnOK, btnCancel);
}

// A fresh store on each call, built from the current login context.
StocktakeStore TfrmBillBal::store() const
{
    return StocktakeStore(DM().context());
}

// Returns what out.show() returns. When that is false, the bill is read again so the window shows
// its current state alongside the refusal.
bool TfrmBillBal::shown(const Outcome &out)
{
    if (out.show())
        return true;
    // What another workstation did meanwhile is shown with the refusal.
    OpenBill(m_billNo);
    return false;
}

void TfrmBillBal::OpenBill(const QString &billNo)
{
    // "0" and blank both mean no bill. A number that is not found also leaves m_billNo empty, so
    // the lines open for an empty bill number.
    const QString no = billNo.trimmed() == QLatin1String("0") ? QString() : billNo.trimmed();
    const StocktakeQueries::Head h = no.isEmpty() ? StocktakeQueries::Head{} : StocktakeQueries::head(DM().dbMain(), no);
    m_billNo = h.found ? h.billNo : QString();
    m_state = h.state;
    edBillNo->setText(m_billNo);
    // A missing date is set to the minimum, which the special value text shows as blank.
    dtpBillDate->setDateTime(h.billDate.isValid() ? h.billDate : dtpBillDate->minimumDateTime());
    edBiller->setText(h.billerNm);
    lcStore->setKeyValue(h.found ? h.storeId : QVariant());
    edtCfmer->setText(h.cfmerNm);
    dtpCfmDate->setDateTime(h.cfmDate.isValid() ? h.cfmDate : dtpCfmDate->minimumDateTime());
    edDspt->setText(h.dspt);
    // Lines can be edited only for a found bill in the open state. A confirmed bill is shown
    // read-only.
    m_lines->setReadOnly(!h.found || m_state != StocktakeStore::Open);
    m_lines->open(DM().dbMain(), m_billNo);
    dbgBillBalC->setEditing(h.found && m_state == StocktakeStore::Open);
    showHeader();
    computeFooters();
    // All four bill actions depend only on a bill being loaded. Their state rules are checked when
    // the button is pressed.
    btnCfm->setEnabled(h.found);
    btnUnCfm->setEnabled(h.found);
    btnDel->setEnabled(h.found);
    btnPrint->setEnabled(h.found);
}

void TfrmBillBal::showHeader()
{
    // A confirmed bill is shown in blue and cannot be edited.
    const QColor colour = m_state != StocktakeStore::Open ? QColor(Qt::blue) : QColor(Qt::black);
    // Text, button text and window text are all set because the group mixes line edits, date edits
    // and a combo.
    for (QWidget *w : std::as_const(m_headerTexts)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, colour);
        p.setColor(QPalette::ButtonText, colour);
        p.setColor(QPalette::WindowText, colour);
        w->setPalette(p);
    }
    QPalette g = dbgBillBalC->palette();
    g.setColor(QPalette::Text, colour);
    dbgBillBalC->setPalette(g);
}

void TfrmBillBal::computeFooters()
{
    dbgBillBalC->clearFooter();
    // With no bill, the footers stay cleared and the store is not asked for totals.
    if (m_billNo.isEmpty())
        return;
    // Totals come from the store rather than from the grid rows.
    const StocktakeStore::Totals t = store().totals(m_billNo);
    // Quantities show up to three decimals with trailing zeros dropped (12.5 shows as 12.5).
    // Amounts always show two decimals.
    const QString qty = QStringLiteral("0.###");
    const QString amt = QStringLiteral("0.00");
    // The "合计：" caption sits in the price column, to the left of the first summed column.
    dbgBillBalC->setFooter(QStringLiteral("PRICE"), QStringLiteral("合计："));
    dbgBillBalC->setFooter(QStringLiteral("COMQTY"), NumberFormat::format(t.comQty, qty));
    dbgBillBalC->setFooter(QStringLiteral("ACTQTY"), NumberFormat::format(t.actQty, qty));
    dbgBillBalC->setFooter(QStringLiteral("GainQty"), NumberFormat::format(t.gainQty, qty));
    dbgBillBalC->setFooter(QStringLiteral("COMAMT"), NumberFormat::format(t.comAmt, amt));
    dbgBillBalC->setFooter(QStringLiteral("ACTAMT"), NumberFormat::format(t.actAmt, amt));
    dbgBillBalC->setFooter(QStringLiteral("GAINAMT"), NumberFormat::format(t.gainAmt, amt));
}

bool TfrmBillBal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == dtpBalDate || watched == lkcbStore)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // While the store lookup list is open, Esc goes to the lookup, so it closes the list
        // rather than the whole panel.
        if (key == Qt::Key_Escape && !lkcbStore->isLookupOpen()) {
            btnCancelClick();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on the day is consumed even when the typed text does not commit. Focus then
            // stays on the day so it can be corrected.
            if (watched == dtpBalDate) {
                if (dtpBalDate->commitTyped())
                    lkcbStore->setFocus();
                return true;
            }
            // With the lookup list open, Enter falls through to the base filter and the lookup,
            // which picks the entry. Otherwise it creates the stocktaking.
            if (!lkcbStore->isLookupOpen()) {
                Guarded([this] { btnOKClick(); });
                return true;
            }
        }
    }
    return TfrmPrtMDIChild::eventFilter(watched, event);
}

void TfrmBillBal::refreshFromStore()
{
    // Reloading while a line is being edited would throw away the typed value. The refresh is
    // skipped until that edit is done.
    if (!m_lines->isEditingLine())
        Guarded([this] { OpenBill(m_billNo); });
}

bool TfrmBillBal::postTypedLine()
{
    // False when the typed line could not be stored. Callers then stop, so no action runs on an
    // unsaved count.
    return dbgBillBalC->postLine();
}

void TfrmBillBal::btnNewClick()
{
    if (!postTypedLine())
        return;
    // Each new stocktaking starts from today and no store. The creation panel keeps no earlier
    // choice.
    dtpBalDate->setDate(QDate::currentDate());
    lkcbStore->setKeyValue(QVariant());
    pnlBaldate->show();
    dtpBalDate->setFocus();
}

void TfrmBillBal::btnOKClick()
{
    // A day that was typed but cannot be committed stops creation here, before the store is asked.
    if (!dtpBalDate->commitTyped())
        return;
    Outcome out;
    try {
        // momentOf turns the chosen day into 23:59:00 of that day, so bills dated on that day are
        // counted in the book stock.
        out = store().create(StocktakeStore::momentOf(dtpBalDate->date()), lkcbStore->keyValue());
    } catch (const DbError &e) {
        MsgBox(mbError, QStringLiteral("生成盘点单出错！ 错误提示如下：") + e.text());
        return;
    }
    if (!out.show()) {
        // A refusal may name a widget by object name (for example "lkcbStore" when no store is
        // given). Focus goes there, and the panel stays open so the value can be corrected.
        if (QWidget *w = out.focus.isEmpty() ? nullptr : findChild<QWidget *>(out.focus))
            w->setFocus();
        return;
    }
    // The panel is hidden only after the bill is created. On a refusal or a database error the
    // operator can try again.
    pnlBaldate->hide();
    OpenBill(out.billNo);
    // The item count is the number of lines loaded for the new bill, one per product, grade,
    // colour and size with non-zero book stock.
    MsgBox(mbInformation, QStringLiteral("已生成盘点单%1，共%2项。").arg(out.billNo).arg(m_lines->rowCount()));
}

void TfrmBillBal::btnCancelClick()
{
    // Nothing is created: the panel only goes away.
    pnlBaldate->hide();
}

void TfrmBillBal::btnCfmClick()
{
    if (m_billNo.isEmpty())
        return;
    // Checked here only to avoid posting the line and calling the store for a bill already known
    // not to be open. confirm checks the state again inside its transaction.
    if (m_state != StocktakeStore::Open) {
        MsgBox(mbError, StocktakeStore::kNotOpenConfirm);
        return;
    }
    // A count typed but not yet posted must be stored first, or the gain/loss bill would miss it.
    if (!postTypedLine())
        return;
    Outcome out;
    try {
        out = store().confirm(m_billNo);
    } catch (const DbError &e) {
        MsgBox(mbError, QStringLiteral("确认盘点单出错！ 错误提示如下：") + e.text());
        // After a database error the bill is read again, because its state may have changed on the
        // server.
        OpenBill(m_billNo);
        return;
    }
    if (!shown(out))
        return;
    OpenBill(m_billNo);
    // otherNo carries the number of the gain/loss bill that confirm wrote.
    MsgBox(mbInformation, QStringLiteral("盘点单已确认，盈亏单单号：") + out.otherNo);
}

void TfrmBillBal::btnUnCfmClick()
{
    if (m_billNo.isEmpty())
        return;
    // The operator confirms first, then checkWithdraw reports a refusal that can already be seen.
    // withdraw itself checks again.
    if (MsgBox(mbOkCancel, QStringLiteral("真的取消盘点单的确认吗？")) != mrOk)
        return;
    if (!shown(store().checkWithdraw(m_billNo)))
        return;
    Outcome out;
    try {
        out = store().withdraw(m_billNo);
    } catch (const DbError &e) {
        MsgBox(mbError, QStringLiteral("取消确认盘点单出错！ 错误提示如下：") + e.text());
        OpenBill(m_billNo);
        return;
    }
    if (!shown(out))
        return;
    OpenBill(m_billNo);
    MsgBox(mbInformation, QStringLiteral("已取消确认，盈亏单%1已删除。").arg(out.otherNo));
}

void TfrmBillBal::btnDelClick()
{
    if (m_billNo.isEmpty())
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("真的要删除盘点单吗？")) != mrOk)
        return;
    // The bill is about to go away, so any half-typed line is dropped instead of posted.
    m_lines->cancel();
    Outcome out;
    try {
        out = store().remove(m_billNo);
    } catch (const DbError &e) {
        MsgBox(mbError, QStringLiteral("删除盘点单出错！ 错误提示如下：") + e.text());
        OpenBill(m_billNo);
        return;
    }
    if (!shown(out))
        return;
    // Copied first because OpenBill("0") clears m_billNo, which the message still needs.
    const QString gone = m_billNo;
    OpenBill(QStringLiteral("0"));
    MsgBox(mbInformation, QStringLiteral("盘点单%1已删除。").arg(gone));
}

void TfrmBillBal::btnPrintClick()
{
    if (m_billNo.isEmpty())
        return;
    if (!postTypedLine())
        return;
    // Kept as a member because the print window receives only a raw pointer to these rows. The
    // next print replaces them.
    m_printRows = std::make_unique<RowList>();
    static const QStringList summed = {QStringLiteral("COMQTY"), QStringLiteral("COMAMT"), QStringLiteral("ACTQTY"),
                                       QStringLiteral("ACTAMT"), QStringLiteral("GainQty"), QStringLiteral("GAINAMT")};
    for (const Column &c : kColumns) {
        const QString f = QString::fromLatin1(c.field);
        // Print width is a column's pixel width divided by 8, at least 4: 70 gives 8, 40 gives 5.
        // A formatted column prints as a number. The six quantity and amount columns get a sum.
        m_printRows->addField(f, QString::fromUtf8(c.title), qMax(4, c.width / 8), *c.format != 0,
                              summed.contains(f) ? TagSum : 0, QString::fromLatin1(c.format));
    }
    // Rows are copied from the loaded lines, including the computed columns, in kColumns order.
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        QVariantList values;
        for (const Column &c : kColumns)
            values << m_lines->value(r, QString::fromLatin1(c.field));
        m_printRows->addRow(values);
    }
    // The print window is parented to this window, so it is deleted with it.
    auto *book = new TfrmF1Book(this);
    book->SheetTitle = QStringLiteral("打印单号为：") + m_billNo + QStringLiteral(" 的盘点单");
    book->BottomLine = QStringLiteral("制表：") + DM().Operator.StfName;
    book->Rows = m_printRows.get();
    book->setWindowModality(Qt::ApplicationModal);
    book->show();
    book->FillSheet();
}

void TfrmBillBal::lineAfterPost(int row)
{
    // The line's SNO is taken before the reload, because reloading can move rows.
    const int sno = m_lines->value(row, QStringLiteral("SNO")).toInt();
    // Reloaded so the grid shows the values as stored, including any the store adjusted.
    m_lines->reload();
    const int at = m_lines->rowOfSno(sno);
    // The cursor returns to the same line and column only when the grid had a current cell and the
    // line still exists after the reload.
    if (at >= 0 && dbgBillBalC->currentIndex().isValid())
        dbgBillBalC->goTo(at, m_lines->fieldName(dbgBillBalC->currentIndex().column()), false);
    computeFooters();
}

bool TfrmBillBal::lineBeforeDelete(int)
{
    const bool ok = MsgBox(mbOkCancel, QStringLiteral("删除当前记录吗？")) == mrOk;
    // Queued so the totals are read after the deletion has gone through, not before.
    if (ok)
        QMetaObject::invokeMethod(this, [this] { Guarded([this] { computeFooters(); }); }, Qt::QueuedConnection);
    return ok;
}

void TfrmBillBal::lineCalcFields(int row)
{
    const QVariant id = m_lines->value(row, QStringLiteral("INVID"));
    QAbstractItemModel *products = DM().lists()->list(QStringLiteral("tblProduct1"));
    m_lines->setComputed(row, QStringLiteral("Invno"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("NUMCODE")));
    m_lines->setComputed(row, QStringLiteral("Invnm"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("NAME")));
    m_lines->setComputed(row, QStringLiteral("Spec"), ListLookup::value(products, QStringLiteral("ID"), id, QStringLiteral("SPEC")));
    m_lines->setComputed(row, QStringLiteral("ProdClsNm"), gradeName(m_lines->value(row, QStringLiteral("PRODCLS")).toInt()));
    m_lines->setComputed(row, QStringLiteral("ShowUnit"), QStringLiteral("箱"));
    const double com = m_lines->value(row, QStringLiteral("COMQTY")).toDouble();
    // A line not counted shows its whole book stock as a loss. Book 10, not counted, price 5:
    // counted amount 0, gain −10, gain amount −50.
    const double act = m_lines->value(row, QStringLiteral("ACTQTY")).toDouble(); // not counted: 0
    const double price = m_lines->value(row, QStringLiteral("PRICE")).toDouble();
    // Both amounts use the line's own price. Book 10, counted 8, price 5 gives book amount 50,
    // counted amount 40, gain −2 and gain amount −10. A positive gain means more was counted than
    // the book shows.
    m_lines->setComputed(row, QStringLiteral("COMAMT"), com * price);
    m_lines->setComputed(row, QStringLiteral("ACTAMT"), act * price);
    m_lines->setComputed(row, QStringLiteral("GainQty"), act - com);
    m_lines->setComputed(row, QStringLiteral("GAINAMT"), act * price - com * price);
}

QString TfrmBillBal::lineCheckValue(int row, const QString &field, QVariant &value)
{
    // Only the count and the price are checked. A count may be left empty (not counted); a price
    // may not.
    const bool count = field.compare(QStringLiteral("ACTQTY"), Qt::CaseInsensitive) == 0;
    if (!count && field.compare(QStringLiteral("PRICE"), Qt::CaseInsensitive) != 0)
        return {};
    // checkCell can rewrite value in place before the store receives it. An empty refusal means
    // the value is accepted.
    const QString refusal = StocktakeStore::checkCell(value, count ? QStringLiteral("实点数") : QStringLiteral("单价"), count);
    if (!refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        // Puts the cursor back on the refused cell so the value can be retyped.
        emit m_lines->focusField(row, field.toUpper());
    }
    return refusal;
}

Outcome TfrmBillBal::lineStore(LineChange change, int sno, const QVariantMap &values)
{
    Outcome out;
    // An update sends both editable fields together, so the store gets the row's price and count
    // even when only one changed.
    if (change == LineChange::Update)
        out = store().updateLine(m_billNo, sno, values.value(QStringLiteral("ACTQTY")), values.value(QStringLiteral("PRICE")));
    else if (change == LineChange::Delete)
        out = store().deleteLine(m_billNo, sno);
    else
        out = Outcome::refused(QStringLiteral("盘点单的明细由盘点生成，不能增加。"));
    // A refusal that names a field concerns the typed cell and leaves the edit in place. One that
    // names none means the bill itself changed, so the edit is dropped and the bill reloaded after
    // the message.
    if (!out.ok && out.focus.isEmpty()) {
        // The bill moved on elsewhere: show it as it is now once the refusal is read.
        QMetaObject::invokeMethod(this, [this] {
            m_lines->cancel();
            Guarded([this] { OpenBill(m_billNo); });
        }, Qt::QueuedConnection);
    }
    return out;
}
