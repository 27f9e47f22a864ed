/*
 * Moves a data folder's embedded SQLite database into an empty PostgreSQL database, then points
 * the folder's kilnbook.ini at it. run holds a write transaction on the source throughout and has
 * MoveTarget classify the target. Inside one server transaction it then creates the tables, copies
 * every server table, adds indexes and triggers, and checks digests, recomputed stock, a trigger
 * probe and GetTotalAmt before marking and committing. Only after the commit does switchIni
 * replace the ini, and if that fails the committed copy is dropped again. ConnectionGuard closes
 * both named connections however run ends.
 */
#include "ServerMove.h"

#include "Connections.h"
#include "DbError.h"
#include "Dialect.h"
#include "MoveTarget.h"
#include "SchemaCatalog.h"
#include "SchemaInstaller.h"
#include "Sql.h"
#include "StockObjects.h"
#include "TableCopy.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <cmath>

namespace ServerMove {

namespace {

// The names under which Connections registers the two connections. ConnectionGuard closes them by
// these names.
const QString kSource = QStringLiteral("move-source");
const QString kTarget = QStringLiteral("move-target");

// Closes the move's connections however it ends.
struct ConnectionGuard {
    // In run the guard is declared before the lock and the server transaction, so it is destroyed
    // after them. Those objects are therefore destroyed while their connections are still open.
    ~ConnectionGuard()
    {
        Connections::close(kSource);
        Connections::close(kTarget);
    }
};

// Lets run report a stage without checking each time whether onStage is set.
struct Step {
    const Callbacks &cb;
    void stage(const QString &text) const
    {
        if (cb.onStage)
            cb.onStage(text);
    }
};

} // namespace

// Example: with Database empty the file is kilnbook.db. A relative name is resolved against the
// data folder, not the working directory. A folder already on PostgreSQL, an unknown driver or a
// missing file each throw.
QString embeddedFile(const QString &dataDir)
{
    const QString ini = QDir(dataDir).filePath(QStringLiteral("kilnbook.ini"));
    const ServerSettings s = ServerSettings::load(ini);
    if (s.isPostgres())
        throw DbError(QStringLiteral("数据文件夹 %1 已经使用数据库服务器（%2 上的 %3），无需迁移。").arg(dataDir, s.host, s.database));
    if (s.driver != QLatin1String("QSQLITE"))
        throw DbError(QStringLiteral("%1 中的数据库驱动“%2”无法识别。").arg(ini, s.driver));
    QString file = s.database.isEmpty() ? QStringLiteral("kilnbook.db") : s.database;
    if (QFileInfo(file).isRelative())
        file = QDir(dataDir).filePath(file);
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("找不到内嵌数据库 %1。").arg(file));
    return QFileInfo(file).absoluteFilePath();
}

