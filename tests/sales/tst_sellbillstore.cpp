// The sales bill's store on both engines: new bills in the local file, save with its
// checks and the upload, discount, void with the negated copy, import of an order,
// delete and modify rules, payment confirmation, a server that cannot be reached.
#include "DbError.h"
#include "LocalTransfer.h"
#include "SellBillStore.h"
#include "Fixture.h"

using namespace SellBillRules;

namespace {

// Same as the print test's helper, but the grade can be changed. The default is grade 10.
LineDraft line(int invId, double showQty, double showPrice, const QString &unit, int grade = 10)
{
    LineDraft l;
    l.invId = invId;
    l.prodCls = grade;
    l.showQty = showQty;
    l.showPrice = showPrice;
    l.showUnit = unit;
    l.colorNo = "A1";
    l.sizeNo = "S1";
    return l;
}

// Default header for a save: customer 2 and warehouse 1.
SellHeaderInput header(int cusId = 2, int storeId = 1)
{
    SellHeaderInput h;
    h.cusId = cusId;
    h.storeId = storeId;
    return h;
}

} // namespace

class TestSellBillStore : public QObject
{
    Q_OBJECT
private slots:
    void newBillDefaults();
    void saveConvertsAndUploads();
    void discountNoteOnceWithCurrentFactor();
    void discountFactorRefused();
    void saveWithoutLinesDeletesTheBill();
    void saveRefusals_data();
    void saveRefusals();
    void voidOnServerWritesNegatedCopy();
    void voidRefusals_data();
    void voidRefusals();
    void failedVoidCopyChangesNothing();
    void localVoidCopyKeepsNumbersApart();
    void importOrder_data();
    void importOrder();
    void orderNamesItsSale_data();
    void orderNamesItsSale();
    void deleteRules_data();
    void deleteRules();
    void modifyRules();
    void unpaidThenConfirmed();
    void lineLimit();
    void serverUnreachableKeepsBillLocal();
};

// A new bill lives only in the local file and takes the next local number. Its header is filled
// with defaults and the server stays empty.
void TestSellBillStore::newBillDefaults()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QCOMPARE(no, QString("1"));
    QSqlQuery q = Sql::exec(f.db.local(), "SELECT CUSID, STOREID, DISCONT, PAYSTATE, BILLSTATE, BILLER FROM BILLSELLP WHERE BILLNO = :N",
                            {{"N", no}});
    QVERIFY(q.next());
    // The six defaults, in select order, are checked as doubles so integer and numeric columns
    // compare alike.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(q.value(i).toDouble(), QList<double>({1, 1, 1, 0, 0, 1})[i]);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

void TestSellBillStore::saveConvertsAndUploads()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(1, 7, 2.5, "片")).ok);
    const Outcome out = store.save(BillPlace::Local, no, header());
    QVERIFY2(out.ok, qPrintable(out.refusal));
    QVERIFY2(out.notice.isEmpty(), qPrintable(out.notice));
    // When the upload succeeds the bill moves to the server under a server number. Its local
    // header and lines are deleted (checked at the end).
    QCOMPARE(out.place, BillPlace::Server);
    QCOMPARE(out.billNo, QString("1001"));

    QSqlQuery h = Sql::exec(f.db.server(), "SELECT BILLSTATE, SELLAMT, AMTER, AMTDATE, DSPT, CUSID FROM BILLSELLP WHERE BILLNO = '1001'");
    QVERIFY(h.next());
    // State 10 marks a saved bill. The amount is 17.50005 rounded to 18. The cashier is recorded
    // as having taken the money, because the bill is not marked unpaid.
    QCOMPARE(h.value(0).toInt(), 10);
    QCOMPARE(h.value(1).toDouble(), 18.0);
    QCOMPARE(h.value(2).toInt(), f.cashier.StfID);
    QVERIFY(Dialect::readDate(h.value(3)).isValid());
    // The remark records the local number the bill had before upload. Both sides are trimmed, so a
    // leading space does not matter.
    QCOMPARE(h.value(4).toString().trimmed(), QString(" 原单机版单号：1").trimmed());
    QCOMPARE(h.value(5).toInt(), 2);
    QSqlQuery l = Sql::exec(f.db.server(), "SELECT QTY, PRICE, QTY * PRICE, P2B, SHOWQTY, SHOWUNIT FROM BILLSELLC WHERE BILLNO = '1001'");
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toDouble(), 1.16667);
    QCOMPARE(l.value(1).toDouble(), 15.0);
    // The engine computes QTY * PRICE: 1.16667 × 15 = 17.50005, the unrounded line amount.
    QCOMPARE(l.value(2).toDouble(), 17.50005);
    QCOMPARE(l.value(3).toDouble(), 6.0);
    QCOMPARE(l.value(4).toDouble(), 7.0);
    QCOMPARE(l.value(5).toString().trimmed(), QString("片"));
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLC").toInt(), 0);
}

