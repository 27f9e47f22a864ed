/*
 * Builds the monthly pay sheet dialog: a department list on the left, and on the right one
 * QStandardItemModel of workers' rows seen through three tab grids. The first grid hides the
 * points columns, the second hides the piece-rate columns, and the third shows every column. Rows
 * are reloaded from SalaryStore::sheetSql when the department, the month or the dictionaries
 * change. Each edited cell is saved at once through SalaryStore::save, and the whole sheet is then
 * reloaded so the derived amounts appear. m_filling keeps the itemChanged handler from saving
 * while loadRows fills the model.
 */
#include "frmBillSalary.h"

#include "DataModule.h"
#include "DialogParts.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Dialect.h"
#include "Guard.h"
#include "MsgBox.h"
#include "Rows.h"
#include "Sheet.h"
#include "SheetView.h"
#include "SalaryStore.h"
#include "prnBillSalary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Captions of the sheet columns, index for index with sheetFields(), 36 entries each; the model
// puts the STFID header in front, and printing strips the line breaks.
const QStringList kTitles = {
    QStringLiteral("序"), QStringLiteral("姓名"), QStringLiteral("工种"), QStringLiteral("计件数\n20*30"), QStringLiteral("单价"),
    QStringLiteral("小计"), QStringLiteral("计件数\n30*30"), QStringLiteral("单价"), QStringLiteral("小计"), QStringLiteral("计件金额"),
    QStringLiteral("天数"), QStringLiteral("分值"), QStringLiteral("单价"), QStringLiteral("计分金额"), QStringLiteral("天数"),
    QStringLiteral("分值"), QStringLiteral("单价"), QStringLiteral("加班金额"), QStringLiteral("超产奖"), QStringLiteral("返还款"),
    QStringLiteral("其他"), QStringLiteral("其他"), QStringLiteral("其他"), QStringLiteral("收入总额"), QStringLiteral("伙食"),
    QStringLiteral("电费"), QStringLiteral("办证"), QStringLiteral("保险"), QStringLiteral("押金(10%)"), QStringLiteral("罚款"),
    QStringLiteral("其他"), QStringLiteral("其他"), QStringLiteral("其他"), QStringLiteral("扣除总额"), QStringLiteral("实发工资"),
    QStringLiteral("签名")};

// Sheet fields 3..9 are the piece rate, 10..17 points and overtime (0-based).
constexpr int kPieceFirst = 3, kPieceLast = 9, kPointsFirst = 10, kPointsLast = 17;

} // namespace

using DialogParts::button;
using DialogParts::openModel;

// A function-local static, so every caller shares one list; field i sits in model column i + 1
// because column 0 holds the worker's ID.
const QStringList &TfrmBillSalary::sheetFields()
{
    static const QStringList f = {
        QStringLiteral("SNO"),       QStringLiteral("StfNm"),    QStringLiteral("WorkKindNm"), QStringLiteral("JOBQTY200"),
        QStringLiteral("JOBPRICE200"), QStringLiteral("JOBAMT200"), QStringLiteral("JOBQTY300"), QStringLiteral("JOBPRICE300"),
        QStringLiteral("JOBAMT300"), QStringLiteral("JOBAMT"),   QStringLiteral("BSCDAYS"),    QStringLiteral("BSCWRKPNT"),
        QStringLiteral("BSCPRICE"),  QStringLiteral("BSCAMT"),   QStringLiteral("OTDAYS"),     QStringLiteral("OTWRKPNT"),
        QStringLiteral("OTPRICE"),   QStringLiteral("OTAMT"),    QStringLiteral("INOVER"),     QStringLiteral("INRETURN"),
        QStringLiteral("INOTHER1"),  QStringLiteral("INOTHER2"), QStringLiteral("INOTHER3"),   QStringLiteral("INTTLAMT"),
        QStringLiteral("DDMEAL"),    QStringLiteral("DDELECT"),  QStringLiteral("DDCERT"),     QStringLiteral("DDENSU"),
        QStringLiteral("DDDEPOSIT"), QStringLiteral("DDAMERCE"), QStringLiteral("DDOTHER1"),   QStringLiteral("DDOTHER2"),
        QStringLiteral("DDOTHER3"),  QStringLiteral("DDTTLAMT"), QStringLiteral("SALARYAMT"),  QStringLiteral("Sign")};
    return f;
}

