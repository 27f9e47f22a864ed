#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QStringList>

// Creates and upgrades the schema of the server database and of the local file.
// Each version is one numbered step; SCHEMAVERSION records the steps applied, so a
// later release adds a step and every existing database catches up on first open.
namespace SchemaInstaller {

enum class Target { Server, Local };

int currentVersion();

// Installed version, 0 for an empty database. Throws DbError.
int version(const QSqlDatabase &db);

// Applies the missing steps, each in its own transaction; returns the version reached.
// Throws DbError and leaves the database at the last complete step.
int install(const QSqlDatabase &db, Target target);

// The current version's schema split for a bulk load into an empty database: `tables`
// creates the tables with their keys only, `after` the indexes and, on the server, the
// stock triggers and GetTotalAmt, to run once the rows are in (a trigger would count
// the copied stock twice, an index slows every row). No seed rows: the load brings its
// own. Version 1 installs exactly these statements.
struct BulkSchema {
    QStringList tables;
    QStringList after;
};
BulkSchema bulkLoadSchema(Engine engine, Target target);

// The SCHEMAVERSION table, which every other step is recorded in.
QString versionTableStatement(Engine engine);

} // namespace SchemaInstaller
