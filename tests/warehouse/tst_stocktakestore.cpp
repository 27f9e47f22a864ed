// Stocktaking as a document: the book stock it generates, its confirmation into a
// gain/loss bill that makes the stock equal the count, withdrawal and deletion with
// their guards, the typed cells, and the guards read under the store's lock.
#include "DbError.h"
#include "Dialect.h"
#include "Journal.h"
#include "Sql.h"
#include "StockQueryData.h"
#include "StocktakeStore.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

// One stock movement of product `prod`, grade 10: a receipt ('R', accepted by finance
// when state is 20), an outbound/adjustment bill ('O') or a sale ('S').
struct Move {
    // One of 'R', 'O' or 'S'; move() maps it to the TBILLIN, BILLPRODOUT or BILLSELL header and
    // line tables.
    char kind;
    int state;
    int store;
    double qty;
    // Members are listed in aggregate-initialisation order, so {'R', 10, 1, 100, 12} means kind,
    // state, store, quantity and price, with time and product left at their defaults.
    double price = 10;
    QTime time = QTime(12, 0);
    int prod = 1;
};

} // namespace

// Lets QList<Move> be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Move>)

class TestStocktakeStore : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each row gets a fresh database and
    // bill numbers that start again at 1.
    void init();
    void cleanup() { db.reset(); }

    void bookLines_data();
    void bookLines();
    void confirmMakesStockEqualCount_data();
    void confirmMakesStockEqualCount();
    void linesNumberedInOrder();
    void creationGuard_data();
    void creationGuard();
    void lifecycleRefusals();
    void closedMonth();
    void typedCells_data();
    void typedCells();
    void billChangedElsewhere();
    void guardReadUnderTheStoreLock();
    void journalRecordsEachWrite();

private:
    // Three days back, so all moves and the stocktaking moment lie in the past.
    const QDate day = QDate::currentDate().addDays(-3);
    QDateTime moment() const { return StocktakeStore::momentOf(day); }

    void run(const QString &sql, Sql::Bindings binds = {}) { Sql::run(db->server(), sql, binds); }
    QVariant value(const QString &sql, Sql::Bindings binds = {}) { return Sql::scalar(db->server(), sql, binds); }
    // Writes one header and one line row for each move, numbered in sequence. Only a receipt in
    // state 20 also gets APPSTF and APPDATE, which is what bookLines treats as accepted by
    // finance.
    void move(const Move &m)
    {
        const QString no = QString::number(++m_billNo);
        const QDateTime at(day, m.time);
        const QString stem = m.kind == 'R' ? QStringLiteral("TBILLIN") : m.kind == 'O' ? QStringLiteral("BILLPRODOUT")
                                                                                      : QStringLiteral("BILLSELL");
        run(QStringLiteral("INSERT INTO %1P (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, :S, :K)").arg(stem),
            {{":NO", no}, {":D", Dialect::bindDate(at)}, {":S", m.state}, {":K", m.store}});
        if (m.kind == 'R' && m.state == 20)
            run("UPDATE TBILLINP SET APPSTF = 1, APPDATE = :D WHERE BILLNO = :NO", {{":D", Dialect::bindDate(at)}, {":NO", no}});
        run(QStringLiteral("INSERT INTO %1C (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                           "VALUES (:NO, 1, :P, 10, 'A1', 'S1', :Q, :PR)").arg(stem),
            {{":NO", no}, {":P", m.prod}, {":Q", m.qty}, {":PR", m.price}});
    }
    // A default-constructed QSqlDatabase is invalid, so without an argument the store runs on the
    // test's own server connection as staff 1.
    StocktakeStore store(const QSqlDatabase &on = {}) const
    {
        LoginContext c;
        c.server = on.isValid() ? on : db->server();
        c.Operator.StfID = 1;
        return StocktakeStore(c);
    }
    // A stocktaking of store 1 at the day's moment (days later), and its confirmation.
    QString created(int storeId = 1, int days = 0)
    {
        const Outcome out = store().create(StocktakeStore::momentOf(day.addDays(days)), storeId);
        if (!out.ok)
            qWarning("%s", qPrintable(out.refusal));
        return out.billNo;
    }
    int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    double bookOf(const QString &no, int prod)
    {
        return value("SELECT COMQTY FROM TBILLBALC WHERE BILLNO = :NO AND INVID = :P", {{":NO", no}, {":P", prod}}).toDouble();
    }
    int snoOf(const QString &no, int prod)
    {
        return value("SELECT SNO FROM TBILLBALC WHERE BILLNO = :NO AND INVID = :P", {{":NO", no}, {":P", prod}}).toInt();
    }

    std::unique_ptr<TestDatabase> db;
    // Bill-number counter shared by all move() calls in one test.
    int m_billNo = 0;
};

