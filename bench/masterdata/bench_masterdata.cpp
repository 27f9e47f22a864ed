// Dictionary window figures: opening the customer window over 20 000 customers until it
// shows its count, a substring filter over them, and opening the product picker over
// 10 000 products. Median of several runs, on SQLite and PostgreSQL.
//
//   bench_masterdata [--engine sqlite|postgres|both] [--runs 7]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER (scripts/bench).
#include "BenchDb.h"
#include "BenchCapture.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "DataModule.h"
#include "DictGrid.h"
#include "Dialect.h"
#include "BenchEngines.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "Transaction.h"
#include "frmBscCustomer.h"
#include "frmProduct.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Bench::measure;
using Bench::median;
using Bench::series;

// openCustomers checks the window's count label against this number.
constexpr int kCustomers = 20000;
constexpr int kProducts = 10000;

void load(const QSqlDatabase &db)
{
    const Engine e = Dialect::engineOf(db);
    const QString text = e == Engine::SQLite ? QStringLiteral("CAST(i AS TEXT)") : QStringLiteral("CAST(i AS VARCHAR)");
    RunInTransaction(db, [&] {
        Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, ROLE) VALUES (1, '001', '操作员', 'ABCDE')"));
        // 300 places, and each customer's PLACEID is 1 + i % 300, which stays in 1..300: i = 300
        // gives 1.
        Sql::run(db, QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) SELECT i, %1, '地区' || %1 FROM %2").arg(text, series(e, 300)));
        // Names have the form 华美建材<i>店, so the filter's 建材<n> matches customer n and any with a
        // longer number starting with n.
        Sql::run(db, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, PLACEID, ABBRNAME, TEL, CONTACT, ADDR) "
                                    "SELECT i, 'C' || %1, '华美建材' || %1 || '店', 'hmjc', 1 + i % 300, '华美', "
                                    "'0757-8000000', '王经理', '佛山市南海区' || %1 FROM %2")
                         .arg(text, series(e, kCustomers)));
        Sql::run(db, QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                                    "SELECT i, 'P' || %1, '抛光砖' || %1, '800x800', '箱', '件', 96.5, 88, 70 FROM %2")
                         .arg(text, series(e, kProducts)));
    });
}

void run(const QSqlDatabase &db, int runs)
{
    // The same database serves both of the data module's connections. Operator 1 is the STAFF row
    // inserted in load.
    TDM dm;
    dm.setConnections(db, db);
    dm.Operator.StfID = 1;

    // Until the window shows its rows and count; closing it is not part of opening it
    // and is left out of the timing.
    std::unique_ptr<TfrmBscCustomer> customers;
    auto openCustomers = [&] {
        customers = std::make_unique<TfrmBscCustomer>();
        customers->show();
        // One processEvents pass lets the window load and fill its count label before the check
        // and before the timer stops.
        QCoreApplication::processEvents();
        if (!customers->findChild<QLabel *>(QStringLiteral("lbCount"))->text().endsWith(QString::number(kCustomers)))
            std::fprintf(stderr, "  unexpected count\n");
    };
    auto closeCustomers = [&] { customers.reset(); };
    Bench::Figure open = Bench::Figure::on(db, QStringLiteral("customer window opens with its count"),
                                           measure(runs, openCustomers, closeCustomers), 300);
    open.maxRatio = 2;
    // Capturing opens the window once more, and closeCustomers then frees that instance.
    open.sql = Bench::capture(db, openCustomers);
    closeCustomers();
    open.note = QStringLiteral("%1 customers").arg(kCustomers);
    Bench::report(open);

    TfrmBscCustomer w;
    w.show();
    QCoreApplication::processEvents();
    auto *keyword = w.findChild<QLineEdit *>(QStringLiteral("edKeyWord"));
    auto *find = w.findChild<QPushButton *>(QStringLiteral("btnFind"));
    // i advances on every call, so each run searches a different keyword: 建材1234, then 建材1235, and
    // so on.
    int i = 0;
    auto filterOnce = [&] {
        keyword->setText(QStringLiteral("建材%1").arg(1234 + i++));
        find->click();
        QCoreApplication::processEvents();
    };
    Bench::Figure filter = Bench::Figure::on(db, QStringLiteral("substring filter over the customers"), measure(runs, filterOnce), 50);
    filter.sql = Bench::capture(db, filterOnce);
    Bench::report(filter);
    w.close();

    // The picker is built and destroyed inside the lambda, so its destruction falls within the
    // timing.
    auto openPicker = [] {
        TfrmProduct p;
        p.show();
        QCoreApplication::processEvents();
    };
    Bench::Figure picker = Bench::Figure::on(db, QStringLiteral("product picker opens"), measure(runs, openPicker), 300);
    picker.sql = Bench::capture(db, openPicker);
    picker.note = QStringLiteral("%1 products").arg(kProducts);
    Bench::report(picker);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used when none is set, so the windows open without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const Bench::Options o = Bench::parseOptions(app, p, 7);

    try {
        Bench::WorkDir dir;
        // Each selected engine is loaded with the dictionaries before its label is printed and the
        // figures are run.
        Bench::forEachEngine(o, dir, QStringLiteral("masterdata"), [&](const QSqlDatabase &db, const QString &label) {
            load(db);
            std::printf("%s\n", qPrintable(label));
            run(db, o.runs);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_masterdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
