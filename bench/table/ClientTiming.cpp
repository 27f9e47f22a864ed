#include "ClientTiming.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

namespace ClientTiming {

namespace {

double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

QString literal(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("NULL");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    default:
        return u'\'' + v.toVariant().toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

// One operation: its statements, each ending in ";\n".
QString operation(const QJsonObject &figure)
{
    QString s;
    for (const QJsonValue &st : figure.value(QStringLiteral("sql")).toArray())
        s += inlineBinds(st[QStringLiteral("sql")].toString(), st[QStringLiteral("binds")].toObject()) + QStringLiteral(";\n");
    return s;
}

QString setup(const QJsonObject &figure)
{
    QString s;
    for (const QJsonValue &v : figure.value(QStringLiteral("setup")).toArray())
        s += v.toString() + QStringLiteral(";\n");
    return s;
}

struct Run {
    bool ok = false;
    double ms = 0;
    QString out;
};

Run runClient(const QString &program, const QStringList &args, const QString &script)
{
    QTemporaryFile f;
    f.open();
    f.write(script.toUtf8());
    f.flush();
    QProcess p;
    p.setStandardInputFile(f.fileName());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    const bool ok = p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    Run r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.ok = ok && err.isEmpty();
    if (!r.ok)
        r.out = err.isEmpty() ? QStringLiteral("%1 failed").arg(program) : err.left(400);
    return r;
}

double timeSqlite(const QJsonObject &figure, int runs, QString *error)
{
    const QStringList args{QStringLiteral("-batch"), figure.value(QStringLiteral("database")).toString()};
    const QString head = QStringLiteral(".output /dev/null\n") + setup(figure);
    // Rolled back, so that running it again finds the same data.
    const QString op = QStringLiteral("BEGIN;\n") + operation(figure) + QStringLiteral("ROLLBACK;\n");
    auto script = [&](int k) {
        QString s = head;
        for (int i = 0; i < k; ++i)
            s += op;
        return s;
    };
    // Enough repetitions for about half a second of work per client run; an operation
    // that alone takes that long (a report over a year) runs once per client run.
    Run empty = runClient(QStringLiteral("sqlite3"), args, head);
    int probeRuns = 1;
    Run probe = runClient(QStringLiteral("sqlite3"), args, script(probeRuns));
    if (probe.ok && probe.ms - empty.ms < 50) {
        probeRuns = 20;
        probe = runClient(QStringLiteral("sqlite3"), args, script(probeRuns));
    }
    if (!probe.ok) {
        *error = probe.out;
        return -1;
    }
    const double each = std::max(0.001, (probe.ms - empty.ms) / probeRuns);
    const int k = std::clamp(int(500 / each), 1, 20000);
    QList<double> full, base;
    for (int r = 0; r < runs; ++r) {
        base << runClient(QStringLiteral("sqlite3"), args, head).ms;
        full << runClient(QStringLiteral("sqlite3"), args, script(k)).ms;
    }
    return std::max(0.0, median(full) - median(base)) / k;
}

double timePostgres(const QJsonObject &figure, int runs, QString *error)
{
    const QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("-o"), QStringLiteral("/dev/null"),
                           QStringLiteral("-h"), qEnvironmentVariable("KB_PG_HOST"), QStringLiteral("-p"), qEnvironmentVariable("KB_PG_PORT"),
                           QStringLiteral("-U"), qEnvironmentVariable("KB_PG_USER"), QStringLiteral("-d"),
                           figure.value(QStringLiteral("database")).toString()};
    const int setupCount = figure.value(QStringLiteral("setup")).toArray().size();
    const int opCount = figure.value(QStringLiteral("sql")).toArray().size();
    // Each run in its own transaction with the same session settings, as the program
    // sends them; only the operation's own statements are summed.
    QString s = QStringLiteral("\\timing on\n");
    for (int r = 0; r <= runs; ++r)
        s += QStringLiteral("BEGIN;\n") + setup(figure) + operation(figure) + QStringLiteral("ROLLBACK;\n");
    const Run run = runClient(QStringLiteral("psql"), args, s);
    if (!run.ok) {
        *error = run.out;
        return -1;
    }
    QList<double> times;
    auto it = QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")).globalMatch(run.out);
    while (it.hasNext())
        times << it.next().captured(1).toDouble();
    const int per = 1 + setupCount + opCount + 1;
    if (times.size() != per * (runs + 1)) {
        *error = QStringLiteral("psql gave %1 timings, expected %2").arg(times.size()).arg(per * (runs + 1));
        return -1;
    }
    QList<double> ops;
    for (int r = 1; r <= runs; ++r) { // run 0 warms up
        double sum = 0;
        for (int j = 0; j < opCount; ++j)
            sum += times.at(r * per + 1 + setupCount + j);
        ops << sum;
    }
    return median(ops);
}

} // namespace

QString inlineBinds(const QString &sql, const QJsonObject &binds)
{
    // :NAME not preceded by another colon (a PostgreSQL cast) or a word character.
    static const QRegularExpression re(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QString out;
    qsizetype at = 0;
    auto it = re.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        QJsonValue v = binds.value(u':' + name);
        if (v.isUndefined())
            v = binds.value(name);
        out += sql.mid(at, m.capturedStart() - at);
        out += v.isUndefined() ? m.captured(0) : literal(v);
        at = m.capturedEnd();
    }
    return out + sql.mid(at);
}

QString clientName(const QString &engine)
{
    return engine == QLatin1String("SQLite") ? QStringLiteral("sqlite3") : QStringLiteral("psql");
}

double time(const QJsonObject &figure, int runs, QString *error)
{
    const QString engine = figure.value(QStringLiteral("engine")).toString();
    if (engine == QLatin1String("SQLite"))
        return timeSqlite(figure, runs, error);
    if (engine == QLatin1String("PostgreSQL"))
        return timePostgres(figure, runs, error);
    *error = QStringLiteral("no client for engine '%1'").arg(engine);
    return -1;
}

} // namespace ClientTiming
