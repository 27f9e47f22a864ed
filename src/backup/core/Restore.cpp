/*
 * Puts a backup copy in place of the data folder's database files in a way that survives being cut
 * off. run checks the copy and makes sure nothing else holds the databases. It then copies each
 * part to a staged file beside its target and writes a "prepared" journal. Next it moves the
 * current file and its -wal aside, renames the staged file into place and checks it. Finally it
 * writes a "committed" journal and removes the leftovers. recover reads the journal: committed
 * leads to finish, prepared to undo, and with no journal only staged files are deleted. Renames
 * are followed by folder fsyncs so the journal never names entries that are not yet on disk.
 */
#include "Restore.h"

#include "BackupError.h"
#include "PgTools.h"
#include "SqliteCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace Restore {

namespace {

// Both suffixes are appended to the target's full path, so the set-aside and staged files sit in
// the target's own folder and every rename stays on one file system.
const QString kAside = QStringLiteral(".before-restore");
const QString kStaged = QStringLiteral(".restore-new");

// One database file the restore replaces.
struct Target {
    QString file;
    QString part;         // its part in the copy
    // ensureAlone sets this just before staging. For a target that did not exist nothing is set
    // aside, so undo must delete whatever was put at its name.
    bool existed = true;  // whether there was a current file to keep aside

    QString aside() const { return file + kAside; }
    QString staged() const { return file + kStaged; }
};

// On disk the journal is a first line "committed" or "prepared", then one line per target: "1 " or
// "0 " for existed, followed by the file's path.
struct Journal {
    bool committed = false;
    QList<Target> targets;
};

void syncFolder(const QString &dir);

// The folders whose entries a restore renames: the data folder (journal) and those of
// the targets, which kilnbook.ini may place elsewhere.
void syncFolders(const QString &dataDir, const QList<Target> &targets)
{
    // A folder that holds both targets and the journal is synced only once; with everything in the
    // data folder that is a single fsync.
    QStringList dirs{dataDir};
    for (const Target &t : targets)
        dirs << QFileInfo(t.file).absolutePath();
    dirs.removeDuplicates();
    for (const QString &dir : dirs)
        syncFolder(dir);
}

void syncFolder(const QString &dir)
{
    // Fsyncing an opened directory makes the renames and deletions of its entries durable on POSIX
    // systems. If the folder cannot be opened the sync is skipped without an error.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Replaces `to` if it is there: one atomic step on the same file system.
void move(const QString &from, const QString &to)
{
    // Uses POSIX rename because QFile::rename refuses to overwrite an existing name, while rename
    // replaces it in one step.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(QStringLiteral("无法将 %1 改名为 %2：%3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

void moveIfThere(const QString &from, const QString &to)
{
    if (QFileInfo::exists(from))
        move(from, to);
}

void removeIfThere(const QString &file)
{
    // A missing file is not an error, which lets finish and undo run again after being cut off
    // halfway.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw BackupError(QStringLiteral("无法删除 %1").arg(file));
}

// A copy that is on the disk before the journal says it is there.
void copyDurably(const QString &from, const QString &to, const std::function<void(qint64)> &copied)
{
    // Copies in 1 MiB blocks (1 << 20 = 1,048,576 bytes) and reports the running byte total after
    // each block. A short write throws. flush followed by fsync pushes both Qt's buffer and the
    // system cache to disk before returning.
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取 %1：%2").arg(from, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupError(QStringLiteral("无法写入 %1：%2").arg(to, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw BackupError(QStringLiteral("无法读取 %1：%2").arg(from, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            throw BackupError(QStringLiteral("无法写入 %1：%2").arg(to, out.errorString()));
        total += n;
        if (copied)
            copied(total);
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw BackupError(QStringLiteral("无法写入 %1：%2").arg(to, out.errorString()));
}

void writeJournal(const QString &dataDir, const Journal &j)
{
    // QSaveFile writes a temporary file and renames it over the journal on commit, so a reader
    // finds the old journal or the new one, never a half-written one. The folder sync then makes
    // that rename durable.
    QSaveFile f(journalFile(dataDir));
    if (!f.open(QIODevice::WriteOnly))
        throw BackupError(QStringLiteral("无法写入 %1：%2").arg(f.fileName(), f.errorString()));
    QTextStream out(&f);
    out << (j.committed ? "committed" : "prepared") << '\n';
    for (const Target &t : j.targets)
        out << (t.existed ? "1 " : "0 ") << t.file << '\n';
    out.flush();
    if (!f.commit())
        throw BackupError(QStringLiteral("无法写入 %1：%2").arg(f.fileName(), f.errorString()));
    syncFolder(dataDir);
}

std::optional<Journal> readJournal(const QString &dataDir)
{
    QFile f(journalFile(dataDir));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QTextStream in(&f);
    Journal j;
    // Any first line other than "committed" counts as prepared, so an unexpected journal leads to
    // undo. For example, "1 /d/kilnbook.db" yields existed = true and file "/d/kilnbook.db". Lines
    // shorter than 3 characters cannot hold a flag, a space and a path, and are skipped.
    j.committed = in.readLine() == QLatin1String("committed");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.size() < 3)
            continue;
        Target t;
        t.existed = line.startsWith(u'1');
        t.file = line.mid(2);
        j.targets << t;
    }
    return j;
}

// The restored files are already in place here. The journal is deleted last, so a crash during
// cleanup is found again by recover as committed and simply finished again.
void finish(const QString &dataDir, const Journal &j)
{
    for (const Target &t : j.targets) {
        removeIfThere(t.aside() + QStringLiteral("-wal"));
        removeIfThere(t.aside());
        removeIfThere(t.staged());
    }
    removeIfThere(journalFile(dataDir));
    syncFolders(dataDir, j.targets);
}

void undo(const QString &dataDir, const Journal &j)
{
    for (const Target &t : j.targets) {
        // If the original was moved aside, or there never was one, the -wal and -shm at the
        // target's name belong to the restored file and must go before the original comes back. If
        // neither holds, the swap never began, and only the staged file is deleted.
        const bool movedAside = QFileInfo::exists(t.aside()) || QFileInfo::exists(t.aside() + QStringLiteral("-wal"));
        if (movedAside || !t.existed) {
            // What stands at the file's place now is the restored copy, or nothing.
            removeIfThere(t.file + QStringLiteral("-wal"));
            removeIfThere(t.file + QStringLiteral("-shm"));
            if (!t.existed)
                removeIfThere(t.file);
        }
        moveIfThere(t.aside() + QStringLiteral("-wal"), t.file + QStringLiteral("-wal"));
        moveIfThere(t.aside(), t.file);
        removeIfThere(t.staged());
    }
    // The journal is removed only after the folders are synced, so a crash before that leaves the
    // journal behind and undo runs again.
    syncFolders(dataDir, j.targets);
    removeIfThere(journalFile(dataDir));
    syncFolder(dataDir);
}

} // namespace

