// The order bill's store on both engines: four lines at most, the deposit, the
// month-end and 30-day checks, the upload, modify and the void with its negated copy.
#include "OrderBillStore.h"
#include "Fixture.h"

using namespace SellBillRules;

namespace {

// Builds one order line for product invId, with the quantity in the display unit and a fixed grade
// of 10; the store stores the converted quantity, so 12 片 is checked below as QTY 2.
LineDraft line(int invId, double showQty, const QString &unit)
{
    LineDraft l;
    l.invId = invId;
    l.prodCls = 10;
    l.showQty = showQty;
    l.showPrice = 0; // an order line needs no price
    l.showUnit = unit;
    return l;
}

// Builds a header with customer 2, seller 1 and warehouse 1, due in three days; the deposit is a
// QVariant so that null, blank-string, text and numeric deposits can all be tried.
OrderHeaderInput header(const QVariant &deposit)
{
    OrderHeaderInput h;
    h.cusId = 2;
    h.seller = 1;
    h.storeId = 1;
    h.orderAtm = deposit;
    h.expecDate = QDateTime::currentDateTime().addDays(3);
    return h;
}

} // namespace

class TestOrderBillStore : public QObject
{
    Q_OBJECT
private slots:
    void newOrderStampedAndLimitedToFourLines();
    void deposit_data();
    void deposit();
    void customerAndWarehouseRequired_data();
    void customerAndWarehouseRequired();
    void dateRefusals_data();
    void dateRefusals();
    void orderWithoutLinesUploadedInStateZero();
    void voidWritesNegatedCopy();
    void voidRefusals();
    void modifyConvertedButNotVoided();
};

// A new bill is written locally at once, with the cashier as AMTER, a date set, state 0 and no
// customer; lines go in until the fifth, which is refused with kind 1 and not stored.
void TestOrderBillStore::newOrderStampedAndLimitedToFourLines()
{
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    QSqlQuery q = Sql::exec(f.db.local(), "SELECT AMTER, AMTDATE, BILLSTATE, CUSID FROM BILLORDERP WHERE BILLNO = :N", {{"N", no}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), f.cashier.StfID);
    QVERIFY(!q.value(1).isNull());
    QCOMPARE(q.value(2).toInt(), 0);
    QVERIFY(q.value(3).isNull());
    q.finish();
    for (int i = 0; i < 4; ++i)
        QVERIFY(store.postLine(BillPlace::Local, no, line(1, 12, "片")).ok);
    // The fifth line is refused because four lines are already stored, even though it is identical
    // to the ones that were accepted.
    const Outcome fifth = store.postLine(BillPlace::Local, no, line(1, 12, "片"));
    QVERIFY(!fifth.ok);
    QCOMPARE(fifth.kind, 1);
    QCOMPARE(fifth.refusal, QString("一张订货单不能超过4项物品."));
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLORDERC").toInt(), 4);
    // SNO 1 holds the first line posted as 12 片, which the store converts to a quantity of 2; its
    // price stays 0 because line() sets no price.
    QCOMPARE(f.local("SELECT QTY FROM BILLORDERC WHERE SNO = 1").toDouble(), 2.0);
    QCOMPARE(f.local("SELECT PRICE FROM BILLORDERC WHERE SNO = 1").toDouble(), 0.0);
}

// Only a missing deposit is refused: null and whitespace-only count as missing, while "0" passes,
// so the check is on presence and not on the amount.
void TestOrderBillStore::deposit_data()
{
    QTest::addColumn<QVariant>("deposit");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("none") << QVariant() << "没有填写订金！";
    QTest::newRow("blank") << QVariant("  ") << "没有填写订金！";
    QTest::newRow("zero is accepted") << QVariant("0") << "";
    QTest::newRow("499.6") << QVariant("499.6") << "";
}

