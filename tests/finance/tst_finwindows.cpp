// The receipt and payment windows and the two statement windows, driven as the
// operator drives them inside a work area.
#include "Fixture.h"
#include "WindowDriver.h"
#include "FooterGrid.h"
#include "HouseStyle.h"
#include "JournalHistory.h"
#include "LookupCombo.h"
#include "MdiHost.h"
#include "Screenshot.h"
#include "frmBillPay.h"
#include "frmBillQryPay.h"
#include "frmF1Book.h"
#include "frmTBillPayOut.h"
#include "frmTBillQryPayOut.h"

#include "DatePicker.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Returns every item text of the combo in list order, so a test can compare the whole drop-down
// and not just the current choice. An empty combo gives an empty list.
QStringList listed(LookupCombo *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

// Each test starts from a new Fixture and a new main window built in init and destroyed in
// cleanup, so no window, message or row carries over from one test to the next.
class TestFinWindows : public QObject
{
    Q_OBJECT
private slots:
    // The house style is applied once to the application, before any window of any test is
    // created.
    void initTestCase() { HouseStyle::apply(*qApp); }
    void init();
    void cleanup();

    void newReceiptIsSaved();
    void saveStopsAtMissingValues_data();
    void saveStopsAtMissingValues();
    void cancelAsksWhileEditing();
    void loadedReceiptIsChangedInPlace();
    void numberTakenMeanwhileIsRenumbered();
    void accountListFollowsTheBank();
    void paymentKeepsAccountsUntilBankIsEntered();
    void billShowsItsOwnHistory_data();
    void billShowsItsOwnHistory();

    void customerStatementWindow();
    void statementNeedsAParty_data();
    void statementNeedsAParty();
    void supplierStatementWindow();

private:
    // Holds the database and the message spy. Bills are inserted through it and answers to
    // questions are set on it. It is reset only after the main window is gone.
    std::unique_ptr<Fixture> f;
    // The main window whose central MDI area receives every window that the Open* helpers create.
    std::unique_ptr<QMainWindow> main;
};

void TestFinWindows::init()
{
    f = std::make_unique<Fixture>(DataSet::Finance);
    // Customer accounts: bank 1 has 6222-001 (no customer) and 6222-002 (customer 1), and bank 2
    // has 9559-001. The receipt account lists checked below show both bank-1 numbers with no
    // customer picked.
    f->run(QStringLiteral("INSERT INTO CUSACC (CUSID, BANKID, ACCNO) VALUES (NULL, 1, '6222-001'), (1, 1, '6222-002'), (NULL, 2, '9559-001')"));
    // Supplier accounts, one per bank. The payment window's account list has exactly one entry for
    // each bank.
    f->run(QStringLiteral("INSERT INTO TSUPACC (SUPID, BANKID, ACCNO) VALUES (1, 1, 'S-6222'), (2, 2, 'S-9559')"));
    main = std::make_unique<QMainWindow>();
    auto *area = new QMdiArea(main.get());
    main->setCentralWidget(area);
    main->resize(1200, 800);
    // The host must be registered before any Open* or FindMDIChild call, because those calls place
    // and find sub-windows in this area.
    MdiHost::setHost(main.get(), area);
    main->show();
    // The focus checks need a shown, exposed window, because a window that is not exposed gets no
    // focus widget.
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
}

void TestFinWindows::cleanup()
{
    // The main window goes first, and its deferred deletions are flushed so that every form is
    // destroyed before the fixture and its database are released.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.reset();
}

void TestFinWindows::newReceiptIsSaved()
{
    TfrmBillPay *w = OpenBillPay(QString());
    QVERIFY(w);
    // Before Insert there is no record, so the amount field stays disabled.
    QVERIFY(!child<QLineEdit>(w, "edAmt")->isEnabled()); // no record yet
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    // With BILLPAY empty the first number is 1001. The biller combo is filled with the logged-in
    // clerk.
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1001"));
    QCOMPARE(child<LookupCombo>(w, "lcStf")->currentText(), QStringLiteral("出纳"));
    QTRY_COMPARE(QApplication::focusWidget(), child<LookupCombo>(w, "lcCus"));

    // Picking index 2 is stored as CUSID 2 in the read-back below.
    pick(child<LookupCombo>(w, "lcCus"), 2);
    // Choosing this kind button is stored as BILLKD 10, as checked after the save.
    QTest::mouseClick(child<QRadioButton>(w, "rbAllowance"), Qt::LeftButton);
    auto *amt = child<QLineEdit>(w, "edAmt");
    amt->setFocus();
    QTest::keyClicks(amt, QStringLiteral("1200.50"));
    // Enter moves on to the next field.
    QTest::keyClick(amt, Qt::Key_Return);
    // Return in the amount field moves focus to the payment-method combo.
    QTRY_COMPARE(QApplication::focusWidget(), child<LookupCombo>(w, "lcPayMthd"));
    pick(child<LookupCombo>(w, "lcPayMthd"), QStringLiteral("支票"));
    pick(child<LookupCombo>(w, "lcBank"), 1);
    // The account combo is entered before the pick by text, because entering it loads the accounts
    // of bank 1 and so puts 6222-002 in the list.
    enter(child<LookupCombo>(w, "lcAccNo"));
    pick(child<LookupCombo>(w, "lcAccNo"), QStringLiteral("6222-002"));
    commitText(child<QLineEdit>(w, "edDspt"), QStringLiteral("十一月货款"));
    auto *grid = child<QTableWidget>(w, "dbgPay");
    // Typing the sale number into column 4 fills column 3 with that sale's customer name and
    // column 5 with its amount, formatted with a thousands separator.
    grid->item(0, 4)->setText(QStringLiteral("2001"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("永安陶瓷"));
    QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("1,200.50"));
    SaveScreenshot(w->window(), QStringLiteral("finance-receipt"));

    // Exactly one message follows the save: the check question answered with OK. Any validation
    // error would have added a second message.
    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    QCOMPARE(f->spy->messages.size(), 1);
    QCOMPARE(f->spy->messages.at(0).text, QStringLiteral("单据核对无误吗？"));
    QCOMPARE(w->state(), MoneyBillForm::State::Browse);
    // After a save the form is in Browse and focus returns to the Insert button, so the next
    // receipt can be started at once.
    QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(w, "btnInsert"));
    // The saved row holds the values entered above. BILLDATE carries today, because the date
    // picker was never changed.
    QSqlQuery q = Sql::exec(f->db.server(), QStringLiteral("SELECT BILLNO, BILLER, CUSID, BILLKD, AMT, PAYMTHD, BANKID, ACCNO, DSPT, BILLSELLNO, BILLDATE FROM BILLPAY"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1001"));
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), 2);
    QCOMPARE(q.value(3).toInt(), 10);
    QCOMPARE(q.value(4).toDouble(), 1200.5);
    QCOMPARE(q.value(5).toString().trimmed(), QStringLiteral("支票"));
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toString().trimmed(), QStringLiteral("6222-002"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("十一月货款"));
    QCOMPARE(q.value(9).toString().trimmed(), QStringLiteral("2001"));
    QCOMPARE(Dialect::readDate(q.value(10)).date(), QDate::currentDate());
    // Exactly one row exists, so the save inserted once.
    QVERIFY(!q.next());

    // The next receipt follows on.
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    // The next Insert takes the next free number and resets the kind buttons, with the first kind
    // button checked again.
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1002"));
    QVERIFY(child<QRadioButton>(w, "rbPay")->isChecked());
}

