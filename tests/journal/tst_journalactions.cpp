// Every store operation that changes a document leaves its journal rows in the same
// transaction, a refused one none; a local bill's history goes up with it; both chains
// verify afterwards.
#include "Fixture.h"
#include "Journal.h"
#include "LocalTransfer.h"
#include "MonthEndStore.h"
#include "OutboundStore.h"
#include "PayBillStore.h"
#include "ReceiptStore.h"
#include "SellAccountStore.h"
#include "SellBillStore.h"

#include <QTest>

namespace {

// The actions journaled for one document, in order.
QStringList actions(const QSqlDatabase &db, const QString &kind, const QString &no)
{
    // Keeps the action of each row in the order Journal::history returns them, and the expected
    // lists below are written in the order the steps were done, so each comparison checks the
    // order as well as the set.
    QStringList out;
    for (const Journal::Row &r : Journal::history(db, kind, no))
        out << r.action;
    return out;
}

// Counts every row in JOURNAL, not just one document's rows, so an unchanged count after a refused
// call shows that nothing was journaled anywhere.
int journalRows(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM JOURNAL")).toInt();
}

// Checks the whole chain of the given connection, not one document; on failure the message is
// v.text().
void verifies(const QSqlDatabase &db)
{
    const Journal::Verification v = Journal::verify(db);
    QVERIFY2(v.ok, qPrintable(v.text()));
}

// A line of item invId, product class 10, price 10, unit 箱; qty becomes showQty, which later shows
// in the listing as "SHOWQTY=<qty>,".
SellBillRules::LineDraft boxes(int invId, double qty)
{
    SellBillRules::LineDraft l;
    l.invId = invId;
    l.prodCls = 10;
    l.showQty = qty;
    l.showPrice = 10;
    l.showUnit = QStringLiteral("箱");
    return l;
}

// Customer 2 in store 1, the header every save in this file uses.
SellHeaderInput customer2()
{
    SellHeaderInput h;
    h.cusId = 2;
    h.storeId = 1;
    return h;
}

} // namespace

class TestJournalActions : public QObject
{
    Q_OBJECT
private slots:
    void savedSaleCarriesItsLocalHistory();
    void localModeHistoryGoesUpWithTheUpload();
    void fullSaleListsEveryLineOnce();
    void warehouseAndCashierSteps();
    void moneyBillsAndMonthEnd();
    void receiptThroughTheBillFramework();
};

void TestJournalActions::savedSaleCarriesItsLocalHistory()
{
    Fixture f(DataSet::Sales);
    f.dm.Workstation = QStringLiteral("门市1");
    SellBillStore store(f.dm);
    const QString local = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, local, boxes(2, 3)).ok);
    QVERIFY(store.postLine(BillPlace::Local, local, boxes(2, 4)).ok);
    store.deleteLine(BillPlace::Local, local, 2);
    const Outcome saved = store.save(BillPlace::Local, local, customer2());
    // The save moves the bill to the server, so saved.billNo is a server number and local names
    // the local file's copy.
    QVERIFY2(saved.ok && saved.place == BillPlace::Server, qPrintable(saved.refusal + saved.notice));

    // Lines entered in the local file are journaled with the save, as saved: the
    // deleted second line is not listed.
    const QStringList carried{"created", "lines", "saved"};
    // The server gets the three local rows plus "uploaded"; the local file ends with the same
    // four.
    QCOMPARE(actions(f.db.server(), "BILLSELL", saved.billNo), carried + QStringList{"uploaded"});
    // The local file keeps its history and notes where the bill went.
    QCOMPARE(actions(f.db.local(), "BILLSELL", local), carried + QStringList{"uploaded"});
    const QList<Journal::Row> rows = Journal::history(f.db.server(), "BILLSELL", saved.billNo);
    // rows.first() is the "created" row; its operator and workstation come from the fixture's
    // login and the Workstation set above.
    QCOMPARE(rows.first().stfName, QStringLiteral("张三"));
    QCOMPARE(rows.first().workstation, QStringLiteral("门市1"));
    // Rows copied up from the local file start with the local number in brackets, which tells them
    // apart from rows written on the server.
    QVERIFY2(rows.first().detail.startsWith(QStringLiteral("[本地单号 %1]").arg(local)), qPrintable(rows.first().detail));
    // rows.at(2) is "saved"; its detail records the state going from 0 to 10.
    QVERIFY2(rows.at(2).detail.contains(QStringLiteral("BILLSTATE: 0→10")), qPrintable(rows.at(2).detail));
    // listedLines splits the "lines" row back into one text per bill line.
    const QStringList listed = Journal::listedLines(rows.at(1));
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed.first().startsWith(QStringLiteral("[本地单号 %1] 第1行 ").arg(local)), qPrintable(listed.first()));
    QVERIFY2(listed.first().contains(QStringLiteral("SHOWQTY=3")), qPrintable(listed.first()));

    // The void: the bill and its negated copy.
    const Outcome voided = store.voidBill(BillPlace::Server, saved.billNo);
    QVERIFY2(voided.ok, qPrintable(voided.refusal));
    QCOMPARE(actions(f.db.server(), "BILLSELL", saved.billNo).last(), QStringLiteral("voided"));
    // The test looks up the negated copy under voided.notice; that copy has only a "created" row.
    QCOMPARE(actions(f.db.server(), "BILLSELL", voided.notice), QStringList{"created"});
    // A refused second void writes nothing.
    const int before = journalRows(f.db.server());
    QVERIFY(!store.voidBill(BillPlace::Server, saved.billNo).ok);
    QCOMPARE(journalRows(f.db.server()), before);
    verifies(f.db.server());
    verifies(f.db.local());
}

