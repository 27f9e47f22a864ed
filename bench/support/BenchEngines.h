#pragma once

#include "BenchDb.h"
#include "BenchUtil.h"
#include "Connections.h"
#include "SchemaInstaller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <algorithm>
#include <functional>

// The engine loop every benchmark shares: the command line (--engine sqlite, postgres or
// both; --runs n), and per chosen engine a fresh server database with the schema
// installed, handed to the benchmark's own body.
namespace Bench {

struct Options {
    QString engine = QStringLiteral("both");
    int runs = 1;
    bool sqlite() const { return engine == QLatin1String("sqlite") || engine == QLatin1String("both"); }
    bool postgres() const { return engine == QLatin1String("postgres") || engine == QLatin1String("both"); }
};

// Adds --engine and --runs to a benchmark's parser, processes the command line and
// returns both. A benchmark adds its own options to the parser before calling it.
inline Options parseOptions(const QCoreApplication &app, QCommandLineParser &p, int defaultRuns,
                            const QString &runsText = QStringLiteral("runs per figure"))
{
    p.addOption({QStringLiteral("engine"), QStringLiteral("sqlite, postgres or both"), QStringLiteral("engine"), QStringLiteral("both")});
    p.addOption({QStringLiteral("runs"), runsText, QStringLiteral("n"), QString::number(defaultRuns)});
    p.addHelpOption();
    p.process(app);
    Options o;
    o.engine = p.value(QStringLiteral("engine"));
    o.runs = std::max(1, p.value(QStringLiteral("runs")).toInt());
    return o;
}

// A fresh server database on one engine with the schema installed: server.db in the work
// folder (connection "bench-sqlite"), or a new PostgreSQL database kilnbook_bench_<name>
// (connection "bench-pg"). label names the engine as the figures' headings print it.
inline QSqlDatabase freshServer(bool postgres, const WorkDir &dir, const QString &name, QString *label = nullptr,
                                bool install = true)
{
    QSqlDatabase db;
    if (postgres) {
        const ServerSettings s = FreshPostgresDatabase(QStringLiteral("kilnbook_bench_") + name);
        db = Connections::openServer(s, QStringLiteral("bench-pg"));
        if (label)
            *label = QStringLiteral("PostgreSQL (%1:%2)").arg(s.host).arg(s.port);
    } else {
        const QString file = dir.filePath(QStringLiteral("server.db"));
        db = Connections::openSqlite(file, QStringLiteral("bench-sqlite"), true);
        if (label)
            *label = QStringLiteral("SQLite (%1)").arg(file);
    }
    if (install)
        SchemaInstaller::install(db, SchemaInstaller::Target::Server);
    return db;
}

// A fresh local file with its schema.
inline QSqlDatabase freshLocal(const WorkDir &dir, const QString &file, const QString &connection)
{
    QSqlDatabase local = Connections::openLocal(dir.filePath(file), connection);
    SchemaInstaller::install(local, SchemaInstaller::Target::Local);
    return local;
}

// Runs body once per chosen engine, SQLite first, on a fresh server database.
inline void forEachEngine(const Options &o, const WorkDir &dir, const QString &name,
                          const std::function<void(const QSqlDatabase &db, const QString &label)> &body)
{
    for (const bool postgres : {false, true}) {
        if (postgres ? !o.postgres() : !o.sqlite())
            continue;
        QString label;
        const QSqlDatabase db = freshServer(postgres, dir, name, &label);
        body(db, label);
    }
}

} // namespace Bench
