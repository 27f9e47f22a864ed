// Lots of one product (colour + size) on both engines: which lot a line is proposed,
// when it is split, which lines ask more than their lot holds, how a saved sale and the
// local copy change the figures, and the company's switches.
#include "LocalTransfer.h"
#include "LotChoice.h"
#include "LotReport.h"
#include "LotStock.h"
#include "SellBillStore.h"
#include "Fixture.h"

using namespace LotChoice;

namespace {

// Product 2 (by the box), grade 10, warehouse 1: lots A/1 40 boxes received 30 days ago,
// B/1 25 boxes 20 days ago and C/2 12 boxes 10 days ago.
void threeLots(const Fixture &f)
{
    struct Receipt { const char *no; const char *color; const char *size; double qty; int daysAgo; };
    for (const Receipt &r : {Receipt{"1", "A", "1", 40, 30}, {"2", "B", "1", 25, 20}, {"3", "C", "2", 12, 10}}) {
        f.run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:N, :D, 1, 20, 1)",
              {{":N", r.no}, {":D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-r.daysAgo))}});
        f.line("TBILLINC", r.no, 1, 2, 10, r.color, r.size, r.qty);
    }
}

QString partsText(const Proposal &p)
{
    QStringList parts;
    for (const Part &part : p.parts)
        parts << lotName(part.colorNo, part.sizeNo) + u' ' + boxes(part.qty);
    return parts.join(QStringLiteral(", "));
}

SellBillRules::LineDraft boxLine(const char *color, const char *size, double qty)
{
    SellBillRules::LineDraft l;
    l.invId = 2;
    l.prodCls = 10;
    l.showQty = qty;
    l.showPrice = 10;
    l.showUnit = QStringLiteral("箱");
    l.colorNo = QString::fromLatin1(color);
    l.sizeNo = QString::fromLatin1(size);
    return l;
}

LotSource sourceOf(const QList<Lot> &lots)
{
    return [lots](int, int) { return lots; };
}

} // namespace

Q_DECLARE_METATYPE(QList<LotChoice::LineLot>)

class TestLots : public QObject
{
    Q_OBJECT
private slots:
    void proposal_data();
    void proposal();
    void lotFigures();
    void equalLotsOldestFirst();
    void oversold_data();
    void oversold();
    void savedSaleLowersTheLot();
    void localModeReadsTheDownloadedCopy();
    void settings_data();
    void settings();
    void lotReport();
};

void TestLots::proposal_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QString>("parts");
    const int single = int(Proposal::Kind::Single), split = int(Proposal::Kind::Split), none = int(Proposal::Kind::None);
    QTest::newRow("20 takes the 25 lot") << 20.0 << single << "B/1" << "";
    QTest::newRow("30 takes the 40 lot") << 30.0 << single << "A/1" << "";
    QTest::newRow("12 empties the 12 lot") << 12.0 << single << "C/2" << "";
    QTest::newRow("25 empties the 25 lot") << 25.0 << single << "B/1" << "";
    QTest::newRow("50 splits 40 + 10") << 50.0 << split << "A/1" << "A/1 40, B/1 10";
    QTest::newRow("70 splits over three") << 70.0 << split << "A/1" << "A/1 40, B/1 25, C/2 5";
    QTest::newRow("100 leaves 23 without a lot") << 100.0 << split << "A/1" << "A/1 40, B/1 25, C/2 12, -/- 23";
    QTest::newRow("nothing asked") << 0.0 << none << "-/-" << "";
}

void TestLots::proposal()
{
    QFETCH(double, qty);
    QFETCH(int, kind);
    QFETCH(QString, lot);
    QFETCH(QString, parts);
    Fixture f(DataSet::Sales);
    threeLots(f);
    const Proposal p = propose(LotStock::serverLots(f.db.server(), 2, 10, 1).lots, qty);
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(lotName(p.lot.colorNo, p.lot.sizeNo), lot);
    QCOMPARE(partsText(p), parts);
}