namespace {

// The target's settings; a relative password file is read beside the file that names it.
ServerSettings targetSettings(const QString &targetIni)
{
    if (!QFileInfo(targetIni).isFile())
        throw DbError(QStringLiteral("找不到目标数据库的设置文件 %1。").arg(targetIni));
    ServerSettings s = ServerSettings::load(targetIni);
    if (!s.isPostgres())
        throw DbError(QStringLiteral("%1 的 [Server] 没有指定 PostgreSQL 数据库（Driver=QPSQL）。").arg(targetIni));
    if (s.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("%1 的 [Server] 没有指定数据库名（Database）。").arg(targetIni));
    // Example: "pg.pass" named in conf/target.ini becomes the absolute path of conf/pg.pass.
    if (!s.passwordFile.isEmpty() && QFileInfo(s.passwordFile).isRelative())
        s.passwordFile = QFileInfo(QFileInfo(targetIni).absoluteDir().filePath(s.passwordFile)).absoluteFilePath();
    return s;
}

void prepareSession(const QSqlDatabase &pg)
{
    // Values read back for the check come in the forms the copy sends: ISO dates, hex
    // bytes, floats exact. Index builds get room to sort in memory.
    Sql::runScript(pg, QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    Sql::runScript(pg, QStringLiteral("SET bytea_output = 'hex'"));
    Sql::runScript(pg, QStringLiteral("SET extra_float_digits = 3"));
    Sql::runScript(pg, QStringLiteral("SET maintenance_work_mem = '256MB'"));
    // A move killed during a long statement must not keep its transaction (and the
    // names of its tables) until that statement ends.
    if (Sql::scalar(pg, QStringLiteral("SELECT CAST(current_setting('server_version_num') AS INTEGER)")).toInt() >= 140000)
        Sql::runScript(pg, QStringLiteral("SET client_connection_check_interval = 1000"));
}

QList<Schema::Column> versionColumns()
{
    // SCHEMAVERSION is not in the catalogue, so its two columns are listed here in the order
    // versionTableStatement creates them.
    return {{QStringLiteral("VERSION"), Schema::Type::Integer}, {QStringLiteral("APPLIED"), Schema::Type::DateTime}};
}

// A copied table together with the digest taken from the source rows during the copy, which
// verifyTables compares with the server afterwards.
struct Moved {
    QString table;
    QList<Schema::Column> columns;
    TableDigest digest;
};

// Copies SCHEMAVERSION and every server table, in catalogue order: master data before
// the bills, headers before their lines.
QList<Moved> copyTables(const QSqlDatabase &source, const QSqlDatabase &pg, const Callbacks &cb, Report &report)
{
    QList<Moved> moved;
    // SCHEMAVERSION goes first, followed by the catalogue's server tables. Local-only tables are
    // skipped.
    QList<std::pair<QString, QList<Schema::Column>>> tables{{QStringLiteral("SCHEMAVERSION"), versionColumns()}};
    for (const Schema::Table &t : Schema::tables())
        if (t.where & Schema::Server)
            tables.append({t.name, t.columns});

    // Counted first, so the progress can tell how much of the whole is done.
    QList<qint64> totals;
    qint64 allRows = 0;
    for (const auto &[name, columns] : tables) {
        totals << TableCopy::count(source, name);
        allRows += totals.last();
    }
    QElapsedTimer all;
    all.start();
    qint64 before = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const auto &[name, columns] = tables.at(i);
        TableProgress p;
        p.table = name;
        p.total = totals.at(i);
        p.allRows = allRows;
        p.allCopied = before;
        if (cb.onTable)
            cb.onTable(p);
        QElapsedTimer clock;
        clock.start();
        qint64 lastReport = 0;
        // Progress is reported at most once per 250 ms of this table's copy. Example: 5000 rows
        // after 2000 ms gives 2500 rows per second, and a call at 100 ms is not reported.
        TableDigest digest = TableCopy::copy(source, pg, name, columns, [&](qint64 rows) {
            p.rows = rows;
            p.allCopied = before + rows;
            const qint64 ms = clock.elapsed();
            p.rowsPerSecond = ms > 0 ? rows * 1000.0 / ms : 0;
            if (cb.onTable && ms - lastReport >= 250) {
                lastReport = ms;
                cb.onTable(p);
            }
        });
        // This final report is sent whatever the throttle did, so each table ends with a report
        // marked done.
        p.done = true;
        if (cb.onTable)
            cb.onTable(p);
        report.tables << p;
        report.rows += p.rows;
        // before accumulates the rows copied so far, so allCopied runs across the whole move and
        // not per table.
        before += p.rows;
        moved.append({name, columns, digest});
    }
    report.copySeconds = all.elapsed() / 1000.0;
    return moved;
}

void verifyTables(const QSqlDatabase &pg, const QList<Moved> &moved)
{
    for (const Moved &m : moved) {
        const TableDigest there = TableCopy::serverDigest(pg, m.table, m.columns);
        // Row counts are compared first. A column index from firstDifference at or past the column
        // list is reported as a row-level difference.
        if (there.rows() != m.digest.rows())
            throw DbError(QStringLiteral("核对失败：表 %1 在内嵌数据库有 %2 行，在服务器上有 %3 行。")
                              .arg(m.table).arg(m.digest.rows()).arg(there.rows()));
        const int col = m.digest.firstDifference(there);
        if (col >= 0)
            throw DbError(QStringLiteral("核对失败：表 %1 的 %2 在服务器上与内嵌数据库不同。")
                              .arg(m.table, col < m.columns.size() ? m.columns.at(col).name + QStringLiteral(" 列")
                                                                   : QStringLiteral("行")));
    }
}

// The stock the triggers will keep from now on must be the stock that came along.
void verifyStock(const QSqlDatabase &pg)
{
    // The FULL OUTER JOIN also catches stock rows present on only one side. The tolerance is
    // relative: a recomputed quantity of 500000 allows 0.5, while 0.3 allows 1e-6.
    QSqlQuery q = Sql::exec(pg, QStringLiteral(
        "SELECT COUNT(*), MIN(COALESCE(S.PRODID, R.PRODID)) FROM PRODSTOCK S FULL OUTER JOIN (%1) R"
        " ON R.PRODID = S.PRODID AND R.STOREID = S.STOREID AND R.COLORNO = S.COLORNO AND R.SIZENO = S.SIZENO"
        " WHERE ABS(COALESCE(S.FIRSTQTY, 0) - COALESCE(R.FIRSTQTY, 0)) > 1e-6 * GREATEST(1, ABS(COALESCE(R.FIRSTQTY, 0)))"
        " OR ABS(COALESCE(S.SECONDQTY, 0) - COALESCE(R.SECONDQTY, 0)) > 1e-6 * GREATEST(1, ABS(COALESCE(R.SECONDQTY, 0)))"
        " OR ABS(COALESCE(S.THIRDQTY, 0) - COALESCE(R.THIRDQTY, 0)) > 1e-6 * GREATEST(1, ABS(COALESCE(R.THIRDQTY, 0)))")
                                      .arg(StockObjects::recomputedSql()));
    q.next();
    // The count comes with the smallest differing product ID, so the message can name one example.
    if (q.value(0).toLongLong() > 0)
        throw DbError(QStringLiteral("核对失败：按单据重算的库存与迁移过来的库存（PRODSTOCK）有 %1 处不同，例如产品 %2。"
                                     "内嵌数据库的库存表与单据不一致，请先查明原因。")
                          .arg(q.value(0).toLongLong())
                          .arg(q.value(1).toInt()));
}

// A receipt written and undone inside a savepoint: the stock triggers must count it.
void probeTriggers(const QSqlDatabase &pg)
{
    // Uses the smallest product ID, or 0 when PRODUCT is empty. Only store 1's FIRSTQTY is read.
    const int prod = Sql::scalar(pg, QStringLiteral("SELECT COALESCE(MIN(ID), 0) FROM PRODUCT")).toInt();
    const QString stockSql = QStringLiteral("SELECT COALESCE(SUM(FIRSTQTY), 0) FROM PRODSTOCK WHERE PRODID = :P AND STOREID = 1");
    // The savepoint is inside the move's own transaction. Rolling back to it removes the probe
    // bill and its stock effect but keeps the copy.
    Sql::runScript(pg, QStringLiteral("SAVEPOINT kb_probe"));
    const double before = Sql::scalar(pg, stockSql, {{"P", prod}}).toDouble();
    QString no = QStringLiteral("PROBE");
    // Tries PROBE, then PROBE1, PROBE2 and so on until the number is unused, so the insert cannot
    // collide with a copied bill.
    for (int n = 1; Sql::scalar(pg, QStringLiteral("SELECT COUNT(*) FROM TBILLINP WHERE BILLNO = :NO"), {{"NO", no}}).toInt() > 0; ++n)
        no = QStringLiteral("PROBE%1").arg(n);
    Sql::run(pg, QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLSTATE, STOREID) VALUES (:NO, 10, 1)"), {{"NO", no}});
    Sql::run(pg, QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY)"
                                " VALUES (:NO, 1, :P, 10, '', '', 1)"),
             {{"NO", no}, {"P", prod}});
    const double after = Sql::scalar(pg, stockSql, {{"P", prod}}).toDouble();
    Sql::runScript(pg, QStringLiteral("ROLLBACK TO SAVEPOINT kb_probe"));
    // The receipt line has QTY 1, so the stock must rise by exactly one.
    if (std::abs(after - before - 1) > 1e-9)
        throw DbError(QStringLiteral("核对失败：服务器上的库存触发器没有记下一张试验入库单。"));
}

