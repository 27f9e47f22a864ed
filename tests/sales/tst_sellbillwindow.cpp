// The sales bill window driven as the clerk uses it, on both engines.
#include "BillGrid.h"
#include "DatePicker.h"
#include "HelpWindow.h"
#include "HouseStyle.h"
#include "LocalTransfer.h"
#include "LookupCombo.h"
#include "LookupPopup.h"
#include "Screenshot.h"
#include "frmBillSell.h"
#include "Fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>

namespace {

struct SellWindow : Fixture {
    std::unique_ptr<TfrmBillSell> w;

    explicit SellWindow(const QString &role = QStringLiteral("ABCDE")) : Fixture(DataSet::Sales, role)
    {
        w = std::make_unique<TfrmBillSell>();
        w->resize(1200, 560);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
    }
    template <typename T> T *child(const char *name) const { return w->findChild<T *>(QString::fromLatin1(name)); }
    void click(const char *button) const
    {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    BillGrid *grid() const { return w->dbgBill(); }
    BillLines *lines() const { return w->qryChild(); }
    QString state() const { return child<QLabel>("dbtState")->text(); }

    // Types into a cell as the clerk does: the cell's editor, the text, Enter.
    void type(int row, const QString &field, const QString &text) const
    {
        grid()->goTo(row, field);
        QWidget *ed = grid()->openEditor();
        QVERIFY2(ed, qPrintable("no editor for " + field));
        if (auto *combo = qobject_cast<LookupCombo *>(ed)) {
            if (combo->isEditable()) {
                combo->lineEdit()->selectAll();
                // Chinese text arrives through the input method, not as key clicks.
                combo->lineEdit()->insert(text);
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            } else {
                combo->setCurrentIndex(combo->findText(text));
                QTest::keyClick(combo, Qt::Key_Return);
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(ed)) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
    }
    // Insert, the product code, optionally a unit, the quantity; then the line is posted.
    bool addLine(const QString &code, const QString &qty, const QString &unit = {}) const
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Insert);
        const int row = lines()->rowCount() - 1;
        type(row, "InvNo", code);
        if (!unit.isEmpty())
            type(row, "SHOWUNIT", unit);
        type(row, "SHOWQTY", qty);
        const bool posted = grid()->postLine();
        QCoreApplication::processEvents();
        return posted;
    }
    void setDiscount(const QString &factor) const
    {
        if (!child<QCheckBox>("chkDiscount")->isChecked())
            QTest::mouseClick(child<QCheckBox>("chkDiscount"), Qt::LeftButton);
        auto *ed = child<QLineEdit>("edtDiscount");
        ed->selectAll();
        QTest::keyClicks(ed, factor);
        QTest::keyClick(ed, Qt::Key_Tab);
    }
};

} // namespace

class TestSellBillWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void lineRemarkTakesTenCharacters();
    void newBillEnteredLocallyAndSavedToTheServer();
    void unitChangeGivesPiecePrice();
    void discountedBillAndItsNote();
    void refusalsKeepTheBillInEdit_data();
    void refusalsKeepTheBillInEdit();
    void saveWithoutLinesDeletesTheBill();
    void importOrders_data();
    void importOrders();
    void voidAndDeleteOfServerBills();
    void localModeBillUploadedLater();
    void customerLookupFiltersAsTyped();
    void f1OpensTheManualAtThisWindowsPage();
};

