// The report centre as the operator uses it: opened from "报表统计", a report chosen by a
// click (parameters prepared) or run by a double click, the checks with their messages,
// and each output: the print preview of a layout, the viewer with its lines.
#include "Fixture.h"
#include "PdfText.h"
#include "Screenshot.h"
#include "WindowDriver.h"

#include "AppOpeners.h"
#include "DatePicker.h"
#include "DbError.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "dmReport.h"
#include "frmF1Book.h"
#include "frmMain.h"
#include "frmReport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

namespace {

// Acts on the next modal window of type T once it is up (a report computes before its
// output shows), then lets the caller go on.
template <typename T>
void onModal(QObject *owner, std::function<void(T *)> act, bool *seen)
{
    // Parented to the owner, so a timer still polling when no window ever appears is destroyed
    // with the test object; it checks every 20 ms.
    auto *poll = new QTimer(owner);
    poll->setInterval(20);
    // qobject_cast yields null while no modal widget is up or the modal one is of another type, so
    // polling simply goes on until a T appears.
    QObject::connect(poll, &QTimer::timeout, owner, [poll, act, seen] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may pump events itself (processEvents) and a
            // further tick would then act on the same window twice.
            poll->stop();
            poll->deleteLater();
            *seen = true;
            act(w);
            // Closing the modal window ends its own event loop, so the code that opened it (a
            // click on btnGo, a double click) can return.
            w->close();
        }
    });
    poll->start();
}

} // namespace

// Drives TfrmReport on a Stock fixture with role string "BC"; init and cleanup give every test a
// fresh fixture, and open() keeps the window in w.
class TestReportWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuOpensTheCentreOnce();
    void choosingPreparesParameters();
    void warehouseBoxOnlyChecksReportsThatFilterByIt();
    void refusals_data();
    void refusals();
    void dayReportPreviewSavesXlsxAndPdf();
    void stocktakingInTheViewer();
    void ledgerInTheViewer();
    void progressAfterHalfASecond();

private:
    TfrmReport *open();
    void choose(const QString &caption);
    std::unique_ptr<Fixture> f;
    std::unique_ptr<TfrmReport> w;
    QTemporaryDir dir;
};

void TestReportWindow::init()
{
    f = std::make_unique<Fixture>(DataSet::Stock, QStringLiteral("BC"));
    // The fixed clock makes every default date below follow from 10 March 2025: the day report's
    // date, February for a month report, and the ledger's period.
    f->dm.setClock([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 0)); });
    f->run(QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')"));
    // An inbound bill dated 10 February, before the day report's date, so its lines count as
    // opening stock on 10 March.
    f->run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID) VALUES ('1001', :D, 1, 10, 1, 1)"),
           {{":D", Dialect::bindDate(TestBills::at("2025-02-10 08:00:00"))}});
    f->line("TBILLINC", "1001", 1, 7, 10, "A", "1", 100);
    f->line("TBILLINC", "1001", 2, 7, 20, "A", "1", 4);
    // The outbound bill falls on the clock's own day, 10 March, so it is the day's movement in the
    // day report and the ledger.
    f->run(QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('2001', :D, 1, 10, 1)"),
           {{":D", Dialect::bindDate(TestBills::at("2025-03-10 09:00:00"))}});
    f->line("BILLPRODOUTC", "2001", 1, 7, 10, "A", "1", 30);
}

void TestReportWindow::cleanup()
{
    // The window is released before the fixture, the reverse of the order in which they were made.
    w.reset();
    f.reset();
}

TfrmReport *TestReportWindow::open()
{
    // The window stays owned by w, so cleanup destroys it even when a check fails midway.
    w = shown(std::make_unique<TfrmReport>());
    return w.get();
}

void TestReportWindow::choose(const QString &caption)
{
    // The list is searched by its exact caption; an unknown caption stops the helper with the
    // caption as the failure text.
    const auto items = w->lstReport->findItems(caption, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(caption));
    const QRect r = w->lstReport->visualItemRect(items.first());
    // A real click on the item's centre rather than setCurrentRow, so the window's own handler
    // that prepares the parameters runs.
    QTest::mouseClick(w->lstReport->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->currentTitle(), caption);
}

