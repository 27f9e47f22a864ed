/*
 * Builds the statement window shared by both party kinds: the party drop-down is filled once from
 * the party table, and a read-only grid shows a StatementModel. Querying asks the derived window's
 * compute for the picked party and date range, then writes the in and out sums into the grid
 * footer. Opening a row passes its kind and bill number to the derived window's openRow, and
 * printing gives the viewer its own list of the shown rows. The dates get their defaults on the
 * first show only.
 */
#include "MoneyQueryForm.h"

#include "DataModule.h"
#include "DbError.h"
#include "DatePicker.h"
#include "FooterGrid.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "Sql.h"
#include "frmF1Book.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QVBoxLayout>

MoneyQueryForm::MoneyQueryForm(const MoneyQueryTexts &texts, QWidget *parent)
    : TfrmPrtMDIChild(texts.formName, parent), m_texts(texts)
{
    setWindowTitle(texts.caption);

    dtpFrom = new DatePicker(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new DatePicker(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    lcParty = new LookupCombo(this);
    lcParty->setObjectName(texts.partyName);
    lcParty->setMinimumContentsLength(16);
    btnQuery = new QPushButton(texts.btnQuery, this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnPrint = new QPushButton(texts.btnPrint, this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnOpen = new QPushButton(texts.btnOpen, this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    lbQryTitle = new QLabel(texts.title, this);
    lbQryTitle->setObjectName(QStringLiteral("lbQryTitle"));
    QFont tf = lbQryTitle->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    lbQryTitle->setFont(tf);
    lbQryTitle->setAlignment(Qt::AlignCenter);

    // A picked party shows as its code, a blank and its name.
    m_parties = new QSqlQueryModel(this);
    // Each part of SHOWNAME is coalesced to empty text, so a party lacking a code or a name still
    // gets a shown name instead of a NULL one.
    Guarded([&] {
        // No values in this text: the table name comes from the window's own fixed texts.
        const QString sql = QStringLiteral("SELECT ID, NUMCODE, NAME, COALESCE(NUMCODE, '') || ' ' || COALESCE(NAME, '') SHOWNAME "
                                           "FROM %1 ORDER BY NUMCODE, ID").arg(texts.partyTable);
        m_parties->setQuery(sql, DM().dbMain());
        if (m_parties->lastError().isValid())
            throw DbError::fromSql(m_parties->lastError(), sql);
        // The model reads its rows lazily in batches; fetching them all here lets the drop-down
        // offer every party.
        while (m_parties->canFetchMore())
            m_parties->fetchMore();
    });
    // The combo keys on ID and shows SHOWNAME, while its drop-down lists code and name under their
    // own titles.
    lcParty->setList(m_parties, QStringLiteral("ID"), QStringLiteral("SHOWNAME"),
                     {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});

    // The money and accounting columns take their field names and titles from the texts, so one
    // layout serves both party kinds; the footer later finds the in and out columns by those field
    // names.
    const QList<StatementModel::Column> cols = {
        {QStringLiteral("BILLDATE"), QStringLiteral("单据日期")},
        {QStringLiteral("BILLNO"), QStringLiteral("单据号")},
        {QStringLiteral("BILLKD"), QStringLiteral("类别")},
        {texts.inField, texts.inTitle, true},
        {texts.outField, texts.outTitle, true},
        {texts.balField, texts.balTitle},
        {QStringLiteral("BillerNm"), QStringLiteral("制单人")},
        {texts.acntDateField, QStringLiteral("入帐日期")},
        {texts.acntStfNameField, QStringLiteral("入帐人")},
        {QStringLiteral("DSPT"), QStringLiteral("摘要")}};
    m_model = new StatementModel(cols, this);
    dbgBill = new FooterGrid(this);
    dbgBill->setObjectName(QStringLiteral("dbgBill"));
    dbgBill->setModel(m_model);
    dbgBill->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBill->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBill->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgBill->verticalHeader()->hide();
    dbgBill->verticalHeader()->setDefaultSectionSize(dbgBill->fontMetrics().height() + 6);
    dbgBill->horizontalHeader()->setStretchLastSection(true);
    // One width per column in the order of cols; both hold ten entries, so a column added to cols
    // needs its width here as well.
    const int widths[] = {80, 80, 60, 95, 95, 100, 70, 80, 70, 120};
    for (int c = 0; c < cols.size(); ++c)
        dbgBill->setColumnWidth(c, widths[c]);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("单据日期从："), this));
    conditions->addWidget(dtpFrom);
    conditions->addWidget(new QLabel(QStringLiteral("到："), this));
    conditions->addWidget(dtpTo);
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(texts.lbParty, this));
    conditions->addWidget(lcParty, 1);
    conditions->addSpacing(12);
    for (QPushButton *b : {btnQuery, btnPrint, btnOpen}) {
        b->setAutoDefault(false);
        conditions->addWidget(b);
    }
    auto *top = new QVBoxLayout(this);
    top->addLayout(conditions);
    top->addWidget(lbQryTitle);
    top->addWidget(dbgBill, 1);
    setDesignedWidth(900);

    connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(dbgBill, &QAbstractItemView::doubleClicked, this, [this] { btnOpenClick(); });
}

void MoneyQueryForm::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    // m_shown keeps a later show from resetting what the user set; on the first show the range
    // runs from ten days before today through today, and the focus goes to the party.
    if (!m_shown) {
        m_shown = true;
        const QDate today = QDate::currentDate();
        dtpFrom->setDate(today.addDays(-10));
        dtpTo->setDate(today);
        lcParty->setFocus();
    }
}

void MoneyQueryForm::btnQueryClick()
{
    // An invalid or null key means no party is picked; the query is refused with the texts'
    // message and the focus goes back to the drop-down.
    const QVariant party = lcParty->keyValue();
    if (!party.isValid() || party.isNull()) {
        MsgBox(mbError, m_texts.noParty);
        lcParty->setFocus();
        return;
    }
    Guarded([&] {
        // The grid is not repainted row by row while the statement is rebuilt.
        dbgBill->setUpdatesEnabled(false);
        m_model->setStatement(compute(party.toInt(), dtpFrom->date(), dtpTo->date()));
        const Statement &s = m_model->statement();
        // The previous footer is cleared first; only the in and out columns get a sum, with two
        // decimals, and the balance column stays blank.
        dbgBill->clearFooter();
        dbgBill->setFooterText(m_model->columnOf(m_texts.inField), NumberFormat::format(s.sumIn, QStringLiteral("0.00")));
        dbgBill->setFooterText(m_model->columnOf(m_texts.outField), NumberFormat::format(s.sumOut, QStringLiteral("0.00")));
        dbgBill->setUpdatesEnabled(true);
    });
    // Updates are turned on again after the guarded block as well, so a statement that fails to
    // compute does not leave the grid frozen.
    dbgBill->setUpdatesEnabled(true);
}

void MoneyQueryForm::btnOpenClick()
{
    const QModelIndex current = dbgBill->currentIndex();
    if (!current.isValid())
        return;
    const Statement &s = m_model->statement();
    const QString kind = s.rows.value(current.row(), QStringLiteral("BILLKD")).toString();
    const QString billNo = s.rows.value(current.row(), QStringLiteral("BILLNO")).toString();
    // Rows with an empty kind or number, and rows of Statements::OpeningKind, are passed over
    // without opening anything.
    if (kind.isEmpty() || billNo.isEmpty() || kind == QString::fromUtf8(Statements::OpeningKind))
        return;
    Guarded([&] { openRow(kind, billNo); });
}

void MoneyQueryForm::btnPrintClick()
{
    auto *viewer = new TfrmF1Book(this);
    // The viewer reads the rows until it is gone; it frees itself when closed.
    auto *rows = new RowList(m_model->shownRows());
    connect(viewer, &QObject::destroyed, this, [rows] { delete rows; });
    viewer->SheetTitle = lbQryTitle->text();
    // The subtitle carries both dates as their pickers show them, then the texts' party label and
    // the party as the drop-down shows it.
    viewer->SubTitle = QStringLiteral("查询时间段：") + dtpFrom->text() + QStringLiteral("---") + dtpTo->text() +
                       m_texts.subTitleParty + lcParty->currentText();
    viewer->BottomLine = QStringLiteral("打印人：") + DM().Operator.StfName;
    viewer->Rows = rows;
    viewer->sheet()->showZeroValues = false;
    viewer->exec();
}
