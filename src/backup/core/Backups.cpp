/*
 * Makes, lists, rotates and checks backups. Each backup is a folder named by time and kind that
 * holds a server copy (a PostgreSQL dump or an SQLite file) and, when there is one, a copy of
 * local.db. make builds it in a ".partial" folder under a lock file, checks both copies and only
 * then renames the folder. list accepts only names that match namePattern, so it never sees a
 * half-made copy. rotate and dailyDue rely on list's newest-first order and on the auto or manual
 * kind parsed from the name.
 */
#include "Backups.h"

#include "BackupError.h"
#include "PgTools.h"
#include "SqliteCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HHmmss");
const QString kPartial = QStringLiteral(".partial");

// 2026-12-13_084105_auto, 2026-12-13_084105_manual, with -2, -3 … after a second copy
// of the same second.
const QRegularExpression &namePattern()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{6})_(auto|manual)(-\\d+)?$"));
    return re;
}

// Without the Subdirectories flag, QDirIterator sums only the files directly inside the folder.
qint64 folderBytes(const QString &path)
{
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Names that do not match, or that carry an impossible time such as month 13, give nothing, so
// list and rotate skip those folders. Whether the server copy is a PostgreSQL dump is decided by
// whether the dump file is present.
std::optional<BackupEntry> entryOf(const QFileInfo &dir)
{
    const QRegularExpressionMatch m = namePattern().match(dir.fileName());
    if (!m.hasMatch())
        return std::nullopt;
    BackupEntry e;
    e.path = dir.absoluteFilePath();
    e.taken = QDateTime::fromString(m.captured(1), kTimeFormat);
    if (!e.taken.isValid())
        return std::nullopt;
    e.automatic = m.captured(2) == QLatin1String("auto");
    e.postgres = QFileInfo::exists(QDir(e.path).filePath(Backups::serverFileName(true)));
    e.bytes = folderBytes(e.path);
    return e;
}

// If "<time>_auto" or "<time>_auto.partial" already exists, the result is "<time>_auto-2", then
// "-3", and so on.
QString freeName(const QDir &folder, const QString &base)
{
    QString name = base;
    for (int n = 2; folder.exists(name) || folder.exists(name + kPartial); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace

QString BackupEntry::serverPart() const
{
    return QDir(path).filePath(Backups::serverFileName(postgres));
}

QString BackupEntry::localPart() const
{
    return QDir(path).filePath(Backups::localFileName());
}

namespace Backups {

QString serverFileName(bool postgres)
{
    return postgres ? QStringLiteral("kilnbook.dump") : QStringLiteral("kilnbook.db");
}

QString localFileName()
{
    return QStringLiteral("local.db");
}

BackupEntry make(const DataFiles &files, const BackupSettings &settings, bool automatic, const QDateTime &now,
                 const Progress &progress)
{
    auto report = [&](int percent, const QString &step) {
        if (progress)
            progress(percent, step);
    };
    QDir folder(settings.folder);
    if (!folder.mkpath(QStringLiteral(".")))
        throw BackupError(QStringLiteral("无法创建备份文件夹 %1").arg(settings.folder));
    if (files.serverIsPostgres()) {
        const QString missing = PgTools::missingTools();
        if (!missing.isEmpty())
            throw BackupError(missing);
    }

    // Two workstations sharing a backup folder take turns.
    QLockFile lock(folder.filePath(QStringLiteral(".backup.lock")));
    // With a stale time of 0, the age of another workstation's lock file alone does not make it
    // stale; tryLock waits up to 60 s before giving up.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(60000))
        throw BackupError(QStringLiteral("另一台电脑正在备份到 %1，请稍后再试").arg(settings.folder));
    // Left by a backup that was cut off: never a copy, safe to clear under the lock.
    for (const QFileInfo &stale : folder.entryInfoList({QStringLiteral("*") + kPartial}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(stale.absoluteFilePath()).removeRecursively();

    const QString name = freeName(folder, now.toString(kTimeFormat) + (automatic ? QStringLiteral("_auto") : QStringLiteral("_manual")));
    const QString work = folder.filePath(name + kPartial);
    if (!folder.mkdir(name + kPartial))
        throw BackupError(QStringLiteral("无法在 %1 中创建备份").arg(settings.folder));
    QDir out(work);
    try {
        const bool pg = files.serverIsPostgres();
        const QString serverCopy = out.filePath(serverFileName(pg));
        const QString localCopy = out.filePath(localFileName());
        report(0, QStringLiteral("正在备份服务器数据库…"));
        if (pg)
            PgTools::dump(files, serverCopy);
        else
            SqliteCopy::copy(files.serverFile(), serverCopy, [&](qint64 done, qint64 total) {
                // The server copy fills 0–80 %: 50 of 200 MB done reports 20 %, and an unknown
                // total of 0 reports 80.
                report(total > 0 ? int(done * 80 / total) : 80, QStringLiteral("正在备份服务器数据库…"));
            });
        report(80, QStringLiteral("正在备份本地数据文件…"));
        if (QFileInfo::exists(files.localFile()))
            SqliteCopy::copy(files.localFile(), localCopy, [&](qint64 done, qint64 total) {
                // The local copy fills 80–90 %. A missing local file skips both the copy and its
                // check.
                report(80 + (total > 0 ? int(done * 10 / total) : 10), QStringLiteral("正在备份本地数据文件…"));
            });
        report(90, QStringLiteral("正在检查备份…"));
        // Both copies are opened and checked before the rename, so a broken copy never gets a name
        // that list accepts.
        const QString bad = pg ? PgTools::archiveProblem(serverCopy) : SqliteCopy::problem(serverCopy, QStringLiteral("SCHEMAVERSION"));
        if (!bad.isEmpty())
            throw BackupError(QStringLiteral("备份检查未通过：%1").arg(bad));
        if (QFileInfo::exists(localCopy)) {
            const QString badLocal = SqliteCopy::problem(localCopy);
            if (!badLocal.isEmpty())
                throw BackupError(QStringLiteral("备份检查未通过：%1").arg(badLocal));
        }
        // Renaming is the last step inside the try; the folder appears in list only after it.
        if (!folder.rename(name + kPartial, name))
            throw BackupError(QStringLiteral("无法命名备份 %1").arg(folder.filePath(name)));
    } catch (...) {
        // Any failure, including a failed check, removes the work folder before the exception is
        // rethrown; the lock is released when QLockFile goes out of scope.
        out.removeRecursively();
        throw;
    }
    // Only automatic copies trigger rotation, and the rotation runs while the lock is still held.
    if (automatic)
        rotate(settings.folder, settings.keep);
    report(100, QStringLiteral("备份完成"));
    // The finished name is built from kTimeFormat plus _auto or _manual and an optional -n, so it
    // matches namePattern and entryOf returns a value.
    return *entryOf(QFileInfo(folder.filePath(name)));
}

QList<BackupEntry> list(const QString &folder)
{
    QList<BackupEntry> entries;
    for (const QFileInfo &dir : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const auto e = entryOf(dir))
            entries << *e;
    std::sort(entries.begin(), entries.end(), [](const BackupEntry &a, const BackupEntry &b) {
        // Newest first. Among entries with the same time, paths are compared in descending order,
        // so "…_auto-2" sorts before "…_auto".
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return entries;
}

QStringList rotate(const QString &folder, int keep)
{
    QStringList removed;
    int kept = 0;
    // Manual copies are neither counted nor removed. With keep 14 and 16 automatic copies, the two
    // oldest are deleted; a keep below 1 is treated as 1.
    for (const BackupEntry &e : list(folder)) {
        if (!e.automatic)
            continue;
        if (++kept <= std::max(keep, 1))
            continue;
        // A folder that cannot be deleted stays where it is and is not reported as removed.
        if (QDir(e.path).removeRecursively())
            removed << e.path;
    }
    return removed;
}

// True when no automatic copy was taken on that day; manual copies do not count.
bool dailyDue(const QString &folder, QDate day)
{
    const QList<BackupEntry> entries = list(folder);
    return std::none_of(entries.begin(), entries.end(), [day](const BackupEntry &e) {
        return e.automatic && e.taken.date() == day;
    });
}

// An empty result means the entry is usable. The server part is checked first, and local.db only
// when it is present.
QString problem(const BackupEntry &entry)
{
    const QString server = entry.postgres ? PgTools::archiveProblem(entry.serverPart())
                                          : SqliteCopy::problem(entry.serverPart(), QStringLiteral("SCHEMAVERSION"));
    if (!server.isEmpty())
        return server;
    if (QFileInfo::exists(entry.localPart()))
        return SqliteCopy::problem(entry.localPart());
    return {};
}

} // namespace Backups
