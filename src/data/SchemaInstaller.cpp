#include "SchemaInstaller.h"

#include "DbError.h"
#include "Passwords.h"
#include "PinyinCodes.h"
#include "ReportIndexes.h"
#include "Dialect.h"
#include "SchemaCatalog.h"
#include "Seed.h"
#include "Sql.h"
#include "StockObjects.h"
#include "Transaction.h"

#include <QDateTime>
#include <functional>

namespace SchemaInstaller {

namespace {

using Step = std::function<void(const QSqlDatabase &, Target)>;

// Version 1: every table with its keys and indexes; on the server the stock table's
// triggers and GetTotalAmt; the rows a new installation needs.
void step1(const QSqlDatabase &db, Target target)
{
    const BulkSchema schema = bulkLoadSchema(Dialect::engineOf(db), target);
    for (const QString &stmt : schema.tables + schema.after)
        Sql::runScript(db, stmt);
    if (target == Target::Server)
        Seed::server(db);
    else
        Seed::local(db);
}

// Version 2: pinyin codes taken from names get the initials of characters outside
// GB2312's first level, which used to be "*".
void step2(const QSqlDatabase &db, Target)
{
    PinyinCodes::refreshFromNames(db);
}

// Version 3: the document journal and its chain head. A database created at version 1
// by this release already has the tables, so each statement tolerates them.
void stepJournal(const QSqlDatabase &db, Target)
{
    for (const char *name : {"JOURNAL", "JOURNALHEAD"}) {
        for (QString stmt : Schema::createStatements(Dialect::engineOf(db), *Schema::find(QString::fromLatin1(name)))) {
            stmt.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
            stmt.replace(QStringLiteral("INDEX "), QStringLiteral("INDEX IF NOT EXISTS "));
            Sql::runScript(db, stmt);
        }
    }
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM JOURNALHEAD WHERE ID = 1")).toInt() == 0)
        Sql::run(db, QStringLiteral("INSERT INTO JOURNALHEAD (ID, SEQ, HASH) VALUES (1, 0, '')"));
}

// Version 4: the indexes the stock reports read through (server only).
void stepReportIndexes(const QSqlDatabase &db, Target target)
{
    if (target != Target::Server)
        return;
    for (const QString &stmt : ReportIndexes::statements())
        Sql::runScript(db, stmt);
}

// Version 5: one press reading per day, work group and press, and one salary row per
// month, department and worker. A database that already holds two rows of one key keeps
// its plain index; the stores refuse another.
void stepOneRowKeys(const QSqlDatabase &db, Target target)
{
    if (target != Target::Server)
        return; // both tables live on the server only
    struct Key {
        const char *table;
        const char *columns;
        const char *index;
    };
    static const Key keys[] = {
        {"BILLPRSCNT", "CNTDATE, SHIFT, PRSNO", "UX_BILLPRSCNT_CNTDATE_SHIFT_PRSNO"},
        {"BILLSALARY", "SALARYMONTH, DEPID, STFID", "UX_BILLSALARY_SALARYMONTH_DEPID_STFID"},
    };
    for (const Key &k : keys) {
        const QString t = QString::fromLatin1(k.table), c = QString::fromLatin1(k.columns);
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1) D").arg(c, t))
                .toInt() == 0)
            Sql::runScript(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                   .arg(QString::fromLatin1(k.index), t, c));
    }
}

// Version 6: the index the sales reports read a period's sales lines through (server
// only; the local file never runs a report).
void stepSalesReportIndexes(const QSqlDatabase &db, Target target)
{
    if (target != Target::Server)
        return;
    for (const QString &stmt : ReportIndexes::salesStatements())
        Sql::runScript(db, stmt);
}

// Version 7: the lot settings of the sales bills ("LotAdvice", "LotRemnant") as system
// parameters an administrator sees; a row already added by hand stays as it is.
void stepLotSettings(const QSqlDatabase &db, Target target)
{
    if (target == Target::Server)
        Seed::missingParams(db);
}

// Version 8: the journal's indexes follow its window's filters: an action within a
// period, a number with or without its kind. Indexes nothing reads go, as every document
// change pays for each.
void stepJournalIndexes(const QSqlDatabase &db, Target)
{
    static const char *const kGone[] = {"IX_JOURNAL_ACTION", "IX_JOURNAL_STFID", "IX_JOURNAL_BILLNO", "IX_JOURNAL_DOCKIND_BILLNO"};
    for (const char *name : kGone)
        Sql::runScript(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(name)));
    for (QString stmt : Schema::createStatements(Dialect::engineOf(db), *Schema::find(QStringLiteral("JOURNAL"))).mid(1)) {
        stmt.replace(QStringLiteral("INDEX "), QStringLiteral("INDEX IF NOT EXISTS "));
        Sql::runScript(db, stmt);
    }
}

const QList<Step> &steps()
{
    static const QList<Step> s = {step1, step2, stepJournal, stepReportIndexes, stepOneRowKeys, stepSalesReportIndexes, stepLotSettings, stepJournalIndexes};
    return s;
}

bool hasVersionTable(const QSqlDatabase &db)
{
    const QString sql = Dialect::isSqlite(db)
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND upper(name) = 'SCHEMAVERSION'")
        : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                         " WHERE table_schema = current_schema() AND upper(table_name) = 'SCHEMAVERSION'");
    return Sql::scalar(db, sql).toInt() > 0;
}

} // namespace

BulkSchema bulkLoadSchema(Engine engine, Target target)
{
    BulkSchema schema;
    const int where = target == Target::Server ? Schema::Server : Schema::Local;
    for (const Schema::Table &t : Schema::tables()) {
        if (!(t.where & where))
            continue;
        const QStringList stmts = Schema::createStatements(engine, t);
        schema.tables << stmts.first();
        schema.after << stmts.mid(1);
    }
    if (target == Target::Server)
        schema.after << StockObjects::createStatements(engine) << ReportIndexes::statements() << ReportIndexes::salesStatements();
    return schema;
}

QString versionTableStatement(Engine engine)
{
    return QStringLiteral("CREATE TABLE SCHEMAVERSION (VERSION INTEGER NOT NULL PRIMARY KEY, APPLIED %1)")
        .arg(engine == Engine::SQLite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP(0)"));
}

int currentVersion()
{
    return int(steps().size());
}

int version(const QSqlDatabase &db)
{
    if (!hasVersionTable(db))
        return 0;
    return Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(VERSION), 0) FROM SCHEMAVERSION")).toInt();
}

int install(const QSqlDatabase &db, Target target)
{
    if (!hasVersionTable(db))
        Sql::runScript(db, versionTableStatement(Dialect::engineOf(db)));
    int v = version(db);
    while (v < currentVersion()) {
        const int next = v + 1;
        RunInTransaction(db, [&] {
            // Another workstation may have applied the step while we waited for the lock.
            if (version(db) >= next)
                return;
            steps().at(next - 1)(db, target);
            Sql::run(db, QStringLiteral("INSERT INTO SCHEMAVERSION (VERSION, APPLIED) VALUES (:V, :D)"),
                     {{QStringLiteral("V"), next},
                      {QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime())}});
        });
        v = version(db);
    }
    // Staff rows may arrive from an older database with plain-text passwords; none
    // stays readable.
    Passwords::hashPlainTextPasswords(db);
    return v;
}

} // namespace SchemaInstaller