TfrmBillSalary::TfrmBillSalary(QWidget *parent)
    : TfrmPrtDialog(parent), qryDept(new QSqlQueryModel(this)), m_rows(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmBillSalary"));
    setWindowTitle(QStringLiteral("员工工资表录入"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("统计月份："), this));
    dtpSalaryMonth = new DatePicker(this);
    dtpSalaryMonth->setObjectName(QStringLiteral("dtpSalaryMonth"));
    top->addWidget(dtpSalaryMonth);
    lbStfCnt = new QLabel(this);
    lbStfCnt->setObjectName(QStringLiteral("lbStfCnt"));
    top->addWidget(lbStfCnt);
    top->addWidget(new QLabel(QStringLiteral("押金比率："), this));
    speDpsPct = new QSpinBox(this);
    speDpsPct->setObjectName(QStringLiteral("speDpsPct"));
    // The deposit rate is a whole percent from 0 to 100, 10 by default; each save passes the
    // current value to SalaryStore::save.
    speDpsPct->setRange(0, 100);
    speDpsPct->setValue(10);
    top->addWidget(speDpsPct);
    top->addWidget(new QLabel(QStringLiteral("%"), this));
    top->addStretch(1);
    top->addWidget(btnGenerate = button(this, QStringLiteral("生成员工名单"), "btnGenerate"));
    top->addWidget(btnDeleteAll = button(this, QStringLiteral("全部删除"), "btnDeleteAll"));
    top->addWidget(btnStaff = button(this, QStringLiteral("员工表"), "btnStaff"));
    top->addWidget(btnWorkKind = button(this, QStringLiteral("工种表"), "btnWorkKind"));
    top->addWidget(btnPrint = button(this, QStringLiteral("打印"), "btnPrint"));
    top->addWidget(btnClose = button(this, QStringLiteral("关闭"), "btnClose"));
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    dbgDept = new QTableView(this);
    dbgDept->setObjectName(QStringLiteral("dbgDept"));
    dbgDept->setModel(qryDept);
    dbgDept->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDept->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgDept->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDept->verticalHeader()->hide();
    dbgDept->setMaximumWidth(200);
    body->addWidget(dbgDept);
    pcSalary = new QTabWidget(this);
    pcSalary->setObjectName(QStringLiteral("pcSalary"));
    body->addWidget(pcSalary, 1);
    root->addLayout(body, 1);

    // One model, three views over it.
    QStringList headers = kTitles;
    // Column 0 holds STFID; every grid hides it, and cellEdited, deleteRow and the price
    // carry-over read the worker from it.
    headers.prepend(QStringLiteral("STFID"));
    m_rows->setHorizontalHeaderLabels(headers);
    // All three tabs show the same model, so an edit made in one grid appears in the others
    // without a reload.
    for (const QString &tab : {QStringLiteral("计件工资项目"), QStringLiteral("计分工资项目"), QStringLiteral("全部项目")}) {
        auto *page = new QWidget(pcSalary);
        auto *l = new QVBoxLayout(page);
        auto *g = new QTableView(page);
        // grids.size() is 0, 1 and 2 as the pages are built, so the grids are named dbgSalary1 to
        // dbgSalary3 and the index also picks which columns each page hides.
        g->setObjectName(QStringLiteral("dbgSalary%1").arg(grids.size() + 1));
        g->setModel(m_rows);
        g->setColumnHidden(0, true);
        g->verticalHeader()->hide();
        // The dialog filters the grids' key presses so that eventFilter can catch Ctrl-Del.
        g->installEventFilter(this);
        for (int i = 0; i < sheetFields().size(); ++i) {
            const bool piece = i >= kPieceFirst && i <= kPieceLast, points = i >= kPointsFirst && i <= kPointsLast;
            // Page 0 (piece rate) hides fields 10 to 17, page 1 (points) hides fields 3 to 9, and
            // page 2 hides none. For example, field 12, BSCPRICE, is model column 13 and is hidden
            // only on page 0.
            g->setColumnHidden(i + 1, (grids.size() == 0 && points) || (grids.size() == 1 && piece));
            // The name (field 1) gets 70 pixels; every other column gets 56.
            g->setColumnWidth(i + 1, i == 1 ? 70 : 56);
        }
        l->addWidget(g, 1);
        l->addWidget(new QLabel(QStringLiteral("Ctrl-Del:删除记录"), page));
        pcSalary->addTab(page, tab);
        grids << g;
    }

    // m_filling is true while loadRows rebuilds the model, so building the rows is never taken for
    // a typed edit.
    connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_filling)
            Guarded([this, item] { cellEdited(item->row(), item->column()); });
    });
    // Picking a day other than the 1st resets the picker to the 1st, which fires dateChanged
    // again. Only that second call stores m_month and reloads, so one pick causes a single load.
    // For example, picking the 15th sets the 1st and returns.
    connect(dtpSalaryMonth, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // Any day picked stands for its month.
        const QDate first(d.year(), d.month(), 1);
        if (d != first) {
            dtpSalaryMonth->setDate(first);
            return;
        }
        m_month = first;
        Guarded([this] { loadRows(); });
    });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { Guarded([this] { btnGenerateClick(); }); });
    connect(btnDeleteAll, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeleteAllClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { btnPrintClick(); }); });
    connect(btnStaff, &QPushButton::clicked, this, [this] { openDictionary(QStringLiteral("nStaff")); });
    connect(btnWorkKind, &QPushButton::clicked, this, [this] { openDictionary(QStringLiteral("nWorkKind")); });
    // Without the master-data windows (a program that did not hand them in) the buttons do nothing.
    btnStaff->setEnabled(bool(s_dictionaryOpener));
    btnWorkKind->setEnabled(bool(s_dictionaryOpener));
    // Close rejects the dialog; every edit has already been saved as it was typed.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Column 0 of the department list is the ID, which is hidden and read by depId; column 2 is
    // the name that the print subtitle uses.
    Guarded([this] { openModel(qryDept, QStringLiteral("SELECT ID, NUMCODE, NAME FROM DEPT ORDER BY NUMCODE")); });
    qryDept->setHeaderData(1, Qt::Horizontal, QStringLiteral("编码"));
    qryDept->setHeaderData(2, Qt::Horizontal, QStringLiteral("科室名称"));
    dbgDept->setColumnHidden(0, true);
    connect(dbgDept->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { loadRows(); }); });
    if (qryDept->rowCount() > 0)
        dbgDept->selectRow(0);
    // The month starts at the 1st of the server's current month. m_month is set and the sheet is
    // loaded directly, so the sheet loads even when setDate fires no dateChanged because the
    // picker already held that date.
    const QDate today = DM().context().ServerNow().date();
    dtpSalaryMonth->setDate(QDate(today.year(), today.month(), 1));
    m_month = dtpSalaryMonth->date();
    Guarded([this] { loadRows(); });
    setMinimumSize(1100, 600); // the sheet's columns need the room; fits 1366 x 768
}