void TestStocktakeStore::init()
{
    db = std::make_unique<TestDatabase>();
    m_billNo = 0;
    // Kinds order the lines by name: 'A' before 'B'; product 3 has no kind.
    run("INSERT INTO PRODKIND (ID, NUMCODE, NAME) VALUES (1, '01', 'B kind'), (2, '02', 'A kind')");
    run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, PIECE2BOX) VALUES "
        "(1, 'P1', '抛光砖', '800x800', '箱', 1, 3), (2, 'P2', '仿古砖', '600x600', '箱', 2, 4), "
        "(3, 'P3', '腰线', '80x300', '箱', NULL, 10)");
}

void TestStocktakeStore::bookLines_data()
{
    QTest::addColumn<QList<Move>>("moves");
    // A null book means the stocktaking must have no line for product 1.
    QTest::addColumn<QVariant>("book");   // null: no line
    QTest::addColumn<double>("price");

    const QVariant none;
    QTest::newRow("100 accepted, 30 adjusted out") << QList<Move>{{'R', 20, 1, 100}, {'O', 10, 1, 30}} << QVariant(70.0) << 10.0;
    // The stock on hand counts a receipt once the keeper confirmed it: so does the book.
    QTest::newRow("receipt confirmed by the keeper only") << QList<Move>{{'R', 10, 1, 100, 12}} << QVariant(100.0) << 0.0;
    QTest::newRow("receipt being edited") << QList<Move>{{'R', 0, 1, 100}} << none << 0.0;
    // Adjustments take stock away in every state, as the stock on hand does.
    QTest::newRow("adjustment being edited") << QList<Move>{{'R', 20, 1, 100}, {'O', 0, 1, 30}} << QVariant(70.0) << 10.0;
    // The first row is excluded and the second included, so the day's moment lies between 23:58:59
    // and 23:59:30.
    QTest::newRow("received at 23:59:30 of the day") << QList<Move>{{'R', 20, 1, 100, 10, QTime(23, 59, 30)}} << none << 0.0;
    QTest::newRow("received at 23:58:59 of the day") << QList<Move>{{'R', 20, 1, 100, 10, QTime(23, 58, 59)}} << QVariant(100.0) << 10.0;
    // The book counts only store 1, but the price averages accepted receipts in every store: (10 ×
    // 10 + 30 × 20) / 40 = 17.5.
    QTest::newRow("price weighted over all stores")
        << QList<Move>{{'R', 20, 1, 10, 10}, {'R', 20, 2, 30, 20}} << QVariant(10.0) << 17.5;
    QTest::newRow("price only from accepted receipts")
        << QList<Move>{{'R', 20, 1, 10, 10}, {'R', 10, 1, 30, 20}} << QVariant(40.0) << 10.0;
    QTest::newRow("sales do not move stock") << QList<Move>{{'R', 20, 1, 100}, {'S', 10, 1, 20}} << QVariant(100.0) << 10.0;
    // In doubles, 0.3 − 0.1 − 0.2 is not exactly zero, yet no line is expected.
    QTest::newRow("moves netting to zero") << QList<Move>{{'R', 20, 1, 0.3}, {'O', 10, 1, 0.1}, {'O', 10, 1, 0.2}} << none << 0.0;
    QTest::newRow("another store's goods") << QList<Move>{{'R', 20, 2, 100}} << none << 0.0;
}