void TestSellBillStore::discountNoteOnceWithCurrentFactor()
{
    Fixture f(DataSet::Sales);
    // In local mode a saved bill stays local. That lets modify() reopen it and save it again.
    f.dm.LocalMode = true; // the bill stays in the local file between saves
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    // The remark starts with an order note, as an imported order leaves it, to check that discount
    // notes are added after it.
    Sql::run(f.db.local(), "UPDATE BILLSELLP SET DSPT = '此销售单的订货单号为：2001' WHERE BILLNO = :N", {{"N", no}});
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 60, 10, "箱")).ok);
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 40, 10, "箱")).ok);

    SellHeaderInput in = header();
    in.discount = true;
    in.discountText = "0.85";
    auto remark = [&] { return f.local("SELECT DSPT FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toString().trimmed(); };
    // The bill is saved twice with the same discount. The remark below must carry the discount
    // note only once.
    for (int save = 0; save < 2; ++save) {
        QVERIFY(store.modify(BillPlace::Local, no).ok);
        QVERIFY(store.save(BillPlace::Local, no, in).ok);
    }
    // 100 boxes at 10 give 1000, and 0.85 of that is 850.
    QCOMPARE(f.local("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toDouble(), 850.0);
    QCOMPARE(remark(), QString("此销售单的订货单号为：2001样板单打折，折数为：8.5 折"));

    // A new factor replaces the existing note instead of adding a second one.
    in.discountText = "0.7";
    QVERIFY(store.save(BillPlace::Local, no, in).ok);
    QCOMPARE(remark(), QString("此销售单的订货单号为：2001样板单打折，折数为：7 折"));

    // Without the discount the note goes and the factor is 1; the order note stays.
    QVERIFY(store.save(BillPlace::Local, no, header()).ok);
    QCOMPARE(remark(), QString("此销售单的订货单号为：2001"));
    QCOMPARE(f.local("SELECT DISCONT FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toDouble(), 1.0);
    QCOMPARE(f.local("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toDouble(), 1000.0);
}

// A factor of 0 is refused. focus names the widget to return to, and the bill stays in state 0,
// local, with nothing uploaded.
void TestSellBillStore::discountFactorRefused()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱")).ok);
    SellHeaderInput in = header();
    in.discount = true;
    in.discountText = "0";
    const Outcome out = store.save(BillPlace::Local, no, in);
    QVERIFY(!out.ok);
    QCOMPARE(out.focus, QString("edtDiscount"));
    QCOMPARE(f.local("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toInt(), 0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

// Saving a bill with no lines deletes it. The outcome is still ok but carries no bill number.
void TestSellBillStore::saveWithoutLinesDeletesTheBill()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    const Outcome out = store.save(BillPlace::Local, no, header());
    QVERIFY(out.ok);
    QVERIFY(out.billNo.isEmpty());
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

void TestSellBillStore::saveRefusals_data()
{
    QTest::addColumn<int>("cusId");
    QTest::addColumn<int>("storeId");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("closeDaysAgo");
    QTest::addColumn<QString>("refusal");
    // closeDaysAgo of -1 leaves the last close date unset. The other rows set only the field they
    // are named for.
    QTest::newRow("no customer") << 0 << 1 << false << -1 << "未录入销售客户！";
    QTest::newRow("no warehouse") << 2 << 0 << false << -1 << "未录入提货仓库！";
    QTest::newRow("stamped by the month-end") << 2 << 1 << true << -1 << "已经月结的单据不允许修改.";
    QTest::newRow("dated before the last close") << 2 << 1 << false << 0 << "单据日期不能在上次月结日期";
}

void TestSellBillStore::saveRefusals()
{
    QFETCH(int, cusId);
    QFETCH(int, storeId);
    QFETCH(bool, closed);
    QFETCH(int, closeDaysAgo);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱")).ok);
    if (closed)
        Sql::run(f.db.local(), "UPDATE BILLSELLP SET MONDATE = BILLDATE WHERE BILLNO = :N", {{"N", no}});
    // Adding 60 seconds puts a close 0 days ago just after the bill's own date, so the bill counts
    // as dated before the last close.
    const QDateTime lastClose = QDateTime::currentDateTime().addDays(-closeDaysAgo).addSecs(60);
    if (closeDaysAgo >= 0)
        f.dm.LastCloseDate = lastClose;
    SellHeaderInput in = header(cusId, storeId);
    // A 0 in the row stands for an empty field (a null QVariant), not for id 0.
    if (cusId == 0)
        in.cusId = QVariant();
    if (storeId == 0)
        in.storeId = QVariant();
    const Outcome out = store.save(BillPlace::Local, no, in);
    QVERIFY(!out.ok);
    QVERIFY2(out.refusal.startsWith(refusal), qPrintable(out.refusal));
    if (closeDaysAgo >= 0)
        QCOMPARE(out.refusal, refusal + lastClose.toString("yyyy-MM-dd HH:mm:ss") + "之前.");
    QCOMPARE(f.local("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toInt(), 0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

void TestSellBillStore::voidOnServerWritesNegatedCopy()
{
    Fixture f(DataSet::Sales);
    f.serverSellBill("1005", 10, 85, 10, 850);
    // A remark already near its width: the void note stays whole, the older text gives way.
    Sql::run(f.db.server(), "UPDATE BILLSELLP SET DSPT = :D", {{"D", QString(75, u'旧')}});
    SellBillStore store(f.dm);
    // notice holds the number of the negated copy. It is 1006, the next server number after 1005.
    const Outcome out = store.voidBill(BillPlace::Server, "1005");
    QVERIFY2(out.ok, qPrintable(out.refusal));
    QCOMPARE(out.notice, QString("1006"));
    const QString remark = f.server("SELECT DSPT FROM BILLSELLP WHERE BILLNO = '1005'").toString().trimmed();
    // 75 old characters plus the void note would exceed the remark's width of 80. The old text is
    // cut so the note fits whole and the result is exactly 80.
    QCOMPARE(remark.size(), 80);
    QVERIFY(remark.startsWith(u'旧'));
    QVERIFY(remark.contains("此单据由：张三  于："));

    QSqlQuery v = Sql::exec(f.db.server(), "SELECT BILLSTATE, DSPT FROM BILLSELLP WHERE BILLNO = '1005'");
    QVERIFY(v.next());
    // The original and its copy both go to state 60.
    QCOMPARE(v.value(0).toInt(), 60);
    QVERIFY(v.value(1).toString().trimmed().endsWith("作废"));
    QCOMPARE(SellBillStore::stateName(60), QString("已作废"));

    QSqlQuery c = Sql::exec(f.db.server(), "SELECT BILLSTATE, SELLAMT, DSPT, CUSID, AMTER, BILLER FROM BILLSELLP WHERE BILLNO = '1006'");
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toInt(), 60);
    QCOMPARE(c.value(1).toDouble(), -850.0);
    // The copy's remark names the original. Customer and cashier come from the original, and
    // BILLER is the clerk who voided it.
    QCOMPARE(c.value(2).toString().trimmed(), QString("此作废单对应销售单：1005"));
    QCOMPARE(c.value(3).toInt(), 2);
    QCOMPARE(c.value(4).toInt(), 2);
    QCOMPARE(c.value(5).toInt(), f.clerk.StfID);
    // The copy's lines carry negated quantities, so the two bills sum to zero.
    QCOMPARE(f.server("SELECT SUM(QTY) FROM BILLSELLC WHERE BILLNO IN ('1005', '1006')").toDouble(), 0.0);
    QCOMPARE(f.server("SELECT QTY FROM BILLSELLC WHERE BILLNO = '1006'").toDouble(), -85.0);
}

void TestSellBillStore::voidRefusals_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("refusal");
    // Only state 10 can be voided. The other rows keep state 10 and lack either role D or an open
    // month.
    QTest::newRow("shipped") << "ABCDE" << 30 << false << "该单据不是“未发货”状态，不能进行作废!";
    QTest::newRow("voided already") << "ABCDE" << 60 << false << "该单据不是“未发货”状态，不能进行作废!";
    QTest::newRow("no sales role") << "ABCE" << 10 << false << "你没有权限！";
    QTest::newRow("closed") << "ABCDE" << 10 << true << "已经月结的单据不允许作废.";
}

void TestSellBillStore::voidRefusals()
{
    QFETCH(QString, role);
    QFETCH(int, state);
    QFETCH(bool, closed);
    Fixture f(DataSet::Sales, role);
    f.serverSellBill("1005", state, 85, 10, 850);
    if (closed)
        f.db.exec("UPDATE BILLSELLP SET MONDATE = BILLDATE");
    SellBillStore store(f.dm);
    const Outcome out = store.voidBill(BillPlace::Server, "1005");
    QVERIFY(!out.ok);
    QTEST(out.refusal, "refusal");
    // A refusal changes nothing and writes no copy.
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '1005'").toInt(), state);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 1);
}

void TestSellBillStore::failedVoidCopyChangesNothing()
{
    Fixture f(DataSet::Sales);
    f.serverSellBill("1005", 10, 85, 10, 850);
    // The copy of the lines cannot be written: the whole void goes back.
    Sql::runScript(f.db.server(), "ALTER TABLE BILLSELLC RENAME TO BILLSELLC_AWAY");
    SellBillStore store(f.dm);
    bool thrown = false;
    try {
        store.voidBill(BillPlace::Server, "1005");
    } catch (const DbError &e) {
        thrown = !e.text().isEmpty();
    }
    // The table is renamed back before any check, because a failing QVERIFY returns at once and
    // would leave it renamed.
    Sql::runScript(f.db.server(), "ALTER TABLE BILLSELLC_AWAY RENAME TO BILLSELLC");
    QVERIFY(thrown);
    // The state and the remark are as before, so the header update made before the failure was
    // rolled back as well.
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '1005'").toInt(), 10);
    QVERIFY(f.server("SELECT DSPT FROM BILLSELLP WHERE BILLNO = '1005'").isNull());
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), 1);
}

void TestSellBillStore::localVoidCopyKeepsNumbersApart()
{
    Fixture f(DataSet::Sales);
    f.dm.LocalMode = true;
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 3, 10, "箱")).ok);
    QVERIFY(store.save(BillPlace::Local, no, header()).ok);
    // A local void writes its copy under a local number.
    const Outcome out = store.voidBill(BillPlace::Local, no);
    QVERIFY2(out.ok, qPrintable(out.refusal));
    // 3 boxes at 10 give 30, negated.
    QCOMPARE(f.local("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = :N", {{"N", out.notice}}).toDouble(), -30.0);
    // The next new bill does not run into the copy's number.
    const QString next = store.newBill();
    // The local counter has moved past the copy's number, so the new bill cannot take it. The
    // three bills are the original, the copy and the new one.
    QVERIFY(next.toInt() > out.notice.toInt());
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 3);
}

void TestSellBillStore::importOrder_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("refusal");
    // Only an order in state 10 can be imported. An unknown number is refused with the number in
    // the message.
    QTest::newRow("saved order") << 10 << "2001" << "";
    QTest::newRow("already sold") << 20 << "2001" << "该订货单据不是“没开销售单”状态，不能进行单据导入!";
    QTest::newRow("voided") << 50 << "2001" << "该订货单据不是“没开销售单”状态，不能进行单据导入!";
    QTest::newRow("no such order") << 10 << "2999" << "没有找到订货单：2999";
}

void TestSellBillStore::importOrder()
{
    QFETCH(int, state);
    QFETCH(QString, number);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Sales);
    f.order(f.db.server(), "2001", state, 500);
    SellBillStore store(f.dm);
    // The order is read from the server, and the new sales bill is written to the local file.
    const Outcome out = store.importOrder(number);
    if (!refusal.isEmpty()) {
        QVERIFY(!out.ok);
        QCOMPARE(out.refusal, refusal);
        QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
        QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2001'").toInt(), state);
        return;
    }
    QVERIFY2(out.ok, qPrintable(out.refusal));
    QSqlQuery h = Sql::exec(f.db.local(), "SELECT CUSID, SELLER, STOREID, BILLORDNO, DSPT, BILLSTATE FROM BILLSELLP WHERE BILLNO = :N",
                            {{"N", out.billNo}});
    QVERIFY(h.next());
    // Customer, seller and warehouse 2 come from the order. Its number goes into BILLORDNO and the
    // remark, and the new bill starts in state 0, being edited.
    QCOMPARE(h.value(0).toInt(), 2);
    QCOMPARE(h.value(1).toInt(), 1);
    QCOMPARE(h.value(2).toInt(), 2);
    QCOMPARE(h.value(3).toString().trimmed(), QString("2001"));
    QCOMPARE(h.value(4).toString().trimmed(), QString("此销售单的订货单号为：2001"));
    QCOMPARE(h.value(5).toInt(), 0);
    QSqlQuery l = Sql::exec(f.db.local(), "SELECT INVID, PRODCLS, QTY, PRICE, SHOWQTY, SHOWUNIT FROM BILLSELLC WHERE BILLNO = :N",
                            {{"N", out.billNo}});
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toInt(), 1);
    QCOMPARE(l.value(1).toInt(), 20);
    // Box quantity and price are copied as they are, 2 boxes at 12. SHOWQTY keeps the order's 12
    // pieces.
    QCOMPARE(l.value(2).toDouble(), 2.0);
    QCOMPARE(l.value(3).toDouble(), 12.0);
    QCOMPARE(l.value(4).toDouble(), 12.0);
    // Converted at once, and stays so when the new sales bill is dropped.
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2001'").toInt(), 20);
    QVERIFY(store.remove(BillPlace::Local, out.billNo).ok);
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2001'").toInt(), 20);
}

void TestSellBillStore::orderNamesItsSale_data()
{
    QTest::addColumn<bool>("localMode");
    QTest::newRow("networked: the order is on the server") << false;
    QTest::newRow("offline: the order is in the local file") << true;
}

// At import the order records the sale's local number. Whichever way the sale reaches the server,
// the server's order must then name the sale's server number.
void TestSellBillStore::orderNamesItsSale()
{
    QFETCH(bool, localMode);
    Fixture f(DataSet::Sales);
    f.dm.LocalMode = localMode;
    const QSqlDatabase orders = localMode ? f.db.local() : f.db.server();
    f.order(orders, "2001", 10, 500);
    SellBillStore store(f.dm);
    const Outcome imported = store.importOrder(QStringLiteral("2001"));
    QVERIFY2(imported.ok, qPrintable(imported.refusal));
    auto sellNoOf = [](const QSqlDatabase &d) {
        return Sql::scalar(d, QStringLiteral("SELECT BILLSELLNO FROM BILLORDERP")).toString().trimmed();
    };
    QCOMPARE(sellNoOf(orders), imported.billNo);

    const Outcome saved = store.save(BillPlace::Local, imported.billNo, header());
    QVERIFY2(saved.ok, qPrintable(saved.refusal));
    if (localMode) {
        QCOMPARE(saved.place, BillPlace::Local);
        // Both go up later, each under a server number: the order still names its sale.
        QVERIFY(UploadAllLocalBills(f.db.server(), f.db.local()));
        QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), 1);
    } else {
        QCOMPARE(saved.place, BillPlace::Server);
    }
    const QString serverSale = f.server("SELECT BILLNO FROM BILLSELLP").toString().trimmed();
    // The server number differs from the local one, so the match below proves the link was
    // rewritten.
    QVERIFY(serverSale != imported.billNo);
    QCOMPARE(sellNoOf(f.db.server()), serverSale);
}