void TestFinWindows::saveStopsAtMissingValues_data()
{
    // Rows: customer missing, amount missing, or both present but the question declined. The reply
    // is the spy's answer to the question. An empty message means that only the question appears.
    QTest::addColumn<bool>("withCustomer");
    QTest::addColumn<bool>("withAmount");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no customer") << false << true << int(mrOk) << QStringLiteral("付款客户未录入未录入！") << QStringLiteral("lcCus");
    QTest::newRow("no amount") << true << false << int(mrOk) << QStringLiteral("金额未录入！") << QStringLiteral("edAmt");
    QTest::newRow("question declined") << true << true << int(mrCancel) << QString() << QString();
}

void TestFinWindows::saveStopsAtMissingValues()
{
    QFETCH(bool, withCustomer);
    QFETCH(bool, withAmount);
    QFETCH(int, reply);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmBillPay *w = OpenBillPay(QString());
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    if (withCustomer)
        pick(child<LookupCombo>(w, "lcCus"), 1);
    if (withAmount)
        QTest::keyClicks(child<QLineEdit>(w, "edAmt"), QStringLiteral("10"));
    // Focus sits on the save button first, so the focus check later proves the form moved it to
    // the field named in focus.
    child<QPushButton>(w, "btnSave")->setFocus();
    f->spy->answer(reply);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    // The question comes before the checks, so a missing value gives two messages (the question,
    // then the error) and a declined question gives one. Example: in the no-amount row, message 1
    // is the amount error and focus lands on edAmt.
    QCOMPARE(f->spy->messages.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty()) {
        QCOMPARE(f->spy->messages.at(1).kind, int(mbError));
        QCOMPARE(f->spy->messages.at(1).text, message);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    }
    // In every row the form stays in Insert and nothing reaches BILLPAY.
    QCOMPARE(w->state(), MoneyBillForm::State::Insert);
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPAY")).toInt(), 0);
}