// A refused save puts focus on edOrderATM, leaves the local bill in state 0 and writes nothing to
// the server; an accepted save leaves the bill on the server in state 10 and no header in the
// local table.
void TestOrderBillStore::deposit()
{
    QFETCH(QVariant, deposit);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, "箱")).ok);
    const Outcome out = store.save(BillPlace::Local, no, header(deposit));
    QCOMPARE(out.refusal, refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(out.focus, QString("edOrderATM"));
        QCOMPARE(f.local("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = :N", {{"N", no}}).toInt(), 0);
        QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), 0);
        return;
    }
    QCOMPARE(out.place, BillPlace::Server);
    // The server row is looked up by out.billNo, the number the save returns, and not by the local
    // number from newBill.
    QSqlQuery q = Sql::exec(f.db.server(), "SELECT BILLSTATE, ORDERATM, CUSID, SELLER, AMTER FROM BILLORDERP WHERE BILLNO = :N",
                            {{"N", out.billNo}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 10);
    QCOMPARE(q.value(1).toDouble(), deposit.toDouble());
    QCOMPARE(q.value(2).toInt(), 2);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), f.cashier.StfID);
    QCOMPARE(f.local("SELECT COUNT(*) FROM BILLORDERP").toInt(), 0);
}

// Each row leaves out the customer, the warehouse or both; when both are missing, the customer is
// reported first and takes the focus.
void TestOrderBillStore::customerAndWarehouseRequired_data()
{
    QTest::addColumn<QVariant>("cusId");
    QTest::addColumn<QVariant>("storeId");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no customer") << QVariant() << QVariant(1) << "未录入销售客户！" << "lcDep";
    QTest::newRow("no warehouse") << QVariant(2) << QVariant() << "未录入提货仓库！" << "lcStore";
    QTest::newRow("neither: the customer first") << QVariant() << QVariant() << "未录入销售客户！" << "lcDep";
}

void TestOrderBillStore::customerAndWarehouseRequired()
{
    QFETCH(QVariant, cusId);
    QFETCH(QVariant, storeId);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, "箱")).ok);
    OrderHeaderInput in = header("100");
    in.cusId = cusId;
    in.storeId = storeId;
    const Outcome out = store.save(BillPlace::Local, no, in);
    QVERIFY(!out.ok);
    QCOMPARE(out.refusal, refusal);
    QCOMPARE(out.focus, focus);
    QCOMPARE(f.local("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = :N", {{"N", no}}).toInt(), 0);
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), 0);
}

// Rows: a bill already stamped with MONDATE, a bill dated just before the last close, and the
// 30-day limit at 31 days (refused) and 30 days (accepted).
void TestOrderBillStore::dateRefusals_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("closeAfterBill");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("stamped") << 0 << false << true << "已经月结的单据不允许修改.";
    QTest::newRow("before the last close") << 0 << true << false << "单据日期不能在上次月结日期";
    QTest::newRow("31 days back") << 31 << false << false << "为了不影响以往的报表和统计数据，不能录入30天前的单据。";
    QTest::newRow("30 days back") << 30 << false << false << "";
}

void TestOrderBillStore::dateRefusals()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, closeAfterBill);
    QFETCH(bool, stamped);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 1, "箱")).ok);
    if (stamped)
        Sql::run(f.db.local(), "UPDATE BILLORDERP SET MONDATE = BILLDATE");
    OrderHeaderInput in = header(500);
    in.billDate = QDateTime::currentDateTime().addDays(-daysAgo);
    if (closeAfterBill)
        f.dm.LastCloseDate = in.billDate.addSecs(1);
    const Outcome out = store.save(BillPlace::Local, no, in);
    // Only the first refusal.size() characters are compared, so a row gives just the start of the
    // message; for the accepted row that prefix is empty and the next check does the work.
    QCOMPARE(out.refusal.left(refusal.size()), refusal);
    QCOMPARE(out.ok, refusal.isEmpty());
    QCOMPARE(f.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), refusal.isEmpty() ? 1 : 0);
}

