/*
 * Lists the stocktaking bills whose dates fall between two picked dates, and opens the chosen one
 * in the stocktaking window. The constructor builds the date bar, the read-only single-row grid
 * and its BillQryModel, and sets a default period. btnQryClick is the single query path. The first
 * show, the query button and a return to the front (through refreshFromStore) all reach it. Each
 * run reopens the model, shows only the columns in kResult and puts the selection back on the bill
 * that was current. A double click or Enter on the grid goes through openCurrent to
 * ShowStocktakingBill.
 */
#include "frmBillQryBal.h"

#include "BillQryModel.h"
#include "DataModule.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Guard.h"
#include "MdiHost.h"
#include "StocktakeQueries.h"
#include "StocktakeStore.h"
#include "frmBillBal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One visible result column: the query field it shows and the header title it is given.
struct ResultColumn {
    const char *field;
    const char *title;
    BillQryModel::Kind kind;
};
// Entries are laid out left to right in this order. A field the query does not return is skipped
// and takes no position.
const ResultColumn kResult[] = {
    {"BILLNO", "单号", BillQryModel::Kind::Plain},       {"BILLDATE", "制单日期", BillQryModel::Kind::Date},
    {"STORENM", "仓库", BillQryModel::Kind::Plain},      {"BILLERNM", "制单人", BillQryModel::Kind::Plain},
    {"CFMDATE", "确认日期", BillQryModel::Kind::Date},   {"CFMERNM", "确认人", BillQryModel::Kind::Plain},
    {"BillStateNm", "单据状态", BillQryModel::Kind::Plain}, {"BILLPRODNO", "盈亏单好", BillQryModel::Kind::Plain},
    {"DSPT", "描述", BillQryModel::Kind::Plain},
};

} // namespace

TfrmBillQryBal *TfrmBillQryBal::open()
{
    return MdiHost::open<TfrmBillQryBal>(QStringLiteral("frmBillQryBal"), [] { return new TfrmBillQryBal; });
}