// Bill entered on the local database, then saved, which moves it to the server under a new number.
void TestSellBillWindow::newBillEnteredLocallyAndSavedToTheServer()
{
    SellWindow f;
    f.click("btnInsert");
    // Insert starts a new bill in edit state. The bill number field is hidden, customer and
    // warehouse both default to 1, and an unsaved header row in state 0 already exists in the
    // local database.
    QVERIFY(!f.w->Browsing);
    QVERIFY(!f.child<QLineEdit>("edBillNo")->isVisible());
    QCOMPARE(f.child<LookupCombo>("lcDep")->keyValue().toInt(), 1);
    QCOMPARE(f.child<LookupCombo>("lcStore")->keyValue().toInt(), 1);
    QVERIFY(!f.child<QCheckBox>("chkDiscount")->isChecked());
    QVERIFY(!f.child<QCheckBox>("chkIsAcnt")->isChecked());
    QCOMPARE(f.state(), QString("状态：编辑态"));
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 0").toInt(), 1);

    f.child<LookupCombo>("lcDep")->setKeyValue(2);
    // setKeyValue(2) picks customer 2 by key, and the combo then shows that customer's display
    // text.
    QCOMPARE(f.child<LookupCombo>("lcDep")->currentText(), QString("陶然建材　Tel:0757-8888"));
    // The product sold by the piece: its unit and the piece price follow the choice.
    QVERIFY(f.addLine("P001", "7"));
    // P001 switches the line to pieces. The 7 pieces at 2.5 each are stored locally as 1.16667
    // boxes at 15.0 a box, figures consistent with six pieces per box (7/6, 2.5×6). The test
    // expects a bill total of 18.0.
    QCOMPARE(f.lines()->value(0, "SHOWUNIT").toString(), QString("片"));
    QCOMPARE(f.lines()->value(0, "SHOWPRICE").toDouble(), 2.5);
    QCOMPARE(f.local("SELECT QTY FROM BILLSELLC").toDouble(), 1.16667);
    QCOMPARE(f.local("SELECT PRICE FROM BILLSELLC").toDouble(), 15.0);
    QCOMPARE(f.w->BillTotals.Amount, 18.0);
    SaveScreenshot(f.w.get(), "frmBillSell");
    SaveManualPicture(f.w.get(), "frmBillSell");

    // Saving moves the bill to the server as 1001 with customer 2 and the cashier's staff ID, and
    // leaves no header in the local file. The test fails with the last message's text if any
    // message was shown.
    f.click("btnOK");
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.child<QLineEdit>("edBillNo")->text(), QString("1001"));
    QVERIFY(f.child<QLineEdit>("edBillNo")->isVisible());
    QCOMPARE(f.state(), QString("状态：未发货"));
    QCOMPARE(f.server("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1001'").toDouble(), 18.0);
    QCOMPARE(f.server("SELECT CUSID FROM BILLSELLP WHERE BILLNO = '1001'").toInt(), 2);
    QCOMPARE(f.server("SELECT AMTER FROM BILLSELLP WHERE BILLNO = '1001'").toInt(), f.cashier.StfID);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
    // The amount column's footer shows the saved total with two decimals.
    QCOMPARE(f.grid()->footerText(f.grid()->columnOf("Amt")), QString("18.00"));
    QCoreApplication::processEvents();
    SaveScreenshot(f.w.get(), "frmBillSell-saved");
}

void TestSellBillWindow::unitChangeGivesPiecePrice()
{
    SellWindow f;
    f.click("btnInsert");
    f.grid()->setFocus();
    // The line is entered by hand and not posted, so the price of the unposted row can be checked
    // after each cell.
    QTest::keyClick(f.grid(), Qt::Key_Insert);
    f.type(0, "InvNo", "P002");
    QCOMPARE(f.lines()->value(0, "SHOWPRICE").toDouble(), 10.0);
    f.type(0, "SHOWUNIT", "片");
    // P002 costs 10.0 a box. In pieces it becomes 3.333, and choosing 正品 in ProdClsNm then gives
    // 2.667. Both figures are consistent with three pieces per box (10/3, 8/3).
    QCOMPARE(f.lines()->value(0, "SHOWPRICE").toDouble(), 3.333);
    f.type(0, "ProdClsNm", "正品");
    QCOMPARE(f.lines()->value(0, "SHOWPRICE").toDouble(), 2.667);
}

