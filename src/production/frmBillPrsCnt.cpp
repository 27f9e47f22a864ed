/*
 * Records press readings shift by shift. A list of the readings for the chosen query day sits
 * above an entry panel, and the Insert, Edit, Delete, Save and Cancel buttons move the window
 * between Browse, Insert and Edit modes. Each control in the panel is filed in m_fields under its
 * column name. That lets entered() gather a row and lets a store refusal put focus back on the
 * control it names. showRow copies a list row into the panel and keeps its date, shift and press
 * in m_originalKey, which save and remove hand to the store. btnInsertClick clears that key.
 * Leaving a counter field recomputes the strokes shown, and choosing a press fills in its product
 * kind.
 */
#include "frmBillPrsCnt.h"

#include "DataModule.h"
#include "DialogParts.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Dialect.h"
#include "Guard.h"
#include "ListLookup.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "PressCountStore.h"
#include "SharedLists.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The recording day as "yyyy-MM-dd", whichever way the engine hands the date over.
class DayDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // A null value shows as an empty cell instead of being passed to Dialect::readDate.
        return value.isNull() ? QString() : Dialect::readDate(value).toString(QStringLiteral("yyyy-MM-dd"));
    }
};

// Opens a list model on a statement of the store (a scrollable query, every row fetched).
} // namespace

using DialogParts::button;
using DialogParts::openModel;

