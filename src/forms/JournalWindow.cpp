/*
 * An MDI window for querying the journal, checking its integrity, and exporting or opening the
 * documents it lists. buildWindow creates the conditions, the buttons, a verification label, the
 * grid and a count label; each handler runs through Guarded. btnQueryClick turns the conditions
 * into a JournalFilter, runs the prepared list statement into JournalModel, reads all its rows and
 * fetches a separate count. btnVerifyClick runs Journal::verify; on failure it clears every
 * condition and queries again to select the broken entry. btnOpenClick hands the kind and number
 * to the static opener that setDocumentOpener registers.
 */
#include "JournalWindow.h"

#include "DataModule.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Dialect.h"
#include "Guard.h"
#include "Journal.h"
#include "MdiHost.h"
#include "MsgBox.h"
#include "Rows.h"
#include "Sheet.h"
#include "SheetFiles.h"
#include "SheetFill.h"
#include "Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

// The opener is empty until setDocumentOpener is called; until then, btnOpenClick reports that no
// window can open the document.
JournalWindow::DocumentOpener JournalWindow::s_opener;

namespace {

// These are the positions of the list query's columns as the model, the headings and the export
// all use them.
enum Column { ColSeq, ColTime, ColOperator, ColWorkstation, ColKind, ColBillNo, ColAction, ColDetail };

// The stored codes shown by their names, times as text.
class JournalModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A save's listing of lines holds a line of text per bill line: one cell line
        // here, the lines in the tip.
        if (role == Qt::ToolTipRole && index.column() == ColDetail)
            return QSqlQueryModel::data(index, Qt::DisplayRole);
        // Only DisplayRole is rewritten; every other role returns the stored value unchanged.
        const QVariant v = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole)
            return v;
        switch (index.column()) {
        case ColTime:
            // The stored time is read through Dialect::readDate and then formatted as text.
            return Dialect::dateText(Dialect::readDate(v));
        case ColKind:
            return Journal::kindName(v.toString());
        case ColAction:
            return Journal::actionNameOf(v.toString());
        case ColDetail:
            // For example, a detail of "a\nb" shows as "a ｜ b", while the tooltip keeps the two
            // lines.
            return v.toString().replace(QLatin1Char('\n'), QStringLiteral(" ｜ "));
        default:
            return v;
        }
    }
};

// Verifying on opening is quick for a journal of this size; a longer one waits for the button.
constexpr int kVerifyOnOpenRows = 100000;

} // namespace

void JournalWindow::setDocumentOpener(DocumentOpener opener)
{
    s_opener = std::move(opener);
}

JournalWindow::JournalWindow(QWidget *parent) : TfrmPrtMDIChild(QStringLiteral("frmJournal"), parent), m_model(new JournalModel(this))
{
    setWindowTitle(QStringLiteral("单据日志"));
    buildWindow();
    Guarded([this] {
        btnQueryClick();
        // The SEQ of JOURNALHEAD row 1 is taken as the journal's size. For example, 80 000
        // verifies on opening, while 150 000 keeps the label's not-verified text until the button
        // is pressed.
        const int rows = Sql::scalar(DM().dbMain(), QStringLiteral("SELECT SEQ FROM JOURNALHEAD WHERE ID = 1")).toInt();
        if (rows <= kVerifyOnOpenRows)
            btnVerifyClick();
    });
}

void JournalWindow::ShowJournal()
{
    MdiHost::open<JournalWindow>(QStringLiteral("frmJournal"), [] { return new JournalWindow; });
}