void TestSellBillStore::deleteRules_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("refusal");
    // A state 0 bill older than 30 days is refused even though it is still being edited.
    QTest::newRow("being edited") << 0 << 0 << "";
    QTest::newRow("shipped") << 30 << 0 << "已经发货的销售单不允许删除，只能冲单。";
    QTest::newRow("saved") << 10 << 0 << "该单据已确认，不能删除！";
    QTest::newRow("31 days old") << 0 << 31 << "30天前的单据不允许删除，只能冲单。";
}

void TestSellBillStore::deleteRules()
{
    QFETCH(int, state);
    QFETCH(int, daysAgo);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Sales);
    f.serverSellBill("1005", state, 1, 10, 10);
    // The bill date is moved back by daysAgo days.
    Sql::run(f.db.server(), "UPDATE BILLSELLP SET BILLDATE = :D",
             {{"D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-daysAgo))}});
    SellBillStore store(f.dm);
    const Outcome out = store.remove(BillPlace::Server, "1005");
    QCOMPARE(out.refusal, refusal);
    // Deleting a bill also removes its line.
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLP").toInt(), refusal.isEmpty() ? 0 : 1);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLC").toInt(), refusal.isEmpty() ? 0 : 1);
}

void TestSellBillStore::modifyRules()
{
    Fixture f(DataSet::Sales);
    f.serverSellBill("1005", 30, 1, 10, 10);
    f.serverSellBill("1006", 10, 1, 10, 10);
    SellBillStore store(f.dm);
    // A shipped bill (state 30) cannot be reopened. A saved one (state 10) goes back to state 0.
    QCOMPARE(store.modify(BillPlace::Server, "1005").refusal, QString("已经发货或已作废的销售单不允许修改，只能冲单."));
    QVERIFY(store.modify(BillPlace::Server, "1006").ok);
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '1006'").toInt(), 0);

    // A separate fixture whose clerk has role D only. That clerk may not reopen a confirmed bill.
    Fixture clerkOnly(DataSet::Sales, "D");
    clerkOnly.serverSellBill("1006", 10, 1, 10, 10);
    SellBillStore other(clerkOnly.dm);
    QCOMPARE(other.modify(BillPlace::Server, "1006").refusal, QString("你没有权限修改已确认的单据！"));
}

