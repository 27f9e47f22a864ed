/*
 * Reads one product's stock for the stock window. Actual stock comes per warehouse and in total
 * from PRODSTOCK. Sellable stock is derived from receipts minus outbound and saved sales bills for
 * warehouses 1 to 3. Load runs every query in one read transaction after any session setup and
 * returns them together as a Snapshot.
 */
#include "StockQueryData.h"

#include "Dialect.h"
#include "ReceiptState.h"
#include "SellBillState.h"
#include "Sql.h"
#include "Transaction.h"

#include <cmath>

namespace StockQuery {

namespace {

// BILLSTATE of the header table, which each query aliases as P.
const QString kState = QStringLiteral("P.BILLSTATE");

// Colour and size as PRODSTOCK keeps them (NULL and '' are the same choice), so that a
// sellable row pairs with the stock row of the same goods.
const QString kGradeSums = QStringLiteral(
    "SUM(CASE WHEN PRODCLS = 10 THEN QTY ELSE 0 END) FIRSTQTY, "
    "SUM(CASE WHEN PRODCLS = 20 THEN QTY ELSE 0 END) SECONDQTY, "
    "SUM(CASE WHEN PRODCLS = 30 THEN QTY ELSE 0 END) THIRDQTY");

// Reads three consecutive grade columns starting at first; for example, first = 2 reads columns 2,
// 3 and 4.
GradeQty gradesOf(const QSqlQuery &q, int first)
{
    return {q.value(first).toDouble(), q.value(first + 1).toDouble(), q.value(first + 2).toDouble()};
}

} // namespace

QString actualSql()
{
    return QStringLiteral("SELECT COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY FROM PRODSTOCK "
                          "WHERE PRODID = :PRODID AND STOREID = :STOREID ORDER BY COLORNO, SIZENO");
}

// Sums each grade over every warehouse of the product.
QString actualTotalsSql()
{
    return QStringLiteral("SELECT SUM(FIRSTQTY) FIRSTQTY, SUM(SECONDQTY) SECONDQTY, SUM(THIRDQTY) THIRDQTY "
                          "FROM PRODSTOCK WHERE PRODID = :PRODID");
}

// The three placeholders are the grade sums, the receipt-state filter and the sales-state test.
// FIRSTIN is the earliest receipt date, and outgoing rows give NULL so MIN skips them. The EXISTS
// test returns no rows for an unknown product.
QString sellableSql()
{
    // Receipts count once the keeper has confirmed them; outbound and adjustment bills
    // in every state; sales only while saved (10): shipping moves the reduction to the
    // outbound bill, and edited (0) or voided (60) sales never reduce.
    return QStringLiteral(
               "SELECT STOREID, COALESCE(COLORNO, '') COLORNO, COALESCE(SIZENO, '') SIZENO, %1, MIN(FIRSTIN) FIRSTIN FROM ("
               " SELECT P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, C.QTY, P.BILLDATE FIRSTIN"
               " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
               " WHERE C.INVID = :PRODID AND %2 AND P.STOREID IN (1, 2, 3)"
               " UNION ALL"
               " SELECT P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, -C.QTY, NULL"
               " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
               " WHERE C.INVID = :PRODID AND P.STOREID IN (1, 2, 3)"
               " UNION ALL"
               " SELECT P.STOREID, C.PRODCLS, C.COLORNO, C.SIZENO, -C.QTY, NULL"
               " FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO"
               " WHERE C.INVID = :PRODID AND %3 AND P.STOREID IN (1, 2, 3)"
               ") M WHERE EXISTS (SELECT 1 FROM PRODUCT WHERE ID = :PRODID)"
               " GROUP BY STOREID, COALESCE(COLORNO, ''), COALESCE(SIZENO, '')"
               " ORDER BY STOREID, COALESCE(COLORNO, ''), COALESCE(SIZENO, '')")
        .arg(kGradeSums, BillStates::fromSql(kState, ReceiptState::KeeperConfirmed),
             BillStates::isSql(kState, SellBillState::NotShipped));
}

QList<StockRow> ActualStock(const QSqlDatabase &db, int prodId, int storeId)
{
    QList<StockRow> rows;
    QSqlQuery q = Sql::exec(db, actualSql(), {{QStringLiteral(":PRODID"), prodId}, {QStringLiteral(":STOREID"), storeId}});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), gradesOf(q, 2)});
    return rows;
}

// With no row, every grade is zero.
GradeQty ActualTotals(const QSqlDatabase &db, int prodId)
{
    QSqlQuery q = Sql::exec(db, actualTotalsSql(), {{QStringLiteral(":PRODID"), prodId}});
    return q.next() ? gradesOf(q, 0) : GradeQty{};
}

// Slot k is the store id minus kStores[0]; with first store s, store s+1 lands in slot 1. Rows
// outside the array are dropped.
std::array<QList<StockRow>, 3> SellableStock(const QSqlDatabase &db, int prodId)
{
    std::array<QList<StockRow>, 3> out;
    QSqlQuery q = Sql::exec(db, sellableSql(), {{QStringLiteral(":PRODID"), prodId}});
    while (q.next()) {
        const int k = q.value(0).toInt() - kStores[0];
        if (k >= 0 && k < int(out.size()))
            out[k].append({q.value(1).toString(), q.value(2).toString(), gradesOf(q, 3), Dialect::readDate(q.value(6))});
    }
    return out;
}

// Each row's grade is rounded before it is added; for example, 0.4 + 0.4 totals 0 instead of 0.8.
GradeQty RoundedTotals(const QList<StockRow> &rows)
{
    GradeQty t{};
    for (const StockRow &r : rows)
        for (int g = 0; g < 3; ++g)
            t[g] += std::round(r.qty[g]);
    return t;
}

// SQLite gets no setup. Otherwise set_config with true as its last argument limits the setting to
// the current transaction.
QStringList sessionSetup(const QSqlDatabase &db)
{
    if (Dialect::isSqlite(db))
        return {};
    // For this transaction only (set_config can be prepared, SET cannot).
    return {QStringLiteral("SELECT set_config('max_parallel_workers_per_gather', '0', true)")};
}

// The setup runs inside the transaction so it covers the queries that follow, and all of them read
// through the same transaction.
Snapshot Load(const QSqlDatabase &db, int prodId)
{
    Snapshot s;
    Transaction t(db, Transaction::Kind::Read);
    for (const QString &sql : sessionSetup(db))
        Sql::exec(db, sql);
    for (int k = 0; k < int(kStores.size()); ++k)
        s.actual[k] = ActualStock(db, prodId, kStores[k]);
    s.actualTotals = ActualTotals(db, prodId);
    s.sellable = SellableStock(db, prodId);
    t.commit();
    return s;
}

// The name comes back trimmed.
QString StoreName(const QSqlDatabase &db, int storeId)
{
    return Sql::scalar(db, QStringLiteral("SELECT NAME FROM STORE WHERE ID = :ID"), {{QStringLiteral(":ID"), storeId}})
        .toString()
        .trimmed();
}

} // namespace StockQuery
