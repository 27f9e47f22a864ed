// Receipts and payments as stored, and the customer and supplier statements.
#include "DbError.h"
#include "Fixture.h"
#include "PayBillStore.h"
#include "Statements.h"

#include <QtTest>

namespace {

// Every field except party and amount is fixed. The amount is a QVariant, so tests can pass a null
// to leave it unentered.
PayBill bill(int party, QVariant amt)
{
    PayBill b;
    b.billDate = TestBills::at("2026-11-05 09:30:00");
    b.biller = 1;
    b.partyId = party;
    b.amt = amt;
    b.payMthd = QStringLiteral("汇款");
    b.bankId = 1;
    b.accNo = QStringLiteral("6222-01");
    b.dspt = QStringLiteral("十一月货款");
    b.billSellNo = QStringLiteral("2001");
    return b;
}

// Kind, number, in, out and balance of each row, for compact comparisons.
QStringList lines(const Statement &s, const char *in, const char *out, const char *bal)
{
    QStringList l;
    // Prints one line per row as "kind number in out balance". QString::arg on a double drops
    // trailing zeros, so 180.0 prints as "180". The opening row has an empty BILLNO, which leaves
    // two spaces, as in "上期余额  0 0 180".
    for (int r = 0; r < s.rows.rowCount(); ++r)
        l << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(s.rows.value(r, QStringLiteral("BILLKD")).toString(), s.rows.value(r, QStringLiteral("BILLNO")).toString())
                 .arg(s.rows.value(r, QString::fromLatin1(in)).toDouble())
                 .arg(s.rows.value(r, QString::fromLatin1(out)).toDouble())
                 .arg(s.rows.value(r, QString::fromLatin1(bal)).toDouble());
    return l;
}

} // namespace

class TestFinStores : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot runs its test once per store kind, receipt and payment.
    void numbersStartAt1001AndFollowTheHighest_data();
    void numbersStartAt1001AndFollowTheHighest();
    void savedBillReadsBackAndUpdates_data();
    void savedBillReadsBackAndUpdates();
    void missingPartyOrAmountIsRefused();
    void secondWorkstationWithSameNumberIsRenumbered();
    void accountsAreListedPerBank_data();
    void accountsAreListedPerBank();

    void customerStatement();
    void customerWithNothingBeforeStartsAtZero();
    void statementsTakeWholeDays();
    void supplierStatement();
    void supplierWithPaymentsOnlyRunsNegative();
};

void TestFinStores::numbersStartAt1001AndFollowTheHighest_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("receipt") << int(PayBillStore::Kind::Receipt);
    QTest::newRow("payment") << int(PayBillStore::Kind::Payment);
}

void TestFinStores::numbersStartAt1001AndFollowTheHighest()
{
    QFETCH(int, kind);
    Fixture f(DataSet::Finance);
    const PayBillStore store(f.dm.context(), PayBillStore::Kind(kind));
    // With an empty table the first proposed number is 1001.
    QCOMPARE(store.nextNumber(), QStringLiteral("1001"));
    QCOMPARE(store.insert(bill(1, 100.0)).billNo, QStringLiteral("1001"));
    // Numbers compare as numbers, not as text ("999" < "1002").
    f.run(QStringLiteral("INSERT INTO %1 (BILLNO, %2, AMT) VALUES ('99999', 1, 1)").arg(store.table(), store.partyColumn()));
    // 99999 is the highest stored number, so the next one is 99999 + 1 = 100000.
    QCOMPARE(store.insert(bill(1, 5.0)).billNo, QStringLiteral("100000"));
}

void TestFinStores::savedBillReadsBackAndUpdates_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("receipt") << int(PayBillStore::Kind::Receipt);
    QTest::newRow("payment") << int(PayBillStore::Kind::Payment);
}