QString journalFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("restore.journal"));
}

bool recover(const QString &dataDir)
{
    // Returns true only when a journal was found. Without one, a restore may have stopped while
    // staging, so the staged names derived from the current settings are deleted. On PostgreSQL
    // serverFile is empty, so only the local file's staged name is tried.
    const std::optional<Journal> j = readJournal(dataDir);
    if (!j) {
        // Cut off before the journal: only staged files were written.
        const DataFiles files = DataFiles::of(dataDir);
        for (const QString &file : {files.serverFile(), files.localFile()})
            if (!file.isEmpty())
                removeIfThere(file + kStaged);
        return false;
    }
    if (j->committed)
        finish(dataDir, *j);
    else
        undo(dataDir, *j);
    return true;
}

void run(const DataFiles &files, const BackupEntry &entry, const Backups::Progress &progress, const StepHook &hook)
{
    auto report = [&](int percent, const QString &step) {
        if (progress)
            progress(percent, step);
    };
    auto step = [&](const QString &name) {
        if (hook)
            hook(name);
    };
    // Settles any earlier interrupted restore first, so its journal and staged files cannot mix
    // with this run's.
    recover(files.dataDir);

    report(0, QStringLiteral("正在检查备份…"));
    // A copy from the other engine is refused before any file is touched.
    if (entry.postgres != files.serverIsPostgres())
        throw BackupError(entry.postgres ? QStringLiteral("这份备份来自 PostgreSQL 服务器，不能恢复到单机数据库")
                                         : QStringLiteral("这份备份来自单机数据库，不能恢复到 PostgreSQL 服务器"));
    const QString bad = Backups::problem(entry);
    if (!bad.isEmpty())
        throw BackupError(QStringLiteral("备份检查未通过，没有恢复：%1").arg(bad));

    Journal journal;
    // On PostgreSQL the server part is restored by pg_restore rather than swapped as a file, so
    // only the local file can be a target. The local file is a target only when the copy holds
    // one.
    if (!files.serverIsPostgres())
        journal.targets << Target{files.serverFile(), entry.serverPart(), true};
    if (QFileInfo::exists(entry.localPart()))
        journal.targets << Target{files.localFile(), entry.localPart(), true};

    report(10, QStringLiteral("正在确认没有其他电脑在使用数据库…"));
    if (files.serverIsPostgres()) {
        const int others = PgTools::otherSessions(files);
        if (others > 0)
            throw BackupError(QStringLiteral("还有 %1 个连接在使用服务器数据库，请让其他电脑退出本系统后再恢复").arg(others));
    }
    // takeAlone returns true for a missing file, so a target that is absent does not block.
    // existed is recomputed on every call.
    auto ensureAlone = [&] {
        for (Target &t : journal.targets) {
            t.existed = QFileInfo::exists(t.file);
            QString why;
            if (!SqliteCopy::takeAlone(t.file, &why))
                throw BackupError(QStringLiteral("其他电脑或程序正在使用 %1，请让其他电脑退出本系统后再恢复（%2）").arg(t.file, why));
        }
    };
    ensureAlone();

    qint64 totalBytes = 0;
    for (const Target &t : journal.targets)
        totalBytes += QFileInfo(t.part).size();
    qint64 doneBytes = 0;
    try {
        report(20, QStringLiteral("正在复制备份…"));
        for (const Target &t : journal.targets) {
            copyDurably(t.part, t.staged(), [&](qint64 n) {
                // The copy phase spans 20 to 70 percent. For example, with 200 MB in all and 100
                // MB copied, 20 + 100*50/200 = 45. max(…, 1) avoids dividing by zero when every
                // part is empty.
                report(20 + int((doneBytes + n) * 50 / std::max<qint64>(totalBytes, 1)), QStringLiteral("正在复制备份…"));
            });
            doneBytes += QFileInfo(t.part).size();
            step(QStringLiteral("staged ") + QFileInfo(t.file).fileName());
            const QString badCopy = SqliteCopy::problem(t.staged());
            if (!badCopy.isEmpty())
                throw BackupError(QStringLiteral("复制的备份检查未通过，没有恢复：%1").arg(badCopy));
        }
    } catch (...) {
        // Any failure while staging deletes every target's staged file, including ones not yet
        // started, and rethrows. No current file has been touched yet.
        for (const Target &t : journal.targets)
            QFile::remove(t.staged());
        throw;
    }

    // Asked again: a workstation may have logged in while the copy was staged.
    try {
        ensureAlone();
    } catch (...) {
        for (const Target &t : journal.targets)
            QFile::remove(t.staged());
        throw;
    }
    // The staged copies' names must be on the disk before the journal points at them.
    syncFolders(files.dataDir, journal.targets);
    // From here a "prepared" journal exists, so a run cut off at any later point is undone by
    // recover.
    writeJournal(files.dataDir, journal);
    step(QStringLiteral("journal"));
    try {
        if (files.serverIsPostgres()) {
            report(70, QStringLiteral("正在恢复服务器数据库…"));
            // pg_restore runs after the prepared journal is written and before the local files are
            // swapped. Its single transaction keeps the server unchanged if it fails.
            PgTools::restore(files, entry.serverPart());
            step(QStringLiteral("pg_restore"));
        }
        report(85, QStringLiteral("正在替换数据文件…"));
        for (const Target &t : journal.targets) {
            const QString name = QFileInfo(t.file).fileName();
            // The old -wal is moved aside and the old -shm deleted before the main file is moved,
            // so the old write-ahead log is never found beside the restored file. Each rename is
            // reported to the hook so a test can stop between them.
            moveIfThere(t.file + QStringLiteral("-wal"), t.aside() + QStringLiteral("-wal"));
            step(QStringLiteral("wal aside ") + name);
            removeIfThere(t.file + QStringLiteral("-shm"));
            moveIfThere(t.file, t.aside());
            step(QStringLiteral("aside ") + name);
            move(t.staged(), t.file);
            step(QStringLiteral("in place ") + name);
        }
        // The renames are synced before the placed files are checked. A failed check, like any
        // other error here, runs undo and puts the set-aside files back.
        syncFolders(files.dataDir, journal.targets);
        report(90, QStringLiteral("正在检查恢复的数据…"));
        for (const Target &t : journal.targets) {
            const QString badPlaced = SqliteCopy::problem(t.file);
            if (!badPlaced.isEmpty())
                throw BackupError(QStringLiteral("恢复的数据检查未通过，已保留原来的数据：%1").arg(badPlaced));
        }
    } catch (...) {
        undo(files.dataDir, journal);
        throw;
    }
    // The committed journal is the point after which recover finishes the restore instead of
    // undoing it.
    journal.committed = true;
    writeJournal(files.dataDir, journal);
    step(QStringLiteral("committed"));
    finish(files.dataDir, journal);
    step(QStringLiteral("finished"));
    report(100, QStringLiteral("恢复完成"));
}

} // namespace Restore
