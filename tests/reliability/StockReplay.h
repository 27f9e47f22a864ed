#pragma once

#include "ReportCatalogue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>

// The stock reports' figures summed again from the bill lines alone, by the rules the
// reports state: receipts move stock from state 10 on, outbound and adjustment bills in
// every state, a bill counts in the period its date falls in (from the first day's
// midnight up to, not including, the midnight after the last day) and in the openings of
// every later period. No stock on hand is read, so a report that starts from it and
// subtracts what came after is checked against an independent sum.
//
// Every figure is a named entry ("now1|1/P600|A1|S1"); zero entries are left out, so a
// report row of zeros and a missing row compare equal.
namespace StockReplay {

using Figures = QMap<QString, double>;

void put(Figures &f, const QString &key, double qty);
// The first differences as "key: shown x, replay y", sorted; empty when they agree.
QString difference(const Figures &shown, const Figures &replay, int most = 5);

struct Move {
    int prod = 0;
    int store = 0;
    int grade = 0;
    QString color;
    QString size;
    double qty = 0;       // as on the line
    bool receipt = false; // else an outbound or adjustment line
    int state = 0;
    QDateTime date;       // invalid when the bill has no date
    QString remark;       // the header's remark
};

struct Intake {
    int prod = 0;
    int store = 0;
    double fourth = 0;
    QDateTime date;
};

struct Order {
    int prod = 0;
    double qty = 0;
    QDateTime date;
};

struct Product {
    QString code;
    QString name;
    QString kind;
};

// What the replay reads: every stock-moving line, intake line and order line, and the
// products. Read inside the report's own snapshot.
struct Book {
    QList<Move> moves;
    QList<Intake> intake;
    QList<Order> orders;
    QHash<int, Product> products;
    int undated = 0; // stock-moving lines of bills without a date
};
Book read(const QSqlDatabase &db);

// "产品库存日报表" / "产品库存月报表": per product, colour and size the opening, in, out and
// closing per grade in whole boxes, and the sum of the order note's quantities.
Figures productStock(const Book &book, const ReportRequest &request);
Figures shownProductStock(const RowList &rows);

// "产品仓盘存表": per product listed the stock per grade before the first day.
Figures stocktaking(const Book &book, const ReportRequest &request);
Figures shownStocktaking(const RowList &rows);

// "库存产品进出存流水帐": the opening and closing balance per grade and the number of lines.
Figures ledger(const Book &book, const ReportRequest &request);
Figures shownLedger(const RowList &rows);

// "产品库存汇总月报表": per kind and product name every column.
Figures summary(const Book &book, const ReportRequest &request);
Figures shownSummary(const RowList &rows);

} // namespace StockReplay