// Both query models take the window as parent, so they live and die with it.
TfrmBillPrsCnt::TfrmBillPrsCnt(QWidget *parent)
    : TfrmPrtDialog(parent), qryPrsCnt(new QSqlQueryModel(this)), qryPrsNo(new QSqlQueryModel(this))
{
    setObjectName(QStringLiteral("frmBillPrsCnt"));
    setWindowTitle(QStringLiteral("压机读数录入"));
    // The root layout stacks the date bar with the navigator, the list, the entry panel and the
    // bottom buttons, with the list taking the spare height.
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    dtpQryDate = new DatePicker(this);
    dtpQryDate->setObjectName(QStringLiteral("dtpQryDate"));
    top->addWidget(dtpQryDate);
    top->addSpacing(20);
    // The navigator over the list.
    QPushButton *navPrior = button(this, QStringLiteral("上一条"), "btnNavPrior");
    QPushButton *navNext = button(this, QStringLiteral("下一条"), "btnNavNext");
    QPushButton *navEdit = button(this, QStringLiteral("修改"), "btnNavEdit");
    QPushButton *navDelete = button(this, QStringLiteral("删除"), "btnNavDelete");
    QPushButton *navCancel = button(this, QStringLiteral("取消"), "btnNavCancel");
    for (QPushButton *b : {navPrior, navNext, navEdit, navDelete, navCancel})
        top->addWidget(b);
    top->addStretch(1);
    root->addLayout(top);

    dbgPrsCnt = new QTableView(this);
    dbgPrsCnt->setObjectName(QStringLiteral("dbgPrsCnt"));
    dbgPrsCnt->setModel(qryPrsCnt);
    // The list only selects whole single rows and never edits in place; a reading is changed only
    // through the entry panel.
    dbgPrsCnt->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPrsCnt->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPrsCnt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPrsCnt->verticalHeader()->hide();
    // The delegate is parented to the view; loadList attaches it to whichever column holds
    // CNTDATE.
    m_dayDelegate = new DayDelegate(dbgPrsCnt);
    root->addWidget(dbgPrsCnt, 1);

    pnlEntry = new QWidget(this);
    pnlEntry->setObjectName(QStringLiteral("pnlEntry"));
    auto *grid = new QGridLayout(pnlEntry);
    int at = 0;
    // Lays out three captions per grid row, each taking three grid columns for caption, control
    // and unit. For example, the fifth call (at = 4) lands on row 1 with its caption in column 3,
    // its control in column 4 and any unit in column 5. A call with an empty field name is laid
    // out but not filed in m_fields.
    auto place = [&](const QString &caption, QWidget *w, const QString &field, const QString &unit = {}) {
        const int row = at / 3, col = (at % 3) * 3;
        grid->addWidget(new QLabel(caption, pnlEntry), row, col, Qt::AlignRight);
        grid->addWidget(w, row, col + 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, pnlEntry), row, col + 2);
        if (!field.isEmpty())
            m_fields.insert(field, w);
        ++at;
    };
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(pnlEntry);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new LookupCombo(pnlEntry);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(140);
        return c;
    };
    dtpCntDate = new DatePicker(pnlEntry);
    dtpCntDate->setObjectName(QStringLiteral("dtpCntDate"));
    place(QStringLiteral("记录日期："), dtpCntDate, QStringLiteral("CNTDATE"));
    place(QStringLiteral("记录班次："), lcShift = combo("lcShift"), QStringLiteral("SHIFT"));
    place(QStringLiteral("记录人："), lcCntStf = combo("lcCntStf"), QStringLiteral("CNTSTF"));
    place(QStringLiteral("压机号："), lcPrsNo = combo("lcPrsNo"), QStringLiteral("PRSNO"));
    place(QStringLiteral("产品类别："), lcProdKind = combo("lcProdKind"), QStringLiteral("PRODKINDID"));
    place(QStringLiteral("商标："), edProdTm = line("edProdTm"), QStringLiteral("PRODTM"));
    place(QStringLiteral("接班压机次数："), edLastCnt = line("edLastCnt"), QStringLiteral("LASTCNT"));
    place(QStringLiteral("下班压机次数："), edEndCnt = line("edEndCnt"), QStringLiteral("ENDCNT"));
    // With no column name, edShiftCnt stays out of m_fields, so entered() never sends it and
    // btnInsertClick clears it separately.
    place(QStringLiteral("本班实压次数："), edShiftCnt = line("edShiftCnt"), {});
    place(QStringLiteral("接班结余砖胚："), edLastBrick = line("edLastBrick"), QStringLiteral("LASTBRICKCNT"));
    place(QStringLiteral("下班结余砖胚："), edEndBrick = line("edEndBrick"), QStringLiteral("ENDBRICKCNT"));
    place(QStringLiteral("冲压压力："), edPress = line("edPress"), QStringLiteral("PRESS"), QStringLiteral("Bar"));
    place(QStringLiteral("冲压周期："), edFreq = line("edFreq"), QStringLiteral("FREQ"), QStringLiteral("次/分钟"));
    place(QStringLiteral("砖胚厚度："), edProdHeight = line("edProdHeight"), QStringLiteral("PRODHEIGHT"), QStringLiteral("mm"));
    edShiftCnt->setReadOnly(true); // computed from the counters
    // The trademark is limited to ten characters in the editor.
    edProdTm->setMaxLength(10);
    memDspt = new QPlainTextEdit(pnlEntry);
    memDspt->setObjectName(QStringLiteral("memDspt"));
    memDspt->setMaximumHeight(60);
    // The remark is filed under DSPT but placed by hand below the grid. The thirteen captions
    // placed above fill rows 0 to 4, so at / 3 + 1 is row 5, where the editor spans eight columns.
    m_fields.insert(QStringLiteral("DSPT"), memDspt);
    grid->addWidget(new QLabel(QStringLiteral("压机运行情况："), pnlEntry), at / 3 + 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memDspt, at / 3 + 1, 1, 1, 8);
    root->addWidget(pnlEntry);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnInsert = button(this, QStringLiteral("新增"), "btnInsert"));
    bottom->addWidget(btnSave = button(this, QStringLiteral("保存"), "btnSave"));
    bottom->addWidget(btnClose = button(this, QStringLiteral("关闭"), "btnClose"));
    root->addLayout(bottom);

    // Lists.
    SharedLists *lists = DM().lists();
    // The shift list uses WORKGRP as both key and display text, so the key stored for a reading is
    // the work-group name itself.
    lcShift->setList(lists->list(QStringLiteral("qryWorkGrp")), QStringLiteral("WORKGRP"), QStringLiteral("WORKGRP"),
                     {{QStringLiteral("WORKGRP"), QStringLiteral("班别")}});
    lcCntStf->setList(lists->list(QStringLiteral("tblStaff1")), QStringLiteral("ID"), QStringLiteral("NAME"),
                      {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
    lcProdKind->setList(lists->list(QStringLiteral("tblProdKind")), QStringLiteral("ID"), QStringLiteral("NAME"),
                        {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("产品分类名称")}});
    // The press list is kept in qryPrsNo, a model owned by this window, so pressChosen can read
    // the PRODKINDID that goes with each press.
    Guarded([this] { openModel(qryPrsNo, PressCountStore::pressListSql()); });
    lcPrsNo->setList(qryPrsNo, QStringLiteral("PRSNO"), QStringLiteral("PRSNO"), {{QStringLiteral("PRSNO"), QStringLiteral("压机号")}});

    // Picking another query day reloads the list for that day.
    connect(dtpQryDate, &QDateEdit::dateChanged, this, [this] { Guarded([this] { loadList(); }); });
    connect(btnInsert, &QPushButton::clicked, this, [this] { Guarded([this] { btnInsertClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
    // Close goes through reject, which asks before it throws away an entry in progress.
    connect(btnClose, &QPushButton::clicked, this, &TfrmBillPrsCnt::reject);
    connect(navEdit, &QPushButton::clicked, this, [this] { Guarded([this] { btnEditClick(); }); });
    connect(navDelete, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteClick(); }); });
    connect(navCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(navPrior, &QPushButton::clicked, this, [this] {
        // Steps one row up and stops at the first row; with no current row (-1) it also lands on
        // row 0.
        dbgPrsCnt->selectRow(qMax(0, dbgPrsCnt->currentIndex().row() - 1));
    });
    connect(navNext, &QPushButton::clicked, this, [this] {
        // Steps one row down and stops at the last row; with no current row it moves to row 0.
        dbgPrsCnt->selectRow(qMin(qryPrsCnt->rowCount() - 1, dbgPrsCnt->currentIndex().row() + 1));
    });
    connect(lcPrsNo, &LookupCombo::keyChanged, this, [this] { pressChosen(); });
    // Each of the four counters is checked, and the strokes recomputed, when editing of it
    // finishes.
    for (QLineEdit *e : {edLastCnt, edEndCnt, edLastBrick, edEndBrick})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { counterLeft(e); });
    // Enter moves on to the next field.
    for (QWidget *w : m_fields)
        if (w != memDspt)
            w->installEventFilter(this);

    dtpQryDate->setDate(DM().context().ServerNow().date());
    Guarded([this] { loadList(); });
    // The window opens in Browse mode, so the panel and Save stay disabled until Insert or Edit.
    setMode(Mode::Browse);
    setMinimumSize(960, 600); // the list's twelve columns and the panel; fits 1366 x 768
}

TfrmBillPrsCnt::~TfrmBillPrsCnt() = default;

void TfrmBillPrsCnt::loadList()
{
    // Reopens the list for the query day, then sets up the columns from scratch, because the
    // model's record decides the column positions.
    openModel(qryPrsCnt, PressCountStore::daySql(), PressCountStore::dayBinds(dtpQryDate->date()));
    static const QList<QPair<const char *, const char *>> shown = {
        {"CNTDATE", "记录日期"},          {"SHIFT", "班次"},          {"CntStfNm", "记录人"},      {"PRSNO", "压机号"},
        {"LASTCNT", "接班\n压机次数"},   {"ENDCNT", "下班\n压机次数"}, {"SHIFTCNT", "本班实\n压次数"},
        {"LASTBRICKCNT", "接班\n砖胚数"}, {"ENDBRICKCNT", "下班\n砖胚数"}, {"ProdKindNm", "产品分类"},
        {"PRODTM", "商标"},               {"DSPT", "压机运行情况"}};
    const QSqlRecord rec = qryPrsCnt->record();
    // Every column starts hidden; only those named in the table below are shown again.
    for (int c = 0; c < rec.count(); ++c)
        dbgPrsCnt->setColumnHidden(c, true);
    for (int i = 0; i < shown.size(); ++i) {
        // A name the record lacks is skipped, and the columns after it still go to their own
        // position i.
        const int c = rec.indexOf(QString::fromLatin1(shown.at(i).first));
        if (c < 0)
            continue;
        dbgPrsCnt->setColumnHidden(c, false);
        // Entry 0, CNTDATE, gets the day delegate so it shows as yyyy-MM-dd.
        if (i == 0)
            dbgPrsCnt->setItemDelegateForColumn(c, m_dayDelegate);
        qryPrsCnt->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(shown.at(i).second));
        // Moves the column to visual position i, so the shown columns follow the table's order.
        // For example, PRSNO (i = 3) becomes the fourth visible column wherever the query put it.
        dbgPrsCnt->horizontalHeader()->moveSection(dbgPrsCnt->horizontalHeader()->visualIndex(c), i);
    }
}

