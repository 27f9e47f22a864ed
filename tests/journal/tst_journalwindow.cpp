// The journal window as finance uses it: filters, the verification naming a tampered
// row, the export and the document opened from a row; and a bill window's own history.
#include "Fixture.h"
#include "Journal.h"
#include "JournalHistory.h"
#include "JournalWindow.h"
#include "PayBillStore.h"
#include "Screenshot.h"
#include "SellBillStore.h"
#include "WindowDriver.h"
#include "frmTBillIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three receipts and a payment, each saved and corrected once.
void moneyBills(const Fixture &f)
{
    // Three receipts and one payment, each with "created" and "modified", give the eight rows the
    // window shows at first.
    for (const PayBillStore::Kind kind : {PayBillStore::Kind::Receipt, PayBillStore::Kind::Receipt,
                                          PayBillStore::Kind::Receipt, PayBillStore::Kind::Payment}) {
        const PayBillStore store(f.dm.context(), kind);
        PayBill b;
        b.billDate = QDateTime::currentDateTime();
        b.partyId = 1;
        b.amt = 100.0;
        // The stored bill is loaded back and updated from 100 to 150, the detail the filters find
        // below.
        b = *store.load(store.insert(b).billNo);
        b.amt = 150.0;
        QVERIFY(store.update(b).ok);
    }
}

} // namespace

class TestJournalWindow : public QObject
{
    Q_OBJECT
private slots:
    void filtersVerifiesExportsAndOpens();
    void billWindowShowsItsHistory();
    void saleHistoryShowsEachListedLine();
};

void TestJournalWindow::filtersVerifiesExportsAndOpens()
{
    Fixture f(DataSet::Finance, QStringLiteral("B"));
    moneyBills(f);
    QStringList opened;
    // The opener only records the kind and number and reports success, so btnOpen can be checked
    // without opening a document window.
    JournalWindow::setDocumentOpener([&](const QString &kind, const QString &no) {
        opened << kind + u' ' + no;
        return true;
    });
    auto w = shown(std::make_unique<JournalWindow>(), 1366, 768);
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QCOMPARE(w->shownRows(), 8);
    QVERIFY2(w->verificationText().contains(QStringLiteral("验证通过")), qPrintable(w->verificationText()));
    SaveScreenshot(w.get(), QStringLiteral("journal-%1").arg(TestDatabase::engineName()));

    // Receipt 1002 only, then its corrections only.
    auto *kind = child<QComboBox>(w.get(), "cbKind");
    kind->setCurrentIndex(kind->findData(QStringLiteral("BILLPAY")));
    child<QLineEdit>(w.get(), "edBillNo")->setText(QStringLiteral("1002"));
    click(w.get(), "btnQuery");
    // Kind BILLPAY with number 1002 leaves that receipt's "created" and "modified" rows; the
    // action filter then keeps only "modified".
    QCOMPARE(w->shownRows(), 2);
    auto *action = child<QComboBox>(w.get(), "cbAction");
    action->setCurrentIndex(action->findData(Journal::actionCode(JournalAction::Modified)));
    click(w.get(), "btnQuery");
    QCOMPARE(w->shownRows(), 1);
    auto *grid = child<QTableView>(w.get(), "dbgJournal");
    // Column 6 shows the action's name and column 7 the detail.
    QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("修改"));
    QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("AMT: 100→150"));
    // An operator by the start of the name; nobody else wrote.
    child<QLineEdit>(w.get(), "edOperator")->setText(QStringLiteral("会计"));
    click(w.get(), "btnQuery");
    // No journaled operator's name starts with 会计, so no rows are left; clearing the field brings
    // back the single row opened next.
    QCOMPARE(w->shownRows(), 0);
    child<QLineEdit>(w.get(), "edOperator")->clear();
    click(w.get(), "btnQuery");

    // From the row, the document.
    grid->selectRow(0);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    click(w.get(), "btnOpen");
    QCOMPARE(opened, QStringList{"BILLPAY 1002"});

    // The export writes what is shown.
    QTemporaryDir dir;
    QVERIFY(w->exportTo(dir.filePath("journal.xlsx")));
    QVERIFY(QFileInfo(dir.filePath("journal.xlsx")).size() > 0);
    QCOMPARE(f.spy->lastText(), QStringLiteral("文件已成功保存。"));

    // Someone lowers an amount in the database directly: "验证日志" names the row and
    // shows it whatever the filters were.
    f.run("UPDATE JOURNAL SET DETAIL = 'AMT: 100→110' WHERE SEQ = 4");
    f.spy->clear();
    click(w.get(), "btnVerify");
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbError));
    QVERIFY2(f.spy->lastText().startsWith(QStringLiteral("日志验证失败：第 4 行")), qPrintable(f.spy->lastText()));
    QVERIFY(w->verificationText().contains(QStringLiteral("第 4 行")));
    QVERIFY(!child<QCheckBox>(w.get(), "chkPeriod")->isChecked());
    QCOMPARE(w->shownRows(), 8);
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toInt(), 4);
    SaveScreenshot(w.get(), QStringLiteral("journal-broken-%1").arg(TestDatabase::engineName()));
}