void TestStocktakeStore::bookLines()
{
    QFETCH(QList<Move>, moves);
    QFETCH(QVariant, book);
    QFETCH(double, price);
    for (const Move &m : moves)
        move(m);
    const QString no = created();
    QVERIFY(!no.isEmpty());
    QSqlQuery q = Sql::exec(db->server(), "SELECT INVID, PRODCLS, COLORNO, SIZENO, COMQTY, PRICE, ACTQTY FROM TBILLBALC WHERE BILLNO = :NO",
                            {{":NO", no}});
    if (book.isNull()) {
        QVERIFY(!q.next());
        return;
    }
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 10);
    QCOMPARE(q.value(2).toString().trimmed(), QStringLiteral("A1"));
    QCOMPARE(q.value(3).toString().trimmed(), QStringLiteral("S1"));
    QCOMPARE(q.value(4).toDouble(), book.toDouble());
    QCOMPARE(q.value(5).toDouble(), price);
    // The counted quantity stays null until a count is entered.
    QVERIFY(q.value(6).isNull());
    QVERIFY(!q.next());
}

void TestStocktakeStore::confirmMakesStockEqualCount_data()
{
    // The expected outbound quantity is book minus count, with null counted as 0. For example, 70
    // − 65 = 5 and 40 − 0 = 40; a surplus gives a negative quantity, as in 70 − 72 = −2.
    QTest::addColumn<QVariant>("count1"); // product 1: book 70
    QTest::addColumn<QVariant>("count2"); // product 2: book 40
    QTest::addColumn<double>("out1");
    QTest::addColumn<double>("out2");
    const QVariant none;
    QTest::newRow("shortage and nothing counted") << QVariant(65.0) << none << 5.0 << 40.0;
    QTest::newRow("surplus and as booked") << QVariant(72.0) << QVariant(40.0) << -2.0 << 0.0;
    QTest::newRow("nothing counted at all") << none << none << 70.0 << 40.0;
}

void TestStocktakeStore::confirmMakesStockEqualCount()
{
    QFETCH(QVariant, count1);
    QFETCH(QVariant, count2);
    QFETCH(double, out1);
    QFETCH(double, out2);
    // Product 1: 100 accepted at 10, 30 adjusted out. Product 2: 50 confirmed by the keeper
    // only, 10 on an adjustment still being edited.
    move({'R', 20, 1, 100, 10});
    move({'O', 10, 1, 30});
    // Product 2 has 50 keeper-confirmed at price 0, minus 10 on an adjustment still being edited,
    // giving a book of 40.
    move({'R', 10, 1, 50, 0, QTime(9, 0), 2});
    move({'O', 0, 1, 10, 0, QTime(9, 0), 2});
    const QString no = created();
    QCOMPARE(bookOf(no, 1), 70.0);
    QCOMPARE(bookOf(no, 2), 40.0);

    StocktakeStore s = store();
    // The arguments are bill, line number, count and price. Product 2 is priced at 0, so only
    // product 1 adds to gainAmt.
    QVERIFY(s.updateLine(no, snoOf(no, 1), count1, 10).ok);
    QVERIFY(s.updateLine(no, snoOf(no, 2), count2, 0).ok);
    const StocktakeStore::Totals t = s.totals(no);
    // comQty is 70 + 40. A null count converts to 0, so gainQty is the sum of counts minus 110.
    QCOMPARE(t.comQty, 110.0);
    QCOMPARE(t.gainQty, count1.toDouble() + count2.toDouble() - 110.0);
    QCOMPARE(t.gainAmt, (count1.toDouble() - 70.0) * 10);

    const Outcome out = s.confirm(no);
    QVERIFY2(out.ok, qPrintable(out.refusal));
    const QString m = out.otherNo;
    QVERIFY(!m.isEmpty());

    // The header names the gain/loss bill, which names the stocktaking.
    QSqlQuery h = Sql::exec(db->server(), "SELECT BILLSTATE, CFMER, CFMDATE, BILLPRODNO, DSPT FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", no}});
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toInt(), 10);
    QCOMPARE(h.value(1).toInt(), 1);
    QVERIFY(!h.value(2).isNull());
    QCOMPARE(h.value(3).toString().trimmed(), m);
    QCOMPARE(h.value(4).toString(), QStringLiteral("该盘点单对应盈亏单单号：") + m);
    QSqlQuery g = Sql::exec(db->server(), "SELECT BILLSTATE, STOREID, BILLDATE, DSPT FROM BILLPRODOUTP WHERE BILLNO = :NO", {{":NO", m}});
    QVERIFY(g.next());
    QCOMPARE(g.value(0).toInt(), 10);
    QCOMPARE(g.value(1).toInt(), 1);
    // The gain/loss bill is dated at the stocktaking's moment, not at the time of confirmation.
    QCOMPARE(Dialect::readDate(g.value(2)), moment());
    QCOMPARE(g.value(3).toString(), QStringLiteral("盈亏单 对应盘点单单号：") + no);
    // stocktakeOf reads the stocktaking number back out of the gain/loss description.
    QCOMPARE(StocktakeStore::stocktakeOf(g.value(3).toString()), no);

    auto outQty = [&](int prod) {
        return value("SELECT QTY FROM BILLPRODOUTC WHERE BILLNO = :NO AND INVID = :P", {{":NO", m}, {":P", prod}}).toDouble();
    };
    QCOMPARE(outQty(1), out1);
    QCOMPARE(outQty(2), out2);

    // The stock query now shows the count, line for line.
    for (const auto &[prod, counted] : {std::pair{1, count1}, {2, count2}}) {
        const QList<StockQuery::StockRow> rows = StockQuery::ActualStock(db->server(), prod, 1);
        const double shown = rows.isEmpty() ? 0 : rows.first().qty[0];
        QCOMPARE(shown, counted.toDouble());
    }
}

