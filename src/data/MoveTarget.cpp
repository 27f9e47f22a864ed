/*
 * Recognises and clears the objects that a database move leaves in the current PostgreSQL schema.
 * markFor derives a mark from the source file's absolute path; setMark writes it as the comment on
 * SCHEMAVERSION, and clearMark removes it. inspect compares the schema's relations and functions
 * with the catalogue's server tables, the kb_ functions and gettotalamt. It reports an unfinished
 * move only when every object is one of these and the mark matches. drop removes just those
 * objects in one transaction.
 */
#include "MoveTarget.h"

#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace MoveTarget {

namespace {

// Covers tables, partitioned tables, views, materialized views, sequences and foreign tables of
// the current schema.
const QString kRelations = QStringLiteral(
    "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f') ORDER BY 1");
const QString kFunctions = QStringLiteral(
    "SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
    " WHERE n.nspname = current_schema() ORDER BY 1");

// Table names a move creates, in lower case as PostgreSQL keeps them.
QSet<QString> moveTables()
{
    // SCHEMAVERSION is always included because the mark lives on it. Names are lower-cased to
    // match relname, since PostgreSQL folds unquoted names to lower case.
    QSet<QString> names{QStringLiteral("schemaversion")};
    for (const Schema::Table &t : Schema::tables())
        if (t.where & Schema::Server)
            names.insert(t.name.toLower());
    return names;
}

bool isMoveFunction(const QString &name)
{
    return name.startsWith(QLatin1String("kb_")) || name == QLatin1String("gettotalamt");
}

QStringList column(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = Sql::exec(db, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

QString markFor(const QString &sourceFile)
{
    // Hashing the absolute path gives one mark per source file however the path was written. Only
    // the first 32 hex digits are kept.
    const QByteArray id = QCryptographicHash::hash(QFileInfo(sourceFile).absoluteFilePath().toUtf8(),
                                                   QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("kilnbook move %1, data folder not switched yet").arg(QString::fromLatin1(id));
}

State inspect(const QSqlDatabase &db, const QString &mark, QStringList *objects)
{
    const QStringList relations = column(db, kRelations);
    const QStringList functions = column(db, kFunctions);
    if (objects)
        *objects = relations + functions;
    if (relations.isEmpty() && functions.isEmpty())
        return State::Empty;

    const QSet<QString> ours = moveTables();
    for (const QString &r : relations)
        if (!ours.contains(r))
            return State::HoldsData;
    for (const QString &f : functions)
        if (!isMoveFunction(f))
            return State::HoldsData;
    // Without SCHEMAVERSION there is nowhere for a mark, so the objects count as data held by
    // something else.
    if (!relations.contains(QLatin1String("schemaversion")))
        return State::HoldsData;
    const QVariant comment = Sql::scalar(db, QStringLiteral("SELECT obj_description(CAST('schemaversion' AS regclass), 'pg_class')"));
    return comment.toString() == mark ? State::UnfinishedMove : State::HoldsData;
}

void setMark(const QSqlDatabase &db, const QString &mark)
{
    // COMMENT takes no parameters; the mark is our own fixed text and a hex digest.
    Sql::runScript(db, QStringLiteral("COMMENT ON TABLE SCHEMAVERSION IS '%1'").arg(mark));
}

void clearMark(const QSqlDatabase &db)
{
    Sql::runScript(db, QStringLiteral("COMMENT ON TABLE SCHEMAVERSION IS NULL"));
}

void drop(const QSqlDatabase &db)
{
    RunInTransaction(db, [&] {
        const QSet<QString> ours = moveTables();
        for (const QString &r : column(db, kRelations))
            if (ours.contains(r))
                Sql::runScript(db, QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(r));
        // Functions are listed by their full signature, because DROP FUNCTION needs the argument
        // types when a name is overloaded. The backslash makes the underscore in 'kb_' literal in
        // LIKE.
        const QStringList functions = column(db, QStringLiteral(
            "SELECT CAST(CAST(p.oid AS regprocedure) AS text) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
            " WHERE n.nspname = current_schema() AND (p.proname LIKE 'kb\\_%' OR p.proname = 'gettotalamt')"));
        for (const QString &f : functions)
            Sql::runScript(db, QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE").arg(f));
    });
}

} // namespace MoveTarget
