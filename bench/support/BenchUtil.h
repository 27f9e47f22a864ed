#pragma once

#include "Dialect.h"
#include "LoginContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// Small pieces every benchmark uses: a row source of 1..n for INSERT ... SELECT on
// either engine, the median of timed runs, a folder whose databases outlive the run when
// scripts/bench asks for it, and the one way a figure is reported.
namespace Bench {

// A store's login on a bench database: staff 1 at the keyboard, the workstation's clock.
inline LoginContext login(const QSqlDatabase &server, const QSqlDatabase &local = {})
{
    LoginContext c;
    c.server = server;
    c.local = local;
    c.Operator.StfID = 1;
    c.Operator.StfName = QStringLiteral("bench");
    c.Workstation = QStringLiteral("bench");
    return c;
}

inline QString series(Engine e, int n, const QString &alias = QStringLiteral("g"))
{
    return e == Engine::SQLite
        ? QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) %2").arg(n).arg(alias)
        : QStringLiteral("generate_series(1, %1) AS %2(i)").arg(n).arg(alias);
}

inline double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Milliseconds of each run of fn after one unmeasured warm-up run, median. `after`, when
// given, runs after each run outside the timing (closing a window that was opened).
inline double measure(int runs, const std::function<void()> &fn, const std::function<void()> &after = {})
{
    fn();
    if (after)
        after();
    QList<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        fn();
        ms << t.nsecsElapsed() / 1e6;
        if (after)
            after();
    }
    return median(ms);
}

// Sizes of the generated data sets times KB_BENCH_SCALE (1 unless set; 0.1 for a quick
// look). Never below `least`, so a small scale still makes a usable set.
inline int scaled(int n, int least = 1)
{
    bool ok = false;
    const double s = qEnvironmentVariable("KB_BENCH_SCALE").toDouble(&ok);
    return ok && s > 0 ? std::max(least, int(n * s)) : n;
}

// The folder a benchmark keeps its SQLite files in: removed at the end, unless
// KB_BENCH_KEEP names a folder, where the files stay (one subfolder per benchmark) so
// the engine's own client can run the same statements on them afterwards.
class WorkDir
{
public:
    WorkDir()
    {
        const QString keep = qEnvironmentVariable("KB_BENCH_KEEP");
        if (keep.isEmpty()) {
            m_temp = std::make_unique<QTemporaryDir>();
            m_path = m_temp->path();
        } else {
            m_path = QDir(keep).filePath(QCoreApplication::applicationName());
            QDir(m_path).removeRecursively();
            QDir().mkpath(m_path);
        }
    }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
};

// One statement of a measured operation with its bound values, as the program sent it.
struct Statement {
    QString sql;
    QVariantMap binds; // ":NAME" -> value
};

// One measured figure. Lower is better; `target` is the most it may be (0: none).
struct Figure {
    QString op;
    QString engine;   // "SQLite", "PostgreSQL", or empty when no database is involved
    QString database; // SQLite file or PostgreSQL database the statements ran on
    double value = 0;
    QString unit = QStringLiteral("ms");
    double target = 0;
    double maxRatio = 0;    // at most this many times the engine's client (0: no such target)
    QList<Statement> sql;   // the statements of one operation, for the engine's client
    QStringList setup;      // sent once before them in the client's session
    double reference = -1;  // the same work done another way (in `unit`)
    QString referenceName;  // e.g. "row by row"
    QString note;

    // A figure measured on db: engine and database filled in.
    static Figure on(const QSqlDatabase &db, const QString &op, double value = 0, double target = 0)
    {
        Figure f = plain(op, value, target);
        f.engine = Dialect::isSqlite(db) ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
        f.database = Dialect::isSqlite(db) ? QFileInfo(db.databaseName()).absoluteFilePath() : db.databaseName();
        return f;
    }
    // A figure without a database.
    static Figure plain(const QString &op, double value, double target, const QString &unit = QStringLiteral("ms"))
    {
        Figure f;
        f.op = op;
        f.value = value;
        f.target = target;
        f.unit = unit;
        return f;
    }
};

inline QJsonObject toJson(const Figure &f)
{
    QJsonArray sql;
    for (const Statement &s : f.sql)
        sql.append(QJsonObject{{QStringLiteral("sql"), s.sql}, {QStringLiteral("binds"), QJsonObject::fromVariantMap(s.binds)}});
    QJsonObject o{{QStringLiteral("bench"), QCoreApplication::applicationName()},
                  {QStringLiteral("op"), f.op},
                  {QStringLiteral("engine"), f.engine},
                  {QStringLiteral("value"), f.value},
                  {QStringLiteral("unit"), f.unit},
                  {QStringLiteral("target"), f.target}};
    if (!f.sql.isEmpty()) {
        o.insert(QStringLiteral("database"), f.database);
        o.insert(QStringLiteral("sql"), sql);
        o.insert(QStringLiteral("setup"), QJsonArray::fromStringList(f.setup));
    }
    if (f.maxRatio > 0)
        o.insert(QStringLiteral("maxRatio"), f.maxRatio);
    if (f.reference >= 0) {
        o.insert(QStringLiteral("reference"), f.reference);
        o.insert(QStringLiteral("referenceName"), f.referenceName);
    }
    if (!f.note.isEmpty())
        o.insert(QStringLiteral("note"), f.note);
    return o;
}

// Prints the figure and, when KB_BENCH_RESULTS names a file, appends it there as one
// line of JSON for scripts/bench to gather.
inline void report(const Figure &f)
{
    QString line = QStringLiteral("  %1%2 %3 %4").arg(f.engine.isEmpty() ? QString() : f.engine + QStringLiteral(": "), f.op)
                       .arg(f.value, 0, 'f', 2).arg(f.unit);
    if (f.target > 0)
        line += QStringLiteral("   (target <= %1 %2)").arg(f.target).arg(f.unit);
    if (f.reference >= 0)
        line += QStringLiteral("   %1 %2 %3").arg(f.referenceName).arg(f.reference, 0, 'f', 2).arg(f.unit);
    if (!f.note.isEmpty())
        line += QStringLiteral("   ") + f.note;
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    const QString path = qEnvironmentVariable("KB_BENCH_RESULTS");
    if (path.isEmpty())
        return;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    out.write(QJsonDocument(toJson(f)).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace Bench