void TestSellBillStore::unpaidThenConfirmed()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱")).ok);
    SellHeaderInput in = header();
    // An unpaid bill is saved with PAYSTATE 1 and no cashier or payment date. confirmPayment fills
    // those in later and leaves BILLSTATE at 10.
    in.unpaid = true;
    const Outcome saved = store.save(BillPlace::Local, no, in);
    QVERIFY(saved.ok);
    QSqlQuery q = Sql::exec(f.db.server(), "SELECT PAYSTATE, AMTER, AMTDATE FROM BILLSELLP WHERE BILLNO = :N", {{"N", saved.billNo}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.value(1).isNull());
    QVERIFY(q.value(2).isNull());
    // This frees the open select before confirmPayment writes to the same table.
    q.finish();
    QVERIFY(store.confirmPayment(BillPlace::Server, saved.billNo).ok);
    q = Sql::exec(f.db.server(), "SELECT PAYSTATE, AMTER, AMTDATE, BILLSTATE FROM BILLSELLP WHERE BILLNO = :N", {{"N", saved.billNo}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toInt(), f.cashier.StfID);
    QVERIFY(!q.value(2).isNull());
    QCOMPARE(q.value(3).toInt(), 10);
}

void TestSellBillStore::lineLimit()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    for (int i = 0; i < 20; ++i)
        QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱")).ok);
    // The 21st line is refused with kind 1, and no row is written.
    const Outcome out = store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱"));
    QVERIFY(!out.ok);
    QCOMPARE(out.kind, 1);
    QCOMPARE(out.refusal, QString("一张单不能超过20项物品."));
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLC").toInt(), 20);
    // A line deleted in the middle: the next line takes a number of its own.
    store.deleteLine(BillPlace::Local, no, 2);
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, 10, "箱")).ok);
    QCOMPARE(f.local("SELECT MAX(SNO) FROM BILLSELLC").toInt(), 21);
}

void TestSellBillStore::serverUnreachableKeepsBillLocal()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(1, 7, 2.5, "片")).ok);
    QSqlDatabase server = f.db.server();
    // With the server connection closed, the upload fails during save.
    server.close();
    const Outcome out = store.save(BillPlace::Local, no, header());
    QVERIFY(server.open());
    QVERIFY(out.ok);
    // The save still succeeds: the bill keeps its local number and state 10. The notice points the
    // user to "本地数据上传".
    QCOMPARE(out.place, BillPlace::Local);
    QCOMPARE(out.billNo, no);
    QVERIFY2(out.notice.contains("本地数据上传"), qPrintable(out.notice));
    QCOMPARE(f.local("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N", {{"N", no}}).toInt(), 10);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = :N", {{"N", no}}).toInt(), 1);

    // Later, "本地数据上传" carries it up whole.
    QVERIFY(UploadAllLocalBills(f.db.server(), f.db.local()));
    QCOMPARE(f.server("SELECT SELLAMT FROM BILLSELLP").toDouble(), 18.0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLSELLC").toInt(), 1);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLSELLP").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestSellBillStore)
#include "tst_sellbillstore.moc"