void TestJournalActions::localModeHistoryGoesUpWithTheUpload()
{
    Fixture f(DataSet::Sales);
    // With LocalMode set, both saves stay in the local file, so the server journal is still empty
    // at the check below.
    f.dm.LocalMode = true;
    SellBillStore store(f.dm);
    const QString local = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, local, boxes(2, 3)).ok);
    QVERIFY(store.save(BillPlace::Local, local, customer2()).ok);
    // modify reopens the saved local bill; the second save adds "modified", "lines" and "saved" to
    // the history.
    QVERIFY(store.modify(BillPlace::Local, local).ok);
    QVERIFY(store.save(BillPlace::Local, local, customer2()).ok);
    QCOMPARE(journalRows(f.db.server()), 0);

    // Later, back on the network, "本地数据上传".
    f.dm.LocalMode = false;
    // The upload brings the whole local history up and appends "uploaded".
    QVERIFY(UploadAllLocalBills(f.db.server(), f.db.local(), f.dm.context()));
    const QString serverNo = f.server("SELECT BILLNO FROM BILLSELLP").toString().trimmed();
    QCOMPARE(actions(f.db.server(), "BILLSELL", serverNo),
             (QStringList{"created", "lines", "saved", "modified", "lines", "saved", "uploaded"}));
    verifies(f.db.server());
    verifies(f.db.local());

    // A local number drawn again (counter set back) does not bring the first bill's rows.
    f.dm.LocalMode = true;
    // Setting the counter back to '0' makes newBill hand out the same local number again (checked
    // next); the second bill's upload must not pick up the first bill's rows filed under that
    // number.
    Sql::run(f.db.local(), "UPDATE SYSPARAM SET VALUE2 = '0' WHERE PRMCODE = 'LOCALBILLNO_SELL'");
    QCOMPARE(store.newBill(), local);
    QVERIFY(store.postLine(BillPlace::Local, local, boxes(2, 1)).ok);
    QVERIFY(store.save(BillPlace::Local, local, customer2()).ok);
    f.dm.LocalMode = false;
    QVERIFY(UploadAllLocalBills(f.db.server(), f.db.local(), f.dm.context()));
    // MAX(BILLNO) is taken as the newer server bill; the next line checks that it is not the first
    // one.
    const QString second = f.server("SELECT MAX(BILLNO) FROM BILLSELLP").toString().trimmed();
    QVERIFY(second != serverNo);
    // Only the second bill's own four actions, nothing from the first bill.
    QCOMPARE(actions(f.db.server(), "BILLSELL", second), (QStringList{"created", "lines", "saved", "uploaded"}));
    verifies(f.db.server());
    verifies(f.db.local());
}

