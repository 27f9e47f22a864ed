#pragma once

#include "LotChoice.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

struct LoginContext;

// The lots of one product and grade in one warehouse, as the bills propose from them.
// On the server: sellable boxes computed from the bills (confirmed receipts add,
// outbound and adjustment bills and saved sales take away), boxes on hand from
// PRODSTOCK and the first confirmed receipt of each lot. In local mode: the downloaded
// stock copy less the sales saved in the local file, without receipt dates.
namespace LotStock {

struct Lots {
    QList<LotChoice::Lot> lots;
    bool fromCopy = false;      // read from the local file's downloaded copy
    QDateTime downloaded;       // when that copy came down (invalid: never recorded)
};

Lots serverLots(const QSqlDatabase &server, int prodId, int grade, int storeId);
Lots localLots(const QSqlDatabase &local, int prodId, int grade, int storeId);
// The server's figures in network mode, the local copy's in local mode.
Lots read(const LoginContext &login, int prodId, int grade, int storeId);

// "按 2026-12-13 08:30 下载的库存"; empty for server figures.
QString sourceNote(const Lots &lots);

// The company's switches (SYSPARAM, VALUE1): whether the bills propose lots and warn,
// and below how many boxes a lot is a remnant to sell first.
struct Settings {
    bool enabled = true;
    double remnantBoxes = 10;
};
extern const char *const kEnabledCode;  // "LotAdvice": 0 switches proposals and warnings off
extern const char *const kRemnantCode;  // "LotRemnant": boxes
Settings settings(const QSqlDatabase &db);
Settings settings(const LoginContext &login);

// Lines of a saved sale that would take their lot's stock on hand below zero when the
// goods leave: every line of the bill on the same lot counts together. A product and
// grade with no stock row at all in the warehouse is not judged.
struct ShortLine {
    int sno = 0;
    QString note;   // "批次 A/1 实际库存 25 箱，本单出库 40 箱"
};
QList<ShortLine> shortOnHand(const QSqlDatabase &server, const QString &sellBillNo);
// "以下行出库后批次实际库存将为负：\n第 1 行：…\n"; empty when none.
QString shortOnHandText(const QList<ShortLine> &lines);

// The statement behind serverLots, for the benchmark to hand to the engine's client.
QString serverSql();

} // namespace LotStock