void TestFinStores::savedBillReadsBackAndUpdates()
{
    QFETCH(int, kind);
    Fixture f(DataSet::Finance);
    const PayBillStore store(f.dm.context(), PayBillStore::Kind(kind));
    PayBill b = bill(2, 1234.5);
    // A nonzero kind is set so the update below can show whether a payment's kind is kept.
    b.billKd = 10;
    const QString no = store.insert(b).billNo;
    auto got = store.load(no);
    QVERIFY(got);
    QCOMPARE(got->billDate, b.billDate);
    QCOMPARE(got->partyId.toInt(), 2);
    QCOMPARE(got->amt.toDouble(), 1234.5);
    QCOMPARE(got->billKd, 10);
    QCOMPARE(got->payMthd, QStringLiteral("汇款"));
    QCOMPARE(got->accNo, QStringLiteral("6222-01"));
    QCOMPARE(got->dspt, QStringLiteral("十一月货款"));
    const bool receipt = store.kind() == PayBillStore::Kind::Receipt;
    // Only the receipt store reads back billSellNo; a payment comes back with it empty.
    QCOMPARE(got->billSellNo, receipt ? QStringLiteral("2001") : QString());

    got->amt = 99.0;
    got->bankId = QVariant();
    got->accNo.clear();
    got->billKd = 0;
    // The bank is cleared to null and the account to empty text, so the checks below show that
    // update writes empty values as well.
    QVERIFY(store.update(*got).ok);
    const auto again = store.load(no);
    QCOMPARE(again->amt.toDouble(), 99.0);
    QVERIFY(again->bankId.isNull());
    QVERIFY(again->accNo.isEmpty());
    // The payment window never changes a payment's kind.
    QCOMPARE(again->billKd, receipt ? 0 : 10);
    // A single row remains, so update rewrote the existing bill rather than inserting a new one.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(store.table())).toInt(), 1);

    PayBill gone = *again;
    gone.billNo = QStringLiteral("5555");
    // Updating a number that is not in the table is refused with a message naming the number, and
    // no row is created for it.
    QCOMPARE(store.update(gone).refusal, QStringLiteral("单据5555已不存在，无法保存"));
    QVERIFY(!store.load(QStringLiteral("5555")));
}

void TestFinStores::missingPartyOrAmountIsRefused()
{
    Fixture f(DataSet::Finance);
    const CustomerReceiptStore r(f.dm.context());
    const SupplierPaymentStore p(f.dm.context());
    // Bill with party 0 and a null amount is reported as Missing::Amount.
    QCOMPARE(PayBillStore::missing(bill(0, QVariant())), PayBillStore::Missing::Amount);
    // An amount of 0.0 counts as entered; only a null amount is missing.
    QCOMPARE(PayBillStore::missing(bill(1, 0.0)), PayBillStore::Missing::None);
    PayBill noParty = bill(1, 10.0);
    noParty.partyId = QVariant();
    QCOMPARE(PayBillStore::missing(noParty), PayBillStore::Missing::Party);
    // Each store words the missing-party message its own way; the amount message is checked on the
    // payment store only.
    QCOMPARE(r.missingText(PayBillStore::Missing::Party), QStringLiteral("付款客户未录入未录入！"));
    QCOMPARE(p.missingText(PayBillStore::Missing::Party), QStringLiteral("供应商资料未录入！"));
    QCOMPARE(p.missingText(PayBillStore::Missing::Amount), QStringLiteral("金额未录入！"));
    // The refusal names "lcCus" as the field to focus, and nothing is written to BILLPAY.
    const Outcome refused = r.insert(noParty);
    QCOMPARE(refused.refusal, QStringLiteral("付款客户未录入未录入！"));
    QCOMPARE(refused.focus, QStringLiteral("lcCus"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPAY")).toInt(), 0);
}

void TestFinStores::secondWorkstationWithSameNumberIsRenumbered()
{
    Fixture f(DataSet::Finance);
    const CustomerReceiptStore store(f.dm.context());
    // Copies the first login context but swaps in a separate server connection, standing in for a
    // second workstation.
    LoginContext second = f.dm.context();
    second.server = f.db.openServerConnection(QStringLiteral("second-workstation"));
    const CustomerReceiptStore there(second);
    // Both propose 1001 before either saves.
    QCOMPARE(store.nextNumber(), QStringLiteral("1001"));
    QCOMPARE(there.nextNumber(), QStringLiteral("1001"));
    // The second connection saves first and keeps 1001. The first store's insert then finds 1001
    // taken and saves under 1002, with its own amount of 20.
    const QString a = there.insert(bill(1, 10.0)).billNo;
    const QString b = store.insert(bill(2, 20.0)).billNo;
    QCOMPARE(a, QStringLiteral("1001"));
    QCOMPARE(b, QStringLiteral("1002"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT AMT FROM BILLPAY WHERE BILLNO = '1002'")).toDouble(), 20.0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLPAY")).toInt(), 2);
}

void TestFinStores::accountsAreListedPerBank_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("receipt") << int(PayBillStore::Kind::Receipt);
    QTest::newRow("payment") << int(PayBillStore::Kind::Payment);
}