void TestFinWindows::cancelAsksWhileEditing()
{
    TfrmBillPay *w = OpenBillPay(QString());
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    pick(child<LookupCombo>(w, "lcCus"), 1);
    // Declining the cancel question keeps the form open and still in Insert.
    f->spy->answer(mrCancel);
    QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
    QCOMPARE(f->spy->lastText(), QStringLiteral("取消当前的输入吗？"));
    QCOMPARE(w->state(), MoneyBillForm::State::Insert);
    QVERIFY(MdiHost::FindMDIChild(QStringLiteral("frmBillPay")));

    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
    // The form is removed through deferred deletion, so pending deletes are flushed before
    // FindMDIChild is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MdiHost::FindMDIChild(QStringLiteral("frmBillPay")));
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPAY")).toInt(), 0);

    // A window showing a saved receipt closes without a question.
    f->receipt("1001", "2026-11-03 09:00:00", 1, 100);
    f->spy->clear();
    w = OpenBillPay(QStringLiteral("1001"));
    QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
    // A form that shows a stored receipt is in Browse, so Close asks nothing and the spy records
    // no message.
    QCOMPARE(f->spy->messages.size(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MdiHost::FindMDIChild(QStringLiteral("frmBillPay")));
}

void TestFinWindows::loadedReceiptIsChangedInPlace()
{
    f->receipt("1001", "2026-11-03 09:15:00", 1, 100);
    f->receipt("1002", "2026-11-04 09:00:00", 1, 200);
    TfrmBillPay *w = OpenBillPay(QStringLiteral("1001"));
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1001"));
    // The picker shows only the day. The stored 09:15 is kept aside for the save.
    QCOMPARE(child<DatePicker>(w, "dtpBillDate")->date(), QDate(2026, 11, 3));
    QCOMPARE(child<LookupCombo>(w, "lcCus")->currentText(), QStringLiteral("华美建材"));
    auto *amt = child<QLineEdit>(w, "edAmt");
    QCOMPARE(amt->text(), QStringLiteral("100.00"));
    amt->selectAll();
    QTest::keyClicks(amt, QStringLiteral("150"));
    child<DatePicker>(w, "dtpBillDate")->setDate(QDate(2026, 11, 5));
    // Editing a field of a loaded receipt moves the form from Browse to Edit, and that makes Save
    // update the row.
    QCOMPARE(w->state(), MoneyBillForm::State::Edit);
    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    QCOMPARE(f->scalar(QStringLiteral("SELECT AMT FROM BILLPAY WHERE BILLNO = '1001'")).toDouble(), 150.0);
    // Only the edited columns change. The customer and the biller stay as stored.
    QCOMPARE(f->scalar(QStringLiteral("SELECT CUSID FROM BILLPAY WHERE BILLNO = '1001'")).toInt(), 1);
    QCOMPARE(f->scalar(QStringLiteral("SELECT BILLER FROM BILLPAY WHERE BILLNO = '1001'")).toInt(), 1);
    // The day changes, the time of day stays.
    QCOMPARE(Dialect::readDate(f->scalar(QStringLiteral("SELECT BILLDATE FROM BILLPAY WHERE BILLNO = '1001'"))),
             TestBills::at("2026-11-05 09:15:00"));
    // The other receipt is untouched, so the update was limited to BILLNO 1001.
    QCOMPARE(f->scalar(QStringLiteral("SELECT AMT FROM BILLPAY WHERE BILLNO = '1002'")).toDouble(), 200.0);

    // Opening another number reuses the one window.
    QCOMPARE(OpenBillPay(QStringLiteral("1002")), w);
    QCOMPARE(amt->text(), QStringLiteral("200.00"));
    QCOMPARE(main->findChild<QMdiArea *>()->subWindowList().size(), 1);
}

void TestFinWindows::numberTakenMeanwhileIsRenumbered()
{
    TfrmBillPay *w = OpenBillPay(QString());
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1001"));
    // Another workstation saves its receipt 1001 first.
    f->receipt("1001", "2026-11-03 09:00:00", 2, 70);
    pick(child<LookupCombo>(w, "lcCus"), 1);
    QTest::keyClicks(child<QLineEdit>(w, "edAmt"), QStringLiteral("30"));
    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    // On the clash the form saves under the next free number, updates its number field and tells
    // the user both numbers. The other row keeps its 70.
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1002"));
    QCOMPARE(f->spy->lastText(), QStringLiteral("收款单号1001已被其他用户使用，本单已存为1002。"));
    QCOMPARE(f->scalar(QStringLiteral("SELECT AMT FROM BILLPAY WHERE BILLNO = '1001'")).toDouble(), 70.0);
    QCOMPARE(f->scalar(QStringLiteral("SELECT AMT FROM BILLPAY WHERE BILLNO = '1002'")).toDouble(), 30.0);
}

void TestFinWindows::accountListFollowsTheBank()
{
    TfrmBillPay *w = OpenBillPay(QString());
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    auto *bank = child<LookupCombo>(w, "lcBank");
    auto *acc = child<LookupCombo>(w, "lcAccNo");
    pick(bank, 1);
    enter(acc);
    // No customer is picked, yet both bank-1 accounts are listed, the one with no customer and the
    // one for customer 1.
    QCOMPARE(listed(acc), (QStringList{QStringLiteral("6222-001"), QStringLiteral("6222-002")}));
    // Receipts re-read the list on entering the account drop-down too.
    pick(bank, 2);
    // After the bank changes, entering the account combo again replaces the list with the accounts
    // of bank 2.
    enter(acc);
    QCOMPARE(listed(acc), QStringList{QStringLiteral("9559-001")});
}

void TestFinWindows::paymentKeepsAccountsUntilBankIsEntered()
{
    TfrmTBillPayOut *w = OpenBillPayOut(QString());
    QCOMPARE(w->windowTitle(), QStringLiteral("付款单录入"));
    QTest::mouseClick(child<QPushButton>(w, "btnInsert"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "edBillNo")->text(), QStringLiteral("1001"));
    auto *bank = child<LookupCombo>(w, "lcBank");
    auto *acc = child<LookupCombo>(w, "lcAccNo");
    pick(bank, 1);
    // In the payment form the account list is refreshed only on entering the bank combo. Trace:
    // bank 1 then entering the bank gives S-6222. Bank 2 then entering the account combo still
    // gives S-6222. Entering the bank again gives S-9559.
    enter(bank);
    QCOMPARE(listed(acc), QStringList{QStringLiteral("S-6222")});
    pick(bank, 2);
    enter(acc);
    QCOMPARE(listed(acc), QStringList{QStringLiteral("S-6222")});
    enter(bank);
    QCOMPARE(listed(acc), QStringList{QStringLiteral("S-9559")});

    // Missing supplier, then a complete payment.
    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    // With no supplier, the save stops at an error after the question, and the form stays open for
    // the values to be completed.
    QCOMPARE(f->spy->lastText(), QStringLiteral("供应商资料未录入！"));
    pick(child<LookupCombo>(w, "lcCus"), 2);
    QTest::keyClicks(child<QLineEdit>(w, "edAmt"), QStringLiteral("880"));
    // S-9559 is still in the list from the last bank refresh, so it can be picked without entering
    // the bank combo again.
    pick(acc, QStringLiteral("S-9559"));
    f->spy->answer(mrOk);
    QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
    QCOMPARE(f->scalar(QStringLiteral("SELECT SUPID FROM TBILLPAYOUT WHERE BILLNO = '1001'")).toInt(), 2);
    QCOMPARE(f->scalar(QStringLiteral("SELECT ACCNO FROM TBILLPAYOUT WHERE BILLNO = '1001'")).toString().trimmed(), QStringLiteral("S-9559"));
    // No kind button was clicked in this form, and the row stores BILLKD 0.
    QCOMPARE(f->scalar(QStringLiteral("SELECT BILLKD FROM TBILLPAYOUT WHERE BILLNO = '1001'")).toInt(), 0);
    SaveScreenshot(w->window(), QStringLiteral("finance-payment"));
}

void TestFinWindows::billShowsItsOwnHistory_data()
{
    // One row per form. The title is the expected start of the history label for bill 1001.
    QTest::addColumn<bool>("payment");
    QTest::addColumn<QString>("title");
    QTest::newRow("receipt") << false << QStringLiteral("收款单 1001");
    QTest::newRow("payment") << true << QStringLiteral("付款单 1001");
}

void TestFinWindows::billShowsItsOwnHistory()
{
    QFETCH(bool, payment);
    QFETCH(QString, title);
    // Both forms share MoneyBillForm, so the same steps drive the receipt and the payment form.
    MoneyBillForm *w = payment ? static_cast<MoneyBillForm *>(OpenBillPayOut(QString())) : OpenBillPay(QString());
    QVERIFY(w);
    // Neither an empty window nor a bill still being entered has a history to show.
    click(w, "btnHistory");
    // With no bill loaded, History gives one message and opens nothing.
    QCOMPARE(f->spy->lastText(), QStringLiteral("没有选中单据！"));
    click(w, "btnInsert");
    click(w, "btnHistory");
    // During Insert, History adds a second message, and still no JournalHistory child exists.
    QCOMPARE(f->spy->messages.size(), 2);
    QVERIFY(!w->findChild<JournalHistory *>());

    pick(child<LookupCombo>(w, "lcCus"), 2);
    auto *amt = child<QLineEdit>(w, "edAmt");
    QTest::keyClicks(amt, QStringLiteral("30"));
    f->spy->answer(mrOk);
    // The first save creates the bill. The second, after the amount changes from 30 to 45,
    // modifies it, so the journal holds two entries.
    click(w, "btnSave");
    amt->selectAll();
    QTest::keyClicks(amt, QStringLiteral("45"));
    f->spy->answer(mrOk);
    click(w, "btnSave");
    QCOMPARE(w->state(), MoneyBillForm::State::Browse);

    click(w, "btnHistory");
    // The history window is a child of the form and is found by its object name.
    auto *history = w->findChild<JournalHistory *>(QStringLiteral("frmJournalHistory"));
    QVERIFY(history);
    QTRY_VERIFY(history->isVisible());
    QVERIFY2(child<QLabel>(history, "lbHistory")->text().startsWith(title), qPrintable(child<QLabel>(history, "lbHistory")->text()));
    // Entries are listed oldest first: the creation in row 0, then the change. The change row
    // names the clerk and lists the amount change.
    QCOMPARE(history->rowCount(), 2);
    QCOMPARE(history->grid()->item(0, 3)->text(), QStringLiteral("新建"));
    QCOMPARE(history->grid()->item(1, 3)->text(), QStringLiteral("修改"));
    QCOMPARE(history->grid()->item(1, 1)->text(), f->clerk.StfName);
    QVERIFY2(history->grid()->item(1, 4)->text().contains(QStringLiteral("AMT: 30→45")), qPrintable(history->grid()->item(1, 4)->text()));
    // The history screenshot is taken only for receipts. Its name includes the database engine.
    if (!payment)
        SaveScreenshot(history, QStringLiteral("finance-receipt-history-%1").arg(TestDatabase::engineName()));
    history->close();
}

void TestFinWindows::customerStatementWindow()
{
    const QDate today = QDate::currentDate();
    // Builds "yyyy-MM-dd hh:mm:ss" for a day that many days before today, so the bills fall at
    // fixed places around the default ten-day range.
    auto day = [&](int back, const char *time) {
        return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd ")).toLatin1() + time;
    };
    // This receipt is 30 days back, before the range, so it appears only in the opening-balance
    // row as 5,000.00.
    f->receipt("1001", day(30, "10:00:00").constData(), 1, 5000);
    f->sale("2001", day(8, "09:00:00").constData(), 1, 3200.4, 30, true, 40);
    f->receipt("1002", day(6, "15:30:00").constData(), 1, 2000);
    f->sale("2002", day(5, "11:00:00").constData(), 1, 0.3);
    f->receipt("1003", day(3, "10:00:00").constData(), 1, 150, 10);
    f->sale("2003", day(2, "16:00:00").constData(), 1, 4800);
    // This sale is inside the range, yet it yields no row: the six rows are the opening balance,
    // 2001, 1002, 2002, 1003 and 2003.
    f->sale("2004", day(1, "16:00:00").constData(), 1, 999, 10, false);

    auto *w = OpenBillQryPay();
    // The tester checks the statement model's consistency for as long as it lives and reports any
    // breach as a QtTest failure.
    QAbstractItemModelTester tester(w->statementModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(w->windowTitle(), QStringLiteral("收款单查询"));
    // The range defaults to the ten days before today through today.
    QCOMPARE(child<DatePicker>(w, "dtpFrom")->date(), today.addDays(-10));
    QCOMPARE(child<DatePicker>(w, "dtpTo")->date(), today);
    auto *cus = child<LookupCombo>(w, "lcCus");
    pick(cus, 1);
    QCOMPARE(cus->currentText(), QStringLiteral("C01 华美建材"));
    QTest::mouseClick(child<QPushButton>(w, "btnQuery"), Qt::LeftButton);

    auto *grid = child<FooterGrid>(w, "dbgBill");
    QAbstractItemModel *m = grid->model();
    // Row order follows the bill dates: 0 opening, 1 sale 2001, 2 receipt 1002, 3 sale 2002, 4
    // receipt 1003, 5 sale 2003.
    QCOMPARE(m->rowCount(), 6);
    auto text = [&](int r, int c) { return m->index(r, c).data().toString(); };
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("收款金额"));
    QCOMPARE(text(0, 2), QStringLiteral("上期余额"));
    QCOMPARE(text(0, 0), today.addDays(-10).toString(QStringLiteral("yy-MM-dd")));
    QCOMPARE(text(0, 5), QStringLiteral("5,000.00"));
    QCOMPARE(text(1, 4), QStringLiteral("3,240.40"));
    QCOMPARE(text(1, 3), QString()); // no money in on a sale
    // Running balance = receipts minus sales: 5000 - 3240.40 = 1759.60, then + 2000 = 3759.60, and
    // - 0.30 = 3759.30.
    QCOMPARE(text(1, 5), QStringLiteral("1,759.60"));
    QCOMPARE(text(3, 4), QString());  // 0.30 rounds to 0 yuan
    QCOMPARE(text(3, 5), QStringLiteral("3,759.30"));
    QCOMPARE(text(4, 2), QStringLiteral("折让"));
    // The allowance of 150 raises the balance to 3909.30, and sale 2003 of 4800 brings it to
    // -890.70.
    QCOMPARE(text(5, 5), QStringLiteral("-890.70"));
    // Footers sum only the rows in range, without the opening row and without a thousands
    // separator: 2000 + 150 = 2150.00 and 3240.40 + 0.30 + 4800 = 8040.70.
    QCOMPARE(grid->footerText(3), QStringLiteral("2150.00"));
    QCOMPARE(grid->footerText(4), QStringLiteral("8040.70"));
    // The sub-window is resized and events are processed so the screenshot shows the laid-out
    // grid.
    w->parentWidget()->resize(1100, 420);
    QCoreApplication::processEvents();
    SaveScreenshot(w->window(), QStringLiteral("finance-customer-statement"));

    // Print: the viewer, modal, with the statement's titles and no zeros.
    QString subTitle;
    // zeros starts true, so the later check proves that the viewer turned zero display off.
    bool zeros = true;
    int printedRows = 0;
    // Print opens a modal viewer, and mouseClick does not return until it closes. This zero-delay
    // callback runs inside that modal loop, reads the viewer after FillSheet and closes it. If no
    // modal viewer is open, it returns and the captured values keep their defaults.
    QTimer::singleShot(0, this, [&] {
        auto *viewer = qobject_cast<TfrmF1Book *>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        viewer->FillSheet();
        subTitle = viewer->SubTitle;
        zeros = viewer->sheet()->showZeroValues;
        printedRows = viewer->Rows->rowCount();
        QCOMPARE(viewer->SheetTitle, QStringLiteral("收款单查询"));
        QCOMPARE(viewer->BottomLine, QStringLiteral("打印人：出纳"));
        viewer->close();
    });
    QTest::mouseClick(child<QPushButton>(w, "btnPrint"), Qt::LeftButton);
    QCOMPARE(subTitle, QStringLiteral("查询时间段：%1---%2　　客户：C01 华美建材")
                           .arg(today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy-MM-dd"))));
    QVERIFY(!zeros);
    // The printed sheet has the same six rows as the grid.
    QCOMPARE(printedRows, 6);

    // Opening rows: a receipt in the receipt window, a sale through the sales windows.
    QString openedSale;
    // The static sale opener is replaced so that opening a sale row only records its number. It is
    // cleared at the end, because it captures this function's local.
    TfrmBillQryPay::setSellBillOpener([&](const QString &no) { openedSale = no; });
    grid->setCurrentIndex(m->index(1, 0));
    QTest::mouseClick(child<QPushButton>(w, "btnOpen"), Qt::LeftButton);
    QCOMPARE(openedSale, QStringLiteral("2001"));
    // The opening-balance row has no bill, so Open creates no receipt form.
    grid->setCurrentIndex(m->index(0, 0));
    QTest::mouseClick(child<QPushButton>(w, "btnOpen"), Qt::LeftButton);
    QVERIFY(!MdiHost::FindMDIChild(QStringLiteral("frmBillPay")));
    grid->setCurrentIndex(m->index(4, 0));
    QTest::mouseClick(child<QPushButton>(w, "btnOpen"), Qt::LeftButton);
    auto *pay = qobject_cast<TfrmBillPay *>(MdiHost::FindMDIChild(QStringLiteral("frmBillPay")));
    QVERIFY(pay);
    QCOMPARE(child<QLineEdit>(pay, "edBillNo")->text(), QStringLiteral("1003"));
    // Row 4 is receipt 1003. It opens in the receipt form with its allowance kind selected.
    QVERIFY(child<QRadioButton>(pay, "rbAllowance")->isChecked());
    TfrmBillQryPay::setSellBillOpener({});
}

void TestFinWindows::statementNeedsAParty_data()
{
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer") << false << QStringLiteral("请输入要查询的客户。");
    QTest::newRow("supplier") << true << QStringLiteral("请输入要查询的供应商。");
}

void TestFinWindows::statementNeedsAParty()
{
    QFETCH(bool, supplier);
    QFETCH(QString, message);
    // Both query forms share MoneyQueryForm, so one body checks the customer and the supplier
    // case.
    MoneyQueryForm *w = supplier ? static_cast<MoneyQueryForm *>(OpenBillQryPayOut()) : OpenBillQryPay();
    QTest::mouseClick(child<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    QCOMPARE(f->spy->messages.size(), 1);
    QCOMPARE(f->spy->messages.at(0).kind, int(mbError));
    QCOMPARE(f->spy->lastText(), message);
    // After the error, focus is on the party combo and the statement stays empty.
    QTRY_COMPARE(QApplication::focusWidget(), w->findChild<LookupCombo *>(QString::fromLatin1(supplier ? "lcSup" : "lcCus")));
    QCOMPARE(w->statementModel()->rowCount(), 0);
}

void TestFinWindows::supplierStatementWindow()
{
    const QDate today = QDate::currentDate();
    // Two days back lies inside the default range, so both bills get a row after the opening row.
    const QByteArray d = today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    f->intake("3001", (d + " 09:00:00").constData(), 1, 1000);
    f->payment("1001", (d + " 10:00:00").constData(), 1, 1500);
    auto *w = OpenBillQryPayOut();
    QCOMPARE(w->windowTitle(), QStringLiteral("付款单查询"));
    pick(child<LookupCombo>(w, "lcSup"), 1);
    QTest::mouseClick(child<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    QAbstractItemModel *m = child<FooterGrid>(w, "dbgBill")->model();
    // Three rows: opening, intake 3001, payment 1001.
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("未付金额"));
    QCOMPARE(m->index(0, 0).data().toString(), QString()); // the opening row's sorting date shows blank
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("入仓"));
    // Unpaid balance after the payment: 1000 - 1500 = -500.00.
    QCOMPARE(m->index(2, 5).data().toString(), QStringLiteral("-500.00"));
    // Footer 4 totals the one payment of 1500.00.
    QCOMPARE(child<FooterGrid>(w, "dbgBill")->footerText(4), QStringLiteral("1500.00"));
    SaveScreenshot(w->window(), QStringLiteral("finance-supplier-statement"));

    // Row 2 is the payment. Open shows it in the payment form with its stored amount.
    child<FooterGrid>(w, "dbgBill")->setCurrentIndex(m->index(2, 0));
    QTest::mouseClick(child<QPushButton>(w, "btnOpen"), Qt::LeftButton);
    auto *pay = qobject_cast<TfrmTBillPayOut *>(MdiHost::FindMDIChild(QStringLiteral("frmTBillPayOut")));
    QVERIFY(pay);
    QCOMPARE(child<QLineEdit>(pay, "edAmt")->text(), QStringLiteral("1500.00"));
}

QTEST_MAIN(TestFinWindows)
#include "tst_finwindows.moc"
