/*
 * Fills a server database with products and generated receipt, outbound and sales bills for
 * benchmarks that read stock figures. loadStockBills builds each INSERT ... SELECT over a series
 * of 1..n from shared SQL fragments, runs it in its own transaction and prints the seconds it
 * took. Each line table is filled before its header table, because inserting the headers fires the
 * stock triggers over their lines. Row counts come from scaled, so KB_BENCH_SCALE shrinks them,
 * but never below 1000 lines.
 */
#pragma once

// Sales, outbound and receipt bills over a range of products, colours and sizes, for the
// benchmarks that read stock figures of one product (stock query, lot proposals).
#include "BenchUtil.h"
#include "Dialect.h"
#include "Sql.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <cstdio>

namespace Bench {

// Product IDs run 1..kProducts, and every line's INVID falls in that range.
constexpr int kProducts = 2000;
inline const int kSalesLines = Bench::scaled(1000000, 1000);
inline const int kOutLines = Bench::scaled(1000000, 1000);
inline const int kReceiptLines = Bench::scaled(300000, 1000);
// Each bill covers this many consecutive line rows, so each header table gets its line count
// divided by kLinesPerBill rows.
constexpr int kLinesPerBill = 10;

// Lines first, headers after: the stock triggers then apply each bill's lines at once.
inline void loadStockBills(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    // Wraps an integer expression in each engine's text cast, for bill numbers and colour and size
    // codes.
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    const QString billNo = text.arg(QStringLiteral("(1000 + (i - 1) / %1)").arg(kLinesPerBill));
    // Header i gets number 1000 + i, so i = 1 gives "1001".
    const QString headNo = text.arg(QStringLiteral("(1000 + i)"));
    const QString date = QStringLiteral("'2026-11-15 10:00:00'");
    // "%%" becomes SQL's modulo "%" only after the args are filled in. For i = 1 this gives bill
    // "1000", SNO 1, INVID 8, QTY 20, colour "C0", size "S0", PRODCLS 2 and PRICE 20.
    const QString lineCols = QStringLiteral(
        "%1, 1 + (i - 1) %% %2, 1 + (i * 7) %% %3, 10 * (1 + i %% 3), 'C' || %4, 'S' || %5, 1 + i %% 17, 20")
                                 .arg(billNo).arg(kLinesPerBill).arg(kProducts)
                                 .arg(text.arg(QStringLiteral("((i / 7) % 5)")), text.arg(QStringLiteral("((i / 11) % 3)")))
                                 .replace(QStringLiteral("%%"), QStringLiteral("%"));
    // Flushes after each step so progress shows during long loads.
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  loaded %-34s %6.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    // Product i gets code 'P' || i; every other column is the same for all products.
    step("products", QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, PIECE2BOX, M2PIECE, KG2PIECE, "
                                    "FIRSTPRICE, SECONDPRICE, THIRDPRICE) SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', "
                                    "'件', 3, 0.64, 28, 96.5, 88, 70 FROM %2")
                         .arg(text.arg(QStringLiteral("i")), series(e, kProducts)));
    step("receipt lines", QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                         "SELECT %1 FROM %2").arg(lineCols, series(e, kReceiptLines)));
    // BILLSTATE cycles 0, 10, 20 and STOREID cycles 1..3.
    step("receipts (stock triggers)", QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID) "
                                                     "SELECT %1, %2, 1, 10 * (i %% 3), 1 + i %% 3, 1 FROM %3")
                                          .arg(headNo, date, series(e, kReceiptLines / kLinesPerBill))
                                          .replace(QStringLiteral("%%"), QStringLiteral("%")));
    step("outbound lines", QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                          "SELECT %1 FROM %2").arg(lineCols, series(e, kOutLines)));
    // Every outbound bill gets state 10.
    step("outbound bills (stock triggers)", QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) "
                                                           "SELECT %1, %2, 1, 10, 1 + i %% 3 FROM %3")
                                                .arg(headNo, date, series(e, kOutLines / kLinesPerBill))
                                                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    step("sales lines", QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                                       "SELECT %1 FROM %2").arg(lineCols, series(e, kSalesLines)));
    // Saved, shipped, voided and edited sales in turn.
    step("sales bills", QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, CUSID) "
                                       "SELECT %1, %2, 1, CASE i %% 4 WHEN 0 THEN 10 WHEN 1 THEN 30 WHEN 2 THEN 60 ELSE 0 END, "
                                       "1 + i %% 3, 1 FROM %3")
                                .arg(headNo, date, series(e, kSalesLines / kLinesPerBill))
                                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Refreshes planner statistics so the benchmark queries are planned on the loaded sizes.
    if (e == Engine::PostgreSQL)
        Sql::runScript(db, QStringLiteral("ANALYZE"));
    else
        Sql::runScript(db, QStringLiteral("ANALYZE"));
}


} // namespace Bench