TfrmBillSalary::~TfrmBillSalary() = default;

// Empty until setDictionaryOpener is called; the staff and work-kind buttons are enabled only if
// an opener was set when the dialog was built.
TfrmBillSalary::DictionaryOpener TfrmBillSalary::s_dictionaryOpener;

void TfrmBillSalary::setDictionaryOpener(DictionaryOpener opener)
{
    s_dictionaryOpener = std::move(opener);
}

void TfrmBillSalary::openDictionary(const QString &item)
{
    // Without an opener this does nothing.
    if (!s_dictionaryOpener)
        return;
    s_dictionaryOpener(item, this);
    // Names and work kinds may have been changed there; the sheet shows them.
    Guarded([this] { loadRows(); });
}

// With no current department row this returns 0, which the sheet query and every store call then
// receive as the department.
int TfrmBillSalary::depId() const
{
    const int row = dbgDept->currentIndex().row();
    return row < 0 ? 0 : qryDept->record(row).value(0).toInt();
}

// Rebuilds the whole model from the store's sheet query for the current department and month. Each
// row is STFID followed by one item per sheet field, and an item is editable only when
// SalaryStore::enteredColumns lists its field.
void TfrmBillSalary::loadRows()
{
    m_filling = true;
    m_rows->removeRows(0, m_rows->rowCount());
    QSqlQueryModel q;
    // The query is bound with DEPID from the current department row and SALARYMONTH from
    // SalaryStore::monthOf(m_month), converted by Dialect::bindDate.
    openModel(&q, SalaryStore::sheetSql(),
              {{QStringLiteral("DEPID"), depId()}, {QStringLiteral("SALARYMONTH"), Dialect::bindDate(SalaryStore::monthOf(m_month))}});
    const QStringList &typed = SalaryStore::enteredColumns();
    for (int r = 0; r < q.rowCount(); ++r) {
        const QSqlRecord rec = q.record(r);
        QList<QStandardItem *> items{new QStandardItem(rec.value(QStringLiteral("STFID")).toString())};
        for (const QString &f : sheetFields()) {
            const QVariant v = rec.value(f);
            // Null values become empty text and other values are trimmed, so an empty cell means
            // no value; cellEdited relies on this to find empty price cells.
            auto *item = new QStandardItem(v.isNull() ? QString() : v.toString().trimmed());
            item->setEditable(typed.contains(f));
            // Amounts are derived: shaded and never typed.
            if (f.contains(QLatin1String("AMT")) || f == QLatin1String("DDDEPOSIT"))
                item->setBackground(QColor(0xEE, 0xEE, 0xDD));
            items << item;
        }
        m_rows->appendRow(items);
    }
    // m_filling is cleared only after every row is in; the label then shows how many workers the
    // month has.
    m_filling = false;
    lbStfCnt->setText(QStringLiteral("本月发工资人数：") + QString::number(m_rows->rowCount()));
}