void TestLots::lotFigures()
{
    Fixture f(DataSet::Sales);
    threeLots(f);
    // An outbound bill of 5 from A/1 lowers both figures; a saved sale of 3 from C/2 only
    // the sellable one; other grades, warehouses and products stay apart.
    f.bill("BILLPRODOUTP", "1", 0, 1);
    f.line("BILLPRODOUTC", "1", 1, 2, 10, "A", "1", 5);
    f.storeBill(f.db.server(), "1", QDateTime::currentDateTime(), 10, 0);
    f.run("UPDATE BILLSELLP SET STOREID = 1");
    f.line("BILLSELLC", "1", 1, 2, 10, "C", "2", 3);
    f.line("BILLSELLC", "1", 2, 2, 20, "C", "2", 4);
    f.bill("TBILLINP", "9", 20, 2);
    f.line("TBILLINC", "9", 1, 2, 10, "A", "1", 99);

    const QList<Lot> lots = ranked(LotStock::serverLots(f.db.server(), 2, 10, 1).lots, 1);
    QStringList seen;
    for (const Lot &l : lots)
        seen << QStringLiteral("%1 %2/%3 %4").arg(lotName(l.colorNo, l.sizeNo), boxes(l.sellable), boxes(l.actual),
                                                   l.firstIn.date().toString(Qt::ISODate));
    const auto day = [](int ago) { return QDate::currentDate().addDays(-ago).toString(Qt::ISODate); };
    QCOMPARE(seen, QStringList({"C/2 9/12 " + day(10), "B/1 25/25 " + day(20), "A/1 35/35 " + day(30)}));
}

void TestLots::equalLotsOldestFirst()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<Lot> lots = {{"N", "1", 30, 30, now.addDays(-1)}, {"U", "1", 30, 30, QDateTime()},
                             {"O", "1", 30, 30, now.addDays(-9)}, {"E", "1", 0, 5, now.addDays(-99)}};
    QStringList order;
    for (const Lot &l : ranked(lots, 20))
        order << l.colorNo;
    // A lot whose first receipt is unknown (downloaded copy) goes after the dated ones.
    QCOMPARE(order, QStringList({"O", "N", "U", "E"}));
    QCOMPARE(propose(lots, 20).lot.colorNo, QStringLiteral("O"));
}

void TestLots::oversold_data()
{
    QTest::addColumn<QList<LineLot>>("lines");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QStringList>("notes");
    auto l = [](int key, const char *c, const char *s, double qty, int grade = 10) {
        return LineLot{key, 2, grade, QString::fromLatin1(c), QString::fromLatin1(s), qty};
    };
    QTest::newRow("declined split: 50 without a lot")
        << QList<LineLot>{l(1, "", "", 50)} << QList<int>{1} << QStringList{"未选批次：没有单个批次够 50 箱（最大的批次只有 40 箱）"};
    QTest::newRow("within the lot") << QList<LineLot>{l(1, "B", "1", 25), l(2, "", "", 40)} << QList<int>{} << QStringList{};
    QTest::newRow("two lines on one lot count together")
        << QList<LineLot>{l(1, "A", "1", 30), l(2, "B", "1", 5), l(3, "A", "1", 15)} << QList<int>{1, 3}
        << QStringList{"批次 A/1 可销 40 箱，本单共开 45 箱", "批次 A/1 可销 40 箱，本单共开 45 箱"};
    QTest::newRow("a lot not in stock") << QList<LineLot>{l(1, "Z", "9", 1)} << QList<int>{1}
                                        << QStringList{"批次 Z/9 可销 0 箱，本单共开 1 箱"};
    QTest::newRow("a grade never received is not judged") << QList<LineLot>{l(1, "A", "1", 5, 20), l(2, "", "", 9, 20)}
                                                          << QList<int>{} << QStringList{};
}

void TestLots::oversold()
{
    QFETCH(QList<LineLot>, lines);
    QFETCH(QList<int>, marked);
    QFETCH(QStringList, notes);
    Fixture f(DataSet::Sales);
    threeLots(f);
    int reads = 0;
    const QList<Oversell> found = LotChoice::oversold(lines, [&](int prod, int grade) {
        ++reads;
        return LotStock::serverLots(f.db.server(), prod, grade, 1).lots;
    });
    QList<int> keys;
    QStringList texts;
    for (const Oversell &o : found) {
        keys << o.key;
        texts << o.note;
    }
    QCOMPARE(keys, marked);
    QCOMPARE(texts, notes);
    QCOMPARE(reads, 1); // one read per product and grade, however many lines

}