// Even a header with no lines is accepted and uploaded, but it lands on the server in state 0
// instead of the 10 seen when lines exist.
void TestOrderBillStore::orderWithoutLinesUploadedInStateZero()
{
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    const Outcome out = store.save(BillPlace::Local, no, header(100));
    QVERIFY(out.ok);
    QCOMPARE(out.place, BillPlace::Server);
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = :N", {{"N", out.billNo}}).toInt(), 0);
}

// Voiding order 2001 (state 10, deposit 500, dated five days back) sets it to state 50 and records
// the voider in its DSPT; it also writes copy 2002, returned as the notice, with state 50, deposit
// -500, today's date, a DSPT naming 2001 and line quantities negated.
void TestOrderBillStore::voidWritesNegatedCopy()
{
    Fixture f(DataSet::Sales);
    f.order(f.db.server(), "2001", 10, 500);
    Sql::run(f.db.server(), "UPDATE BILLORDERP SET BILLDATE = :D", {{"D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-5))}});
    OrderBillStore store(f.dm);
    const Outcome out = store.voidBill(BillPlace::Server, "2001");
    QVERIFY2(out.ok, qPrintable(out.refusal));
    QCOMPARE(out.notice, QString("2002"));
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2001'").toInt(), 50);
    QVERIFY(f.server("SELECT DSPT FROM BILLORDERP WHERE BILLNO = '2001'").toString().startsWith("此单据由：张三  于："));
    QSqlQuery c = Sql::exec(f.db.server(), "SELECT BILLSTATE, ORDERATM, BILLDATE, DSPT FROM BILLORDERP WHERE BILLNO = '2002'");
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toInt(), 50);
    QCOMPARE(c.value(1).toDouble(), -500.0);
    QCOMPARE(Dialect::readDate(c.value(2)).date(), QDate::currentDate()); // dated at the void
    QCOMPARE(c.value(3).toString().trimmed(), QString("此作废单对应原订货单单号：2001"));
    QCOMPARE(f.server("SELECT SHOWQTY FROM BILLORDERC WHERE BILLNO = '2002'").toDouble(), -12.0);
    QCOMPARE(OrderBillStore::stateName(50), QString("已作废"));
}

// The void is refused for an order in state 20 and for a user whose role string lacks B; in the
// second case the order count stays at 1 and the state at 10.
void TestOrderBillStore::voidRefusals()
{
    Fixture f(DataSet::Sales);
    f.order(f.db.server(), "2001", 20, 500);
    OrderBillStore store(f.dm);
    QCOMPARE(store.voidBill(BillPlace::Server, "2001").refusal, QString("该单据不是“未开销售单”状态，不能进行作废!"));

    Fixture clerk(DataSet::Sales, "ACDE"); // no finance role
    clerk.order(clerk.db.server(), "2001", 10, 500);
    OrderBillStore other(clerk.dm);
    QCOMPARE(other.voidBill(BillPlace::Server, "2001").refusal, QString("你没有权限！"));
    QCOMPARE(clerk.server("SELECT COUNT(*) FROM BILLORDERP").toInt(), 1);
    QCOMPARE(clerk.server("SELECT BILLSTATE FROM BILLORDERP").toInt(), 10);
}

// Modifying an order in state 20 reopens it in state 0; an order in state 50 is refused and keeps
// its state.
void TestOrderBillStore::modifyConvertedButNotVoided()
{
    Fixture f(DataSet::Sales);
    f.order(f.db.server(), "2001", 20, 500);
    f.order(f.db.server(), "2002", 50, 500);
    OrderBillStore store(f.dm);
    QCOMPARE(OrderBillStore::stateName(20), QString("已开销售单"));
    QVERIFY(store.modify(BillPlace::Server, "2001").ok);
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2001'").toInt(), 0);
    QCOMPARE(store.modify(BillPlace::Server, "2002").refusal, QString("已作废的订货单不允许修改。"));
    QCOMPARE(f.server("SELECT BILLSTATE FROM BILLORDERP WHERE BILLNO = '2002'").toInt(), 50);
}

QTEST_GUILESS_MAIN(TestOrderBillStore)
#include "tst_orderbillstore.moc"