// GetTotalAmt gives on the server what it gives in the embedded file.
void verifyTotalAmt(const QSqlDatabase &source, const QSqlDatabase &pg)
{
    // A cutoff far past any present date, with 1000 as the third argument in both calls. At most
    // 20 distinct product and class pairs are compared.
    const QVariant when = Dialect::bindDate(QDateTime(QDate(9000, 1, 1), QTime(0, 0)));
    QSqlQuery q = Sql::exec(source, QStringLiteral("SELECT DISTINCT INVID, PRODCLS FROM TBILLINC"
                                                   " WHERE INVID IS NOT NULL AND PRODCLS IS NOT NULL ORDER BY 1, 2 LIMIT 20"));
    while (q.next()) {
        const Sql::Bindings args = {{"P", q.value(0)}, {"C", q.value(1)}, {"D", when}};
        const double here = Sql::scalar(source, QStringLiteral("SELECT GetTotalAmt(:P, :C, 1000, :D)"), args).toDouble();
        // The casts give the server call explicit integer and timestamp argument types.
        const double there = Sql::scalar(pg, QStringLiteral("SELECT GetTotalAmt(CAST(:P AS INTEGER), CAST(:C AS INTEGER),"
                                                            " 1000, CAST(:D AS TIMESTAMP))"),
                                         args).toDouble();
        if (std::abs(here - there) > 1e-6 * std::max(1.0, std::abs(here)))
            throw DbError(QStringLiteral("核对失败：服务器上的 GetTotalAmt 对产品 %1 给出 %2，内嵌数据库给出 %3。")
                              .arg(q.value(0).toInt())
                              .arg(there)
                              .arg(here));
    }
}

