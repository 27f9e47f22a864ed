/*
 * Builds and drives the report centre: the catalogue list, the parameter box with date, product,
 * staff and warehouse inputs, and the run and close buttons. Choosing a row calls SelectReport,
 * which resets the inputs to what the entry's ParamSet allows. btnGoClick checks the parameters,
 * builds a ReportRequest from the inputs and hands it to the TdmReport, and showOutput sends the
 * rows to a layout preview or a sheet viewer. ShowReport keeps one window in a guarded pointer
 * that clears when the window deletes itself on close.
 */
#include "frmReport.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "ReportLayout.h"
#include "ReportCharts.h"
#include "ReportPreview.h"
#include "Sql.h"
#include "dmReport.h"
#include "frmF1Book.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A QPointer turns null once the window is deleted (it deletes itself on close), so the next
// ShowReport makes a new one.
QPointer<TfrmReport> &openReport()
{
    static QPointer<TfrmReport> window;
    return window;
}

// Loads a whole lookup list from the main connection into a model owned by owner; a failed prepare
// or exec throws DbError carrying the SQL.
QSqlQueryModel *serverList(QObject *owner, const QString &sql)
{
    auto *m = new QSqlQueryModel(owner);
    // Not forward-only: the drop-downs walk their lists both ways.
    QSqlQuery q(DM().dbMain());
    if (!q.prepare(sql) || !q.exec())
        throw DbError::fromSql(q.lastError(), sql);
    m->setQuery(std::move(q));
    // Every row is fetched now, so the drop-down holds the full list rather than only the first
    // batch the driver delivers.
    while (m->canFetchMore())
        m->fetchMore();
    return m;
}

} // namespace

