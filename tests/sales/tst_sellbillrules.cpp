// Unit conversion, line checks, totals with the discount and remark notes of the sales
// and order bills.
#include "SellBillRules.h"

#include <QTest>

using namespace SellBillRules;

class TestSellBillRules : public QObject
{
    Q_OBJECT
private slots:
    void toBoxes_data();
    void toBoxes();
    void shownPrice();
    void lineChecks_data();
    void lineChecks();
    void typedValuesStoredTrimmed();
    void totals_data();
    void totals();
    void discountFactor_data();
    void discountFactor();
    void notesKeepTheNewestWhole();
};

void TestSellBillRules::toBoxes_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("showQty");
    QTest::addColumn<double>("showPrice");
    QTest::addColumn<double>("p2b");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    // 7 pieces / 6 per box = 1.1666…, stored to five decimals as 1.16667. The price per box is 2.5
    // × 6 = 15.
    QTest::newRow("7 pieces at 6 a box") << "片" << 7.0 << 2.5 << 6.0 << 1.16667 << 15.0;
    // With the box unit, quantity and price pass through unchanged.
    QTest::newRow("boxes as entered") << "箱" << 7.0 << 2.5 << 6.0 << 7.0 << 2.5;
    // With one per box only the rounding to five decimals is tested. The row names give the
    // expected tie behaviour: 1.000005 → 1.0 and 1.000015 → 1.00002.
    QTest::newRow("tie goes down to even") << "支" << 1.000005 << 1.0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("tie goes up to even") << "套" << 1.000015 << 1.0 << 1.0 << 1.00002 << 1.0;
    // 3.333 × 3 = 9.999 is kept as is; the box price is not rounded to cents.
    QTest::newRow("price not rounded") << "片" << 3.0 << 3.333 << 3.0 << 1.0 << 9.999;
}

void TestSellBillRules::toBoxes()
{
    QFETCH(QString, unit);
    QFETCH(double, showQty);
    QFETCH(double, showPrice);
    QFETCH(double, p2b);
    const BoxValues b = SellBillRules::toBoxes(unit, showQty, showPrice, p2b);
    QTEST(b.qty, "qty");
    QTEST(b.price, "price");
}

void TestSellBillRules::shownPrice()
{
    // This reverses the box price for a piece line: 10 per box / 3 per box = 3.333, at three
    // decimals. A box line shows the box price itself.
    QCOMPARE(SellBillRules::shownPrice("片", 10, 3), 3.333);
    QCOMPARE(SellBillRules::shownPrice("箱", 10, 3), 10.0);
}

// Each row spoils one field of an otherwise valid line and gives the expected refusal text. An
// empty text means the line is accepted.
void TestSellBillRules::lineChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("invNo");
    QTest::addColumn<QString>("invName");
    QTest::addColumn<QVariant>("p2b");
    QTest::addColumn<QVariant>("prodCls");
    QTest::addColumn<QVariant>("showQty");
    QTest::addColumn<QVariant>("showPrice");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("refusal");
    const int sell = int(BillKind::Sell), order = int(BillKind::Order);
    const QVariant none, six(6), ten(10), one(1);
    QTest::newRow("no code") << sell << "" << "" << six << ten << one << one << "箱" << "物料代码未填写!";
    // A code with no product name counts as a code that does not exist.
    QTest::newRow("unknown code") << sell << "X" << "" << six << ten << one << one << "箱" << "物料代码填写错误!";
    QTest::newRow("no pieces per box") << sell << "P" << "砖" << none << ten << one << one << "箱"
                                       << "该货品的片/箱转换量为空，请通知管理员维护好该字段！";
    // A zero count per box is refused with a different message from the NULL case above.
    QTest::newRow("zero pieces per box, order") << order << "P" << "砖" << QVariant(0) << ten << one << one << "箱"
                                                << "该货品的片/箱转换量为零，请先维护好该字段！";
    QTest::newRow("no grade") << sell << "P" << "砖" << six << none << one << one << "箱" << "没有填货品级别！";
    QTest::newRow("no quantity") << sell << "P" << "砖" << six << ten << none << one << "箱" << "没有填发货数量！";
    QTest::newRow("free goods refused") << sell << "P" << "砖" << six << ten << one << QVariant(0) << "箱" << "单价字段要大于0！";
    // The same zero price that a sale refuses is accepted on an order.
    QTest::newRow("order needs no price") << order << "P" << "砖" << six << ten << one << QVariant(0) << "箱" << "";
    QTest::newRow("unit outside the four") << sell << "P" << "砖" << six << ten << one << one << "吨"
                                           << "单位只能是“箱”、“片”、“支”或“套”！";
    QTest::newRow("grade that is no code") << sell << "P" << "砖" << six << QVariant("优") << one << one << "箱"
                                           << "货品级别必须是数字编码（10、20、30）！";
}