void TestJournalActions::fullSaleListsEveryLineOnce()
{
    // Twenty lines with remarks: more than one row's detail holds.
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString local = store.newBill();
    for (int i = 0; i < 20; ++i) {
        SellBillRules::LineDraft l = boxes(2, i + 1);
        // The long remark on each of 20 lines makes the listing too big for one row, so it must be
        // split (checked below: each row's detail under 2000, more than one "lines" row).
        l.dspt = QStringLiteral("客户自提，第%1批，需要同一色号同一尺码，装车前电话联系").arg(i + 1);
        QVERIFY(store.postLine(BillPlace::Local, local, l).ok);
    }
    QVERIFY(store.postLine(BillPlace::Local, local, [] { auto l = boxes(2, 99); l.sno = 7; return l; }()).ok);
    const Outcome saved = store.save(BillPlace::Local, local, customer2());
    QVERIFY2(saved.ok && saved.place == BillPlace::Server, qPrintable(saved.refusal + saved.notice));

    for (const QSqlDatabase &db : {f.db.local(), f.db.server()}) {
        // The local journal files the bill under its local number, the server one under the server
        // number; the connection name tells which is which.
        const QString no = db.connectionName() == f.db.local().connectionName() ? local : saved.billNo;
        QStringList listed;
        int listingRows = 0;
        for (const Journal::Row &r : Journal::history(db, "BILLSELL", no))
            if (r.action == QLatin1String("lines")) {
                ++listingRows;
                QVERIFY(r.detail.size() < 2000);
                listed += Journal::listedLines(r);
            }
        QVERIFY2(listingRows > 1, "the listing is split over rows");
        QCOMPARE(listed.size(), 20);
        // Only server listings carry the local-number prefix; local ones begin with the line
        // number.
        const QString prefix = db.connectionName() == f.db.local().connectionName()
            ? QString() : QStringLiteral("[本地单号 %1] ").arg(local);
        for (int i = 0; i < 20; ++i) {
            QVERIFY2(listed.at(i).startsWith(prefix + QStringLiteral("第%1行 ").arg(i + 1)), qPrintable(listed.at(i)));
            // Whole lines, as they were saved (the seventh changed before the save).
            QVERIFY2(listed.at(i).endsWith(QStringLiteral("SHOWUNIT=箱")), qPrintable(listed.at(i)));
            // The trailing comma keeps quantity 1 from matching "SHOWQTY=10" to "19".
            QVERIFY2(listed.at(i).contains(QStringLiteral("SHOWQTY=%1,").arg(i == 6 ? 99 : i + 1)), qPrintable(listed.at(i)));
        }
        verifies(db);
    }
}

void TestJournalActions::warehouseAndCashierSteps()
{
    Fixture f(DataSet::Outbound);
    f.storeSale(QStringLiteral("5000"), 10);
    // SELLAMT is set to 600 directly, so the correction to 580 journals "SELLAMT: 600→580".
    f.run("UPDATE BILLSELLP SET SELLAMT = 600 WHERE BILLNO = '5000'");
    const LoginContext ctx = f.dm.context();

    QVERIFY(SellAccountStore(ctx).correctRealAmt("5000", "580").changed);
    OutboundStore outbound(ctx);
    QVERIFY(outbound.correctLine("5000", 1, "A2", "S1", 12).ok);
    const Outcome shipped = outbound.confirm("5000", QDateTime::currentDateTime());
    QVERIFY(shipped.ok);
    // Undo followed by a new confirm gives the "confirmed", "undone", "confirmed" run in the
    // history.
    QVERIFY(outbound.undo("5000", QDateTime::currentDateTime()).ok);
    QVERIFY(outbound.confirm("5000", QDateTime::currentDateTime()).ok);
    QVERIFY(SellAccountStore(ctx).enterAccount("5000", 1, true).ok);
    // Refused: already entered; nothing is written.
    const int before = journalRows(f.db.server());
    // Entering the account twice is refused, and so is an undo at this point; the count taken
    // before must stay the same across both.
    QVERIFY(!SellAccountStore(ctx).enterAccount("5000", 1, true).ok);
    QVERIFY(!outbound.undo("5000", QDateTime::currentDateTime()).ok);
    QCOMPARE(journalRows(f.db.server()), before);
    QVERIFY(SellAccountStore(ctx).cancelAccount("5000").changed);

    QCOMPARE(actions(f.db.server(), "BILLSELL", "5000"),
             (QStringList{"amount", "linechanged", "confirmed", "undone", "confirmed", "accounted", "unaccounted"}));
    const QList<Journal::Row> rows = Journal::history(f.db.server(), "BILLSELL", "5000");
    QVERIFY2(rows.at(0).detail.contains(QStringLiteral("SELLAMT: 600→580")), qPrintable(rows.at(0).detail));
    QVERIFY2(rows.at(1).detail.contains(QStringLiteral("COLORNO: A1→A2")), qPrintable(rows.at(1).detail));
    // The outbound document created by the confirm is journaled under its own kind and number,
    // shipped.otherNo.
    QCOMPARE(actions(f.db.server(), "BILLPRODOUT", shipped.otherNo), QStringList{"created"});
    verifies(f.db.server());
}