// Saves one typed cell for the row's worker, together with any remembered prices, through
// SalaryStore::save with the deposit rate. It then reloads, so the derived amounts, or the stored
// value if the save was refused, replace what was typed.
void TfrmBillSalary::cellEdited(int row, int column)
{
    static const QStringList prices = {QStringLiteral("JOBPRICE200"), QStringLiteral("JOBPRICE300"), QStringLiteral("BSCPRICE"),
                                       QStringLiteral("OTPRICE")};
    // Reads a field's cell by name, shifted by one to skip the STFID column.
    auto text = [this](int r, const QString &f) { return m_rows->item(r, int(sheetFields().indexOf(f)) + 1)->text(); };
    const QString field = sheetFields().value(column - 1);
    const int stfId = m_rows->item(row, 0)->text().toInt();
    // For example, after 2.5 is typed as JOBPRICE200 in worker 7's row, typing JOBQTY200 in worker
    // 9's row with an empty JOBPRICE200 saves 2.5 there too. Zero prices, prices the row already
    // has, and the field being typed are not carried.
    QVariantMap typed{{field, m_rows->item(row, column)->text()}};
    // Prices typed once carry down the sheet: the first value typed into another row
    // brings the remembered prices into its empty price cells.
    if (stfId != m_priceStfId)
        for (const QString &p : prices)
            if (p != field && text(row, p).isEmpty() && m_prices.value(p).toDouble() != 0)
                typed.insert(p, m_prices.value(p));
    // The typed value and the carried prices go in one save; on refusal the store's message is
    // shown, and the reload below puts the stored values back.
    const Outcome out = SalaryStore(DM().context()).save(depId(), m_month, stfId, typed, speDpsPct->value());
    if (!out.ok)
        MsgBox(out.kind, out.refusal);
    loadRows();
    // After a price edit is saved, the worker's row is found again by STFID, because the reload
    // rebuilt every row. Its four prices, as stored, become the remembered ones. m_priceStfId then
    // stops edits in that same row from pulling the prices back in.
    if (out.ok && prices.contains(field)) {
        for (int r = 0; r < m_rows->rowCount(); ++r)
            if (m_rows->item(r, 0)->text().toInt() == stfId)
                for (const QString &p : prices)
                    m_prices.insert(p, text(r, p));
        m_priceStfId = stfId;
    }
}

