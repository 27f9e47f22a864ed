#include "dmReport.h"

#include "Connections.h"
#include "DbError.h"
#include "Dialect.h"

#include <QApplication>
#include <QAtomicInt>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The same database on a connection of the calling thread (a connection serves only
// the thread that opened it).
QSqlDatabase openWorkerConnection(const QSqlDatabase &db, const QString &name)
{
    if (Dialect::isSqlite(db))
        return Connections::openSqlite(db.databaseName(), name, true);
    QSqlDatabase c = QSqlDatabase::cloneDatabase(db.connectionName(), name);
    if (!c.open())
        throw DbError::fromSql(c.lastError(), QStringLiteral("connect"));
    Connections::applyServerSession(c, Connections::Session::Reports);
    return c;
}

// A report builds its rows (tens of MB for a month of sales lines) and frees them when the
// next run replaces them. glibc hands freed memory above 128 kB back to the system at once
// and maps every block over 128 kB afresh, so each run faulted in every page again: half
// the client's time on a 30 000-row stock report. Freed memory is kept for the next run
// (the setting is the process's: the program's other long lists keep theirs too).
void keepFreedMemoryForReports()
{
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

} // namespace

// Which database a connection reaches, to know when the worker's own one will do.
static QString databaseKey(const QSqlDatabase &db)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(db.driverName(), db.databaseName(), db.hostName()).arg(db.port()).arg(db.userName());
}

TdmReport::TdmReport(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmReport"));
}

TdmReport::~TdmReport()
{
    if (!m_thread)
        return;
    const QString name = m_connection.connectionName();
    QMetaObject::invokeMethod(m_inThread, [this, name] {
        m_connection = QSqlDatabase();
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
        delete m_inThread;
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

ReportRows TdmReport::Run(const ReportEntry &entry, const ReportRequest &request, QWidget *owner)
{
    m_progressShown = false;
    if (!m_thread) {
        keepFreedMemoryForReports();
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("report worker"));
        m_inThread = new QObject;
        m_inThread->moveToThread(m_thread);
        m_thread->start();
    }
    ReportRows rows;
    std::exception_ptr failure;
    QEventLoop loop;
    const QString key = databaseKey(request.db);
    QMetaObject::invokeMethod(m_inThread, [&] {
        try {
            if (!m_connection.isOpen() || m_connectionOf != key) {
                const QString old = m_connection.connectionName();
                m_connection = QSqlDatabase();
                if (!old.isEmpty())
                    QSqlDatabase::removeDatabase(old);
                m_connectionOf.clear();
                m_connection = openWorkerConnection(
                    request.db, QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
                m_connectionOf = key;
            }
            ReportRequest own = request;
            own.db = m_connection;
            rows = entry.compute(own);
        } catch (...) {
            failure = std::current_exception();
            // A connection that failed may be broken: the next run opens a new one.
            const QString old = m_connection.connectionName();
            m_connection = QSqlDatabase();
            if (!old.isEmpty())
                QSqlDatabase::removeDatabase(old);
            m_connectionOf.clear();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }, Qt::QueuedConnection);

    QProgressDialog *progress = nullptr;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, &loop, [&] {
        progress = new QProgressDialog(QStringLiteral("正在统计“%1”，请稍候……").arg(entry.caption), QString(), 0, 0, owner);
        progress->setObjectName(QStringLiteral("pgbReport"));
        progress->setWindowTitle(QStringLiteral("报表查询"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->show();
        m_progressShown = true;
    });
    const bool wasEnabled = owner && owner->isEnabled();
    if (owner)
        owner->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    later.start(progressDelayMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    later.stop();
    delete progress;
    QApplication::restoreOverrideCursor();
    if (owner)
        owner->setEnabled(wasEnabled);

    if (failure)
        std::rethrow_exception(failure);
    if (entry.caption == QStringLiteral("库存产品进出存流水帐"))
        qryProdStkDtl = rows;
    return rows;
}