void TestStocktakeStore::linesNumberedInOrder()
{
    // Kind 'A kind' (product 2) before 'B kind' (product 1); no kind first.
    move({'R', 20, 1, 5, 10, QTime(9, 0), 1});
    move({'R', 20, 1, 6, 10, QTime(9, 0), 2});
    move({'R', 20, 1, 7, 10, QTime(9, 0), 3});
    const QString no = created();
    // Numbering puts products with no kind first, then kinds by name: 'A kind' before 'B kind'.
    QCOMPARE(snoOf(no, 3), 1);
    QCOMPARE(snoOf(no, 2), 2);
    QCOMPARE(snoOf(no, 1), 3);

    StocktakeStore s = store();
    QVERIFY(s.deleteLine(no, 2).ok);
    const Outcome out = s.confirm(no);
    QVERIFY(out.ok);
    QSqlQuery q = Sql::exec(db->server(), "SELECT SNO, INVID FROM BILLPRODOUTC WHERE BILLNO = :NO ORDER BY SNO", {{":NO", out.otherNo}});
    QList<QPair<int, int>> lines;
    while (q.next())
        lines.append({q.value(0).toInt(), q.value(1).toInt()});
    QCOMPARE(lines, (QList<QPair<int, int>>{{1, 3}, {2, 1}}));
}

void TestStocktakeStore::creationGuard_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("storeId");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same moment, same store") << 0 << 1 << true;
    QTest::newRow("a day before, same store") << -1 << 1 << true;
    QTest::newRow("a day after, same store") << 1 << 1 << false;
    QTest::newRow("same moment, another store") << 0 << 2 << false;
}

void TestStocktakeStore::creationGuard()
{
    QFETCH(int, days);
    QFETCH(int, storeId);
    QFETCH(bool, refused);
    move({'R', 20, 1, 10});
    move({'R', 20, 2, 10});
    const QString first = created();
    // The count equals the book of 10, so confirming writes a gain/loss bill that leaves the stock
    // as it was.
    QVERIFY(store().updateLine(first, 1, 10, 10).ok); // counted as booked: the stock stays
    QVERIFY(store().confirm(first).ok);
    // An open stocktaking later on guards nothing.
    QVERIFY(!created(1, 2).isEmpty());
    const int before = count("TBILLBALP");

    // Creation at or before the confirmed moment in the same store is refused and writes no
    // header. A later day, or another store, succeeds with one line for the 10 received.
    const Outcome out = store().create(StocktakeStore::momentOf(day.addDays(days)), storeId);
    QCOMPARE(!out.ok, refused);
    if (refused) {
        QCOMPARE(out.refusal, StocktakeStore::kLaterConfirmed);
        QCOMPARE(count("TBILLBALP"), before);
    } else {
        QCOMPARE(value("SELECT COUNT(*) FROM TBILLBALC WHERE BILLNO = :NO", {{":NO", out.billNo}}).toInt(), 1);
    }
}

