// The outbound confirmation window's list of one month (about 6 000 sales) with
// 1 000 000 outbound lines stored, from the click on "查询" until the list shows its
// count and first rows, beside the same statements in the engine's client. Median of
// several runs, on SQLite and PostgreSQL.
//
//   bench_confirmlist [--engine sqlite|postgres|both] [--runs 15]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchCapture.h"
#include "BenchDb.h"
#include "BenchEngines.h"
#include "BenchUtil.h"
#include "BillQryModel.h"
#include "DataModule.h"
#include "OutboundHistory.h"
#include "frmSellCfm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>

namespace {

void run(const QSqlDatabase &db, const QSqlDatabase &local, int runs)
{
    TDM dm;
    dm.setConnections(db, local);
    dm.Operator.StfID = 1;
    dm.RefreshBaseData();

    TfrmSellCfm w;
    w.resize(1000, 600);
    w.show();
    QCoreApplication::processEvents();
    w.findChild<QWidget *>(QStringLiteral("rbDone"))->setProperty("checked", true);
    // Until the grid has painted its first rows.
    auto list = [&] {
        w.btnQueryClick();
        QCoreApplication::processEvents();
    };
    Bench::Figure f = Bench::Figure::on(db, QStringLiteral("confirmation list, one month"), Bench::measure(runs, list), 100);
    f.maxRatio = 2;
    f.note = QStringLiteral("%1").arg(w.findChild<QLabel *>(QStringLiteral("lbCnt"))->text());
    f.sql = Bench::capture(db, [&] { w.btnQueryClick(); });
    Bench::report(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 15);

    try {
        Bench::WorkDir dir;
        QSqlDatabase local = Bench::freshLocal(dir, QStringLiteral("local.db"), QStringLiteral("bench-local"));
        Bench::forEachEngine(o, dir, QStringLiteral("confirmlist"), [&](const QSqlDatabase &db, const QString &label) {
            QElapsedTimer t;
            t.start();
            Bench::loadOutboundHistory(db);
            std::printf("%s (%d outbound lines loaded in %.1f s)\n", qPrintable(label), Bench::kOutBills * 5, t.elapsed() / 1000.0);
            run(db, local, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_confirmlist: %s\n", e.what());
        return 1;
    }
    return 0;
}