void TestFinStores::accountsAreListedPerBank()
{
    QFETCH(int, kind);
    Fixture f(DataSet::Finance);
    const PayBillStore store(f.dm.context(), PayBillStore::Kind(kind));
    // The account table links accounts to the party through CUSID for receipts and SUPID for
    // payments.
    const QString holder = store.kind() == PayBillStore::Kind::Receipt ? QStringLiteral("CUSID") : QStringLiteral("SUPID");
    // Accounts of any holder at a bank are offered, the firm's own (no holder) included.
    f.run(QStringLiteral("INSERT INTO %1 (%2, BANKID, ACCNO) VALUES (1, 1, 'A-300'), (NULL, 1, 'A-100'), (2, 2, 'B-200')")
              .arg(store.accountTable(), holder));
    // Bank 1 holds A-300 for holder 1 and A-100 with no holder. They come back sorted by account
    // number, each with the bank name from BANKS.
    const QList<BankAccount> atOne = store.accountsAtBank(1);
    QCOMPARE(atOne.size(), 2);
    QCOMPARE(atOne.at(0).accNo, QStringLiteral("A-100"));
    QCOMPARE(atOne.at(1).accNo, QStringLiteral("A-300"));
    QCOMPARE(atOne.at(0).bankName, QStringLiteral("工商银行"));
    QCOMPARE(store.accountsAtBank(2).size(), 1);
    // A null bank id yields no accounts at all.
    QVERIFY(store.accountsAtBank(QVariant()).isEmpty());
}

