// Lots in the sales and order bill windows, typed as the clerk types a line: the
// proposed lot in the colour and size cells, the drop-down best first, the split offered
// and taken or declined, the marked line and the one question at "完成", the switch; the
// lot report run from the report centre.
#include "BillGrid.h"
#include "DatePicker.h"
#include "HouseStyle.h"
#include "LookupCombo.h"
#include "LookupPopup.h"
#include "Screenshot.h"
#include "frmBillOrder.h"
#include "frmBillSell.h"
#include "frmF1Book.h"
#include "frmReport.h"
#include "Fixture.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Product P002 (by the box), grade 优等品, warehouse 1: lots A/1 40 boxes received 30 days
// ago, B/1 25 boxes 20 days ago, C/2 12 boxes 10 days ago.
struct LotWindow : Fixture {
    std::unique_ptr<SellBillForm> w;

    explicit LotWindow(bool order) : Fixture(DataSet::Sales, QStringLiteral("ABCDE"))
    {
        struct Receipt { const char *no; const char *color; const char *size; double qty; int daysAgo; };
        for (const Receipt &r : {Receipt{"1", "A", "1", 40, 30}, {"2", "B", "1", 25, 20}, {"3", "C", "2", 12, 10}}) {
            run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:N, :D, 1, 20, 1)",
                {{":N", r.no}, {":D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-r.daysAgo))}});
            line("TBILLINC", r.no, 1, 2, 10, r.color, r.size, r.qty);
        }
        if (order)
            w = std::make_unique<TfrmBillOrder>();
        else
            w = std::make_unique<TfrmBillSell>();
        w->resize(1366, 768);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        ::click(w.get(), "btnInsert");
        if (order) {
            typeInto(::child<QLineEdit>(w.get(), "edOrderATM"), "100");
            pick(::child<LookupCombo>(w.get(), "lcStore"), 1); // a new order names no warehouse yet
        }
    }
    BillGrid *grid() const { return w->dbgBill(); }
    BillLines *lines() const { return w->qryChild(); }

    void type(int row, const QString &field, const QString &text) const
    {
        grid()->goTo(row, field);
        auto *combo = qobject_cast<LookupCombo *>(grid()->openEditor());
        if (!combo) {
            typeCell(grid(), row, field, text);
            return;
        }
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert(text); // Chinese arrives through the input method
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Insert, product, grade, quantity, Enter: what the clerk types.
    int typeLine(const QString &code, const QString &qty) const
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Insert);
        const int row = lines()->rowCount() - 1;
        type(row, "InvNo", code);
        type(row, "ProdClsNm", QStringLiteral("优等品"));
        typeCell(grid(), row, "SHOWQTY", qty);
        QCoreApplication::processEvents(); // the split question waits for the editor
        return row;
    }
    QString lot(int row) const
    {
        return lines()->value(row, "COLORNO").toString() + u'/' + lines()->value(row, "SIZENO").toString();
    }
    QStringList storedLines() const
    {
        QStringList out;
        QSqlQuery q = Sql::exec(db.local(), QStringLiteral("SELECT COLORNO, SIZENO, QTY FROM %1 ORDER BY SNO")
                                                .arg(qobject_cast<TfrmBillOrder *>(w.get()) ? "BILLORDERC" : "BILLSELLC"));
        while (q.next())
            out << QStringLiteral("%1/%2 %3").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                                 QString::number(q.value(2).toDouble()));
        return out;
    }
};

} // namespace

class TestLotsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void proposedLot_data();
    void proposedLot();
    void splitTaken_data();
    void splitTaken();
    void declinedSplitMarkedAndAskedOnce();
    void switchedOff();
    void lotReportInTheCentre();
};

void TestLotsWindow::proposedLot_data()
{
    QTest::addColumn<bool>("order");
    QTest::newRow("sale") << false;
    QTest::newRow("order") << true;
}