void TfrmBillPrsCnt::setMode(Mode mode)
{
    m_mode = mode;
    // The entry panel and Save work only while inserting or editing.
    pnlEntry->setEnabled(mode != Mode::Browse);
    btnSave->setEnabled(mode != Mode::Browse);
}

void TfrmBillPrsCnt::btnInsertClick()
{
    // Only line edits and lookup combos are reset here; the date picker and the remark are handled
    // separately below.
    for (QWidget *w : m_fields) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<LookupCombo *>(w))
            c->setKeyValue(QVariant());
    }
    memDspt->clear();
    edShiftCnt->clear();
    dtpCntDate->setDate(DM().context().ServerNow().date());
    // A new reading defaults to today's server date and to the logged-in operator as recorder.
    lcCntStf->setKeyValue(DM().Operator.StfID);
    // An empty original key marks the reading as new for the store.
    m_originalKey.clear();
    setMode(Mode::Insert);
    dtpCntDate->setFocus();
}

void TfrmBillPrsCnt::showRow(int row)
{
    const QSqlRecord r = qryPrsCnt->record(row);
    dtpCntDate->setDate(Dialect::readDate(r.value(QStringLiteral("CNTDATE"))).date());
    // Shift and press text is trimmed of padding before it is used as a combo key.
    lcShift->setKeyValue(r.value(QStringLiteral("SHIFT")).toString().trimmed());
    lcCntStf->setKeyValue(r.value(QStringLiteral("CNTSTF")));
    lcPrsNo->setKeyValue(r.value(QStringLiteral("PRSNO")).toString().trimmed());
    lcProdKind->setKeyValue(r.value(QStringLiteral("PRODKINDID")));
    // The static cast relies on each of these eight columns being filed with a QLineEdit in the
    // constructor.
    for (const QString &f : {QStringLiteral("LASTCNT"), QStringLiteral("ENDCNT"), QStringLiteral("LASTBRICKCNT"),
                             QStringLiteral("ENDBRICKCNT"), QStringLiteral("PRESS"), QStringLiteral("FREQ"),
                             QStringLiteral("PRODHEIGHT"), QStringLiteral("PRODTM")})
        static_cast<QLineEdit *>(m_fields.value(f))->setText(r.value(f).toString().trimmed());
    edShiftCnt->setText(r.value(QStringLiteral("SHIFTCNT")).toString());
    memDspt->setPlainText(r.value(QStringLiteral("DSPT")).toString().trimmed());
    // Keeps the row's untrimmed date, shift and press. Save and delete can then still find the
    // stored reading after the user changes those fields in the panel.
    m_originalKey = {{QStringLiteral("CNTDATE"), r.value(QStringLiteral("CNTDATE"))},
                     {QStringLiteral("SHIFT"), r.value(QStringLiteral("SHIFT"))},
                     {QStringLiteral("PRSNO"), r.value(QStringLiteral("PRSNO"))}};
}