// Keeps the former kilnbook.ini beside the new one, then puts the new one in place with
// one rename: at every moment the folder has a whole kilnbook.ini.
QString switchIni(const QString &dataDir, const ServerSettings &target)
{
    QDir dir(dataDir);
    const QString ini = dir.filePath(QStringLiteral("kilnbook.ini"));
    // The millisecond stamp keeps this draft's name apart from any earlier draft.
    const QString draft = dir.filePath(QStringLiteral("kilnbook.ini.moving-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QString backup;
    // Until the new file is in place, a failure takes away what this step wrote.
    bool switched = false;
    // The draft is always removed. The backup is removed only when the switch did not happen.
    const auto tidy = qScopeGuard([&] {
        QFile::remove(draft);
        if (!switched && !backup.isEmpty())
            QFile::remove(backup);
    });

    QByteArray before;
    if (QFileInfo::exists(ini)) {
        QFile old(ini);
        if (!old.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取 %1：%2").arg(ini, old.errorString()));
        before = old.readAll();
        // On a name clash the backup gets a suffix ~2, ~3 and so on. section strips any earlier
        // suffix, so the name becomes base~3 and not base~2~3.
        QString name = dir.filePath(backupPrefix() + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        for (int n = 2; QFileInfo::exists(name); ++n)
            name = name.section(u'~', 0, 0) + u'~' + QString::number(n);
        QSaveFile copy(name);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(before) != before.size() || !copy.commit())
            throw DbError(QStringLiteral("无法保存原来的 kilnbook.ini 为 %1：%2").arg(name, copy.errorString()));
        backup = name;
    }
    // The other groups of the file stay as they were; [Server] names the server.
    {
        QFile f(draft);
        // The draft starts as a byte copy of the old file, or empty when there was none, before
        // the new settings are saved into it.
        if (!f.open(QIODevice::WriteOnly) || f.write(before) != before.size())
            throw DbError(QStringLiteral("无法写入 %1：%2").arg(draft, f.errorString()));
    }
    target.save(draft);
    QFile draftFile(draft);
    if (!draftFile.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取 %1").arg(draft));
    const QByteArray after = draftFile.readAll();
    draftFile.close();
    // Reading the draft back proves the save took effect before it replaces the live file.
    if (ServerSettings::load(draft).database != target.database)
        throw DbError(QStringLiteral("无法写入 %1").arg(draft));
    // QSaveFile writes to a temporary file and renames it on commit, so kilnbook.ini is either the
    // old whole file or the new one.
    QSaveFile out(ini);
    if (!out.open(QIODevice::WriteOnly) || out.write(after) != after.size() || !out.commit())
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(ini, out.errorString()));
    // Set only after the commit succeeded. From here on the guard keeps the backup.
    switched = true;
    return backup;
}

} // namespace

QString backupPrefix()
{
    return QStringLiteral("kilnbook.ini.embedded-");
}

Report run(const Request &request, const Callbacks &cb)
{
    QElapsedTimer clock;
    clock.start();
    const Step step{cb};
    Report report;
    ConnectionGuard guard;

    step.stage(QStringLiteral("正在检查内嵌数据库和目标数据库..."));
    const QString dataDir = QDir(request.dataDir).absolutePath();
    const QString file = embeddedFile(dataDir);
    const ServerSettings target = targetSettings(request.targetIni);

    QSqlDatabase source = Connections::openSqlite(file, kSource, true);
    // The source must be exactly at this build's schema version, since the tables are created from
    // this build's catalogue.
    const int version = SchemaInstaller::version(source);
    if (version != SchemaInstaller::currentVersion())
        throw DbError(QStringLiteral("内嵌数据库的结构版本是 %1，本程序的是 %2。请先用同一版本的程序打开它，再迁移。")
                          .arg(version)
                          .arg(SchemaInstaller::currentVersion()));
    // The write lock: nobody changes the file between the copy and the switch.
    std::optional<Transaction> lock;
    try {
        // A failure to take the lock is reported as the file being in use by another program.
        lock.emplace(source, Transaction::Kind::Write);
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("内嵌数据库正在被其他程序使用，请关闭所有 Kilnbook 程序后再迁移。\n%1").arg(e.text()));
    }

    QSqlDatabase pg;
    try {
        pg = Connections::openServer(target, kTarget);
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("无法连接目标数据库 %1（%2:%3）：%4").arg(target.database, target.host).arg(target.port).arg(e.text()));
    }
    prepareSession(pg);
    const QString mark = MoveTarget::markFor(file);
    QStringList objects;
    // UnfinishedMove means the target carries this file's mark from an earlier run, so its
    // leftovers are dropped. Any other content refuses the move and names up to three objects.
    switch (MoveTarget::inspect(pg, mark, &objects)) {
    case MoveTarget::State::Empty:
        break;
    case MoveTarget::State::UnfinishedMove:
        step.stage(QStringLiteral("目标数据库里有本机上次未完成的迁移，正在清除..."));
        MoveTarget::drop(pg);
        break;
    case MoveTarget::State::HoldsData:
        throw DbError(QStringLiteral("目标数据库 %1 不是空的（已有 %2 等 %3 个对象）。只能迁移到一个空数据库。")
                          .arg(target.database, objects.mid(0, 3).join(QStringLiteral("、")))
                          .arg(objects.size()));
    }

    {
        Transaction tx(pg, Transaction::Kind::Write);
        step.stage(QStringLiteral("正在建立表结构..."));
        const SchemaInstaller::BulkSchema schema = SchemaInstaller::bulkLoadSchema(Engine::PostgreSQL, SchemaInstaller::Target::Server);
        // The version table is created before the data tables because copyTables copies
        // SCHEMAVERSION first.
        Sql::runScript(pg, SchemaInstaller::versionTableStatement(Engine::PostgreSQL));
        for (const QString &stmt : schema.tables)
            Sql::runScript(pg, stmt);

        const QList<Moved> moved = copyTables(source, pg, cb, report);

        step.stage(QStringLiteral("正在建立索引、库存触发器和数据库函数..."));
        // Indexes, triggers and functions are built only after the rows are in, so the triggers do
        // not count the copied stock again.
        for (const QString &stmt : schema.after)
            Sql::runScript(pg, stmt);

        step.stage(QStringLiteral("正在核对每个表的行数和各列校验和..."));
        verifyTables(pg, moved);
        step.stage(QStringLiteral("正在核对库存和数据库函数..."));
        verifyStock(pg);
        probeTriggers(pg);
        verifyTotalAmt(source, pg);

        step.stage(QStringLiteral("正在更新服务器的统计信息..."));
        Sql::runScript(pg, QStringLiteral("ANALYZE"));
        // The mark is set in the same transaction as the data, so a committed copy always carries
        // it until clearMark runs.
        MoveTarget::setMark(pg, mark);
        // The commit is reached only after every check above has passed.
        tx.commit();
    }

    // From here on the target holds the committed copy: whatever stops the switch
    // empties it again.
    const auto undoCopy = [&]() -> QString {
        try {
            MoveTarget::drop(pg);
            return {};
        } catch (const DbError &d) {
            return QStringLiteral("\n目标数据库也无法清空，请手工清空：%1").arg(d.text());
        }
    };
    try {
        step.stage(QStringLiteral("正在把数据文件夹切换到服务器..."));
        report.backupIni = switchIni(dataDir, target);
    } catch (const DbError &e) {
        const QString left = undoCopy();
        throw DbError(QStringLiteral("数据已复制并核对，但没有切换数据文件夹：%1%2").arg(e.text(), left));
    } catch (...) {
        undoCopy();
        throw;
    }
    try {
        MoveTarget::clearMark(pg);
    } catch (const DbError &) {
        // The folder is switched: a mark left behind only lets a move of this same file,
        // which its folder no longer allows, start over.
    }
    // Nothing was written to the source, so a rollback only releases the lock that held other
    // writers off.
    lock->rollback();
    report.seconds = clock.elapsed() / 1000.0;
    return report;
}

} // namespace ServerMove