void TestSellBillWindow::discountedBillAndItsNote()
{
    SellWindow f;
    f.dm.LocalMode = true; // kept in the local file, so it can be saved again
    f.click("btnInsert");
    // 100 boxes of P002 at 10.0 make 1000. The factor 0.85 brings the total to 850.
    QVERIFY(f.addLine("P002", "100"));
    f.setDiscount("0.85");
    QCOMPARE(f.w->BillTotals.Amount, 850.0);
    f.click("btnOK");
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QCOMPARE(f.local("SELECT SELLAMT FROM BILLSELLP").toDouble(), 850.0);
    // The test expects the discount note in DSPT only after the bill is modified and saved a
    // second time. The note writes the factor 0.85 as 8.5.
    f.click("btnModify");
    f.click("btnOK");
    QCOMPARE(f.local("SELECT DSPT FROM BILLSELLP").toString().trimmed(), QString("样板单打折，折数为：8.5 折"));
    QCOMPARE(f.child<QLineEdit>("edDspt")->text(), QString("样板单打折，折数为：8.5 折"));
    QVERIFY(f.child<QCheckBox>("chkDiscount")->isChecked());

    // Saved again without the discount.
    f.click("btnModify");
    // Unchecking the discount resets the factor field to 1. The next save clears the note and
    // restores the full 1000.
    QTest::mouseClick(f.child<QCheckBox>("chkDiscount"), Qt::LeftButton);
    QCOMPARE(f.child<QLineEdit>("edtDiscount")->text(), QString("1"));
    f.click("btnOK");
    QCOMPARE(f.local("SELECT DSPT FROM BILLSELLP").toString().trimmed(), QString());
    QCOMPARE(f.local("SELECT DISCONT FROM BILLSELLP").toDouble(), 1.0);
    QCOMPARE(f.local("SELECT SELLAMT FROM BILLSELLP").toDouble(), 1000.0);
}

void TestSellBillWindow::refusalsKeepTheBillInEdit_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("message");
    // P003 and P004 are expected to lack, or to have as zero, the pieces-per-box figure the line
    // needs.
    QTest::newRow("no pieces per box") << "P003" << "" << false << "该货品的片/箱转换量为空，请通知管理员维护好该字段！";
    QTest::newRow("zero pieces per box") << "P004" << "" << false << "该货品的片/箱转换量为零，请通知管理员维护好该字段！";
    QTest::newRow("discount of 0") << "P002" << "0" << false << "折数要大于0且不能大于1（0.7表示7折）！";
    QTest::newRow("dated on the last close") << "P002" << "" << true << "单据日期不能在上次月结日期";
}

void TestSellBillWindow::refusalsKeepTheBillInEdit()
{
    QFETCH(QString, code);
    QFETCH(QString, discount);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    SellWindow f;
    // A last close two minutes ahead puts today's bill date on or before it, so the date check
    // refuses the save.
    if (closed)
        f.dm.LastCloseDate = QDateTime::currentDateTime().addSecs(120);
    f.click("btnInsert");
    // The posting result is not asserted. Only the first message, its kind, the edit state and the
    // empty server are checked.
    f.addLine(code, "1");
    if (!discount.isEmpty())
        f.setDiscount(discount);
    f.click("btnOK");
    QVERIFY(!f.spy->messages.isEmpty());
    // The expected text is matched as a prefix of the first message.
    QVERIFY2(f.spy->messages.first().text.startsWith(message), qPrintable(f.spy->messages.first().text));
    QCOMPARE(f.spy->messages.first().kind, int(mbError));
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

void TestSellBillWindow::saveWithoutLinesDeletesTheBill()
{
    SellWindow f;
    f.click("btnInsert");
    f.click("btnOK");
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

void TestSellBillWindow::importOrders_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("state 10") << 10 << "";
    QTest::newRow("state 20") << 20 << "该订货单据不是“没开销售单”状态，不能进行单据导入!";
    QTest::newRow("state 50") << 50 << "该订货单据不是“没开销售单”状态，不能进行单据导入!";
}

void TestSellBillWindow::importOrders()
{
    QFETCH(int, state);
    QFETCH(QString, message);
    SellWindow f;
    f.order(f.db.server(), "2001", state, 500);
    // The order-number prompt is replaced by a hook that answers 2001 and accepts. The hook is
    // cleared right after the click, so it does not outlive this test.
    TfrmBillSell::setOrderNoAsker([](QWidget *, QString *no) {
        *no = "2001";
        return true;
    });
    f.click("btnFromOrder");
    TfrmBillSell::setOrderNoAsker({});
    if (!message.isEmpty()) {
        QCOMPARE(f.spy->lastText(), message);
        // On refusal the window stays browsing and the order keeps its state.
        QVERIFY(f.w->Browsing);
        QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP").toInt(), state);
        return;
    }
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    // An accepted import opens a new bill in edit state with one line of quantity 2, the order's
    // customer 2 and a note naming the order. It marks the order 20 on the server at once, before
    // the bill is saved.
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.lines()->rowCount(), 1);
    QCOMPARE(f.lines()->value(0, "QTY").toDouble(), 2.0);
    QCOMPARE(f.child<LookupCombo>("lcDep")->keyValue().toInt(), 2);
    QCOMPARE(f.child<QLineEdit>("edDspt")->text(), QString("此销售单的订货单号为：2001"));
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP").toInt(), 20);
    f.click("btnOK");
    // The saved bill keeps the order number in BILLORDNO, and its amount comes to 24.
    QCOMPARE(f.server("SELECT BILLORDNO FROM BILLSELLP WHERE BILLNO = '1001'").toString().trimmed(), QString("2001"));
    QCOMPARE(f.server("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1001'").toDouble(), 24.0);
}