void TestReportWindow::menuOpensTheCentreOnce()
{
    TfrmMain main;
    WireOpeners(main);
    main.resize(1366, 768);
    main.show();
    // Opening the same menu item a second time must bring back the one centre rather than create
    // another child of type TfrmReport.
    main.openItem(QStringLiteral("nReport"));
    auto centres = main.findChildren<TfrmReport *>();
    QCOMPARE(centres.size(), 1);
    TfrmReport *c = centres.first();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    QCOMPARE(c->windowTitle(), QStringLiteral("报表查询"));
    // Lowered first, so the second open has to bring the existing window back and leave it
    // visible.
    c->lower();
    main.openItem(QStringLiteral("nReport"));
    QCOMPARE(main.findChildren<TfrmReport *>().size(), 1);
    QVERIFY(c->isVisible());
    // Fits the smallest screen the shops use.
    QVERIFY(c->frameGeometry().width() <= 1366 && c->frameGeometry().height() <= 768);
    // Row 1 is selected only so the screenshot shows a chosen report.
    c->lstReport->setCurrentRow(1);
    SaveScreenshot(c, QStringLiteral("report-centre"));
    c->close();
}

void TestReportWindow::choosingPreparesParameters()
{
    open();
    choose("产品库存日报表");
    // The day report takes one date, the end date, and that date defaults to the clock's day.
    QVERIFY(!w->chkDate->isChecked() && !w->chkDate->isEnabled());
    QVERIFY(!w->dtpFrom->isEnabled());
    QVERIFY(w->dtpTo->isEnabled());
    QCOMPARE(w->dtpTo->date(), QDate(2025, 3, 10));
    QVERIFY(w->chkStore->isEnabled());

    // On 10 March a month report selects February.
    choose("产品库存月报表");
    QVERIFY(w->chkDate->isChecked() && !w->chkDate->isEnabled());
    QVERIFY(w->dtpFrom->isEnabled() && w->dtpTo->isEnabled());
    QCOMPARE(w->dtpFrom->date(), QDate(2025, 2, 1));
    QCOMPARE(w->dtpTo->date(), QDate(2025, 2, 28));

    choose("库存产品进出存流水帐");
    // From 10 March the ledger's default period is 26 January to 25 February, one month ending on
    // the 25th of the month before.
    QCOMPARE(w->dtpFrom->date(), QDate(2025, 1, 26));
    QCOMPARE(w->dtpTo->date(), QDate(2025, 2, 25));
    QVERIFY(w->chkProd->isChecked() && !w->chkProd->isEnabled());
    QVERIFY(w->lcProd->isEnabled());
    // The ledger needs a product, so its box is ticked, locked, and takes the focus.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->lcProd));
    // The ledger has no warehouse filter.
    QVERIFY(!w->chkStore->isEnabled() && !w->lcStore->isEnabled());
    choose("产品库存汇总月报表");
    // Choosing a report without a product filter clears and disables the box the ledger had forced
    // on.
    QVERIFY(!w->chkProd->isChecked() && !w->lcProd->isEnabled());
}

void TestReportWindow::warehouseBoxOnlyChecksReportsThatFilterByIt()
{
    open();
    choose("产品库存日报表");
    QTest::mouseClick(w->chkStore, Qt::LeftButton);
    QVERIFY(w->chkStore->isChecked() && w->lcStore->isEnabled());
    // The tick stays for the next report; the ledger does not filter by warehouse, so an
    // empty warehouse does not refuse it.
    choose("库存产品进出存流水帐");
    QVERIFY(w->chkStore->isChecked());
    // A product is picked so the ledger passes its own product check and only the warehouse rule
    // is under test.
    pick(w->lcProd, 7);
    bool seen = false;
    // Nothing has to be done in the viewer; seen records that it opened, and onModal closes it.
    onModal<TfrmF1Book>(this, [](TfrmF1Book *) {}, &seen);
    click(w.get(), "btnGo");
    // If the viewer never appears, the last message shown is printed as the reason.
    QTRY_VERIFY2(seen, qPrintable(f->spy->lastText()));
    for (const auto &m : f->spy->messages)
        QVERIFY2(m.text != QStringLiteral("请选择正确的仓库！"), qPrintable(m.text));

    choose("产品库存月报表");
    QVERIFY(w->chkStore->isChecked() && w->lcStore->isEnabled());
    // The month report does filter by warehouse, so the tick with no warehouse chosen is refused
    // here, with an error box and the focus on the warehouse box.
    click(w.get(), "btnGo");
    QCOMPARE(f->spy->lastText(), QStringLiteral("请选择正确的仓库！"));
    QCOMPARE(f->spy->messages.last().kind, int(mbError));
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->lcStore));
}