// prepareLine returns the refusal text, or an empty string when the line passes.
void TestSellBillRules::lineChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, invNo);
    QFETCH(QString, invName);
    QFETCH(QVariant, p2b);
    QFETCH(QVariant, prodCls);
    QFETCH(QVariant, showQty);
    QFETCH(QVariant, showPrice);
    QFETCH(QString, unit);
    LineDraft l;
    l.invNo = invNo;
    l.invName = invName;
    l.piece2box = p2b;
    l.prodCls = prodCls;
    l.showQty = showQty;
    l.showPrice = showPrice;
    l.showUnit = unit;
    QTEST(prepareLine(BillKind(kind), l), "refusal");
}

// prepareLine edits the draft in place. It trims the typed text, reads the grade as a number and
// fills in the box values: 12 pieces / 6 = 2 boxes, and 2 × 6 = 12 per box.
void TestSellBillRules::typedValuesStoredTrimmed()
{
    LineDraft l;
    l.invNo = "P";
    l.invName = "砖";
    l.piece2box = 6;
    l.prodCls = " 20 ";
    l.colorNo = " A1 ";
    l.sizeNo = "S2  ";
    l.showQty = 12;
    l.showPrice = 2;
    l.showUnit = " 片 ";
    QCOMPARE(prepareLine(BillKind::Sell, l), QString());
    QCOMPARE(l.prodCls.toInt(), 20);
    QCOMPARE(l.colorNo, QString("A1"));
    QCOMPARE(l.sizeNo, QString("S2"));
    QCOMPARE(l.showUnit, QString("片"));
    QCOMPARE(l.qty, 2.0);
    QCOMPARE(l.price, 12.0);
    QCOMPARE(l.p2b, 6.0);
}

void TestSellBillRules::totals_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<bool>("discounted");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("amount");
    // Totals round to whole yuan, and halves go up here: 17.50005 → 18, 10.4 + 20.3 = 30.7 → 31,
    // and 0.5 → 1.
    QTest::newRow("17.50005 rounds up") << QList<double>{17.50005} << false << 1.0 << 18.0;
    QTest::newRow("10.4 + 20.3") << QList<double>{10.4, 20.3} << false << 1.0 << 31.0;
    QTest::newRow("half a yuan") << QList<double>{0.5} << false << 1.0 << 1.0;
    // 600 + 400 = 1000, times 0.85, gives 850.
    QTest::newRow("0.85 of 1000") << QList<double>{600, 400} << true << 0.85 << 850.0;
    // The factor applies only when the discount flag is set.
    QTest::newRow("factor ignored without 打折") << QList<double>{1000} << false << 0.85 << 1000.0;
}

void TestSellBillRules::totals()
{
    QFETCH(QList<double>, amounts);
    QFETCH(bool, discounted);
    QFETCH(double, factor);
    QList<TotalLine> lines;
    // Each amount becomes one line counted as one box. The added zero-amount line of 7 pieces
    // checks that pieces land in oddQty and never in boxQty.
    for (double a : amounts)
        lines << TotalLine{1, a, 1, "箱"};
    lines << TotalLine{0, 0, 7, "片"};
    const Totals t = SellBillRules::totals(lines, discounted, factor);
    QTEST(t.amount, "amount");
    QCOMPARE(t.boxQty, double(amounts.size()));
    QCOMPARE(t.oddQty, 7.0);
}

void TestSellBillRules::discountFactor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("refused");
    // Parsing and refusing are two steps. Empty or non-numeric text reads as 1, and only
    // discountRefusal rejects a value; these rows reject 0, negatives and values above 1.
    QTest::newRow("0.85") << "0.85" << 0.85 << false;
    QTest::newRow("empty counts as 1") << "" << 1.0 << false;
    QTest::newRow("text counts as 1") << "八五折" << 1.0 << false;
    QTest::newRow("zero") << "0" << 0.0 << true;
    QTest::newRow("negative") << "-0.5" << -0.5 << true;
    QTest::newRow("above 1") << "1.2" << 1.2 << true;
}

void TestSellBillRules::discountFactor()
{
    QFETCH(QString, text);
    const double d = SellBillRules::discountFactor(text);
    QTEST(d, "factor");
    QTEST(!discountRefusal(d).isEmpty(), "refused");
}

void TestSellBillRules::notesKeepTheNewestWhole()
{
    // The note prints the factor times ten with no trailing zeros: 0.85 → 8.5, 0.7 → 7.
    QCOMPARE(discountNote(0.85), QString("样板单打折，折数为：8.5 折"));
    QCOMPARE(discountNote(0.7), QString("样板单打折，折数为：7 折"));
    // Only the discount note is stripped; the text before it is kept.
    QCOMPARE(withoutDiscountNote("订货单2001样板单打折，折数为：8.5 折"), QString("订货单2001"));

    const QString note = voidNote("张三", QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    QCOMPARE(note, QString("此单据由：张三  于：2026-12-11 10:00:00作废"));
    QCOMPARE(appendNote(QVariant(), note, 60), note); // NULL remark
    // With a width of 60 the note is kept whole. The old text keeps only its first 60 minus
    // note-length characters.
    const QString full = appendNote(QString(58, u'备'), note, 60);
    QCOMPARE(full.size(), 60);
    QVERIFY(full.endsWith(note));
    QVERIFY(full.startsWith(u'备'));
}

QTEST_GUILESS_MAIN(TestSellBillRules)
#include "tst_sellbillrules.moc"
