// Bill state names: the names a window shows and the names a list computes in SQL come
// from one table per bill kind, so they cannot drift apart on either engine.
#include "BillStates.h"
#include "OrderBillState.h"
#include "ReceiptState.h"
#include "SellBillState.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

// Pairs a names table's name lookup with its SQL CASE builder, so one data row carries both views
// of the same table.
struct Kind {
    std::function<QString(int)> name;
    std::function<QString(const QString &)> sql;
};

// The lambdas capture the array by reference. That stays valid because each table passed in has
// static storage.
template <typename State, std::size_t N>
Kind kind(const StateName<State> (&names)[N])
{
    return {[&names](int code) { return BillStates::name(names, code); },
            [&names](const QString &column) { return BillStates::caseSql(names, column); }};
}

} // namespace

// Lets a Kind be stored in QVariant, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(Kind)

class TestBillStates : public QObject
{
    Q_OBJECT
private slots:
    // One database serves every data row and is made once for the whole test case.
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void cleanupTestCase() { m_db.reset(); }
    void sqlNamesMatchTheTable_data();
    void sqlNamesMatchTheTable();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestBillStates::sqlNamesMatchTheTable_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    const Kind sell = kind(kSellBillStateNames), order = kind(kOrderBillStateNames),
               orderList = kind(kOrderListStateNames), receipt = kind(kReceiptStateNames),
               entry = kind(kEntryStateNames);
    QTest::newRow("sale editing") << sell << 0 << "编辑态";
    QTest::newRow("sale not shipped") << sell << 10 << "未发货";
    QTest::newRow("sale shipped") << sell << 30 << "已发货";
    QTest::newRow("sale void") << sell << 60 << "已作废";
    // A code missing from the table gives an empty name in C++ and in SQL alike; here sale code 20
    // yields "".
    QTest::newRow("sale unknown") << sell << 20 << "";
    QTest::newRow("order saved, window") << order << 10 << "浏览态";
    // The same code 10 gives different names from the order window table and the order list table,
    // so each table is checked on its own.
    QTest::newRow("order saved, list") << orderList << 10 << "未开销售单";
    QTest::newRow("order sold") << orderList << 20 << "已开销售单";
    QTest::newRow("order void") << order << 50 << "已作废";
    QTest::newRow("order unknown") << order << 60 << "";
    QTest::newRow("receipt keeper") << receipt << 10 << "仓管确认";
    QTest::newRow("receipt finance") << receipt << 20 << "财务确认";
    QTest::newRow("receipt unknown") << receipt << 30 << "";
    QTest::newRow("entry saved") << entry << 10 << "浏览态";
}

void TestBillStates::sqlNamesMatchTheTable()
{
    QFETCH(Kind, kind);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(kind.name(code), expected);

    // CAST makes the bound code an integer on either engine, so the CASE compares numbers. The
    // result must equal the name found in C++.
    const QString sql = QStringLiteral("SELECT %1 FROM (SELECT CAST(:S AS INTEGER) AS BILLSTATE) X")
                            .arg(kind.sql(QStringLiteral("X.BILLSTATE")));
    QCOMPARE(Sql::scalar(m_db->server(), sql, {{QStringLiteral("S"), code}}).toString(), expected);
}

QTEST_MAIN(TestBillStates)
#include "tst_billstates.moc"