void TestLotsWindow::proposedLot()
{
    QFETCH(bool, order);
    LotWindow f(order);
    const int row = f.typeLine("P002", "20");
    QCOMPARE(f.lot(row), QString("B/1"));
    QCOMPARE(f.lines()->index(row, f.lines()->fieldIndex("COLORNO")).data().toString(), QString("B"));
    QVERIFY(f.spy->messages.isEmpty());

    // The colour drop-down lists the lots best first for 20 boxes, with their figures.
    f.grid()->goTo(row, "COLORNO");
    auto *combo = qobject_cast<LookupCombo *>(f.grid()->openEditor());
    QVERIFY(combo);
    QStringList listed;
    for (int r = 0; r < combo->count(); ++r)
        listed << combo->keyOfRow(r).toString() + u' ' + combo->model()->index(r, combo->fieldColumn("SELLABLE")).data().toString()
                      + u' ' + combo->model()->index(r, combo->fieldColumn("FIRSTIN")).data().toString();
    const auto day = [](int ago) { return QDate::currentDate().addDays(-ago).toString(Qt::ISODate); };
    QCOMPARE(listed, QStringList({"B 25 " + day(20), "A 40 " + day(30), "C 12 " + day(10)}));
    // The clerk overrides: picking lot A/1 in the colour drop-down sets its size too.
    pick(combo, "A");
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(f.lot(row), QString("A/1"));
    if (!order) {
        f.grid()->goTo(row, "SIZENO");
        if (auto *size = qobject_cast<LookupCombo *>(f.grid()->openEditor())) {
            size->showPopup();
            QCoreApplication::processEvents();
            SaveScreenshot(size->lookupPopup(), "lots-dropdown");
        }
        SaveScreenshot(f.w.get(), "lots-proposed-line");
        f.grid()->goTo(row, "SHOWQTY");
    }
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.storedLines(), QStringList({"A/1 20"}));
    // What the first line takes of A/1 counts: 20 more empty it rather than B/1.
    QCOMPARE(f.lot(f.typeLine("P002", "20")), QString("A/1"));
}

void TestLotsWindow::splitTaken_data()
{
    proposedLot_data();
}

void TestLotsWindow::splitTaken()
{
    QFETCH(bool, order);
    LotWindow f(order);
    f.spy->answer(mrOk);
    f.typeLine("P002", "50");
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbOkCancel));
    QVERIFY2(f.spy->lastText().startsWith("没有单个批次够 50 箱：最大的批次 A/1（色号/尺码）只有 40 箱。"), qPrintable(f.spy->lastText()));
    QVERIFY(f.spy->lastText().contains("A/1  40 箱\nB/1  10 箱"));
    QCOMPARE(f.storedLines(), QStringList({"A/1 40", "B/1 10"}));
    QCOMPARE(f.lines()->rowCount(), 2);
    if (!order) {
        // The question as the operator sees it.
        QMessageBox box(QMessageBox::Question, QStringLiteral("问题"), f.spy->lastText(), QMessageBox::Ok | QMessageBox::Cancel, f.w.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        SaveScreenshot(&box, "lots-split-question");
        SaveScreenshot(f.w.get(), "lots-split-lines");
    }
    QVERIFY(f.lines()->mark(0).isEmpty() && f.lines()->mark(1).isEmpty());
}

