#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// One shade and one caliber per line: which lot (colour number + size number) a line of
// a sale or an order should take, when it has to be split over several lots, and which
// lines ask for more than their lot can give. Pure rules over lot figures that LotStock
// reads; the bill windows, the demo generator and the tests share them.
namespace LotChoice {

struct Lot {
    QString colorNo;
    QString sizeNo;
    double sellable = 0;    // boxes still free to sell
    double actual = 0;      // boxes on hand
    QDateTime firstIn;      // first confirmed receipt; invalid when unknown
    bool sameAs(const QString &color, const QString &size) const;
};

// The lots best first for a line of qty boxes: those that cover the whole quantity,
// smallest remainder first (big lots stay whole for big orders), then the oldest; then
// those that do not, largest first; lots with nothing to sell last.
QList<Lot> ranked(QList<Lot> lots, double qty);

// One line of a split: qty boxes from that lot; a part without a lot holds what no lot
// has left.
struct Part {
    QString colorNo;
    QString sizeNo;
    double qty = 0;
    bool hasLot() const { return !colorNo.isEmpty() || !sizeNo.isEmpty(); }
};

struct Proposal {
    enum class Kind {
        None,   // nothing to propose: no quantity, or no lot with stock
        Single, // one lot covers the quantity
        Split,  // no single lot does: one line per lot, largest first
    };
    Kind kind = Kind::None;
    Lot lot;            // Single: the lot; Split: the largest lot
    QList<Part> parts;  // Split: the lines, largest lots first
};
Proposal propose(const QList<Lot> &lots, double qty);

// Texts the bills show.
QString lotName(const QString &colorNo, const QString &sizeNo);
// "没有单个批次够 50 箱：最大的批次 A1/S1 只有 40 箱。"
QString splitWarning(const Proposal &p, double qty);
// "按批次拆成 2 行吗？\nA1/S1  40 箱\nB2/S1  10 箱"
QString splitQuestion(const Proposal &p);
QString noStockWarning(double qty);

// A bill line as the oversell check sees it (boxes).
struct LineLot {
    int key = 0;         // the caller's handle (row or line number)
    int prodId = 0;
    int grade = 0;
    QString colorNo;
    QString sizeNo;
    double qty = 0;
};
// The lots of a product and grade in the bill's warehouse.
using LotSource = std::function<QList<Lot>(int prodId, int grade)>;

struct Oversell {
    int key = 0;
    double qty = 0;       // the boxes the bill's lines ask of the lot
    double sellable = 0;  // what the lot can give (0 for a lot not in stock)
    QString note;         // the grid tooltip: "批次 A1/S1 可销 25 箱，本单共开 40 箱"
};
// Lines asking more of their lot than it can give, counting every line of the bill on
// the same lot together. A line without a lot counts against the largest lot: it is
// marked when it would have to be split. A product and grade without any lot in the
// warehouse (never received there) is not judged.
QList<Oversell> oversold(const QList<LineLot> &lines, const LotSource &lots);

// The question before a save: one for all such lines.
QString saveQuestion(const QList<Oversell> &lines, const std::function<QString(int key)> &lineName);

QString boxes(double qty);

} // namespace LotChoice