void TfrmBillPrsCnt::btnEditClick()
{
    const int row = dbgPrsCnt->currentIndex().row();
    // With no current row, Edit does nothing.
    if (row < 0)
        return;
    showRow(row);
    setMode(Mode::Edit);
    dtpCntDate->setFocus();
}

void TfrmBillPrsCnt::btnDeleteClick()
{
    const int row = dbgPrsCnt->currentIndex().row();
    // Delete works only on a selected row and only in Browse, so an entry in progress is never
    // overwritten by showRow.
    if (row < 0 || m_mode != Mode::Browse)
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("真的删除吗？")) != mrOk)
        return;
    // Loads the row into the panel only to build m_originalKey for the store's remove.
    showRow(row);
    PressCountStore(DM().context()).remove(m_originalKey);
    m_originalKey.clear();
    loadList();
}

void TfrmBillPrsCnt::btnCancelClick()
{
    // Only the key and the mode are reset; the panel keeps what was shown, but it is disabled.
    m_originalKey.clear();
    setMode(Mode::Browse);
}

QVariantMap TfrmBillPrsCnt::entered() const
{
    QVariantMap row;
    // The date is sent as a date-time at midnight.
    row.insert(QStringLiteral("CNTDATE"), QDateTime(dtpCntDate->date(), QTime(0, 0)));
    row.insert(QStringLiteral("SHIFT"), lcShift->keyValue());
    row.insert(QStringLiteral("CNTSTF"), lcCntStf->keyValue());
    row.insert(QStringLiteral("PRSNO"), lcPrsNo->keyValue());
    row.insert(QStringLiteral("PRODKINDID"), lcProdKind->keyValue());
    // The loop only picks up QLineEdit controls, because combos, the date picker and the remark
    // are added above and below. A blank editor sends a null value; anything else sends its
    // trimmed text.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            row.insert(it.key(), e->text().trimmed().isEmpty() ? QVariant() : QVariant(e->text().trimmed()));
    // The remark is cut to its first 250 characters.
    row.insert(QStringLiteral("DSPT"), memDspt->toPlainText().left(250));
    return row;
}

