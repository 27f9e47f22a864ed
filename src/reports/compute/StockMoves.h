#pragma once

#include "ReportCatalogue.h"

#include <QVariantMap>

// The statement the stock reports share: per product (and colour and size) the opening
// per grade (L1..L3), what came in (I1..I3) and went out (O1..O3) within the bounds, the
// defects found at intake (F4) and the outbound reasons (R1..R4), in that column order
// after the key columns. The opening is the stock on hand less everything dated from the
// first day on.
namespace StockMoves {

struct Options {
    bool byColour = true;     // key INVID, COLORNO, SIZENO; else INVID alone
    bool intake = false;      // F4 from the production intake lines
    bool store = false;       // only the warehouse :STOREID
};

QString groupedSql(const Options &options);
// The values the statement binds: :DFROM, :DTO, the reasons and, with a warehouse, :STOREID.
QVariantMap binds(const ReportRequest &request);

// The figures of one grouped row from column `first` on.
struct Figures {
    double last[3] = {0, 0, 0};
    double in[3] = {0, 0, 0};
    double out[3] = {0, 0, 0};
    double fourth = 0;
    double reasons[4] = {0, 0, 0, 0};
    bool allZero() const;
    Figures &operator+=(const Figures &o);
};
Figures read(const QVariantList &row, int first);

// A text column as the engines return it: CHAR columns come padded from PostgreSQL.
QString text(const QVariant &v);

} // namespace StockMoves