void JournalWindow::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    auto *conditions = new QGridLayout;
    chkPeriod = new QCheckBox(QStringLiteral("日期从"), this);
    chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    chkPeriod->setChecked(true);
    dtpFrom = new DatePicker(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCaption(QStringLiteral("起始日期"));
    // By default the period condition is checked and covers the last 30 days, ending today.
    dtpFrom->setDate(QDate::currentDate().addDays(-30));
    dtpTo = new DatePicker(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCaption(QStringLiteral("截止日期"));
    dtpTo->setDate(QDate::currentDate());
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    // The "all" entry carries an empty string, which filter() passes on as "no restriction". The
    // action box below works the same way.
    cbKind->addItem(QStringLiteral("（全部）"), QString());
    for (const QString &k : Journal::knownKinds())
        cbKind->addItem(Journal::kindName(k), k);
    edBillNo = new QLineEdit(this);
    edBillNo->setObjectName(QStringLiteral("edBillNo"));
    edBillNo->setMaximumWidth(120);
    edOperator = new QLineEdit(this);
    edOperator->setObjectName(QStringLiteral("edOperator"));
    edOperator->setMaximumWidth(120);
    cbAction = new QComboBox(this);
    cbAction->setObjectName(QStringLiteral("cbAction"));
    cbAction->addItem(QStringLiteral("（全部）"), QString());
    for (const JournalAction a : Journal::allActions())
        cbAction->addItem(Journal::actionName(a), Journal::actionCode(a));

    auto label = [this](const QString &text) { return new QLabel(text, this); };
    conditions->addWidget(chkPeriod, 0, 0);
    conditions->addWidget(dtpFrom, 0, 1);
    conditions->addWidget(label(QStringLiteral("到")), 0, 2);
    conditions->addWidget(dtpTo, 0, 3);
    conditions->addWidget(label(QStringLiteral("单据种类")), 0, 4);
    conditions->addWidget(cbKind, 0, 5);
    conditions->addWidget(label(QStringLiteral("单据号")), 0, 6);
    conditions->addWidget(edBillNo, 0, 7);
    conditions->addWidget(label(QStringLiteral("操作员")), 1, 0);
    conditions->addWidget(edOperator, 1, 1);
    conditions->addWidget(label(QStringLiteral("动作")), 1, 2);
    conditions->addWidget(cbAction, 1, 3);
    auto *buttons = new QHBoxLayout;
    // b is a reference to the member pointer, so each call also sets btnQuery, btnVerify and the
    // other button members.
    auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(btnQuery, "btnQuery", QStringLiteral("查询"));
    button(btnVerify, "btnVerify", QStringLiteral("验证日志"));
    button(btnExport, "btnExport", QStringLiteral("导出Excel"));
    button(btnOpen, "btnOpen", QStringLiteral("打开单据"));
    // The buttons take columns 4 to 7 of the second row, and column 8 stretches to absorb spare
    // width.
    conditions->addLayout(buttons, 1, 4, 1, 4);
    conditions->setColumnStretch(8, 1);
    root->addLayout(conditions);

    lbVerify = new QLabel(QStringLiteral("日志尚未验证：点击“验证日志”。"), this);
    lbVerify->setObjectName(QStringLiteral("lbVerify"));
    lbVerify->setWordWrap(true);
    root->addWidget(lbVerify);

    dbgJournal = new QTableView(this);
    dbgJournal->setObjectName(QStringLiteral("dbgJournal"));
    dbgJournal->setModel(m_model);
    dbgJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgJournal->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgJournal->verticalHeader()->hide();
    dbgJournal->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(dbgJournal, 1);

    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    root->addWidget(lbCount);

    connect(btnQuery, &QPushButton::clicked, this, [this] { Guarded([this] { btnQueryClick(); }); });
    connect(btnVerify, &QPushButton::clicked, this, [this] { Guarded([this] { btnVerifyClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { btnExportClick(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenClick(); }); });
    connect(dbgJournal, &QTableView::doubleClicked, this, [this] { Guarded([this] { btnOpenClick(); }); });
    // Pressing Enter in the document-number or operator field runs the query.
    for (QLineEdit *e : {edBillNo, edOperator})
        connect(e, &QLineEdit::returnPressed, this, [this] { Guarded([this] { btnQueryClick(); }); });
    setDesignedWidth(1000);
}

JournalFilter JournalWindow::filter() const
{
    JournalFilter f;
    f.period = chkPeriod->isChecked();
    f.from = dtpFrom->date();
    f.to = dtpTo->date();
    f.kind = cbKind->currentData().toString();
    f.billNo = edBillNo->text().trimmed();
    // Texts are trimmed here; the order of the two dates is checked by btnQueryClick, not here.
    f.operatorName = edOperator->text().trimmed();
    f.action = cbAction->currentData().toString();
    return f;
}

void JournalWindow::btnQueryClick()
{
    const JournalFilter f = filter();
    // Reversed dates are refused only while the period condition is checked.
    if (f.period && f.from > f.to) {
        MsgBox(mbError, QStringLiteral("起始日期不能晚于截止日期！"));
        dtpFrom->setFocus();
        return;
    }
    const QueryStatement st = JournalQueries::list(f);
    // Not forward-only: the model walks its rows back and forth.
    QSqlQuery q(DM().dbMain());
    const QString sql = JournalQueries::listSql(st);
    // A statement that fails to prepare or execute is thrown as a DbError that carries the SQL
    // text.
    if (!q.prepare(sql))
        throw DbError::fromSql(q.lastError(), sql);
    for (auto it = st.binds.cbegin(); it != st.binds.cend(); ++it)
        q.bindValue(u':' + it.key(), Sql::bindable(it.value()));
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), sql);
    m_model->setQuery(std::move(q));
    const QStringList headings{QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("工作站"),
                               QStringLiteral("单据种类"), QStringLiteral("单据号"), QStringLiteral("动作"), QStringLiteral("内容")};
    for (int c = 0; c < headings.size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, headings.at(c));
    // Every row is read now, so shownRows is the full number read and verification can search all
    // rows for the broken one.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    m_matching = JournalQueries::count(DM().dbMain(), f);
    // The count is queried separately. When it exceeds the rows read, for example 12 000 against 5
    // 000, the label gives both numbers and says the newest are shown.
    lbCount->setText(m_matching > shownRows()
                         ? QStringLiteral("共 %1 条记录，显示最新的 %2 条。").arg(m_matching).arg(shownRows())
                         : QStringLiteral("共 %1 条记录。").arg(m_matching));
    dbgJournal->resizeColumnsToContents();
    // The content column is kept between 300 and 600 px: a content width of 120 becomes 300, and
    // 800 becomes 600.
    dbgJournal->setColumnWidth(ColDetail, std::max(dbgJournal->columnWidth(ColDetail), 300));
    if (dbgJournal->columnWidth(ColDetail) > 600)
        dbgJournal->setColumnWidth(ColDetail, 600);
}

int JournalWindow::shownRows() const
{
    return m_model->rowCount();
}

QString JournalWindow::verificationText() const
{
    return lbVerify->text();
}

void JournalWindow::btnVerifyClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Journal::Verification v;
    try {
        v = Journal::verify(DM().dbMain());
    } catch (...) {
        // The wait cursor is restored before the error is rethrown, so a failed verification does
        // not leave it showing.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    lbVerify->setText(v.text());
    // A passed check is shown in green and a failed one in bold red.
    lbVerify->setStyleSheet(v.ok ? QStringLiteral("color: #006000;") : QStringLiteral("color: #b00000; font-weight: bold;"));
    if (!v.ok) {
        // Show the broken row: no period or other condition may hide it.
        chkPeriod->setChecked(false);
        cbKind->setCurrentIndex(0);
        cbAction->setCurrentIndex(0);
        edBillNo->clear();
        edOperator->clear();
        btnQueryClick();
        // The broken entry is found by a linear search on SEQ. When the list does not reach that
        // entry, no row is selected, but the message is still shown.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->index(r, ColSeq).data().toInt() == v.brokenSeq) {
                dbgJournal->selectRow(r);
                dbgJournal->scrollTo(m_model->index(r, ColSeq));
                break;
            }
        MsgBox(mbError, v.text());
    }
}