void TestStocktakeStore::lifecycleRefusals()
{
    move({'R', 20, 1, 10});
    StocktakeStore s = store();

    // No store: refused, nothing written.
    for (const QVariant &none : {QVariant(), QVariant(QString())}) {
        const Outcome out = s.create(moment(), none);
        QCOMPARE(out.refusal, StocktakeStore::kNoStore);
        QCOMPARE(out.focus, QStringLiteral("lkcbStore"));
    }
    QCOMPARE(count("TBILLBALP"), 0);

    const QString early = created();
    const QString later = created(1, 1);
    // Withdrawing a bill never confirmed leaves it as it was.
    Outcome out = s.withdraw(early);
    QCOMPARE(out.refusal, StocktakeStore::kNotConfirmed);
    QVERIFY(value("SELECT DSPT FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", early}}).isNull());

    QVERIFY(s.confirm(early).ok);
    // A confirmed bill can be neither confirmed again nor deleted; checkDelete gives the same
    // refusal as remove.
    QCOMPARE(s.confirm(early).refusal, StocktakeStore::kNotOpenConfirm);
    QCOMPARE(s.checkDelete(early).refusal, StocktakeStore::kNotOpenDelete);
    QCOMPARE(s.remove(early).refusal, StocktakeStore::kNotOpenDelete);

    // A later confirmed stocktaking freezes the earlier one.
    QVERIFY(s.confirm(later).ok);
    // The earlier bill cannot be withdrawn while a later one is still confirmed.
    QCOMPARE(s.checkWithdraw(early).refusal, StocktakeStore::kWithdrawBehind);
    QCOMPARE(s.withdraw(early).refusal, StocktakeStore::kWithdrawBehind);

    // Withdrawn from the latest backwards, then deletable; the gain/loss bills go.
    const QString laterOut = value("SELECT BILLPRODNO FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", later}}).toString().trimmed();
    // Withdrawing returns the gain/loss number in otherNo, writes it into the description, clears
    // BILLPRODNO and removes the gain/loss bill with its lines.
    out = s.withdraw(later);
    QVERIFY(out.ok);
    QCOMPARE(out.otherNo, laterOut);
    QCOMPARE(value("SELECT DSPT FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", later}}).toString(),
             QStringLiteral("盘点单被取消，原对应盈亏单单号：") + laterOut);
    QVERIFY(value("SELECT BILLPRODNO FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", later}}).isNull());
    QVERIFY(s.withdraw(early).ok);
    QCOMPARE(value("SELECT COUNT(*) FROM BILLPRODOUTP WHERE DSPT LIKE '盈亏单%'").toInt(), 0);
    QCOMPARE(value("SELECT COUNT(*) FROM BILLPRODOUTC").toInt(), 0);
    QVERIFY(s.remove(early).ok);
    QCOMPARE(value("SELECT COUNT(*) FROM TBILLBALC WHERE BILLNO = :NO", {{":NO", early}}).toInt(), 0);
    QCOMPARE(value("SELECT COUNT(*) FROM TBILLBALP WHERE BILLNO = :NO", {{":NO", early}}).toInt(), 0);

    // An open stocktaking behind a confirmed one cannot be confirmed any more: its gain/loss
    // bill would change the stock the later count was taken against.
    const QString between = created(1, 2);
    QVERIFY(s.confirm(created(1, 3)).ok);
    QCOMPARE(s.confirm(between).refusal, StocktakeStore::kConfirmBehind);
}

