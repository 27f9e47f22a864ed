// Data-layer figures on a generated data set: reading PRODSTOCK for one product and
// computing the next bill number; the statements go with the figures so that scripts/bench
// can run them in the engine's own command-line client.
//
//   bench_data [--engine sqlite|postgres|both]      (KB_BENCH_SCALE=0.1 for a small set)
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BillNumbers.h"
#include "BenchCompany.h"
#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "Dialect.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

struct Sizes {
    int products = 1000;
    int outboundBills = 200000; // 5 lines each: 1 000 000 outbound lines
    int receiptBills = 60000;   // 5 lines each: 300 000 receipt lines
    int salesBills = 200000;
};

using Bench::series;

void load(const QSqlDatabase &db, const Sizes &z)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    auto step = [&](const char *what, const QString &sql) {
        QElapsedTimer t;
        t.start();
        RunInTransaction(db, [&] { Sql::run(db, sql); });
        std::printf("  load %-34s %8.1f s\n", what, t.elapsed() / 1000.0);
        std::fflush(stdout);
    };
    step("products", QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, PIECE2BOX) SELECT i, %1, %2, '800x800', 3 FROM %3")
                         .arg(text.arg(QStringLiteral("i")), QStringLiteral("'抛光砖' || ") + text.arg(QStringLiteral("i")), series(e, z.products)));
    step("sales headers", QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLSTATE, CUSID) SELECT %1, 10, 1 FROM %2")
                              .arg(text.arg(QStringLiteral("1000 + i")), series(e, z.salesBills)));
    step("receipt headers (state 10)", QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLSTATE, STOREID) SELECT %1, 10, 1 + i % 3 FROM %2")
                                           .arg(text.arg(QStringLiteral("1000 + i")), series(e, z.receiptBills)));
    // Five lines per bill, spread over the products, grades, colours and sizes.
    auto lines = [&](const QString &table, int bills, const QString &qtyPrice) {
        return QStringLiteral("INSERT INTO %1 (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                              "SELECT %2, k.i, 1 + (g.i * 7 + k.i * 13) % %3, 10 * (1 + (g.i + k.i) % 3), "
                              "'C' || %4, 'S' || %5, %6 FROM %7, %8")
            .arg(table, text.arg(QStringLiteral("1000 + g.i")), QString::number(z.products),
                 text.arg(QStringLiteral("(g.i + k.i) % 5")), text.arg(QStringLiteral("k.i % 3")), qtyPrice,
                 series(e, bills), series(e, 5, QStringLiteral("k")));
    };
    step("receipt lines (stock triggers)", lines(QStringLiteral("TBILLINC"), z.receiptBills, QStringLiteral("50, 20")));
    step("outbound headers", QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLSTATE, STOREID) SELECT %1, 10, 1 + i % 3 FROM %2")
                                 .arg(text.arg(QStringLiteral("1000 + i")), series(e, z.outboundBills)));
    step("outbound lines (stock triggers)", lines(QStringLiteral("BILLPRODOUTC"), z.outboundBills, QStringLiteral("1 + g.i % 10, 0")));
    // The steady state of a working server: the load's row versions cleaned up.
    Sql::runScript(db, e == Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

const QString kStockSql = QStringLiteral(
    "SELECT PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY FROM PRODSTOCK WHERE PRODID = :P");

// Milliseconds per call of fn over n calls, after one warm-up call.
template <typename F>
double perCall(int n, F fn)
{
    fn(0);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        fn(i);
    return t.nsecsElapsed() / 1e6 / n;
}

// products: the IDs read in turn; about: what the data set holds, for the notes.
void measure(const QSqlDatabase &db, const QList<int> &products, const QString &about)
{
    const int n = 2000;
    // PRODSTOCK for one product, prepared once as a window would, all rows fetched.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(kStockSql);
    int rows = 0;
    const double stockMs = perCall(n, [&](int i) {
        q.bindValue(QStringLiteral(":P"), products.at(i % products.size()));
        q.exec();
        while (q.next())
            ++rows;
    });
    Bench::Figure stock = Bench::Figure::on(db, QStringLiteral("PRODSTOCK for one product"), stockMs, 5);
    stock.sql = {{kStockSql, {{QStringLiteral(":P"), products.at(products.size() / 2)}}}};
    stock.note = QStringLiteral("%1 rows per product; %2").arg(rows / (n + 1)).arg(about);
    Bench::report(stock);

    const double billMs = perCall(n, [&](int) { BillNumbers::nextNumber(db, QStringLiteral("BILLSELLP")); });
    Bench::Figure bill = Bench::Figure::on(db, QStringLiteral("NextBillNo"), billMs, 1);
    // The one statement nextNumber sends: the bad-number check and the maximum.
    bill.sql = {{QStringLiteral("SELECT (SELECT BILLNO FROM BILLSELLP WHERE %1 = -1 LIMIT 1), (SELECT MAX(%1) FROM BILLSELLP)")
                     .arg(Dialect::billNoValueExpr(db)), {}}};
    bill.note = about;
    Bench::report(bill);
}

// On the benchmark company when there is one, else on a data set of the stated size.
void runOn(bool postgres, const QString &connection, const std::function<QSqlDatabase()> &ownSet, const Sizes &z)
{
    if (const auto company = Bench::openCompany(postgres, connection)) {
        std::printf("%s: the prepared company\n", postgres ? "PostgreSQL" : "SQLite");
        measure(*company, Bench::stockedProducts(*company, 997), Bench::companySizes(*company));
        return;
    }
    const QSqlDatabase db = ownSet();
    std::printf("Data set: %d products, 3 warehouses, %d outbound lines, %d receipt lines, %d sales headers\n",
                z.products, z.outboundBills * 5, z.receiptBills * 5, z.salesBills);
    load(db, z);
    QList<int> products;
    for (int i = 0; i < z.products; ++i)
        products << 1 + (i * 37) % z.products;
    measure(db, products,
            QStringLiteral("%1 products, %2 outbound lines, %3 receipt lines, %4 sales headers")
                .arg(z.products).arg(z.outboundBills * 5).arg(z.receiptBills * 5).arg(z.salesBills));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 1);
    Sizes z;
    z.outboundBills = Bench::scaled(z.outboundBills, 100);
    z.receiptBills = Bench::scaled(z.receiptBills, 100);
    z.salesBills = Bench::scaled(z.salesBills, 100);

    Bench::WorkDir dir;
    DataFolder::setPath(dir.path());
    try {
        for (const bool postgres : {false, true})
            if (postgres ? o.postgres() : o.sqlite())
                runOn(postgres, postgres ? QStringLiteral("bench-pg") : QStringLiteral("bench-sqlite"), [&] {
                    QString label;
                    QSqlDatabase db = Bench::freshServer(postgres, dir, QStringLiteral("data"), &label);
                    std::printf("%s\n", qPrintable(label));
                    return db;
                }, z);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