bool JournalWindow::exportTo(const QString &path)
{
    RowList rows;
    // Field names and widths follow the column order of the Column enum.
    const QStringList names{"SEQ", "LOGTIME", "STFNAME", "WORKSTATION", "DOCKIND", "BILLNO", "ACTION", "DETAIL"};
    const QList<int> widths{8, 20, 10, 14, 10, 10, 12, 60};
    for (int c = 0; c < names.size(); ++c)
        rows.addField(names.at(c), m_model->headerData(c, Qt::Horizontal).toString(), widths.at(c), c == ColSeq);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < names.size(); ++c)
            values << m_model->index(r, c).data();
        rows.addRow(values);
    }
    Sheet sheet;
    F1BookInputs in;
    in.SheetTitle = QStringLiteral("单据日志");
    // The count text and the verification text go into the file, so it records the state the list
    // had when it was exported.
    in.SubTitle = lbCount->text();
    in.BottomLine = lbVerify->text();
    in.Rows = &rows;
    SheetFill::prepare(sheet, in);
    SheetFill::fill(sheet, in, nullptr);
    QString error;
    // When writing fails, the writer's error text is shown and false is returned.
    if (!SheetFiles::writeXlsx(sheet, path, &error)) {
        MsgBox(mbError, error);
        return false;
    }
    MsgBox(mbInformation, QStringLiteral("文件已成功保存。"));
    return true;
}

void JournalWindow::btnExportClick()
{
    if (m_model->rowCount() == 0) {
        MsgBox(mbInformation, QStringLiteral("没有可导出的记录。"));
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"),
                                                      QDir(folder).filePath(QStringLiteral("单据日志.xlsx")),
                                                      QStringLiteral("Excel 文件 (*.xlsx)"));
    if (!path.isEmpty())
        exportTo(path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xlsx"));
}

void JournalWindow::btnOpenClick()
{
    const QModelIndex at = dbgJournal->currentIndex();
    if (!at.isValid()) {
        MsgBox(mbInformation, QStringLiteral("没有选中记录！"));
        return;
    }
    // record() returns the stored values, not the display names, so the opener receives the kind
    // code and the trimmed document number.
    const QString kind = m_model->record(at.row()).value(ColKind).toString();
    const QString no = m_model->record(at.row()).value(ColBillNo).toString().trimmed();
    // The same message appears when no opener is registered and when the opener returns false.
    if (!s_opener || !s_opener(kind, no))
        MsgBox(mbInformation, QStringLiteral("“%1”没有可以打开的单据窗口。").arg(Journal::kindName(kind)));
}