// Asks the store to create the department's rows for the month, reloads the sheet, and shows the
// store's notice when there is one.
void TfrmBillSalary::btnGenerateClick()
{
    const Outcome out = SalaryStore(DM().context()).generate(depId(), m_month);
    loadRows();
    if (!out.notice.isEmpty())
        MsgBox(mbInformation, out.notice);
}

void TfrmBillSalary::btnDeleteAllClick()
{
    // Only an OK answer deletes; the removal covers every worker of this department in this month.
    if (MsgBox(mbOkCancel, QStringLiteral("真的要删除这个科室的本月员工的工资数据吗？删除后将不可恢复！")) != mrOk)
        return;
    SalaryStore(DM().context()).removeAll(depId(), m_month);
    loadRows();
}

void TfrmBillSalary::deleteRow(int row)
{
    // A grid with no current cell gives row -1, and this returns at once without asking.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    if (MsgBox(mbOkCancel, QStringLiteral("删除当前记录吗？")) != mrOk)
        return;
    // The row is removed by its worker's STFID, read from hidden column 0.
    SalaryStore(DM().context()).removeRow(depId(), m_month, m_rows->item(row, 0)->text().toInt());
    loadRows();
}

// Describes each field to RowList. The first three fields and Sign are text; the others are
// numeric with format 0.##. Fields containing AMT, or starting with IN or DD, are summed with
// TagSum. For example, JOBPRICE200 is numeric but not summed, while INOVER is summed.
void TfrmBillSalary::btnPrintClick()
{
    RowList rows;
    for (int i = 0; i < sheetFields().size(); ++i) {
        const QString &f = sheetFields().at(i);
        const bool text = i < 3 || f == QLatin1String("Sign");
        const bool amount = f.contains(QLatin1String("AMT")) || f.startsWith(QLatin1String("IN")) ||
                            f.startsWith(QLatin1String("DD"));
        // The name field is 8 wide and the others 6; the caption loses its line break, so
        // 计件数\n20*30 prints as 计件数20*30.
        rows.addField(f, QString(kTitles.at(i)).replace(u'\n', QString()), i == 1 ? 8 : 6, !text, amount ? TagSum : 0,
                      text ? QString() : QStringLiteral("0.##"));
    }
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        QVariantList values;
        for (int i = 0; i < sheetFields().size(); ++i) {
            const QString t = m_rows->item(r, i + 1)->text();
            // Text fields and empty cells stay strings and the rest become doubles, so an empty
            // cell is not turned into 0.
            values << (i < 3 || t.isEmpty() ? QVariant(t) : QVariant(t.toDouble()));
        }
        rows.addRow(values);
    }
    auto *book = new TprnBillSalary(this);
    const QString tab = pcSalary->tabText(pcSalary->currentIndex());
    book->SheetTitle = DM().Company.ComName + QStringLiteral("工人工资结算凭证--") + tab;
    book->SubTitle = QStringLiteral("科室班组:") + qryDept->record(dbgDept->currentIndex().row()).value(2).toString().trimmed() +
                     QStringLiteral("    工资月份:") + dtpSalaryMonth->text();
    // Rows points at the local RowList; exec below returns before that list goes out of scope.
    book->Rows = &rows;
    book->show();
    book->FillSheet();
    // The title and the department line sit in the template's first two rows.
    book->sheet()->setText(1, 2, book->SheetTitle);
    book->sheet()->setText(2, 2, book->SubTitle);
    book->view()->sheetChanged();
    // The printout hides the same column group that the current tab hides; the third tab prints
    // every column.
    if (pcSalary->currentIndex() == 0)
        book->hideColumns(TprnBillSalary::PointsFirst, TprnBillSalary::PointsLast);
    else if (pcSalary->currentIndex() == 1)
        book->hideColumns(TprnBillSalary::PieceRateFirst, TprnBillSalary::PieceRateLast);
    book->exec();
}

// Ctrl+Delete in any of the three grids deletes that grid's current row and is consumed; every
// other event goes on to the base class.
bool TfrmBillSalary::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            if (auto *g = qobject_cast<QTableView *>(watched)) {
                Guarded([this, g] { deleteRow(g->currentIndex().row()); });
                return true;
            }
        }
    }
    return TfrmPrtDialog::eventFilter(watched, event);
}
