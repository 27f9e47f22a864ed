/*
 * A form for grading one day's intake of one product. The upper grid is a read-only list of the
 * day's intake lines, and the lower grid edits the grading lines through GradingLines, which
 * writes each line when it is posted. Refresh reloads both grids when the day or product changes,
 * but it first posts any line being typed and keeps the old choice if that line is refused. After
 * every store, the footers are recomputed from GradingDay totals. Editing is allowed only when
 * GradingStore::editable accepts the day against the server date and a product is chosen.
 */
#include "frmBillProdCls.h"

#include "DataModule.h"
#include "DbError.h"
#include "DatePicker.h"
#include "FooterGrid.h"
#include "GradingDay.h"
#include "GradingLines.h"
#include "GradingStore.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "Sql.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The cells of a grading line: colour, size and position cut at the column's width as
// typed; the position picked from the store's positions.
class GradingDelegate : public QStyledItemDelegate
{
public:
    // positions is the model that qryStorePos fills on the form's first show. It is read each time
    // an editor is created, so the list filled later is still seen.
    GradingDelegate(QAbstractItemModel *positions, QObject *parent) : QStyledItemDelegate(parent), m_positions(positions) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The column index is mapped to a field name through GradingLines::fields(). POS gets a
        // combo whose first entry is empty, followed by column 1 of each position. COLORNO and
        // SIZENO are limited to the store's text width.
        const QString f = GradingLines::fields().value(index.column());
        if (f == QLatin1String("POS")) {
            auto *c = new QComboBox(parent);
            c->setObjectName(QStringLiteral("lcPos"));
            c->addItem(QString());
            for (int r = 0; r < m_positions->rowCount(); ++r)
                c->addItem(m_positions->index(r, 1).data().toString().trimmed());
            return c;
        }
        auto *e = new QLineEdit(parent);
        if (f == QLatin1String("COLORNO") || f == QLatin1String("SIZENO"))
            e->setMaxLength(GradingStore::kTextWidth);
        (void)option;
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // A stored position that is not in the list makes findText return -1, and qMax turns
            // that into the empty first entry.
            c->setCurrentIndex(qMax(0, c->findText(index.data(Qt::EditRole).toString().trimmed())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // Choosing the empty entry writes an empty string, not null.
            model->setData(index, c->currentText(), Qt::EditRole);
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // The model is only set when the text changed, so opening and leaving a cell without
            // typing does not set data on the line.
            if (e->text() != index.data(Qt::EditRole).toString())
                model->setData(index, e->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QAbstractItemModel *m_positions;
};

QString sumText(const QVariant &v)
{
    // A null total shows as a blank footer. Twelve significant digits hide floating noise, so
    // 1234.5000000001 shows as 1234.5.
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 12);
}

} // namespace

TfrmBillProdCls *TfrmBillProdCls::open()
{
    return MdiHost::open<TfrmBillProdCls>(QString::fromLatin1(FormName), [] { return new TfrmBillProdCls; });
}

TfrmBillProdCls::TfrmBillProdCls(QWidget *parent)
    : TfrmPrtMDIChild(QString::fromLatin1(FormName), parent), qryBill(new QSqlQueryModel(this)),
      qryInv(new QSqlQueryModel(this)), qryStorePos(new QSqlQueryModel(this)), m_lines(new GradingLines(this))
{
    setWindowTitle(QStringLiteral("成品仓分级入库"));
    auto *title = new QLabel(QStringLiteral("成品仓分级入库"), this);
    title->setObjectName(QStringLiteral("lbFormTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    dtpBillDate = new DatePicker(this);
    dtpBillDate->setObjectName(QStringLiteral("dtpBillDate"));
    dtpBillDate->setCaption(QStringLiteral("单据日期"));
    lcInv1 = new LookupCombo(this);
    lcInv1->setObjectName(QStringLiteral("lcInv1"));
    lcInv1->setMinimumWidth(320);
    edBiller = new QLineEdit(this);
    edBiller->setObjectName(QStringLiteral("edBiller"));
    edBiller->setReadOnly(true);
    edBiller->setMaximumWidth(120);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("单据日期："), this));
    head->addWidget(dtpBillDate);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("产品："), this));
    head->addWidget(lcInv1, 1);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("仓管员："), this));
    head->addWidget(edBiller);

    lbIntake = new QLabel(QStringLiteral("收数数量："), this);
    lbIntake->setObjectName(QStringLiteral("lbIntake"));
    dbgBill = new FooterGrid(this);
    dbgBill->setObjectName(QStringLiteral("dbgBill"));
    dbgBill->setModel(qryBill);
    // The intake grid is for viewing only; its rows are never edited here.
    dbgBill->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBill->setSelectionBehavior(QAbstractItemView::SelectRows);

    lbProdCls = new QLabel(QStringLiteral("实点数量："), this);
    lbProdCls->setObjectName(QStringLiteral("lbProdCls"));
    lbHint = new QLabel(QStringLiteral("Ins:新增一行  Ctrl-Del:删除一行 "), this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    dbgProdCls = new FooterGrid(this);
    dbgProdCls->setObjectName(QStringLiteral("dbgProdCls"));
    dbgProdCls->setModel(m_lines);
    dbgProdCls->setItemDelegate(new GradingDelegate(qryStorePos, dbgProdCls));
    // Any key starts editing, so typing in the grading grid goes straight into the current cell.
    dbgProdCls->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    dbgProdCls->setToolTip(lbHint->text());
    const QList<int> widths = {40, 90, 90, 90, 90, 90, 110};
    for (int c = 0; c < widths.size(); ++c)
        dbgProdCls->setColumnWidth(c, widths[c]);
    // The filter handles Ins, Ctrl+Del and Enter on the grid and Enter on the date picker.
    dbgProdCls->installEventFilter(this);
    dtpBillDate->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral(" 完  成"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK1 = new QPushButton(QStringLiteral(" 完  成"), this);
    btnOK1->setObjectName(QStringLiteral("btnOK1"));

    auto *intakeBar = new QHBoxLayout;
    intakeBar->addWidget(lbIntake);
    intakeBar->addStretch(1);
    intakeBar->addWidget(btnOK);
    auto *gradingBar = new QHBoxLayout;
    gradingBar->addWidget(lbProdCls);
    gradingBar->addWidget(lbHint);
    gradingBar->addStretch(1);
    gradingBar->addWidget(btnOK1);

    auto *main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addLayout(head);
    main->addLayout(intakeBar);
    main->addWidget(dbgBill, 2);
    main->addLayout(gradingBar);
    main->addWidget(dbgProdCls, 3);

    // Lines are written as they are posted; "完成" posts the one being typed.
    for (QPushButton *b : {btnOK, btnOK1})
        connect(b, &QPushButton::clicked, this, [this] { Guarded([this] { postLine(); }); });
    connect(lcInv1, &LookupCombo::keyChanged, this, [this] { Guarded([this] { Refresh(); }); });
    // editingFinished also fires when focus leaves without a change, so the date is compared with
    // the shown day before reloading.
    connect(dtpBillDate, &QDateEdit::editingFinished, this, [this] {
        if (dtpBillDate->date() != m_day)
            Guarded([this] { Refresh(); });
    });
    connect(m_lines, &GradingLines::focusField, this, [this](int row, const QString &field) {
        dbgProdCls->setCurrentIndex(m_lines->index(row, int(GradingLines::fields().indexOf(field))));
        dbgProdCls->setFocus();
    });
    // The footers are refreshed after every stored line. A positive sequence number moves the
    // cursor to the line that was just written.
    connect(m_lines, &GradingLines::stored, this, [this](int sno) {
        showFooters();
        if (sno > 0)
            goToLine(sno);
    });
    connect(dbgProdCls->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Leaving the line being typed posts it; a refused line keeps the cursor.
                if (!previous.isValid() || previous.row() != m_lines->editRow() || current.row() == previous.row())
                    return;
                // The row being typed is noted before posting. If the post is refused, or the same
                // row is still being typed, a queued call returns the cursor to it once the
                // current row change has finished. It does so only if that row is still the one
                // being typed.
                const int editRow = m_lines->editRow();
                if (!Guarded([this] { m_lines->post(); }) || m_lines->editRow() == editRow)
                    QMetaObject::invokeMethod(this, [this, editRow] {
                        if (m_lines->editRow() == editRow)
                            dbgProdCls->setCurrentIndex(m_lines->index(editRow, 1));
                    }, Qt::QueuedConnection);
            });
    setDesignedWidth(900);
}

