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
    return c;
}

} // namespace

TdmReport::TdmReport(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmReport"));
}

ReportRows TdmReport::Run(const ReportEntry &entry, const ReportRequest &request, QWidget *owner)
{
    m_progressShown = false;
    ReportRows rows;
    std::exception_ptr failure;
    const QString name = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QThread *worker = QThread::create([&] {
        try {
            {
                ReportRequest own = request;
                own.db = openWorkerConnection(request.db, name);
                rows = entry.compute(own);
                own.db.close();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QSqlDatabase::removeDatabase(name);
    });

    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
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
    worker->start();
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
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