void TestSellBillWindow::voidAndDeleteOfServerBills()
{
    SellWindow f;
    // Bill 1005 is in state 10, shown as 未发货. Bill 1006 is in state 30, which delete refuses as
    // shipped.
    f.serverSellBill("1005", 10, 85, 10, 850);
    f.serverSellBill("1006", 30, 1, 10, 10);
    f.w->showBill("1006");
    // Each answer is queued before its click, because the window asks its question during the
    // click.
    f.spy->answer(mrOk);
    f.click("btnDelete");
    QCOMPARE(f.spy->lastText(), QString("已经发货的销售单不允许删除，只能冲单。"));
    f.spy->clear();

    f.w->showBill("1005");
    QCOMPARE(f.state(), QString("状态：未发货"));
    f.spy->answer(mrOk);
    f.click("btnCancel");
    QCOMPARE(f.spy->messages.size(), 1); // the question only
    QCOMPARE(f.spy->messages.first().text, QString("确实要作废当前单据吗?"));
    QCOMPARE(f.state(), QString("状态：已作废"));
    // Voiding asks once, marks 1005 voided, and writes a new bill 1007 in state 60 that negates
    // it. Amount 850 becomes -850 and quantity 85 becomes -85.
    QCOMPARE(f.server("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1007'").toDouble(), -850.0);
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '1007'").toInt(), 60);
    QCOMPARE(f.server("SELECT QTY FROM BILLSELLC WHERE BILLNO = '1007'").toDouble(), -85.0);
}

void TestSellBillWindow::localModeBillUploadedLater()
{
    SellWindow f;
    f.dm.LocalMode = true;
    // A null close date leaves no close date for the save to be checked against.
    f.dm.LastCloseDate = QDateTime();
    f.click("btnInsert");
    QVERIFY(f.addLine("P002", "3"));
    f.click("btnOK");
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    // In local mode bills are numbered in the local file from 1 and saved in state 10, and the
    // server is left untouched.
    QCOMPARE(f.child<QLineEdit>("edBillNo")->text(), QString("1"));
    QCOMPARE(f.local("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '1'").toInt(), 10);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);

    QVERIFY(UploadAllLocalBills(f.db.server(), f.db.local()));
    // Upload gives the bill the next server number 1001. It keeps the amount of 3 boxes at 10 and
    // records the local number in DSPT.
    QCOMPARE(f.server("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = '1001'").toDouble(), 30.0);
    QCOMPARE(f.server("SELECT DSPT FROM BILLSELLP WHERE BILLNO = '1001'").toString().trimmed(), QString("原单机版单号：1"));
    // The open window follows its bill to the server.
    QCoreApplication::processEvents();
    QCOMPARE(f.child<QLineEdit>("edBillNo")->text(), QString("1001"));
    QCOMPARE(f.lines()->rowCount(), 1);
    QCOMPARE(f.state(), QString("状态：未发货"));
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
}