void TfrmBillProdCls::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    // The lists are loaded and the date is set only on the first show; later shows leave the
    // chosen day and product alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    Guarded([this] {
        const QSqlDatabase db = DM().dbMain();
        qryInv->setQuery(GradingDay::productListSql(), db);
        qryStorePos->setQuery(GradingDay::positionListSql(), db);
        // The drop-downs find a product by its key among every row, not the first batch.
        for (QSqlQueryModel *m : {qryInv, qryStorePos})
            while (m->canFetchMore())
                m->fetchMore();
        lcInv1->setList(qryInv, QStringLiteral("ID"), QStringLiteral("SHOWN"),
                        {{QStringLiteral("NUMCODE"), QStringLiteral("数字码")},
                         {QStringLiteral("NAME"), QStringLiteral("名称")},
                         {QStringLiteral("SPEC"), QStringLiteral("规格")}});
        // The form opens with no product, so the first Refresh leaves the intake grid empty and
        // the grading lines not editable.
        lcInv1->setCurrentIndex(-1);
        dtpBillDate->setDate(DM().context().ServerNow().date());
        Refresh();
    });
    lcInv1->setFocus();
}

bool TfrmBillProdCls::isEditingDocument() const
{
    // While a grading line is typed, the form reports itself as editing unsaved data.
    return m_lines->isTyping();
}

