#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>

// The figures of the stock query for one product: what lies in each warehouse (kept by
// the database in PRODSTOCK) and what is still free to sell, computed from the bills.
namespace StockQuery {

// The warehouses the stock query shows, by STORE.ID.
constexpr std::array<int, 3> kStores = {1, 2, 3};

// Boxes per grade: 优等品, 正品, 合格品.
using GradeQty = std::array<double, 3>;

struct StockRow {
    QString colorNo;
    QString sizeNo;
    GradeQty qty{};
    QDateTime firstIn; // sellable rows: the lot's first confirmed receipt there
};

// Stock on hand of one warehouse, ordered by colour and size.
QList<StockRow> ActualStock(const QSqlDatabase &db, int prodId, int storeId);

// Stock on hand of the product over every warehouse.
GradeQty ActualTotals(const QSqlDatabase &db, int prodId);

// Sellable stock of the three warehouses of kStores, in that order: confirmed receipts
// add, outbound and adjustment bills take away in any state, saved (not shipped, not
// voided) sales take away. One grouped statement for the product.
std::array<QList<StockRow>, 3> SellableStock(const QSqlDatabase &db, int prodId);

// Footer of a sellable grid: per grade the sum of the rows each rounded to whole boxes,
// so that the footer adds up to what the rows show.
GradeQty RoundedTotals(const QList<StockRow> &rows);

// Everything the stock query shows of one product, read in one transaction so that
// the grids agree with each other.
struct Snapshot {
    std::array<QList<StockRow>, 3> actual;
    GradeQty actualTotals{};
    std::array<QList<StockRow>, 3> sellable;
};
Snapshot Load(const QSqlDatabase &db, int prodId);

// Statements run before the figures on that engine (empty on SQLite): a parallel plan
// costs more to start than the few hundred lines of one product take to read.
QStringList sessionSetup(const QSqlDatabase &db);

// STORE.NAME, empty for a warehouse that does not exist.
QString StoreName(const QSqlDatabase &db, int storeId);

// The statements behind the figures, so that a benchmark can hand the very same text to
// the engine's own client.
QString actualSql();
QString actualTotalsSql();
QString sellableSql();

} // namespace StockQuery
