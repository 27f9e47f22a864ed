/*
 * Command-line entry point that makes the demo tile company in a new data folder. It reads the
 * folder, a scale name and a seed, checks each one and stops with exit code 1 on the first bad
 * value. It then hands them to MakeDemoCompany, prints each progress line it reports to standard
 * output, and returns that function's code.
 */
#include "DemoCompany.h"
#include "ProgramInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ProgramInfo::setApplication(QStringLiteral("Kilnbook"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes the demo tile company in a new Kilnbook data folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("The data folder."), QStringLiteral("DIR"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("trial (default) or benchmark."), QStringLiteral("SCALE"),
                                   QStringLiteral("trial"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generator (default 1)."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    parser.addOptions({dataDir, scale, seed});
    // Help and version requests are answered here and end the program before any check below runs.
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(dataDir)) {
        err << "kilnbook-demo: --data-dir DIR is required\n";
        return 1;
    }
    // Only the names that DemoScale::named accepts get through; the message names trial and
    // benchmark.
    const std::optional<DemoScale> s = DemoScale::named(parser.value(scale));
    if (!s) {
        err << "kilnbook-demo: --scale must be trial or benchmark\n";
        return 1;
    }
    bool ok = false;
    // Text that is not an unsigned whole number, such as "-3" or "abc", fails here; the default
    // "1" always parses.
    const quint64 n = parser.value(seed).toULongLong(&ok);
    if (!ok) {
        err << "kilnbook-demo: --seed must be a whole number\n";
        return 1;
    }
    QTextStream out(stdout);
    // A relative folder is turned into an absolute path first. Any nonzero code from
    // MakeDemoCompany is passed on as the exit code.
    const int code = MakeDemoCompany(QDir(parser.value(dataDir)).absolutePath(), *s, n, [&](const QString &line) {
        out << line << Qt::endl;
    });
    if (code != 0)
        err << "kilnbook-demo: the demo company was not made\n";
    return code;
}