void TestStocktakeStore::closedMonth()
{
    move({'R', 20, 1, 10});
    const QString open = created();
    // The month is closed through the day of the stocktaking.
    run("UPDATE TBILLINP SET MONDATE = :D, MONSTF = 1", {{":D", Dialect::bindDate(QDateTime(day, QTime(23, 59, 59)))}});
    const QString closedText = QStringLiteral("单据日期不能在上次月结日期");
    StocktakeStore s = store();
    Outcome out = s.create(moment(), 1);
    QVERIFY(out.refusal.startsWith(closedText));
    out = s.confirm(open);
    QVERIFY(out.refusal.startsWith(closedText));
    // Neither refusal wrote anything: there is still one stocktaking and no gain/loss bill.
    QCOMPARE(count("TBILLBALP"), 1);
    QCOMPARE(count("BILLPRODOUTP"), 0);
    QVERIFY(s.create(StocktakeStore::momentOf(day.addDays(1)), 1).ok);
}

void TestStocktakeStore::typedCells_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("count as text") << "ACTQTY" << QVariant("六十") << "实点数必须是数字！";
    QTest::newRow("negative count") << "ACTQTY" << QVariant("-1") << "实点数不能是负数！";
    QTest::newRow("NaN count") << "ACTQTY" << QVariant("nan") << "实点数必须是数字！";
    QTest::newRow("1e30 count") << "ACTQTY" << QVariant("1e30") << "实点数数值太大！";
    QTest::newRow("more digits than held") << "ACTQTY" << QVariant("12345678901234567890") << "实点数数值太大！";
    QTest::newRow("price as text") << "PRICE" << QVariant("abc") << "单价必须是数字！";
    QTest::newRow("negative price") << "PRICE" << QVariant("-0.5") << "单价不能是负数！";
    QTest::newRow("empty price") << "PRICE" << QVariant() << "单价必须是数字！";
    QTest::newRow("infinite price") << "PRICE" << QVariant("inf") << "单价必须是数字！";
    // An empty refusal means the input is accepted; an empty count clears ACTQTY to null.
    QTest::newRow("count kept") << "ACTQTY" << QVariant("65.5") << "";
    QTest::newRow("count cleared") << "ACTQTY" << QVariant("") << "";
}

void TestStocktakeStore::typedCells()
{
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    QFETCH(QString, refusal);
    move({'R', 20, 1, 70});
    const QString no = created();
    StocktakeStore s = store();
    // The line is first set to 60 at 10, so a refused edit can be seen to leave both values
    // untouched.
    QVERIFY(s.updateLine(no, 1, 60, 10).ok);
    const bool count = field == QLatin1String("ACTQTY");
    const Outcome out = s.updateLine(no, 1, count ? typed : QVariant(60), count ? QVariant(10) : typed);
    QCOMPARE(out.refusal, refusal);
    QSqlQuery q = Sql::exec(db->server(), "SELECT ACTQTY, PRICE FROM TBILLBALC WHERE BILLNO = :NO AND SNO = 1", {{":NO", no}});
    QVERIFY(q.next());
    // On refusal, focus names the rejected field, and the stored count and price keep their
    // earlier values.
    if (!refusal.isEmpty()) {
        QCOMPARE(out.focus, field);
        QCOMPARE(q.value(0).toDouble(), 60.0);
        QCOMPARE(q.value(1).toDouble(), 10.0);
    } else if (typed.toString().isEmpty()) {
        QVERIFY(q.value(0).isNull());
    } else {
        QCOMPARE(q.value(0).toDouble(), 65.5);
    }
}

void TestStocktakeStore::billChangedElsewhere()
{
    move({'R', 20, 1, 70});
    const QString no = created();
    // The same store object keeps being used, as a window would after the bill changed underneath
    // it.
    StocktakeStore s = store();
    QVERIFY(s.confirm(no).ok);
    // A window still showing it open: the line edit and the deletion say what it is now.
    QCOMPARE(s.updateLine(no, 1, 60, 10).refusal, QStringLiteral("盘点单已确认，不能修改！"));
    QCOMPARE(s.deleteLine(no, 1).refusal, QStringLiteral("盘点单已确认，不能修改！"));
    QVERIFY(s.withdraw(no).ok);
    QVERIFY(s.remove(no).ok);
    // Once the bill is removed, every operation reports it gone by number, and no gain/loss bill
    // is left.
    const QString gone = QStringLiteral("盘点单%1已不存在（已被删除）！").arg(no);
    QCOMPARE(s.updateLine(no, 1, 60, 10).refusal, gone);
    QCOMPARE(s.confirm(no).refusal, gone);
    QCOMPARE(s.withdraw(no).refusal, gone);
    QCOMPARE(s.remove(no).refusal, gone);
    QCOMPARE(count("BILLPRODOUTP"), 0);
}

