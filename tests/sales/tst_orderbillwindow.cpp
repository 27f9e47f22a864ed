// The order window driven as the clerk uses it, on both engines.
#include "BillGrid.h"
#include "HouseStyle.h"
#include "LookupCombo.h"
#include "Screenshot.h"
#include "frmBillOrder.h"
#include "Fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Opens the order window at 1200×520 for a user with the given role string and waits until it is
// shown; each test then drives it through clicks and keys.
struct OrderWindow : Fixture {
    std::unique_ptr<TfrmBillOrder> w;

    explicit OrderWindow(const QString &role = QStringLiteral("ABCDE")) : Fixture(DataSet::Sales, role)
    {
        w = std::make_unique<TfrmBillOrder>();
        w->resize(1200, 520);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
    }
    // Finds a widget by its object name in the window; the result is null when no widget has that
    // name.
    template <typename T> T *child(const char *name) const { return w->findChild<T *>(QString::fromLatin1(name)); }
    void click(const char *button) const
    {
        // The events are processed after the click, so that work queued by the button's handler is
        // done before the test checks anything.
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    BillGrid *grid() const { return w->dbgBill(); }
    BillLines *lines() const { return w->qryChild(); }
    QString state() const { return child<QLabel>("dbtState")->text(); }
    // Lookup combos get their text inserted whole and confirmed with Return, while plain edits get
    // it as keystrokes; a missing editor fails the test and returns from this helper only.
    void type(int row, const QString &field, const QString &text) const
    {
        grid()->goTo(row, field);
        QWidget *ed = grid()->openEditor();
        QVERIFY2(ed, qPrintable("no editor for " + field));
        if (auto *combo = qobject_cast<LookupCombo *>(ed)) {
            combo->lineEdit()->selectAll();
            combo->lineEdit()->insert(text);
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        } else if (auto *edit = qobject_cast<QLineEdit *>(ed)) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
    }
    void addLine(const QString &code, const QString &qty) const
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Insert);
        const int row = lines()->rowCount() - 1;
        // When the Insert key gives no new row in insert mode, for example because four lines
        // already exist, the line is not typed.
        if (row < 0 || !lines()->isInserting())
            return;
        type(row, "InvNo", code);
        type(row, "SHOWQTY", qty);
        grid()->postLine();
        QCoreApplication::processEvents();
    }
    void typeDeposit(const QString &text) const
    {
        // The old text is selected and deleted first, so the typed deposit replaces it rather than
        // being added to it.
        auto *ed = child<QLineEdit>("edOrderATM");
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Delete);
        QTest::keyClicks(ed, text);
    }
};

} // namespace

class TestOrderBillWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void lineRemarkTakesTenCharacters();
    void newOrderFourLinesAndDeposit();
    void voidAndModifyFromTheWindow();
};

// The cashier 李四 is filled in and no customer is set; four lines are stored locally, and a fifth
// Insert shows an information message and adds no row; saving with no deposit is refused, and
// 499.6 then saves bill 1001 to the server and leaves no header locally.
void TestOrderBillWindow::newOrderFourLinesAndDeposit()
{
    OrderWindow f;
    f.click("btnInsert");
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.child<LookupCombo>("lcAmter")->currentText(), QString("李四"));
    QVERIFY(!f.child<LookupCombo>("lcDep")->keyValue().isValid());
    f.child<LookupCombo>("lcDep")->setKeyValue(2);
    f.child<LookupCombo>("lcStore")->setKeyValue(1);
    for (int i = 0; i < 4; ++i)
        f.addLine("P002", "2");
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLORDERC").toInt(), 4);
    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_Insert);
    QCOMPARE(f.spy->lastText(), QString("一张订货单不能超过4项物品."));
    QCOMPARE(f.spy->messages.last().kind, int(mbInformation));
    QCOMPARE(f.lines()->rowCount(), 4);
    f.spy->clear();

    // No deposit: refused, nothing saved.
    f.click("btnOK");
    QCOMPARE(f.spy->lastText(), QString("没有填写订金！"));
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), 0);
    f.spy->clear();

    f.typeDeposit("499.6");
    SaveScreenshot(f.w.get(), "frmBillOrder");
    f.click("btnOK");
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.child<QLineEdit>("edBillNo")->text(), QString("1001"));
    QCOMPARE(f.state(), QString("状态：浏览态"));
    QCOMPARE(f.server("SELECT ORDERATM FROM BILLORDERP WHERE BILLNO = '1001'").toDouble(), 499.6);
    QCOMPARE(f.server("SELECT CUSID FROM BILLORDERP WHERE BILLNO = '1001'").toInt(), 2);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERC WHERE BILLNO = '1001'").toInt(), 4);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLORDERP").toInt(), 0);
    QCoreApplication::processEvents();
    SaveScreenshot(f.w.get(), "frmBillOrder-saved");
}

// Order 2001 is in state 10 and 2005 in state 20; voiding 2001 with OK answered writes the negated
// copy as 2006, the number after 2005, and the window shows the voided state.
void TestOrderBillWindow::voidAndModifyFromTheWindow()
{
    OrderWindow f;
    f.order(f.db.server(), "2001", 10, 500);
    f.order(f.db.server(), "2005", 20, 100);
    f.w->showBill("2001");
    QCOMPARE(f.state(), QString("状态：浏览态"));
    f.spy->answer(mrOk);
    f.click("btnCancel");
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.state(), QString("状态：已作废"));
    QCOMPARE(f.server("SELECT ORDERATM FROM BILLORDERP WHERE BILLNO = '2006'").toDouble(), -500.0);
    QCOMPARE(f.server("SELECT DSPT FROM BILLORDERP WHERE BILLNO = '2006'").toString().trimmed(),
             QString("此作废单对应原订货单单号：2001"));

    // An order turned into a sale can still be modified; a voided one cannot.
    f.click("btnModify");
    QCOMPARE(f.spy->lastText(), QString("已作废的订货单不允许修改。"));
    f.w->showBill("2005");
    QCOMPARE(f.state(), QString("状态：已开销售单"));
    f.click("btnModify");
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.state(), QString("状态：编辑态"));
}

// Fifteen characters typed into the line remark keep only the first ten, both in the grid's lines
// and in the stored local row.
void TestOrderBillWindow::lineRemarkTakesTenCharacters()
{
    OrderWindow f;
    f.click("btnInsert");
    f.child<LookupCombo>("lcDep")->setKeyValue(2);
    f.child<LookupCombo>("lcStore")->setKeyValue(1);
    f.addLine("P002", "2");
    QCOMPARE(f.lines()->rowCount(), 1);
    f.type(0, "DSPT", "ABCDEFGHIJKLMNO");
    QCOMPARE(f.lines()->value(0, "DSPT").toString().trimmed(), QString("ABCDEFGHIJ"));
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.local("SELECT DSPT FROM BILLORDERC").toString().trimmed(), QString("ABCDEFGHIJ"));
}

QTEST_MAIN(TestOrderBillWindow)
#include "tst_orderbillwindow.moc"
