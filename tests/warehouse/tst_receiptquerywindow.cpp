// The receipt lists as finance uses them: which receipts are listed, the blue rows of
// receipts in the accounts, entering a receipt into the accounts and taking it out, and
// opening a receipt from a row.
#include "BillQryModel.h"
#include "Fixture.h"
#include "FooterGrid.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "frmBillQryTBillIn.h"
#include "frmBillQryTBillIn2.h"
#include "frmTBillIn.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {


// The bill numbers of the model in row order, trimmed of padding.
QStringList listed(TfrmPrtBillQry *w)
{
    QStringList out;
    for (int r = 0; r < w->qryBill->rowCount(); ++r)
        out << w->qryBill->value(r, QStringLiteral("BILLNO")).toString().trimmed();
    return out;
}

// The document window at the size an operator gives it.
void enlarge(QWidget *w)
{
    // Resizes the parent the opener placed the window in, then processes events so that layout and
    // footers follow before any check or screenshot.
    w->parentWidget()->resize(1250, 660);
    QCoreApplication::processEvents();
}

int rowOf(TfrmPrtBillQry *w, const QString &no)
{
    // Gives -1 when the number is not listed.
    return int(listed(w).indexOf(no));
}

} // namespace

// Opens the two receipt list windows inside an MDI host with fixture data and drives them through
// their buttons; messages are read from the fixture's spy.
class TestReceiptQueryWindow : public QObject
{
    Q_OBJECT
private slots:
    void everyConditionBoxIsDeclared();
    void receiptListEntersAccounts();
    void lineListOpensReceipt();
};

void TestReceiptQueryWindow::everyConditionBoxIsDeclared()
{
    // A box on screen that the statement does not read would be a condition that
    // silently restricts nothing.
    Fixture f(DataSet::ReceiptList);
    MdiTestHost host;
    // Covers both the receipt list and the line list. Only boxes visible to the window are
    // checked, and a failure names the window and the box.
    for (TfrmPrtBillQry *w : std::initializer_list<TfrmPrtBillQry *>{TfrmBillQryTBillIn::open(), TfrmBillQryTBillIn2::open()}) {
        const auto boxes = w->gbBottom->findChildren<QCheckBox *>();
        QVERIFY(!boxes.isEmpty());
        for (const QCheckBox *box : boxes)
            if (box->isVisibleTo(w))
                QVERIFY2(w->declaredConditions().declares(box), qPrintable(w->objectName() + u'.' + box->objectName()));
    }
}

void TestReceiptQueryWindow::receiptListEntersAccounts()
{
    Fixture f(DataSet::ReceiptList, QStringLiteral("BC"));
    MdiTestHost host;
    auto *w = TfrmBillQryTBillIn::open();
    QVERIFY(w);
    enlarge(w);
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1001", "1002", "1003"}));
    // 1003 is drawn blue as a receipt in the accounts; 1002, not yet entered, is not.
    QCOMPARE(w->qryBill->index(rowOf(w, "1003"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(w->qryBill->index(rowOf(w, "1002"), 0).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::blue));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("CntAmt"))), QStringLiteral("312.60"));

    w->setCurrentRow(rowOf(w, "1001"));
    // 1001 is not keeper-confirmed, so entering it into the accounts is refused with the state
    // refusal.
    QTest::mouseClick(w->btnApp, Qt::LeftButton);
    QCOMPARE(f.spy->lastText(), QStringLiteral("单据不是仓管确认状态,不能进行入帐确认！"));

    w->setCurrentRow(rowOf(w, "1002"));
    // Entering 1002 moves it to state 20; its row stays current and turns blue.
    QTest::mouseClick(w->btnApp, Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP WHERE BILLNO = '1002'").toInt(), 20);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002")); // back on the same receipt
    QCOMPARE(w->qryBill->index(w->currentRow(), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    SaveScreenshot(w, QStringLiteral("receiptquery-%1").arg(TestDatabase::engineName()));

    w->chkAcnt->setChecked(false); // only receipts in the accounts
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1002", "1003"}));
    w->setCurrentRow(rowOf(w, "1002"));
    // Taking 1002 out sets state 10 and clears APPSTF. Since the list is limited to the accounts,
    // its row drops out at once.
    QTest::mouseClick(w->btnApp2, Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP WHERE BILLNO = '1002'").toInt(), 10);
    QVERIFY(f.scalar("SELECT APPSTF FROM TBILLINP WHERE BILLNO = '1002'").isNull());
    QCOMPARE(listed(w), QStringList({"1003"}));
    // The only message so far is the refusal for 1001; entering and taking out show none.
    QCOMPARE(f.spy->messages.size(), 1);

    // " 打  开" opens the receipt of the row, as a double click does.
    w->setCurrentRow(0);
    QTest::mouseClick(w->btnOpen, Qt::LeftButton);
    // The receipt window is found by object name among the MDI children.
    auto *bill = qobject_cast<TfrmTBillIn *>(MdiHost::FindMDIChild(QStringLiteral("frmTBillIn")));
    QVERIFY(bill);
    QCOMPARE(bill->billNo(), QStringLiteral("1003"));
}

void TestReceiptQueryWindow::lineListOpensReceipt()
{
    Fixture f(DataSet::ReceiptList, QStringLiteral("A"));
    MdiTestHost host;
    auto *w = TfrmBillQryTBillIn2::open();
    QVERIFY(w);
    enlarge(w);
    // Four receipts are listed. The footer counts records under the date column and sums Amt under
    // its own column.
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1001", "1002", "1003", "1004"}));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("BILLDATE"))), QStringLiteral("记录数：4"));
    QCOMPARE(w->dbgBill->footerText(w->qryBill->fieldIndex(QStringLiteral("Amt"))), QStringLiteral("400.00"));
    // Ticking chkBill and chkApp narrows the list to 1002 and 1003.
    w->chkBill->setChecked(true);
    w->chkApp->setChecked(true);
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    QCOMPARE(listed(w), QStringList({"1002", "1003"}));
    QCOMPARE(w->qryBill->index(rowOf(w, "1003"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    SaveScreenshot(w, QStringLiteral("receiptlinequery-%1").arg(TestDatabase::engineName()));

    w->setCurrentRow(rowOf(w, "1002"));
    w->dbgBill->setFocus();
    // Return on the grid opens the current row's receipt without showing any message.
    QTest::keyClick(w->dbgBill, Qt::Key_Return);
    auto *bill = qobject_cast<TfrmTBillIn *>(MdiHost::FindMDIChild(QStringLiteral("frmTBillIn")));
    QVERIFY(bill);
    QCOMPARE(bill->billNo(), QStringLiteral("1002"));
    QVERIFY(f.spy->messages.isEmpty());
}

QTEST_MAIN(TestReceiptQueryWindow)
#include "tst_receiptquerywindow.moc"