void TestFinStores::customerStatement()
{
    Fixture f(DataSet::Finance);
    // Before the range: 500 received, 300 + 20 packing sold, an unentered sale ignored.
    f.receipt("1001", "2026-10-20 10:00:00", 1, 500);
    // State 30 counts, and packing adds to the amount: 300 + 20 = 320 sold.
    f.sale("2001", "2026-10-21 10:00:00", 1, 300, 30, true, 20);
    // Not entered by finance, so the 999 is left out of the opening balance.
    f.sale("2002", "2026-10-22 10:00:00", 1, 999, 10, false);
    // In the range.
    f.sale("2003", "2026-11-02 08:00:00", 1, 400);
    f.receipt("1002", "2026-11-03 09:00:00", 1, 100);
    f.receipt("1003", "2026-11-04 09:00:00", 1, 50, 10); // allowance counts like money
    // State 0 is left out, while states 10 and 30 count.
    f.sale("2004", "2026-11-05 09:00:00", 1, 70, 0);     // still being edited
    f.sale("2005", "2026-11-05 10:00:00", 1, 80, 10, false);
    f.receipt("1004", "2026-11-06 09:00:00", 2, 777);   // another customer
    f.receipt("1005", "2026-11-06 09:00:00", 1, 12, 5);  // a kind of its own: listed, no kind text

    // Opening = received minus sold before the range: 500 - 320 = 180.
    const Statement s = Statements::customer(f.db.server(), 1, QDate(2026, 11, 1), QDate(2026, 11, 30));
    QCOMPARE(s.opening, 180.0);
    // Balances run from 180: minus the 400 sale gives -220, then plus 100, 50 and 12 give -120,
    // -70 and -58. Bill 2005 is not entered and bill 1004 belongs to customer 2, so neither is
    // listed.
    QCOMPARE(lines(s, "INAMT", "SELLAMT", "BALAMT"),
             (QStringList{QStringLiteral("上期余额  0 0 180"), QStringLiteral("销售 2003 0 400 -220"),
                          QStringLiteral("收款 1002 100 0 -120"), QStringLiteral("折让 1003 50 0 -70"),
                          QStringLiteral(" 1005 12 0 -58")}));
    // 100 + 50 + 12 = 162; money of any kind counts as received.
    QCOMPARE(s.sumIn, 162.0);
    QCOMPARE(s.sumOut, 400.0);
    // Closing = opening + sumIn - sumOut = 180 + 162 - 400 = -58, the last row's balance.
    QCOMPARE(s.closing(), -58.0);
    // The opening row shows the start of the range as its date; names are looked up.
    QCOMPARE(s.rows.value(0, QStringLiteral("BILLDATE")).toDateTime(), QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    // Sale 2003 was entered by staff 2, so its INACNTER name is 会计.
    QCOMPARE(s.rows.value(1, QStringLiteral("InacnterNm")).toString(), QStringLiteral("会计"));
    QCOMPARE(s.rows.value(2, QStringLiteral("BillerNm")).toString(), QStringLiteral("出纳"));
}

void TestFinStores::customerWithNothingBeforeStartsAtZero()
{
    Fixture f(DataSet::Finance);
    f.receipt("1001", "2026-11-03 09:00:00", 1, 100);
    // With no earlier bills the opening row shows 0, and the one receipt brings the closing
    // balance to 0 + 100.
    const Statement s = Statements::customer(f.db.server(), 1, QDate(2026, 11, 1), QDate(2026, 11, 30));
    QCOMPARE(s.opening, 0.0);
    QCOMPARE(s.rows.value(0, QStringLiteral("BALAMT")).toDouble(), 0.0);
    QCOMPARE(s.closing(), 100.0);
}

void TestFinStores::statementsTakeWholeDays()
{
    // The last half-minute of the closing day belongs to it, not to the next day.
    Fixture f(DataSet::Finance);
    f.receipt("1001", "2026-11-30 23:58:00", 1, 10);
    f.receipt("1002", "2026-11-30 23:59:30", 1, 20);
    // This receipt falls at midnight, which opens the next day, so it stays out of the 30 November
    // statement.
    f.receipt("1003", "2026-12-01 00:00:00", 1, 40);
    f.payment("2001", "2026-11-30 23:59:59", 1, 5);
    f.payment("2002", "2026-12-01 00:00:00", 1, 7);

    const Statement cus = Statements::customer(f.db.server(), 1, QDate(2026, 11, 30), QDate(2026, 11, 30));
    QCOMPARE(lines(cus, "INAMT", "SELLAMT", "BALAMT"),
             (QStringList{QStringLiteral("上期余额  0 0 0"), QStringLiteral("收款 1001 10 0 10"),
                          QStringLiteral("收款 1002 20 0 30")}));
    QCOMPARE(cus.closing(), 30.0);
    // The next day starts where this one ended.
    const Statement next = Statements::customer(f.db.server(), 1, QDate(2026, 12, 1), QDate(2026, 12, 1));
    // The 1 December opening carries the 10 + 20 received on 30 November.
    QCOMPARE(next.opening, 30.0);
    QCOMPARE(next.sumIn, 40.0);

    const Statement sup = Statements::supplier(f.db.server(), 1, QDate(2026, 11, 30), QDate(2026, 11, 30));
    QCOMPARE(sup.sumOut, 5.0);
    // Payments lower the supplier balance, so 0 - 5 = -5.
    QCOMPARE(Statements::supplier(f.db.server(), 1, QDate(2026, 12, 1), QDate(2026, 12, 1)).opening, -5.0);
}

void TestFinStores::supplierStatement()
{
    Fixture f(DataSet::Finance);
    f.intake("3001", "2026-10-10 10:00:00", 1, 1000);
    f.payment("1001", "2026-10-11 10:00:00", 1, 600);
    f.intake("3002", "2026-10-12 10:00:00", 1, 888, 20, false); // not accepted: owes nothing
    f.intake("3003", "2026-11-02 10:00:00", 1, 250);
    f.intake("3004", "2026-11-03 10:00:00", 1, 300, 10);       // only confirmed by the warehouse
    f.intake("3005", "2026-11-03 11:00:00", 1, 111, 20, false);
    f.payment("1002", "2026-11-04 10:00:00", 1, 500);
    f.payment("1003", "2026-11-05 10:00:00", 1, 40, 10);
    f.payment("1004", "2026-11-05 10:00:00", 2, 1);

    const Statement s = Statements::supplier(f.db.server(), 1, QDate(2026, 11, 1), QDate(2026, 11, 30));
    // Opening = accepted intakes minus payments before the range: 1000 - 600 = 400. The unaccepted
    // 888 is not counted.
    QCOMPARE(s.opening, 400.0);
    // Supplier statements use YINAMT, YIAMT and YUAMT columns. From 400, intake 3003 adds 250 to
    // give 650, and the payment and allowance then take 500 and 40 to give 150 and 110. Intakes
    // 3004 and 3005 and supplier 2's payment are left out.
    QCOMPARE(lines(s, "YINAMT", "YIAMT", "YUAMT"),
             (QStringList{QStringLiteral("上期余额  0 0 400"), QStringLiteral("入仓 3003 250 0 650"),
                          QStringLiteral("付款 1002 0 500 150"), QStringLiteral("折让 1003 0 40 110")}));
    QCOMPARE(s.sumIn, 250.0);
    // 500 + 40 = 540 paid out.
    QCOMPARE(s.sumOut, 540.0);
    // The supplier's opening row keeps 2004-01-01 as bill date and shows the range start as entry date.
    QCOMPARE(s.rows.value(0, QStringLiteral("BILLDATE")).toDateTime().date(), QDate(2004, 1, 1));
    QCOMPARE(s.rows.value(0, QStringLiteral("APPDATE")).toDateTime().date(), QDate(2026, 11, 1));
}

void TestFinStores::supplierWithPaymentsOnlyRunsNegative()
{
    Fixture f(DataSet::Finance);
    f.payment("1001", "2026-11-02 10:00:00", 2, 300);
    f.payment("1002", "2026-11-03 10:00:00", 2, 200);
    // State 30 is not enough: without acceptance this intake is left out.
    f.intake("3001", "2026-11-03 11:00:00", 2, 900, 30, false);
    const Statement s = Statements::supplier(f.db.server(), 2, QDate(2026, 11, 1), QDate(2026, 11, 30));
    // The opening row plus the two payments.
    QCOMPARE(s.rows.rowCount(), 3);
    // Balances fall from 0 to -300 and then to -500.
    QCOMPARE(s.rows.value(1, QStringLiteral("YUAMT")).toDouble(), -300.0);
    QCOMPARE(s.rows.value(2, QStringLiteral("YUAMT")).toDouble(), -500.0);
}

// Generates main, which runs every private slot above in declared order.
QTEST_MAIN(TestFinStores)
#include "tst_finstores.moc"
