#pragma once

// The outbound history both outbound benchmarks stand on: 200 000 outbound bills of 5
// lines, 60 000 sales over 300 days (about 6 000 a month) of which the last 400 are still
// in the warehouse, each of those with 20 lines.
#include "BenchUtil.h"
#include "Dialect.h"
#include "Sql.h"
#include "Transaction.h"

#include <QDateTime>

namespace Bench {

inline const int kOutBills = Bench::scaled(200000, 1000);  // 5 lines each: 1 000 000 outbound lines
inline constexpr int kSales = 60000;      // over 300 days: about 6 000 a month
inline constexpr int kSaleLines = 20;

inline void loadOutboundHistory(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    const QDateTime now = QDateTime::currentDateTime();
    // Days back from today, one day per 200 sales.
    const QString day = e == Engine::SQLite
        ? QStringLiteral("datetime('now', 'localtime', '-' || (i / 200) || ' days')")
        : QStringLiteral("LOCALTIMESTAMP(0) - (i / 200) * INTERVAL '1 day'");
    if (e == Engine::PostgreSQL) // the history is loaded as it stands; its stock is not the point
        Sql::runScript(db, QStringLiteral("SET session_replication_role = replica"));
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '仓管', 'ABCDEF')"));
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) SELECT i, 'C' || %1, '建材店' || %1, 'jcd' "
                                    "FROM %2").arg(text, series(e, 2000)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, PIECE2BOX) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', 96.5, 3 FROM %2")
                         .arg(text, series(e, 2000)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DSPT) "
                                    "SELECT %1, %2, 1, 10, 1 + i % 2000, 1 + i % 3, '正常出库' FROM %3")
                         .arg(text, day, series(e, kOutBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, UNIT) "
                                    "SELECT %1, n, 1 + (i * 7 + n) % 2000, 10, 2, 96.5, 'A' || (n % 4), 'S1', '箱' FROM %2, "
                                    "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) k")
                         .arg(text, series(e, kOutBills)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
                                    "SELECT %1, %2, 1, 30, 1 + i % 2000, 1 + i % 3, 1 FROM %3")
                         .arg(text, day, series(e, kSales)));
        Sql::run(db, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, SHOWQTY, SHOWUNIT) "
                                    "SELECT BILLNO, n, 1 + n, 10, 2, 96.5, 'A1', 'S1', 2, '箱' FROM BILLSELLP, "
                                    "(SELECT i AS n FROM %1) k WHERE CAST(BILLNO AS INTEGER) > %2")
                         .arg(series(e, kSaleLines)).arg(kSales - 400));
        // The last 400 sales are still in the warehouse: each run ships one.
        Sql::run(db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = 10, BILLDATE = :D WHERE CAST(BILLNO AS INTEGER) > %1")
                         .arg(kSales - 400),
                 {{QStringLiteral("D"), Dialect::bindDate(now)}});
    });
    if (e == Engine::PostgreSQL) {
        Sql::runScript(db, QStringLiteral("SET session_replication_role = origin"));
        Sql::runScript(db, QStringLiteral("VACUUM ANALYZE"));
    } else {
        Sql::runScript(db, QStringLiteral("ANALYZE"));
    }
}

} // namespace Bench