void TestLotsWindow::declinedSplitMarkedAndAskedOnce()
{
    LotWindow f(false);
    f.spy->answer(mrCancel);
    const int row = f.typeLine("P002", "50");
    QCOMPARE(f.spy->messages.size(), 1);
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.storedLines(), QStringList({"/ 50"}));
    QVERIFY(f.lines()->mark(row).contains("没有单个批次够 50 箱"));
    QVERIFY(f.lines()->index(row, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(f.lines()->index(row, 0).data(Qt::ToolTipRole).toString(), f.lines()->mark(row));

    // A second line of 15 is proposed B/1; the clerk overrides with lot C/2 (12 boxes).
    const int second = f.typeLine("P002", "15");
    QCOMPARE(f.lot(second), QString("B/1"));
    QCOMPARE(f.spy->messages.size(), 1);
    f.type(second, "COLORNO", "C");
    QCOMPARE(f.lot(second), QString("C/2"));
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.lines()->mark(second), QString("批次 C/2 可销 12 箱，本单共开 15 箱"));
    SaveScreenshot(f.w.get(), "lots-marked-lines");

    // "完成" asks once for both lines; Cancel keeps the bill in edit.
    f.spy->clear();
    ::click(f.w.get(), "btnOK");
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbOkCancel));
    QVERIFY(f.spy->lastText().contains("第 1 行 P002") && f.spy->lastText().contains("第 2 行 P002"));
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
    f.spy->clear();
    f.spy->answer(mrOk);
    ::click(f.w.get(), "btnOK");
    QCOMPARE(f.spy->messages.size(), 1);
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLC").toInt(), 2);
    // Saved, nothing is marked any more.
    QVERIFY(f.lines()->mark(0).isEmpty());
}

void TestLotsWindow::switchedOff()
{
    LotWindow f(false);
    f.run("UPDATE SYSPARAM SET VALUE1 = '0' WHERE PRMCODE = 'LotAdvice'");
    ::click(f.w.get(), "btnOK"); // the empty bill goes; a new one reads the switch
    ::click(f.w.get(), "btnInsert");
    const int row = f.typeLine("P002", "50");
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.lot(row), QString("/"));
    QVERIFY(f.lines()->mark(row).isEmpty());
    ::click(f.w.get(), "btnOK");
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QVERIFY(f.w->Browsing);
}

void TestLotsWindow::lotReportInTheCentre()
{
    LotWindow f(false);
    f.run("UPDATE SYSPARAM SET VALUE1 = '15' WHERE PRMCODE = 'LotRemnant'");
    auto centre = shown(std::make_unique<TfrmReport>());
    const auto items = centre->lstReport->findItems(QStringLiteral("批次库存表"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(centre->lstReport->viewport(), Qt::LeftButton, {}, centre->lstReport->visualItemRect(items.first()).center());
    QCOMPARE(centre->currentTitle(), QString("批次库存表"));
    // The stock as it stands: no day to choose; a warehouse may be.
    QVERIFY(!centre->dtpFrom->isEnabled() && !centre->dtpTo->isEnabled());
    QVERIFY(centre->chkStore->isEnabled());

    const auto viewers = [] {
        QList<TfrmF1Book *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TfrmF1Book *>(w); v && v->isVisible())
                out << v;
        return out;
    };
    ::click(centre.get(), "btnGo");
    QTRY_COMPARE(viewers().size(), 1);
    TfrmF1Book *viewer = viewers().first();
    QVERIFY(viewer->FillSheet()); // rather than wait for its fill timer
    QCOMPARE(viewer->SheetTitle, QString("批次库存表"));
    QVERIFY(viewer->SubTitle.contains(QStringLiteral("仓库：全部")));
    // Lot C/2 (12 boxes) is the one remnant below the company's 15, shown on its row.
    const Sheet *sheet = viewer->sheet();
    QStringList flagged;
    for (int r = 1; r <= sheet->maxRow(); ++r)
        for (int c = 1; c <= sheet->maxCol(); ++c)
            if (sheet->text(r, c) == QStringLiteral("零头先销"))
                flagged << sheet->text(r, c - 6) + u'/' + sheet->text(r, c - 5);
    QCOMPARE(flagged, QStringList({"C/2"}));
    QCOMPARE(viewer->Rows->fields().last().label, QString("零头(<15箱)"));
    viewer->showNormal(); // shown maximised on the offscreen screen, which is smaller
    viewer->resize(1366, 768);
    QCoreApplication::processEvents();
    SaveScreenshot(viewer, "lots-report");
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
}

QTEST_MAIN(TestLotsWindow)
#include "tst_lotswindow.moc"