void TestStocktakeStore::guardReadUnderTheStoreLock()
{
    move({'R', 20, 1, 10});
    const QString later = created(1, 1);

    // Another keeper confirms the later stocktaking and holds the store until the commit.
    QSqlDatabase other = db->openServerConnection(QStringLiteral("other"));
    auto tx = std::make_unique<Transaction>(other);
    Sql::exec(other, QStringLiteral("SELECT ID FROM STORE WHERE ID = 1") + Dialect::lockReadSuffix(other));
    Sql::run(other, "UPDATE TBILLBALP SET BILLSTATE = 10 WHERE BILLNO = :NO", {{":NO", later}});

    Outcome out;
    QString error;
    // The thread uses its own connection because a QSqlDatabase connection must not be used from
    // another thread. A DbError is captured as text and checked after the join.
    QThread *keeper = QThread::create([&] {
        {
            QSqlDatabase own = db->openServerConnection(QStringLiteral("keeper"));
            try {
                out = store(own).create(moment(), 1);
            } catch (const DbError &e) {
                error = e.text();
            }
            own.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-keeper"));
    });
    keeper->start();
    QElapsedTimer waited;
    waited.start();
    // SQLite gets a fixed 300 ms pause. Otherwise pg_stat_activity is polled until some session
    // waits on a lock, for at most 10 s, so the commit comes while the keeper is blocked.
    if (Dialect::isSqlite(db->server()))
        QThread::msleep(300);
    else
        while (value("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()").toInt() == 0
               && waited.elapsed() < 10000)
            QThread::msleep(5);
    // After the commit the keeper's guard reads the later bill as confirmed, so creation at the
    // earlier moment is refused.
    tx->commit();
    tx.reset();
    keeper->wait();
    delete keeper;
    other.close();
    // The handle is cleared before removal for the same reason as in the thread.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test-other"));

    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(out.refusal, StocktakeStore::kLaterConfirmed);
    QCOMPARE(count("TBILLBALP"), 1);
}

void TestStocktakeStore::journalRecordsEachWrite()
{
    move({'R', 20, 1, 70});
    move({'R', 20, 1, 5, 10, QTime(9, 0), 2});
    const QString no = created();
    StocktakeStore s = store();
    QVERIFY(s.updateLine(no, 1, 60, 10).ok);
    // The refused withdraw adds no journal row, so the expected list skips it.
    QVERIFY(!s.withdraw(no).ok); // refused: leaves no row
    QVERIFY(s.deleteLine(no, 2).ok);
    const Outcome out = s.confirm(no);
    QVERIFY(out.ok);
    QVERIFY(s.withdraw(no).ok);
    QVERIFY(s.remove(no).ok);
    QStringList actions;
    for (const Journal::Row &r : Journal::history(db->server(), QStringLiteral("TBILLBAL"), no))
        actions << r.action;
    using A = JournalAction;
    QStringList expected;
    for (A a : {A::Created, A::LineChanged, A::LineDeleted, A::StocktakeConfirmed, A::StocktakeWithdrawn, A::Deleted})
        expected << Journal::actionCode(a);
    QCOMPARE(actions, expected);
    QStringList gainLoss;
    for (const Journal::Row &r : Journal::history(db->server(), QStringLiteral("BILLPRODOUT"), out.otherNo))
        gainLoss << r.action;
    // The gain/loss bill is journalled as created on confirm and deleted on withdraw.
    QCOMPARE(gainLoss, (QStringList{Journal::actionCode(A::Created), Journal::actionCode(A::Deleted)}));
    QVERIFY(Journal::verify(db->server()).ok);
}

QTEST_GUILESS_MAIN(TestStocktakeStore)
#include "tst_stocktakestore.moc"