void TestJournalWindow::billWindowShowsItsHistory()
{
    Fixture f(DataSet::Receipts);
    auto w = shown(std::make_unique<TfrmTBillIn>(), 1366, 768);
    // An empty number opens the window with no bill; btnInsert then starts a new one, whose number
    // is checked at the end to be 1001.
    w->OpenBill(QString());
    click(w.get(), "btnInsert");
    const QString no = w->billNo();
    BillGrid *g = w->dbgBill();
    QVERIFY(g->addLine());
    BillLines *l = w->qryChild();
    const int row = l->editRow();
    l->setValue(row, "INVID", 1);
    l->setValue(row, "QTY", 12.0);
    l->setValue(row, "PRICE", 8.0);
    QVERIFY(g->postLine());
    click(w.get(), "btnOK");

    // btnHistory opens a JournalHistory child named frmJournalHistory; QTRY_VERIFY retries until
    // it is visible.
    click(w.get(), "btnHistory");
    auto *history = w->findChild<JournalHistory *>(QStringLiteral("frmJournalHistory"));
    QVERIFY(history);
    QTRY_VERIFY(history->isVisible());
    // One row each for creation, the added line and completion; column 3 holds the action and
    // column 1 the operator, the fixture clerk.
    QCOMPARE(history->rowCount(), 3);
    QStringList done;
    for (int r = 0; r < history->rowCount(); ++r)
        done << history->grid()->item(r, 3)->text();
    QCOMPARE(done, (QStringList{"新建", "增加明细", "完成"}));
    QCOMPARE(history->grid()->item(0, 1)->text(), f.clerk.StfName);
    history->resize(1000, 420);
    SaveScreenshot(history, QStringLiteral("bill-history-%1").arg(TestDatabase::engineName()));
    history->close();
    QCOMPARE(no, QStringLiteral("1001"));
}

void TestJournalWindow::saleHistoryShowsEachListedLine()
{
    // A sale entered on a workstation: its lines went up as one listing with the save.
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString local = store.newBill();
    for (int qty : {3, 4, 5}) {
        SellBillRules::LineDraft l;
        l.invId = 2;
        l.prodCls = 10;
        l.showQty = qty;
        l.showPrice = 10;
        l.showUnit = QStringLiteral("箱");
        QVERIFY(store.postLine(BillPlace::Local, local, l).ok);
    }
    SellHeaderInput h;
    h.cusId = 2;
    h.storeId = 1;
    const Outcome saved = store.save(BillPlace::Local, local, h);
    QVERIFY2(saved.ok && saved.place == BillPlace::Server, qPrintable(saved.refusal + saved.notice));

    // Built directly on the server connection for the saved bill, without going through a bill
    // window.
    JournalHistory history(f.db.server(), QStringLiteral("BILLSELL"), saved.billNo);
    history.resize(1000, 420);
    history.show();
    QStringList done;
    for (int r = 0; r < history.rowCount(); ++r)
        done << history.grid()->item(r, 3)->text();
    // The single "lines" row of the save is shown as one grid row per bill line, grid rows 1 to 3,
    // between creation and save.
    QCOMPARE(done, (QStringList{"新建", "明细", "明细", "明细", "完成", "从本地上传"}));
    for (int line = 1; line <= 3; ++line) {
        // Column 4 holds each line's text; grid row n has quantity n + 2 (3, 4, 5) and the
        // local-number prefix.
        const QString text = history.grid()->item(line, 4)->text();
        QVERIFY2(text.startsWith(QStringLiteral("[本地单号 %1] 第%2行 ").arg(local).arg(line)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("SHOWQTY=%1,").arg(line + 2)), qPrintable(text));
        QCOMPARE(history.grid()->item(line, 1)->text(), f.dm.Operator.StfName.trimmed());
    }
    SaveScreenshot(&history, QStringLiteral("sale-history-%1").arg(TestDatabase::engineName()));
}

QTEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