void TestReportWindow::refusals_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    // Each row sets staff 1's role string: stock reports refuse without C, the ledger refuses
    // without B, and with B it still needs a product.
    QTest::newRow("stock report without C") << "B" << "产品库存日报表" << "你没有权限！";
    QTest::newRow("ledger without B") << "C" << "库存产品进出存流水帐" << "你没有权限！";
    QTest::newRow("ledger without a product") << "B" << "库存产品进出存流水帐" << "请选择要查询的物料。";
}

void TestReportWindow::refusals()
{
    QFETCH(QString, roles);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    // The role is changed before the window opens.
    f->run(QStringLiteral("UPDATE STAFF SET ROLE = :R WHERE ID = 1"), {{":R", roles}});
    open();
    choose(caption);
    // btnGoClick returns false on refusal, and no modal window may be left open afterwards.
    QVERIFY(!w->btnGoClick());
    QCOMPARE(f->spy->lastText(), message);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReportWindow::dayReportPreviewSavesXlsxAndPdf()
{
    open();
    const auto items = w->lstReport->findItems("产品库存日报表", Qt::MatchExactly);
    const QString pdf = dir.filePath("day.pdf"), xlsx = dir.filePath("day.xlsx");
    QString title;
    int pages = 0;
    bool seen = false;
    // Everything is read and both files are saved inside act, because the preview is closed as
    // soon as act returns.
    onModal<ReportPreview>(this, [&](ReportPreview *p) {
        title = p->windowTitle();
        pages = p->pageCount();
        p->showNormal();
        p->resize(1366, 768);
        QApplication::processEvents();
        SaveScreenshot(p, QStringLiteral("report-preview-day"));
        p->saveToFile(pdf);
        p->saveToFile(xlsx);
    }, &seen);
    // A double click runs the report at once (its first press selects it).
    const QPoint at = w->lstReport->visualItemRect(items.first()).center();
    QTest::mouseClick(w->lstReport->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->lstReport->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(seen);
    // The report date in the title comes from the fixed clock.
    QCOMPARE(title, QStringLiteral("产品库存日报表(2025-03-10)"));
    QCOMPARE(pages, 1);
    // The success message checked is the one left by the second save, the xlsx.
    QCOMPARE(f->spy->lastText(), QStringLiteral("文件已成功保存。"));
    QVERIFY(QFileInfo(xlsx).size() > 0);
    // Opening 100 and 4, 30 out on the day: closing 70 and 4.
    const QString text = PdfText::text(pdf, 0, 0, true).simplified();
    QVERIFY2(text.contains(QStringLiteral("报表日期:2025-03-10")), qPrintable(text));
    // Three grade columns and their total, opening first, then closing.
    QVERIFY2(text.contains(QStringLiteral("A 1 100 4 0 104 70 4 0 74")), qPrintable(text));
}

void TestReportWindow::stocktakingInTheViewer()
{
    open();
    choose("产品仓盘存表");
    TfrmF1Book *viewer = nullptr;
    F1BookInputs in;
    bool seen = false;
    onModal<TfrmF1Book>(this, [&](TfrmF1Book *v) {
        // The sheet is filled explicitly before its cells are read; assigning *v to in copies only
        // the F1BookInputs part of the viewer.
        v->FillSheet();
        in = *v;
        viewer = v;
        v->showNormal();
        v->resize(1366, 768);
        QApplication::processEvents();
        SaveScreenshot(v, QStringLiteral("report-stocktaking"));
        QCOMPARE(v->sheet()->text(v->fillResult().firstDataRow, 2), QStringLiteral("P7"));
        // Column 14 of the totals row is the stock value: 100 × 50 + 4 × 40 = 5160.
        QCOMPARE(v->sheet()->number(v->fillResult().totalsRow, 14), 100 * 50.0 + 4 * 40.0);
    }, &seen);
    click(w.get(), "btnGo");
    QTRY_VERIFY(seen);
    QCOMPARE(in.SheetTitle, QStringLiteral("产品仓盘存表"));
    QCOMPARE(in.SubTitle, QStringLiteral("库存日期：2025-03-10　　　　　　　　单位：箱"));
    QCOMPARE(in.BottomLine, QStringLiteral("制表人：仓管员"));
    Q_UNUSED(viewer);
}

void TestReportWindow::ledgerInTheViewer()
{
    open();
    choose("库存产品进出存流水帐");
    // The dates are set after choose, since choosing the ledger resets them to its default period.
    w->dtpFrom->setDate(QDate(2025, 3, 1));
    w->dtpTo->setDate(QDate(2025, 3, 10));
    pick(w->lcProd, 7);
    F1BookInputs in;
    bool zeros = true;
    int rows = 0;
    bool seen = false;
    onModal<TfrmF1Book>(this, [&](TfrmF1Book *v) {
        in = *v;
        zeros = v->sheet()->showZeroValues;
        rows = v->Rows->rowCount();
    }, &seen);
    click(w.get(), "btnGo");
    QTRY_VERIFY(seen);
    QCOMPARE(in.SubTitle, QStringLiteral("统计日期：2025-03-01--2025-03-10"));
    QCOMPARE(in.SubTitle2, QStringLiteral("统计产品：P7  釉面砖P7  600x600   单位：箱"));
    QCOMPARE(in.BottomLine, QStringLiteral("制表人：仓管员"));
    // The ledger sheet is set to hide zero values.
    QVERIFY(!zeros);
    QCOMPARE(rows, 2); // the opening and the outbound bill of the 10th
    // The data module's query holds the same two rows as the viewer's row list.
    QCOMPARE(w->dmReport()->qryProdStkDtl->rowCount(), 2);
}

void TestReportWindow::progressAfterHalfASecond()
{
    TdmReport dm;
    ReportEntry slow;
    slow.caption = QStringLiteral("慢报表");
    slow.compute = [](const ReportRequest &r) {
        // 900 ms is more than the half second after which Run shows its progress.
        QThread::msleep(900);
        auto rows = std::make_shared<RowList>();
        rows->addField("N", "N", 4, true);
        rows->addRow({Sql::scalar(r.db, QStringLiteral("SELECT COUNT(*) FROM PRODUCT"))});
        return rows;
    };
    ReportRequest req;
    req.db = f->db.server();
    QWidget owner;
    owner.show();
    // Run computes with the owner widget given, and the owner must be enabled again once it
    // returns.
    const ReportRows rows = dm.Run(slow, req, &owner);
    QVERIFY(dm.progressShown());
    QCOMPARE(rows->value(0, 0).toInt(), 2);
    QVERIFY(owner.isEnabled());

    ReportEntry fast = slow;
    // An entry that returns at once must finish without any progress shown.
    fast.compute = [](const ReportRequest &) { return std::make_shared<RowList>(); };
    dm.Run(fast, req, &owner);
    QVERIFY(!dm.progressShown());

    ReportEntry failing = slow;
    failing.compute = [](const ReportRequest &r) -> ReportRows {
        // The bad column makes the statement fail, and the DbError must propagate out of Run.
        Sql::exec(r.db, QStringLiteral("SELECT NOSUCHCOLUMN FROM PRODUCT"));
        return {};
    };
    QVERIFY_THROWS_EXCEPTION(DbError, dm.Run(failing, req, &owner));
    // No connection whose name starts with "report-" may remain, not even after the failing run.
    for (const QString &name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QStringLiteral("report-")), qPrintable(name));
}

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