// An open window is reused as it is; parent matters only when a new window is made.
TfrmReport *TfrmReport::ShowReport(QWidget *parent)
{
    QPointer<TfrmReport> &window = openReport();
    if (!window)
        window = new TfrmReport(parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TfrmReport::TfrmReport(QWidget *parent) : TfrmPrtDialog(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("报表查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The data module is a child of this window, so its worker thread and connection are released
    // together with the window.
    m_dm = new TdmReport(this);

    tabReports = new QTabWidget(this);
    tabReports->setObjectName(QStringLiteral("tabReports"));
    lstReport = new QListWidget;
    lstReport->setObjectName(QStringLiteral("lstReport"));
    for (const ReportEntry &e : ReportCatalogue::entries())
        lstReport->addItem(e.caption);
    // The list is made 40 pixels wider than its widest caption.
    lstReport->setMinimumWidth(lstReport->sizeHintForColumn(0) + 40);
    tabReports->addTab(lstReport, ReportCatalogue::kTab);

    auto *box = new QGroupBox(QStringLiteral("查询条件："), this);
    box->setObjectName(QStringLiteral("gbParams"));
    lbTitle = new QLabel(box);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont big = lbTitle->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lbTitle->setFont(big);
    // Makes a parameter check box inside the group box, with the given object name.
    auto check = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, box);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkDate = check("chkDate", QStringLiteral("统计日期："));
    dtpFrom = new DatePicker(box);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCaption(QStringLiteral("统计日期"));
    lbTo = new QLabel(QStringLiteral("--"), box);
    dtpTo = new DatePicker(box);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCaption(QStringLiteral("统计日期"));
    chkProd = check("chkProd", QStringLiteral("查询产品："));
    lcProd = new LookupCombo(box);
    lcProd->setObjectName(QStringLiteral("lcProd"));
    chkStf = check("chkStf", QStringLiteral("员    工："));
    lcStf = new LookupCombo(box);
    lcStf->setObjectName(QStringLiteral("lcStf"));
    chkStore = check("chkStore", QStringLiteral("仓    库："));
    lcStore = new LookupCombo(box);
    lcStore->setObjectName(QStringLiteral("lcStore"));
    // The three lookup lists are loaded once, when the window is made, and are not refreshed
    // afterwards.
    Guarded([&] {
        // The shown text joins code, name and spec with two spaces; COALESCE keeps a product
        // without a SPEC from turning the whole joined text null.
        lcProd->setList(serverList(this, QStringLiteral("SELECT ID, NUMCODE, NAME, SPEC, SELLUNIT, RTRIM(NUMCODE) || '  ' || "
                                                        "RTRIM(NAME) || '  ' || RTRIM(COALESCE(SPEC, '')) AS PRODTEXT "
                                                        "FROM PRODUCT ORDER BY NUMCODE")),
                        QStringLiteral("ID"), QStringLiteral("PRODTEXT"),
                        {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                         {QStringLiteral("SPEC"), QStringLiteral("规格")}});
        lcStf->setList(serverList(this, QStringLiteral("SELECT ID, NUMCODE, NAME FROM STAFF ORDER BY NUMCODE")), QStringLiteral("ID"),
                       QStringLiteral("NAME"), {{QStringLiteral("NUMCODE"), QStringLiteral("工号")}, {QStringLiteral("NAME"), QStringLiteral("姓名")}});
        lcStore->setList(serverList(this, QStringLiteral("SELECT ID, NUMCODE, NAME FROM STORE ORDER BY NUMCODE")), QStringLiteral("ID"),
                         QStringLiteral("NAME"),
                         {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("仓库名称")}});
    });

    auto *grid = new QGridLayout(box);
    lbTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(lbTitle, 0, 0, 1, 4);
    grid->addWidget(chkDate, 1, 0);
    grid->addWidget(dtpFrom, 1, 1);
    grid->addWidget(lbTo, 1, 2);
    grid->addWidget(dtpTo, 1, 3);
    grid->addWidget(chkProd, 2, 0);
    grid->addWidget(lcProd, 2, 1, 1, 3);
    grid->addWidget(chkStf, 3, 0);
    grid->addWidget(lcStf, 3, 1, 1, 3);
    grid->addWidget(chkStore, 4, 0);
    grid->addWidget(lcStore, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    lcProd->setMinimumWidth(280);

    btnGo = new QPushButton(QStringLiteral(" 查  询"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    btnGo->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral(" 关  闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnGo);
    buttons->addWidget(btnClose);

    auto *body = new QHBoxLayout;
    body->addWidget(tabReports);
    body->addWidget(box, 1);
    auto *root = new QVBoxLayout(this);
    root->addLayout(body, 1);
    root->addLayout(buttons);
    resize(760, 380);

    bindBox(chkProd, lcProd);
    bindBox(chkStf, lcStf);
    bindBox(chkStore, lcStore);
    // The from date takes input only when the box is ticked and the report is not a one-day
    // report. The to date also serves as the single day of a Day report, so for such a report it
    // stays enabled even when the box is unticked.
    connect(chkDate, &QCheckBox::toggled, this, [this](bool on) {
        dtpFrom->setEnabled(on && m_current && m_current->params.dates != Dates::Day);
        dtpTo->setEnabled(on || (m_current && m_current->params.dates == Dates::Day));
    });
    connect(lstReport, &QListWidget::currentRowChanged, this, &TfrmReport::SelectReport);
    // The row is selected first, so the run uses this report's parameters even if the click did
    // not change the current row.
    connect(lstReport, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        SelectReport(lstReport->row(item));
        btnGoClick();
    });
    connect(lstReport, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Enter on a report runs it as a double click does (the double click itself
        // has its own handler).
        if (QApplication::mouseButtons() == Qt::NoButton && item == lstReport->currentItem())
            btnGoClick();
    });
    connect(btnGo, &QPushButton::clicked, this, [this] { btnGoClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // Every box starts cleared and disabled until a report is chosen.
    for (QCheckBox *c : {chkDate, chkProd, chkStf, chkStore})
        c->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{dtpFrom, dtpTo, lcProd, lcStf, lcStore})
        w->setEnabled(false);
    lbTitle->setText(QStringLiteral("请选择报表"));
}

TfrmReport::~TfrmReport() = default;

// Ticking a box enables its input and, when the box itself has focus, moves focus to the input;
// unticking only disables the input.
void TfrmReport::bindBox(QCheckBox *box, QWidget *input)
{
    connect(box, &QCheckBox::toggled, this, [box, input](bool on) {
        input->setEnabled(on);
        if (on && box->hasFocus())
            input->setFocus();
    });
}

// A row out of range, such as -1 when the list has no current row, is ignored.
void TfrmReport::SelectReport(int row)
{
    const QList<ReportEntry> &all = ReportCatalogue::entries();
    if (row < 0 || row >= all.size())
        return;
    // The reset then runs once, in the inner call that the row change triggers, and the outer call
    // does nothing more.
    if (lstReport->currentRow() != row) {
        lstReport->setCurrentRow(row); // comes back here through currentRowChanged
        return;
    }
    const ReportEntry &e = all.at(row);
    // The pointer refers into the catalogue's list and stays valid only while that list is
    // unchanged.
    m_current = &e;
    m_title = e.caption;
    lbTitle->setText(e.caption);
    const ParamSet &p = e.params;

    // Reset. The warehouse box keeps its tick; it takes input only for a report that
    // filters by warehouse.
    for (QCheckBox *c : {chkDate, chkProd, chkStf}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    lcProd->setEnabled(false);
    lcStf->setEnabled(false);
    // Only a storeTicked entry sets the tick; otherwise the warehouse box keeps whatever tick an
    // earlier report left.
    if (p.storeTicked)
        chkStore->setChecked(true);
    chkStore->setEnabled(p.store);
    // The warehouse input opens only when the report filters by warehouse and its box is ticked.
    lcStore->setEnabled(p.store && chkStore->isChecked());

    // ReportPeriod gives, for the entry's date kind and the client clock, the date tick, both
    // dates and which of the two take input.
    const DateDefaults d = ReportPeriod::defaults(p.dates, DM().ClientNow());
    chkDate->setChecked(d.dateTicked);
    dtpFrom->setDate(d.from.date());
    dtpTo->setDate(d.to.date());
    dtpFrom->setEnabled(d.fromEnabled);
    dtpTo->setEnabled(d.toEnabled);

    // The product box stays disabled from the reset, so a product report cannot be run without its
    // product filter; focus goes to the product list.
    if (p.product) {
        chkProd->setChecked(true);
        lcProd->setEnabled(true);
        lcProd->setFocus();
    }
    if (p.staff) {
        chkStf->setChecked(true);
        chkStf->setEnabled(true);
        lcStf->setEnabled(true);
        // own stays false unless a role is named and the operator lacks it.
        bool own = false;
        if (!p.staffOwnUnlessRole.isEmpty())
            Guarded([&] { own = !DM().StaffHasRole(p.staffOwnUnlessRole); });
        if (own) {
            // Without the role a cashier sees only the own rows.
            chkStf->setEnabled(false);
            lcStf->setEnabled(false);
            // The list is set to the operator's own staff ID; with both box and list disabled,
            // that filter cannot be changed.
            lcStf->setKeyValue(DM().Operator.StfID);
        }
    }
}

// An input counts as chosen only with a valid key and non-blank shown text; the ticks and choices
// are handed to ReportChecks::check.
ReportChecks::ParamState TfrmReport::paramState() const
{
    ReportChecks::ParamState s;
    s.storeTicked = chkStore->isChecked();
    s.storeChosen = lcStore->keyValue().isValid() && !lcStore->currentText().trimmed().isEmpty();
    s.productTicked = chkProd->isChecked();
    s.productChosen = lcProd->keyValue().isValid() && !lcProd->currentText().trimmed().isEmpty();
    s.staffTicked = chkStf->isChecked();
    s.staffChosen = lcStf->keyValue().isValid() && !lcStf->currentText().trimmed().isEmpty();
    return s;
}

// Without a selected report only db is set. Both dates are always taken, at midnight, whether or
// not the date box is ticked. An id is set only for a parameter the report has and whose box is
// ticked, and bounds is derived from these params by the catalogue.
ReportRequest TfrmReport::request() const
{
    ReportRequest r;
    r.db = DM().dbMain();
    if (!m_current)
        return r;
    const ParamSet &p = m_current->params;
    // Picking the 3rd to the 5th gives two midnights, 3rd 00:00 and 5th 00:00; how the last day is
    // bounded is left to boundsOf.
    r.params.from = QDateTime(dtpFrom->date(), QTime(0, 0));
    r.params.to = QDateTime(dtpTo->date(), QTime(0, 0));
    if (p.product && chkProd->isChecked())
        r.params.productId = lcProd->keyValue().toInt();
    if (p.staff && chkStf->isChecked())
        r.params.staffId = lcStf->keyValue().toInt();
    if (p.store && chkStore->isChecked())
        r.params.storeId = lcStore->keyValue().toInt();
    r.bounds = ReportCatalogue::boundsOf(*m_current, r.params);
    r.staffNo = DM().Operator.StfNo;
    return r;
}

// Product text and unit are filled even when the product box is unticked; the store text only for
// a warehouse report with its box ticked, and the staff text whenever that box is ticked.
ReportTextArgs TfrmReport::textArgs() const
{
    ReportTextArgs a;
    a.caption = m_title;
    a.from = ReportPeriod::dayText(dtpFrom->date());
    a.to = ReportPeriod::dayText(dtpTo->date());
    a.operatorName = DM().Operator.StfName.trimmed();
    a.productText = lcProd->currentText();
    a.productUnit = lcProd->field(QStringLiteral("SELLUNIT")).toString().trimmed();
    if (m_current && m_current->params.store && chkStore->isChecked())
        a.storeText = lcStore->currentText();
    if (chkStf->isChecked())
        a.staffText = lcStf->currentText();
    return a;
}

void TfrmReport::focusFor(ReportChecks::Refusal::Focus focus)
{
    using F = ReportChecks::Refusal::Focus;
    switch (focus) {
    case F::Store: lcStore->setFocus(); break;
    case F::Product: lcProd->setFocus(); break;
    case F::Staff: lcStf->setFocus(); break;
    case F::None: break;
    }
}

// Steps run in a fixed order: a report must be chosen, then come the catalogue's checks, the date
// order, the question about unentered sales, and only then the run. Any step that stops shows its
// message and returns false.
bool TfrmReport::btnGoClick()
{
    if (!m_current) {
        MsgBox(mbInformation, QStringLiteral("请先选择要查询的报表。"));
        lstReport->setFocus();
        return false;
    }
    const ReportEntry &e = *m_current;
    bool ran = false;
    Guarded([&] {
        const ReportChecks::Refusal refusal = ReportChecks::check(e, DM().context(), paramState());
        // A refusal shows its text and moves focus to the input it names.
        if (refusal) {
            MsgBox(mbError, refusal.text);
            focusFor(refusal.focus);
            return;
        }
        // The date order is checked only while the from date takes input and the report is not a
        // one-day one; a range from the 5th to the 3rd is refused.
        if (dtpFrom->isEnabled() && dtpTo->date() < dtpFrom->date() && e.params.dates != Dates::Day) {
            MsgBox(mbError, QStringLiteral("统计日期的起始日期不能晚于终止日期！"));
            dtpFrom->setFocus();
            return;
        }
        const ReportRequest req = request();
        // For entries with entryCheck, the bills that unenteredSales finds within the bounds are
        // listed, and the run goes on only when OK is pressed.
        if (e.entryCheck) {
            const QStringList bills = ReportChecks::unenteredSales(req.db, req.bounds);
            if (!bills.isEmpty() && MsgBox(mbOkCancel, ReportChecks::unenteredQuestion(bills)) != mrOk)
                return;
        }
        // Run blocks in its own event loop until the worker is done and rethrows the worker's
        // failure here.
        const ReportRows rows = m_dm->Run(e, req, this);
        showOutput(e, rows);
        ran = true;
    });
    return ran;
}

// A Layout output opens a modal preview. Other kinds open the sheet viewer: with this window as
// parent and modal for SheetModal, without a parent and modeless otherwise.
void TfrmReport::showOutput(const ReportEntry &e, const ReportRows &rows)
{
    const ReportTexts texts = e.output.texts(textArgs());
    if (e.output.kind == ReportOutput::Kind::Layout) {
        std::unique_ptr<ReportLayout> layout = ReportLayouts::create(e.output.layout, rows, e.caption, texts);
        // A report without a print layout is thrown as a DbError that names its caption.
        if (!layout)
            throw DbError(QStringLiteral("报表“%1”没有打印格式。").arg(e.caption));
        ReportPreview preview(std::move(layout), texts.previewTitle, this);
        ReportCharts::showBeside(e.output.chart, *rows, &preview);
        preview.exec();
        return;
    }
    auto *viewer = new TfrmF1Book(e.output.kind == ReportOutput::Kind::SheetModal ? this : nullptr);
    viewer->SheetTitle = e.caption;
    viewer->SubTitle = texts.subTitle;
    viewer->SubTitle2 = texts.subTitle2;
    viewer->BottomLine = texts.bottomLine;
    // The viewer gets only a raw pointer; the shared rows keep ownership.
    viewer->Rows = rows.get();
    // Zeros are shown unless the entry's output asks to hide them.
    viewer->sheet()->showZeroValues = !e.output.hideZeros;
    // The viewer frees itself when closed; the rows live as long as it does.
    connect(viewer, &QObject::destroyed, viewer, [rows] {});
    // A modal sheet gets its chart before exec blocks; a modeless viewer is shown and filled
    // first, and the chart is placed beside it afterwards.
    if (e.output.kind == ReportOutput::Kind::SheetModal) {
        ReportCharts::showBeside(e.output.chart, *rows, viewer);
        viewer->exec();
    } else {
        viewer->ShowAndFill();
        ReportCharts::showBeside(e.output.chart, *rows, viewer);
    }
}