void TestLots::savedSaleLowersTheLot()
{
    Fixture f(DataSet::Sales);
    threeLots(f);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, boxLine("B", "1", 20)).ok);
    // Until it is saved the bill holds nothing back.
    QCOMPARE(propose(LotStock::serverLots(f.db.server(), 2, 10, 1).lots, 20).lot.colorNo, QStringLiteral("B"));
    SellHeaderInput in;
    in.cusId = 2;
    in.storeId = 1;
    QVERIFY(store.save(BillPlace::Local, no, in).ok);

    // B/1 has 5 left: 20 now goes to the 40 lot, 5 empties B/1.
    const QList<Lot> lots = LotStock::serverLots(f.db.server(), 2, 10, 1).lots;
    QCOMPARE(propose(lots, 20).lot.colorNo, QStringLiteral("A"));
    QCOMPARE(propose(lots, 5).lot.colorNo, QStringLiteral("B"));
    QCOMPARE(LotChoice::oversold({{7, 2, 10, "B", "1", 6}}, sourceOf(lots)).size(), 1);
}

void TestLots::localModeReadsTheDownloadedCopy()
{
    Fixture f(DataSet::Sales);
    threeLots(f);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(SyncBaseData(f.db.server(), f.db.local(), QStringLiteral("PRODSTOCK")));
    // Received on the server after the download: the copy does not know it.
    f.bill("TBILLINP", "4", 20, 1);
    f.line("TBILLINC", "4", 1, 2, 10, "D", "1", 200);
    f.dm.LocalMode = true;

    SellBillStore store(f.dm);
    const QString no = store.newBill();
    QVERIFY(store.postLine(BillPlace::Local, no, boxLine("A", "1", 15)).ok);
    SellHeaderInput in;
    in.cusId = 2;
    in.storeId = 1;
    QVERIFY(store.save(BillPlace::Local, no, in).ok); // stays in the local file, state 10

    const LotStock::Lots lots = LotStock::read(f.dm.context(), 2, 10, 1);
    QVERIFY(lots.fromCopy);
    QVERIFY(lots.downloaded >= before && lots.downloaded <= QDateTime::currentDateTime());
    QVERIFY(LotStock::sourceNote(lots).contains(lots.downloaded.toString("yyyy-MM-dd HH:mm")));
    // A/1 25 left after the local sale, so 30 splits 25 + 5 rather than taking lot D.
    const Proposal p = propose(lots.lots, 30);
    QCOMPARE(int(p.kind), int(Proposal::Kind::Split));
    QCOMPARE(partsText(p), QStringLiteral("A/1 25, B/1 5"));
    QCOMPARE(propose(lots.lots, 12).lot.colorNo, QStringLiteral("C"));

    f.dm.LocalMode = false;
    QCOMPARE(propose(LotStock::read(f.dm.context(), 2, 10, 1).lots, 30).lot.colorNo, QStringLiteral("A"));
}

void TestLots::settings_data()
{
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("remnant");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("boxes");
    // A null value leaves the seeded row as installed; "-" removes it.
    QTest::newRow("as installed") << QString() << QString() << true << 10.0;
    QTest::newRow("rows removed") << "-" << "-" << true << 10.0;
    QTest::newRow("switched off") << "0" << "6" << false << 6.0;
    QTest::newRow("on, blank threshold") << "1" << "" << true << 10.0;
    QTest::newRow("unreadable threshold") << " 1 " << "abc" << true << 10.0;
}