// The clerk types the customer's pinyin initials into the customer field of a new bill.
void TestSellBillWindow::customerLookupFiltersAsTyped()
{
    // A plain Fixture and a window on the stack are used here. Four extra customers test prefix
    // matching: fsjr matches FSJRTC and FSJRJC but not FSJCC or JRWJ.
    Fixture f(DataSet::Sales);
    Sql::run(f.db.local(), QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, TEL) VALUES "
                                          "(3, 'C003', '佛山金瑞陶瓷', 'FSJRTC', '0757-1111'), (4, 'C004', '佛山建材城', 'FSJCC', NULL), "
                                          "(5, 'C005', '佛山吉瑞建材', 'FSJRJC', NULL), (6, 'C006', '金瑞五金', 'JRWJ', NULL)"));
    TfrmBillSell w;
    w.resize(1200, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QPushButton *>("btnInsert"), Qt::LeftButton);
    auto *customer = w.findChild<LookupCombo *>("lcDep");
    customer->setFocus();
    // The initials are typed in lower case against upper-case codes.
    QTest::keyClicks(customer, "fsjr");
    LookupPopup *popup = customer->lookupPopup();
    QVERIFY(popup->isVisible());
    QStringList shown;
    // Only the column headed 名称 is collected from the popup's model.
    for (int r = 0; r < popup->table()->model()->rowCount(); ++r)
        for (int c = 0; c < popup->table()->model()->columnCount(); ++c)
            if (popup->table()->model()->headerData(c, Qt::Horizontal).toString() == QString("名称"))
                shown << popup->table()->model()->index(r, c).data().toString().trimmed();
    // Ordered by pinyin code as the list is.
    QCOMPARE(shown, (QStringList{"佛山吉瑞建材", "佛山金瑞陶瓷"}));
    // Under the field, not over the bill header.
    QCOMPARE(popup->geometry().top(), customer->mapToGlobal(QPoint(0, customer->height())).y());
    QCoreApplication::processEvents();
    SaveScreenshot(&w, "frmBillSell-customer-lookup");
    SaveScreenshot(popup, "frmBillSell-customer-lookup-list");
    // The open list holds the keyboard, as it does on a desktop.
    QCOMPARE(QApplication::activePopupWidget(), popup);
    // Return takes the first row, FSJRJC, so the customer key becomes 5 and the popup closes.
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(customer->keyValue().toInt(), 5);
    QVERIFY(f.spy->messages.isEmpty());
}

void TestSellBillWindow::f1OpensTheManualAtThisWindowsPage()
{
    SellWindow f;
    // The F1 handler is installed before the key is pressed.
    HelpKey::install();
    auto *customer = f.child<LookupCombo>("lcDep");
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_F1);
    HelpWindow *help = HelpWindow::current();
    QVERIFY2(help, "F1 opened no help window");
    QVERIFY(help->isVisible());
    // The help page is found by the same name the window's screenshots use.
    QCOMPARE(help->pageName(), QString("frmBillSell"));
    QCOMPARE(help->browser()->documentTitle(), QString("销售单"));
    QVERIFY(help->browser()->toPlainText().contains(QString("常见提示")));
    SaveScreenshot(help, "help-frmBillSell");
    help->close();
}

void TestSellBillWindow::lineRemarkTakesTenCharacters()
{
    SellWindow f;
    f.click("btnInsert");
    f.child<LookupCombo>("lcDep")->setKeyValue(2);
    f.child<LookupCombo>("lcStore")->setKeyValue(1);
    f.addLine("P002", "2");
    QCOMPARE(f.lines()->rowCount(), 1);
    f.type(0, "DSPT", "ABCDEFGHIJKLMNO");
    // Fifteen characters typed into the line remark keep only the first ten, in the grid and,
    // after posting, in the local table.
    QCOMPARE(f.lines()->value(0, "DSPT").toString().trimmed(), QString("ABCDEFGHIJ"));
    QVERIFY(f.grid()->postLine());
    QCOMPARE(f.local("SELECT DSPT FROM BILLSELLC").toString().trimmed(), QString("ABCDEFGHIJ"));
}

QTEST_MAIN(TestSellBillWindow)
#include "tst_sellbillwindow.moc"
