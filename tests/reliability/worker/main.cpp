// kb-rely-worker: one workstation under test. Logs in a clerk and works through a seeded
// random mix of operations (or uploads its local bills, or holds the embedded server
// file locked), recording every step in its own log.
//
//   kb-rely-worker --ini FILE --local FILE --log FILE --worker N --run R --seed S --ops K
//                  [--mode mix|upload|hold-lock] [--hold-ms MS] [--fsize-limit BYTES]

#include "DataModule.h"
#include "DbError.h"
#include "LocalTransfer.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "StaffLogin.h"
#include "WorkerLog.h"
#include "Workload.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

// A new workstation: the local schema, the base data from the server and the counters
// the local bill numbers start from.
void prepareLocal(const QSqlDatabase &server, const QSqlDatabase &local)
{
    SchemaInstaller::install(local, SchemaInstaller::Target::Local);
    if (Sql::scalar(local, QStringLiteral("SELECT COUNT(*) FROM SYSPARAM WHERE PRMCODE LIKE 'LOCALBILLNO%'")).toInt() == 2)
        return;
    for (const char *t : {"PRODUCT", "CUSTOMER", "STAFF", "STORE", "DEPT"})
        if (!SyncBaseData(server, local, QString::fromLatin1(t)))
            throw DbError(QStringLiteral("base data %1 not copied").arg(QString::fromLatin1(t)));
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                   "(901, 'LOCALBILLNO_SELL', '0', 0), (902, 'LOCALBILLNO_ORDER', '0', 0)"));
}

int holdLock(const ServerSettings &s, int ms)
{
    QSqlDatabase db = Connections::openServer(s, QStringLiteral("lock"));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        std::fprintf(stderr, "cannot lock: %s\n", qPrintable(q.lastError().text()));
        return 2;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(ms);
    q.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    for (const char *o : {"ini", "local", "log", "worker", "run", "seed", "ops", "mode", "hold-ms", "fsize-limit"})
        p.addOption(QCommandLineOption(QString::fromLatin1(o), QString(), QStringLiteral("value")));
    p.process(app);

    const ServerSettings server = ServerSettings::load(p.value(QStringLiteral("ini")));
    DataFolder::setPath(QFileInfo(p.value(QStringLiteral("ini"))).absolutePath());
    const QString mode = p.value(QStringLiteral("mode")).isEmpty() ? QStringLiteral("mix") : p.value(QStringLiteral("mode"));
    if (mode == QLatin1String("hold-lock"))
        return holdLock(server, p.value(QStringLiteral("hold-ms")).toInt());

    Workload::Config cfg;
    cfg.worker = p.value(QStringLiteral("worker")).toInt();
    cfg.run = p.value(QStringLiteral("run")).toInt();
    cfg.seed = p.value(QStringLiteral("seed")).toUInt();
    cfg.ops = p.value(QStringLiteral("ops")).toInt();
    cfg.server = server;

    WorkerLog log(p.value(QStringLiteral("log")));
    TDM dm;
    try {
        QSqlDatabase main = Connections::openServer(server, QStringLiteral("server"));
        QSqlDatabase local = Connections::openLocal(p.value(QStringLiteral("local")), QStringLiteral("local"));
        dm.setConnections(main, local);
        prepareLocal(main, local);
        const StaffLogin::Lookup who = StaffLogin::find(main, QStringLiteral("W%1").arg(cfg.worker), QStringLiteral("pw"));
        if (who.status != StaffLogin::Lookup::Found)
            throw DbError(QStringLiteral("login refused"));
        dm.LocalMode = false;
        dm.Operator = who.staff;
        dm.Cashier = who.staff;
        dm.RefreshBaseData();
        cfg.staffId = who.staff.StfID;
    } catch (const DbError &e) {
        log.note(QStringLiteral("start failed: ") + e.text());
        return 3;
    }

    // The file-size limit stands in for a full disk where no small file system can be
    // mounted; the signal would otherwise end the process instead of failing the write.
    if (const qint64 limit = p.value(QStringLiteral("fsize-limit")).toLongLong(); limit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &rl);
    }

    Workload work(dm, log, cfg);
    if (mode == QLatin1String("upload"))
        work.uploadAll(0);
    else
        work.runMix();
    log.note(QStringLiteral("done"));
    return 0;
}