TfrmBillQryBal::TfrmBillQryBal(QWidget *parent) : TfrmPrtMDIChild(QStringLiteral("frmBillQryBal"), parent)
{
    setWindowTitle(QStringLiteral("盘点单查询"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    auto *title = new QLabel(QStringLiteral("盘 点 单 查 询"), this);
    title->setObjectName(QStringLiteral("lbFormTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.8);
    tf.setBold(true);
    title->setFont(tf);
    root->addWidget(title);

    auto *bar = new QHBoxLayout;
    dtpFrom = new DatePicker(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new DatePicker(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    btnQry = new QPushButton(QStringLiteral(" 查   询"), this);
    btnQry->setObjectName(QStringLiteral("btnQry"));
    SpeedButton1 = new QPushButton(QStringLiteral(" 关   闭"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    auto *lbFrom = new QLabel(QStringLiteral("单据日期："), this);
    lbFrom->setBuddy(dtpFrom);
    auto *lbTo = new QLabel(QStringLiteral("至"), this);
    lbTo->setBuddy(dtpTo);
    bar->addWidget(lbFrom);
    bar->addWidget(dtpFrom);
    bar->addWidget(lbTo);
    bar->addWidget(dtpTo);
    bar->addSpacing(12);
    bar->addWidget(btnQry);
    bar->addWidget(SpeedButton1);
    bar->addStretch(1);
    root->addLayout(bar);

    auto *box = new QGroupBox(QStringLiteral("盘点单查询结果："), this);
    box->setObjectName(QStringLiteral("gbResult"));
    auto *bl = new QVBoxLayout(box);
    dbgResult = new FooterGrid(box);
    dbgResult->setObjectName(QStringLiteral("dbgResult"));
    dbgResult->setFooterVisible(false);
    dbgResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgResult->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgResult->verticalHeader()->hide();
    qryResult = new BillQryModel(this);
    qryResult->setColumnKind(QStringLiteral("BILLDATE"), BillQryModel::Kind::Date);
    qryResult->setColumnKind(QStringLiteral("CFMDATE"), BillQryModel::Kind::Date);
    // A row whose BILLSTATE is not StocktakeStore::Open gets blue as the first colour of the pair.
    // An invalid QColor leaves the grid's default colour.
    qryResult->setRowColours([this](int row) {
        const bool open = qryResult->value(row, QStringLiteral("BILLSTATE")).toInt() == StocktakeStore::Open;
        return QPair<QColor, QColor>{open ? QColor() : QColor(Qt::blue), QColor()};
    });
    dbgResult->setModel(qryResult);
    // The filter lets eventFilter catch Enter and Return on the grid before the grid handles them.
    dbgResult->installEventFilter(this);
    bl->addWidget(dbgResult);
    root->addWidget(box, 1);

    // From the 26th of the month 60 days back to the 25th two months on.
    const QDate back = QDate::currentDate().addDays(-60);
    // Day 26 exists in every month, so this date is always valid. Adding two months keeps the
    // 26th, and one day less gives the 25th. For example, if 60 days back falls in month 3, the
    // period runs from the 26th of month 3 to the 25th of month 5.
    const QDate from(back.year(), back.month(), 26);
    dtpFrom->setDate(from);
    dtpTo->setDate(from.addMonths(2).addDays(-1));

    connect(btnQry, &QPushButton::clicked, this, [this] { Guarded([this] { btnQryClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the form sits in a QMdiSubWindow, and closing that closes the frame
        // as well as the form. A free-standing form closes itself.
        if (auto *sub = qobject_cast<QWidget *>(parentWidget()); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });
    connect(dbgResult, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { openCurrent(); }); });
    // After the first show, the list is read again through refreshFromStore whenever the window
    // comes to the front.
    offerRefreshOnFront(true);
}

void TfrmBillQryBal::showEvent(QShowEvent *event)
{
    TfrmPrtMDIChild::showEvent(event);
    // The first show runs the query once, so the window opens already filled. Later shows leave
    // the current list alone.
    if (!m_shownOnce) {
        m_shownOnce = true;
        Guarded([this] { btnQryClick(); });
    }
}

void TfrmBillQryBal::btnQryClick()
{
    // A date still being typed must be accepted first. If either picker refuses its text, nothing
    // is queried.
    if (!dtpFrom->commitTyped() || !dtpTo->commitTyped())
        return;
    // The bill number of the current row is kept so the same bill can be selected again after the
    // reload. It is left empty when the model is not yet open or no row is current.
    const QString keep = qryResult->isOpen() && dbgResult->currentIndex().isValid()
                             ? qryResult->value(dbgResult->currentIndex().row(), QStringLiteral("BILLNO")).toString()
                             : QString();
    // DTO is midnight at the start of the day after the To date, so the upper bound lies past
    // every time on the To day itself.
    qryResult->open(DM().dbMain(), StocktakeQueries::listSql(),
                    {{QStringLiteral("DFROM"), Dialect::bindDate(QDateTime(dtpFrom->date(), QTime(0, 0)))},
                     {QStringLiteral("DTO"), Dialect::bindDate(QDateTime(dtpTo->date().addDays(1), QTime(0, 0)))}});
    qryResult->fetchAll();
    // Every column the query returns is hidden first. Only the kResult fields are shown again
    // below, so extra fields in the SQL stay out of view.
    const int n = qryResult->columnCount();
    for (int c = 0; c < n; ++c)
        dbgResult->setColumnHidden(c, true);
    QHeaderView *h = dbgResult->horizontalHeader();
    int visual = 0;
    for (const ResultColumn &rc : kResult) {
        const int c = qryResult->fieldIndex(QString::fromLatin1(rc.field));
        if (c < 0)
            continue;
        qryResult->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(rc.title));
        dbgResult->setColumnHidden(c, false);
        // Each found field is moved to the next free visual position, so the shown columns follow
        // kResult order whatever their order in the SQL.
        h->moveSection(h->visualIndex(c), visual++);
    }
    dbgResult->setColumnWidth(qryResult->fieldIndex(QStringLiteral("DSPT")), 260);
    // The last row whose BILLNO equals the kept number wins. If no row matches, the first row is
    // chosen.
    int row = 0;
    for (int r = 0; r < qryResult->rowCount(); ++r)
        if (qryResult->value(r, QStringLiteral("BILLNO")).toString() == keep)
            row = r;
    // An empty result leaves no current index, so openCurrent then does nothing.
    if (qryResult->rowCount() > 0)
        dbgResult->setCurrentIndex(qryResult->index(row, qryResult->fieldIndex(QStringLiteral("BILLNO"))));
}

void TfrmBillQryBal::openCurrent()
{
    const QModelIndex at = dbgResult->currentIndex();
    if (!at.isValid())
        return;
    // The bill number is trimmed before the stocktaking window looks it up.
    ShowStocktakingBill(qryResult->value(at.row(), QStringLiteral("BILLNO")).toString().trimmed());
}

bool TfrmBillQryBal::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter on the grid opens the current bill, and the event is consumed so the grid
    // does not act on it as well. Any other event goes on to the base class.
    if (watched == dbgResult && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { openCurrent(); });
            return true;
        }
    }
    return TfrmPrtMDIChild::eventFilter(watched, event);
}