void TestJournalActions::moneyBillsAndMonthEnd()
{
    Fixture f(DataSet::Finance);
    const LoginContext ctx = f.dm.context();
    for (const PayBillStore::Kind kind : {PayBillStore::Kind::Receipt, PayBillStore::Kind::Payment}) {
        // table() gives the journal kind, so receipts and payments are each checked under their
        // own table.
        const PayBillStore store(ctx, kind);
        PayBill b;
        b.billDate = QDateTime::currentDateTime();
        b.partyId = 1;
        b.amt = 100.0;
        const QString no = store.insert(b).billNo;
        // The bill is loaded back after insert and then updated, so the modified row's detail is
        // exactly the one changed field, "AMT: 100→120".
        b = *store.load(no);
        b.amt = 120.0;
        QVERIFY(store.update(b).ok);
        QCOMPARE(actions(f.db.server(), store.table(), no), (QStringList{"created", "modified"}));
        QCOMPARE(Journal::history(f.db.server(), store.table(), no).last().detail, QStringLiteral("AMT: 100→120"));
    }

    // A sale 40 days old lies before the close date ten days back, so the close counts exactly one
    // row.
    f.addSell({.no = "7", .daysAgo = 40});
    const QDateTime closeDate = QDate::currentDate().addDays(-10).startOfDay();
    const Outcome closed = MonthEndStore(ctx).close(closeDate);
    QCOMPARE(closed.rows, 1);
    MonthEndStore(ctx).reopen(closeDate);
    const QString day = closeDate.toString("yyyy-MM-dd");
    // Month-end rows are filed under kMonthEnd with the close date as "yyyy-MM-dd" in place of a
    // bill number.
    QCOMPARE(actions(f.db.server(), Journal::kMonthEnd, day), (QStringList{"monthclosed", "monthreopened"}));
    QVERIFY(Journal::history(f.db.server(), Journal::kMonthEnd, day).first().detail.contains("BILLSELLP=1"));
    verifies(f.db.server());
}

void TestJournalActions::receiptThroughTheBillFramework()
{
    Fixture f(DataSet::Receipts);
    ReceiptStore store(f.dm.context());
    store.insertHeader({{"BILLNO", "1001"}, {"BILLDATE", Dialect::bindDate(QDateTime::currentDateTime())},
                        {"BILLSTATE", 0}, {"STOREID", 1}, {"SUPPID", 1}});
    // line.line is the number the store gave the new line, used by the update below.
    const Outcome line = store.insertLine("1001", {{"INVID", 1}, {"PRODCLS", 10}, {"QTY", 12.0}, {"PRICE", 8.0}});
    QVERIFY2(line.ok, qPrintable(line.refusal));
    QVERIFY(store.updateLine("1001", line.line, {{"INVID", 1}, {"PRODCLS", 10}, {"QTY", 10.0}, {"PRICE", 8.0}}).ok);
    store.updateHeader("1001", {{"DSPT", QStringLiteral("到货")}});
    // Keeper and finance confirms each journal "confirmed", which is why the action appears twice.
    QVERIFY(store.keeperConfirm("1001", false, f.dm.LastCloseDate).changed);
    QVERIFY(store.financeConfirm("1001", 1).changed);
    QCOMPARE(actions(f.db.server(), "TBILLIN", "1001"),
             (QStringList{"created", "lineadded", "linechanged", "modified", "confirmed", "confirmed"}));
    // Row 2 is "linechanged", with the quantity going from 12 to 10.
    QVERIFY(Journal::history(f.db.server(), "TBILLIN", "1001").at(2).detail.contains(QStringLiteral("QTY: 12→10")));

    store.insertHeader({{"BILLNO", "1002"}, {"BILLDATE", Dialect::bindDate(QDateTime::currentDateTime())}, {"BILLSTATE", 0}});
    // A header with no lines is removed; its history is just "created" and "deleted".
    QVERIFY(store.remove("1002").ok);
    QCOMPARE(actions(f.db.server(), "TBILLIN", "1002"), (QStringList{"created", "deleted"}));
    verifies(f.db.server());
}

QTEST_GUILESS_MAIN(TestJournalActions)
#include "tst_journalactions.moc"
