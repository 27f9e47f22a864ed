// Gathers the figures the benchmarks reported (one JSON object per line), times each
// figure's statements in the engine's own client, prints one table and writes it all
// as JSON.
//
//   kb-bench-table --results FILE [--out bench/results.json] [--runs 7] [--about TEXT]
// PostgreSQL is reached through KB_PG_HOST / KB_PG_PORT / KB_PG_USER.
#include "ClientTiming.h"
#include "ResultTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSysInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("results"), QStringLiteral("figures, one JSON object per line"), QStringLiteral("file")});
    p.addOption({QStringLiteral("out"), QStringLiteral("JSON file to write"), QStringLiteral("file")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("client runs per figure"), QStringLiteral("n"), QStringLiteral("7")});
    p.addOption({QStringLiteral("about"), QStringLiteral("what the figures were measured on"), QStringLiteral("text")});
    p.addHelpOption();
    p.process(app);
    const int runs = std::max(1, p.value(QStringLiteral("runs")).toInt());

    QFile in(p.value(QStringLiteral("results")));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kb-bench-table: cannot read %s\n", qPrintable(in.fileName()));
        return 1;
    }
    QList<QJsonObject> figures;
    int failures = 0;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        if (!doc.isObject()) {
            std::fprintf(stderr, "kb-bench-table: unreadable line: %s\n", qPrintable(err.errorString()));
            ++failures;
            continue;
        }
        QJsonObject f = doc.object();
        double client = -1;
        QString error;
        if (f.contains(QStringLiteral("sql"))) {
            client = ClientTiming::time(f, runs, &error);
            if (client < 0)
                std::fprintf(stderr, "client for %s: %s\n", qPrintable(f.value(QStringLiteral("op")).toString()), qPrintable(error));
        }
        figures << ResultTable::complete(f, client, error);
    }
    std::printf("\n%s", qPrintable(ResultTable::render(figures)));
    int missed = 0;
    for (const QJsonObject &f : figures)
        missed += f.contains(QStringLiteral("met")) && !f.value(QStringLiteral("met")).toBool();
    std::printf("%lld figures, %d missed\n", qlonglong(figures.size()), missed);

    if (p.isSet(QStringLiteral("out"))) {
        QJsonArray all;
        for (const QJsonObject &f : figures)
            all.append(f);
        const QJsonObject doc{{QStringLiteral("measured"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                              {QStringLiteral("host"), QSysInfo::machineHostName()},
                              {QStringLiteral("about"), p.value(QStringLiteral("about"))},
                              {QStringLiteral("clientMethod"),
                               QStringLiteral("psql: \\timing per statement, summed per operation, median of runs after a warm-up; "
                                              "sqlite3: client run time of K repetitions minus an empty run, divided by K, median")},
                              {QStringLiteral("figures"), all}};
        QSaveFile out(p.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(doc).toJson()) < 0 || !out.commit()) {
            std::fprintf(stderr, "kb-bench-table: cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return failures ? 1 : 0;
}
