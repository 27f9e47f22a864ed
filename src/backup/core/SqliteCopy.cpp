/*
 * Calls the SQLite C API directly, through a small owner of one connection, for three jobs. copy
 * takes a snapshot copy of a database with the online backup API. problem runs integrity_check and
 * an optional table lookup on a read-only connection. takeAlone tries to switch a file to
 * rollback-journal mode, as a test that no other connection holds it. Each function opens and
 * closes its own handles, and nothing is shared between calls.
 */
#include "SqliteCopy.h"

#include "BackupError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace SqliteCopy {

namespace {

// Owns one raw handle; the backup API works below Qt's driver.
class Handle
{
public:
    Handle(const QString &file, int flags)
    {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the destructor always
        // closes it. sqlite3_close_v2 does nothing on null, and opened() looks only at the return
        // code.
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    sqlite3 *get() const { return m_db; }
    bool opened() const { return m_rc == SQLITE_OK; }
    // A null handle after opening means SQLite could not allocate one, hence the fixed text.
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"); }

    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

[[noreturn]] void fail(const QString &dest, const QString &text)
{
    // The destination and its rollback journal are removed before throwing, so a failed copy
    // leaves no partial file behind.
    QFile::remove(dest);
    QFile::remove(dest + QStringLiteral("-journal"));
    throw BackupError(text);
}

} // namespace

void copy(const QString &source, const QString &dest, const Progress &progress)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("找不到数据库文件 %1").arg(source));
    // An existing destination is refused rather than overwritten.
    if (QFileInfo::exists(dest))
        throw BackupError(QStringLiteral("备份文件 %1 已存在").arg(dest));

    Handle src(source, SQLITE_OPEN_READWRITE);
    if (!src.opened())
        throw BackupError(QStringLiteral("无法打开数据库文件 %1：%2").arg(source, src.error()));
    // Waits up to 30,000 ms (30 s) for locks. BEGIN alone is deferred; the SELECT that follows is
    // what actually takes the read lock and fixes the snapshot.
    sqlite3_busy_timeout(src.get(), 30000);
    // One snapshot for every step: writers in WAL mode go on, the copy does not restart.
    if (!src.exec("BEGIN") || !src.exec("SELECT count(*) FROM sqlite_schema"))
        throw BackupError(QStringLiteral("无法读取数据库文件 %1：%2").arg(source, src.error()));

    {
        Handle dst(dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!dst.opened())
            fail(dest, QStringLiteral("无法创建备份文件 %1：%2").arg(dest, dst.error()));
        sqlite3_backup *b = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
        if (!b)
            fail(dest, QStringLiteral("无法开始备份 %1：%2").arg(source, dst.error()));
        int rc = SQLITE_OK;
        int busyRounds = 0;
        do {
            // Copies 256 pages per step and reports pages done as total minus remaining after each
            // step. Busy or locked results are retried after 50 ms, at most 600 times in all
            // (about 30 s). The loop ends on DONE or on any other code.
            rc = sqlite3_backup_step(b, 256);
            const qint64 total = sqlite3_backup_pagecount(b);
            if (progress)
                progress(total - sqlite3_backup_remaining(b), total);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busyRounds > 600)
                    break;
                sqlite3_sleep(50);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        // The backup object is released whatever the result, before the result is judged.
        sqlite3_backup_finish(b);
        // Any code other than SQLITE_DONE removes the copy, including giving up after the busy
        // limit.
        if (rc != SQLITE_DONE)
            fail(dest, QStringLiteral("备份 %1 失败：%2").arg(source, QString::fromUtf8(sqlite3_errstr(rc))));
        // A copy is one file: no -wal beside it that could be lost on the way.
        if (!dst.exec("PRAGMA journal_mode=DELETE"))
            fail(dest, QStringLiteral("备份 %1 失败：%2").arg(source, dst.error()));
    }
    // Ends the read transaction that held the snapshot, after the destination handle has closed.
    src.exec("COMMIT");
}

QString problem(const QString &file, const QString &requiredTable)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件 %1 不存在").arg(file);
    Handle db(file, SQLITE_OPEN_READONLY);
    if (!db.opened())
        return QStringLiteral("无法打开 %1：%2").arg(file, db.error());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("%1 不是完好的数据库文件：%2").arg(file, db.error());
    QStringList rows;
    int rc;
    // Collects at most five rows of output. Stopping at five leaves rc at SQLITE_ROW, which is
    // accepted. A whole database gives exactly one row, "ok". Anything else is joined into the
    // message, for example two faults become "a；b".
    while ((rc = sqlite3_step(st)) == SQLITE_ROW && rows.size() < 5)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return QStringLiteral("%1 不是完好的数据库文件：%2").arg(file, db.error());
    if (rows != QStringList{QStringLiteral("ok")})
        return QStringLiteral("%1 已损坏：%2").arg(file, rows.join(QStringLiteral("；")));
    if (!requiredTable.isEmpty()) {
        // The table name is bound as a parameter and compared case-insensitively, with upper() on
        // both sides.
        const QByteArray sql = "SELECT 1 FROM sqlite_schema WHERE type='table' AND upper(name)=upper(?)";
        sqlite3_prepare_v2(db.get(), sql.constData(), -1, &st, nullptr);
        const QByteArray name = requiredTable.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (!found)
            return QStringLiteral("%1 不是本系统的数据库文件").arg(file);
    }
    return {};
}

bool takeAlone(const QString &file, QString *why)
{
    // A file that does not exist counts as free.
    if (!QFileInfo(file).isFile())
        return true; // nothing there to hold open
    Handle db(file, SQLITE_OPEN_READWRITE);
    if (!db.opened()) {
        *why = db.error();
        return false;
    }
    // The busy wait is kept to 500 ms so a held file is reported quickly.
    sqlite3_busy_timeout(db.get(), 500);
    sqlite3_stmt *st = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (mode != QLatin1String("delete")) {
        *why = db.error();
        return false;
    }
    return true;
}

} // namespace SqliteCopy
