#include "Transaction.h"

#include "Connections.h"
#include "DbError.h"
#include "Dialect.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QThread>
#include <QRandomGenerator>

namespace {

void execOrThrow(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError(), sql);
}

// Open transactions by connection: each connection is used by one thread only.
thread_local QHash<QString, int> t_open;

} // namespace

bool Transaction::isOpen(const QSqlDatabase &db)
{
    return t_open.value(db.connectionName()) > 0;
}

Transaction::Transaction(const QSqlDatabase &db, Kind kind) : m_db(db)
{
    if (isOpen(m_db)) {
        m_joined = true;
    } else {
        execOrThrow(m_db, kind == Kind::Write ? Dialect::beginWriteSql(m_db) : QStringLiteral("BEGIN"));
    }
    m_active = true;
    ++t_open[m_db.connectionName()];
}

Transaction::Transaction(const QSqlDatabase &db, const QString &beginSql) : m_db(db)
{
    if (isOpen(m_db))
        m_joined = true;
    else
        execOrThrow(m_db, beginSql);
    m_active = true;
    ++t_open[m_db.connectionName()];
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    if (m_joined) {
        m_active = false;
        --t_open[m_db.connectionName()];
        return;
    }
    if (Dialect::isSqlite(m_db)) {
        // The statement itself, so that a busy file keeps its engine code for the retry.
        try {
            execOrThrow(m_db, QStringLiteral("COMMIT"));
        } catch (...) {
            rollback();
            throw;
        }
    } else if (!m_db.commit()) {
        // The driver's commit, not a COMMIT statement: PostgreSQL answers COMMIT with
        // ROLLBACK, and no error, when the transaction met an error nobody was told of (such
        // as a statement the driver runs on its own); only the driver's commit reports that.
        const QSqlError err = m_db.lastError();
        rollback();
        throw DbError::fromSql(err, QStringLiteral("COMMIT"));
    }
    m_active = false;
    --t_open[m_db.connectionName()];
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    --t_open[m_db.connectionName()];
    if (m_joined)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

void RunInTransaction(const QSqlDatabase &db, const std::function<void()> &body, Retry retry,
                      int attempts)
{
    if (Transaction::isOpen(db)) {
        body();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        try {
            Transaction tx(db);
            body();
            tx.commit();
            return;
        } catch (const DbError &e) {
            const bool lostRace = e.isConcurrencyConflict() || e.isBusy()
                || (retry == Retry::OnNumberRace && e.isUniqueViolation());
            if (!lostRace || attempt >= attempts)
                throw;
            // A lock held past the whole busy timeout is not a race: trying again would
            // keep the operator waiting for many timeouts without a word.
            if (e.isBusy() && waited.elapsed() >= Connections::kSqliteBusyTimeoutMs)
                throw;
            // Back off a little, with jitter, so the racers do not collide again.
            QThread::msleep(QRandomGenerator::global()->bounded(1, 5 + attempt * 5));
        }
    }
}
