#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The product record the stock query shows and, for the warehouse keeper, adds and
// edits: a PRODUCT row with its PRODMISC row. Fields are keyed by column name.
namespace StockQueryProduct {

// The PRODUCT columns the stock query shows and writes.
const QStringList &Columns();

// The product with that ID; empty for 0 or an unknown ID.
QVariantMap Load(const QSqlDatabase &db, int prodId);

// The ID of the product with that code; 0 when there is none.
int FindByCode(const QSqlDatabase &db, const QString &code);

// A new product: the highest ID + 1, main unit "件", sales unit "箱", prices 0.
QVariantMap NewProduct(const QSqlDatabase &db);

struct Refusal {
    QString text;  // empty: the record may be saved
    QString field; // the column whose control gets the focus
};
// The checks before a save, in the order the operator meets them.
Refusal Check(const QVariantMap &product);

// Writes the product (a new row when originalId is 0, else the row of originalId) and
// makes sure its PRODMISC row exists and follows the product's ID, in one transaction.
// Throws DbError with the engine's text (a duplicate ID, for example).
void Save(const QSqlDatabase &db, const QVariantMap &product, int originalId);

// The unit converter. Each step reads the text the step before wrote, as the operator
// sees it; Kg/片 is kilograms per piece. Text fields are boxes, pieces, ㎡ and kg.
enum class Source { None, Boxes, Pieces, SquareMetres, Kilograms };
struct Conversion {
    QString boxes, pieces, m2, kg;
    QString error; // not a number, or a factor of 0 to divide by
};
Conversion Convert(Source source, const Conversion &input, double piece2Box, double m2Piece, double kg2Piece);
// "#0.#" and "#,##0.#".
QString FormatOneDecimal(double v, bool grouped = false);

} // namespace StockQueryProduct