void TfrmBillPrsCnt::btnSaveClick()
{
    if (m_mode == Mode::Browse)
        return;
    // Passing m_originalKey lets the store tell which stored reading an edit replaces; after
    // Insert it is empty.
    const Outcome out = PressCountStore(DM().context()).save(entered(), m_originalKey);
    if (!out.ok) {
        MsgBox(out.kind, out.refusal);
        // out.focus names a column. If no control is filed under it, the refusal is shown and
        // focus stays where it was.
        if (QWidget *w = m_fields.value(out.focus))
            w->setFocus();
        return;
    }
    loadList();
    // The next reading follows at once.
    btnInsertClick();
}

void TfrmBillPrsCnt::counterLeft(QLineEdit *field)
{
    // A help while typing; the store checks again at save time whatever happened here.
    if (m_mode == Mode::Browse)
        return;
    // The value is read as text; checkValue judges it by the column it belongs to.
    QVariant value = field->text();
    const QString column = m_fields.key(field);
    if (const QString refusal = PressCountStore::checkValue(column, value); !refusal.isEmpty()) {
        MsgBox(mbError, refusal);
        field->setFocus();
        return;
    }
    bool a = false, b = false;
    // The strokes need both counters to parse as whole numbers; otherwise the strokes field is
    // just emptied.
    const qlonglong last = edLastCnt->text().trimmed().toLongLong(&a);
    const qlonglong end = edEndCnt->text().trimmed().toLongLong(&b);
    if (!a || !b) {
        edShiftCnt->clear();
        return;
    }
    // Equal or falling counters are refused only when leaving one of the two stroke counters.
    // Leaving a brick field in that state just empties the strokes. For example, start 1500 and
    // end 1500 refused on leaving either counter.
    if (last >= end && (field == edLastCnt || field == edEndCnt)) {
        edShiftCnt->clear();
        MsgBox(mbError, QStringLiteral("下班压机次数不能<=接班压机次数!"));
        field->setFocus();
        return;
    }
    // For example, a start of 1200 and an end of 1500 show 300.
    edShiftCnt->setText(last < end ? QString::number(end - last) : QString());
}

void TfrmBillPrsCnt::pressChosen()
{
    // Looks up the PRODKINDID of the qryPrsNo row whose PRSNO is the chosen press. When none is
    // found, the product kind already shown is kept.
    const QVariant kind = ListLookup::value(qryPrsNo, QStringLiteral("PRSNO"), lcPrsNo->keyValue(), QStringLiteral("PRODKINDID"));
    if (!kind.isNull())
        lcProdKind->setKeyValue(kind);
}

void TfrmBillPrsCnt::reject()
{
    // In Browse the window closes at once; otherwise declining the question keeps it open with the
    // entry untouched.
    if (m_mode != Mode::Browse && MsgBox(mbOkCancel, QStringLiteral("取消当前的输入吗？")) != mrOk)
        return;
    setMode(Mode::Browse);
    TfrmPrtDialog::reject();
}

bool TfrmBillPrsCnt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter moves focus to the next control and is consumed. The exception is a
        // lookup combo whose drop-down list is open, where the key goes on to pick the item. The
        // remark editor is never filtered, so Enter still breaks lines there.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(qobject_cast<LookupCombo *>(watched) &&
                                                                  static_cast<LookupCombo *>(watched)->view()->isVisible())) {
            focusNextChild();
            return true;
        }
    }
    // Every other event goes to the base dialog's filter unchanged.
    return TfrmPrtDialog::eventFilter(watched, event);
}