bool TfrmBillProdCls::Refresh()
{
    // Changing the day or product first posts the line being typed. The signal blockers keep the
    // restore of the old day and product from calling Refresh again.
    if (m_lines->isTyping() && !m_lines->post()) {
        // The typed line stays for correction, and with it the day and product it is for.
        QSignalBlocker b1(dtpBillDate), b2(lcInv1);
        dtpBillDate->setDate(m_day);
        lcInv1->setKeyValue(m_invId);
        return false;
    }
    const LoginContext ctx = DM().context();
    m_day = dtpBillDate->date();
    m_invId = lcInv1->keyValue();
    const bool product = m_invId.isValid() && !m_invId.isNull();
    // Editability depends on the shown day and today's server date; the lower label turns purple
    // when the day may still be graded.
    m_editable = GradingStore::editable(m_day, ctx.ServerNow().date());
    lbProdCls->setStyleSheet(m_editable ? QStringLiteral("color: purple;") : QStringLiteral("color: black;"));

    if (product) {
        const QueryStatement s = GradingDay::intakeLines(m_day, m_invId.toInt());
        // A model walks its rows back and forth: not the forward-only query of Sql::exec.
        QSqlQuery q(ctx.server);
        // Prepare and execute failures are thrown as DbError, so each caller runs Refresh through
        // Guarded.
        if (!q.prepare(s.full()))
            throw DbError(q.lastError().text());
        for (auto it = s.binds.cbegin(); it != s.binds.cend(); ++it)
            q.bindValue(u':' + it.key(), Sql::bindable(it.value()));
        if (!q.exec())
            throw DbError(q.lastError().text());
        // Every row is fetched at once, so the grid scrolls through the whole day.
        qryBill->setQuery(std::move(q));
        while (qryBill->canFetchMore())
            qryBill->fetchMore();
    } else {
        qryBill->clear();
    }
    const QStringList titles = {QStringLiteral("单号"), QStringLiteral("收数时间"), QStringLiteral("班别"), QStringLiteral("序"),
                                QStringLiteral("优等品数"), QStringLiteral("正品数"), QStringLiteral("合格品数"), QStringLiteral("次品数")};
    // Captions are set only up to the columns the model has, so a cleared model gets none.
    for (int c = 0; c < titles.size() && c < qryBill->columnCount(); ++c)
        qryBill->setHeaderData(c, Qt::Horizontal, titles[c]);
    // The bill number and sequence columns stay loaded but hidden.
    dbgBill->setColumnHidden(0, true);
    dbgBill->setColumnHidden(3, true);
    dbgBill->setColumnWidth(1, 150);

    // Editability is set before the lines are opened for the new day and product.
    m_lines->setEditable(m_editable && product);
    m_lines->open(ctx, m_day, m_invId);
    edBiller->setText(GradingDay::keeperName(ctx.server, m_day));
    showFooters();
    return true;
}

