// Confirming a 20-line sale with 1 000 000 outbound lines stored: the outbound bill, its
// lines through the stock triggers, the sale's state. A store figure: no window, and the
// benchmark links the sales core only. Median of several runs, on SQLite and PostgreSQL.
//
//   bench_outbound [--engine sqlite|postgres|both] [--runs 15]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchDb.h"
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "OutboundHistory.h"
#include "OutboundStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void run(const QSqlDatabase &db, int runs)
{
    int next = Bench::kSales - 399;
    LoginContext login;
    login.server = db;
    login.Operator.StfID = 1;
    OutboundStore store(login);
    const double confirm = Bench::measure(runs, [&] {
        const Outcome o = store.confirm(QString::number(next++), QDateTime::currentDateTime());
        if (!o.ok)
            std::fprintf(stderr, "  refused: %s\n", qPrintable(o.refusal));
    });
    Bench::Figure c = Bench::Figure::on(db, QStringLiteral("confirming a %1-line sale").arg(Bench::kSaleLines), confirm,
                                        Dialect::engineOf(db) == Engine::SQLite ? 50 : 100);
    c.note = QStringLiteral("%1 outbound lines stored").arg(Bench::kOutBills * 5);
    Bench::report(c);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 15);

    try {
        Bench::WorkDir dir;
        Bench::forEachEngine(o, dir, QStringLiteral("outbound"), [&](const QSqlDatabase &db, const QString &label) {
            QElapsedTimer t;
            t.start();
            Bench::loadOutboundHistory(db);
            std::printf("%s (%d outbound lines loaded in %.1f s)\n", qPrintable(label), Bench::kOutBills * 5, t.elapsed() / 1000.0);
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_outbound: %s\n", e.what());
        return 1;
    }
    return 0;
}
