/*
 * Runs the move to a server from a terminal or script. ServerMove::run reports through two
 * callbacks: stages print as whole lines, and tables print as a finished line or, on a terminal
 * only, a line that keeps being overwritten. The final totals and the path of the backup ini go to
 * out; a DbError goes to err and gives exit code 1.
 */
#include "MoveCommand.h"

#include "DbError.h"
#include "ServerMove.h"

#include <QTextStream>
#include <unistd.h>

namespace {

QString tableLine(const ServerMove::TableProgress &p)
{
    // Seconds are derived from the rate. For example, 12000 rows at 4000 rows per second gives
    // 3.0; a rate of zero or less gives 0.
    const double seconds = p.rowsPerSecond > 0 ? p.rows / p.rowsPerSecond : 0;
    return QStringLiteral("  %1 %2 行  %3 秒  %4 行/秒")
        .arg(p.table, -14)
        .arg(p.rows, 9)
        .arg(seconds, 6, 'f', 1)
        .arg(qint64(p.rowsPerSecond), 8);
}

} // namespace

int RunMoveCommand(const QString &dataDir, const QString &targetIni, QTextStream &out, QTextStream &err)
{
    const bool terminal = isatty(STDOUT_FILENO);
    ServerMove::Callbacks cb;
    cb.onStage = [&](const QString &stage) { out << stage << Qt::endl; };
    cb.onTable = [&](const ServerMove::TableProgress &p) {
        // A running count is printed only to a terminal and has no line end. The done line starts
        // with '\r', so it overwrites that count on the same line.
        if (p.done)
            out << '\r' << tableLine(p) << Qt::endl;
        else if (terminal)
            out << QStringLiteral("\r  %1 %2 / %3 行").arg(p.table, -14).arg(p.rows, 9).arg(p.total) << Qt::flush;
    };
    try {
        const ServerMove::Report r = ServerMove::run({dataDir, targetIni}, cb);
        out << QStringLiteral("迁移完成：%1 行，复制 %2 秒，共 %3 秒。").arg(r.rows).arg(r.copySeconds, 0, 'f', 1).arg(r.seconds, 0, 'f', 1)
            << Qt::endl;
        if (!r.backupIni.isEmpty())
            out << QStringLiteral("原来的 kilnbook.ini 保存为 %1").arg(r.backupIni) << Qt::endl;
        return 0;
    } catch (const DbError &e) {
        // Ends a count that may be half-written before the error is printed on err.
        out << Qt::endl;
        err << QStringLiteral("迁移没有完成：%1\n内嵌数据库保持原样，可以照常使用。").arg(e.text()) << Qt::endl;
        return 1;
    }
}