void TfrmBillProdCls::refreshFromStore()
{
    // No refresh happens while a line is typed, because Refresh would post that line first.
    if (!m_lines->isTyping())
        Refresh();
}

void TfrmBillProdCls::showFooters()
{
    dbgBill->clearFooter();
    dbgProdCls->clearFooter();
    // Without a product both footers stay blank.
    if (!m_invId.isValid() || m_invId.isNull())
        return;
    const LoginContext ctx = DM().context();
    const QVariantList in = GradingDay::intakeTotals(ctx.server, m_day, m_invId.toInt());
    // The four intake totals go under the grade columns 4–7 of the upper grid, and the three
    // grading totals go under columns 3–5 of the lower grid.
    for (int i = 0; i < 4; ++i)
        dbgBill->setFooterText(4 + i, sumText(in.value(i)));
    const QVariantList graded = GradingDay::gradingTotals(ctx.server, m_day, m_invId.toInt());
    for (int i = 0; i < 3; ++i)
        dbgProdCls->setFooterText(3 + i, sumText(graded.value(i)));
    edBiller->setText(GradingDay::keeperName(ctx.server, m_day));
}

void TfrmBillProdCls::goToLine(int sno)
{
    // rowOfSno gives a negative row when the line is not shown, and the cursor then stays where it
    // is.
    const int row = m_lines->rowOfSno(sno);
    if (row >= 0)
        dbgProdCls->setCurrentIndex(m_lines->index(row, 1));
}

bool TfrmBillProdCls::newLine()
{
    // Returns false, and leaves the cursor alone, when the lines are not editable or the store
    // refuses a new line.
    if (!m_lines->isEditable())
        return false;
    if (!m_lines->insertLine())
        return false;
    dbgProdCls->setCurrentIndex(m_lines->index(m_lines->editRow(), 1));
    dbgProdCls->setFocus();
    return true;
}

void TfrmBillProdCls::deleteLine()
{
    // The line to delete is the one under the cursor. Nothing is deleted without a current row or
    // without confirmation.
    const int row = dbgProdCls->currentIndex().row();
    if (!m_lines->isEditable() || row < 0)
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("真的删除吗？")) != mrOk)
        return;
    m_lines->deleteLine(row);
    showFooters();
}

bool TfrmBillProdCls::postLine()
{
    // A cell still open keeps its text: hand it to the line first.
    QWidget *editor = QApplication::focusWidget();
    // The editor is handed over only when focus is inside the grading grid but not on the grid
    // itself, that is, in an open cell editor.
    if (editor && editor != dbgProdCls && dbgProdCls->isAncestorOf(editor)) {
        emit dbgProdCls->itemDelegate()->commitData(editor);
        emit dbgProdCls->itemDelegate()->closeEditor(editor);
    }
    return m_lines->post();
}

bool TfrmBillProdCls::eventFilter(QObject *watched, QEvent *event)
{
    // Ins, Ctrl+Del, and Enter while a line is typed are consumed here. Every other key goes to
    // the base filter.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == dbgProdCls) {
            if (key->key() == Qt::Key_Insert) {
                Guarded([this] { newLine(); });
                return true;
            }
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                Guarded([this] { deleteLine(); });
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_lines->isTyping()) {
                // Enter at the last cell posts the line; elsewhere it moves on.
                const QModelIndex at = dbgProdCls->currentIndex();
                // The last cell is columnCount - 1. For example, with seven columns, Enter in
                // column 6 posts the line and Enter in column 2 moves to column 3.
                if (at.column() >= m_lines->columnCount() - 1)
                    Guarded([this] { postLine(); });
                else
                    dbgProdCls->setCurrentIndex(m_lines->index(at.row(), at.column() + 1));
                return true;
            }
        } else if (watched == dtpBillDate && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter in the date reloads only when a product is chosen, even when the day is
            // unchanged, and then moves focus to the product.
            if (lcInv1->keyValue().isValid()) {
                Guarded([this] { Refresh(); });
                lcInv1->setFocus();
            }
        }
    }
    return TfrmPrtMDIChild::eventFilter(watched, event);
}