void TestLots::settings()
{
    QFETCH(QString, advice);
    QFETCH(QString, remnant);
    QFETCH(bool, enabled);
    QFETCH(double, boxes);
    Fixture f(DataSet::Sales);
    // A new installation holds both switches, so the administrator finds them.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SYSPARAM WHERE PRMCODE IN ('LotAdvice', 'LotRemnant')").toInt(), 2);
    for (const auto &[code, value] : {std::pair{"LotAdvice", advice}, std::pair{"LotRemnant", remnant}}) {
        if (value == QLatin1String("-"))
            f.run("DELETE FROM SYSPARAM WHERE PRMCODE = :C", {{":C", QString::fromLatin1(code)}});
        else if (!value.isNull())
            f.run("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = :C", {{":V", value}, {":C", QString::fromLatin1(code)}});
    }
    const LotStock::Settings s = LotStock::settings(f.dm.context());
    QCOMPARE(s.enabled, enabled);
    QCOMPARE(s.remnantBoxes, boxes);
    // Offline the same switches hold: they come down with the company's details.
    QVERIFY(SyncLocalParams(f.db.server(), f.db.local()));
    f.dm.LocalMode = true;
    QCOMPARE(LotStock::settings(f.dm.context()).enabled, enabled);
}

void TestLots::lotReport()
{
    Fixture f(DataSet::Sales);
    threeLots(f);
    // C/2: 5 saved in a sale (sellable 7, a remnant below 10); A/1 shipped out whole by
    // outbound bills (nothing left, not listed); product 1 grade 20 in warehouse 2, whose
    // sale is still being edited.
    f.storeBill(f.db.server(), "1", QDateTime::currentDateTime(), 10, 0);
    f.run("UPDATE BILLSELLP SET STOREID = 1");
    f.line("BILLSELLC", "1", 1, 2, 10, "C", "2", 5);
    f.bill("BILLPRODOUTP", "1", 0, 1);
    f.line("BILLPRODOUTC", "1", 1, 2, 10, "A", "1", 40);
    f.bill("TBILLINP", "5", 10, 2);
    f.line("TBILLINC", "5", 1, 1, 20, "", "", 9.5);
    f.storeBill(f.db.server(), "2", QDateTime::currentDateTime(), 0, 0);
    f.line("BILLSELLC", "2", 1, 1, 20, "", "", 3);

    auto shown = [&](int storeId) {
        const RowList rows = LotReport::rows(f.db.server(), QDateTime::currentDateTime(), 10, storeId);
        QStringList seen;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (const char *field : {"NUMCODE", "STORE", "GRADE", "COLORNO", "SIZENO", "SELLABLE", "ACTUAL", "FIRSTIN", "AGE", "REMNANT"})
                cells << rows.value(r, QString::fromLatin1(field)).toString();
            seen << cells.join(u' ');
        }
        return seen;
    };
    const auto day = [](int ago) { return QDate::currentDate().addDays(-ago).toString(Qt::ISODate); };
    QCOMPARE(shown(0), QStringList({"P001 成品二仓 正品   9.5 9.5 " + day(0) + " 0 零头先销",
                                    "P002 成品一仓 优等品 B 1 25 25 " + day(20) + " 20 ",
                                    "P002 成品一仓 优等品 C 2 7 12 " + day(10) + " 10 零头先销"}));
    QCOMPARE(shown(2), QStringList({"P001 成品二仓 正品   9.5 9.5 " + day(0) + " 0 零头先销"}));

    // Sold before it was received: the lot stands below zero and is listed, without a
    // first receipt. A later receipt of A/1 does not make A/1 older than its first one.
    f.storeBill(f.db.server(), "3", QDateTime::currentDateTime(), 10, 0);
    f.run("UPDATE BILLSELLP SET STOREID = 1 WHERE BILLNO = '3'");
    f.line("BILLSELLC", "3", 1, 2, 10, "Z", "9", 4);
    f.bill("TBILLINP", "6", 20, 1);
    f.line("TBILLINC", "6", 1, 2, 10, "A", "1", 6);
    QCOMPARE(shown(1), QStringList({"P002 成品一仓 优等品 A 1 6 6 " + day(30) + " 30 零头先销",
                                    "P002 成品一仓 优等品 B 1 25 25 " + day(20) + " 20 ",
                                    "P002 成品一仓 优等品 C 2 7 12 " + day(10) + " 10 零头先销",
                                    "P002 成品一仓 优等品 Z 9 -4 0   "}));
}

QTEST_GUILESS_MAIN(TestLots)
#include "tst_lots.moc"
