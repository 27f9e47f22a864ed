#pragma once

#include <QSqlDatabase>
#include <functional>

// One explicit transaction on a connection: begun on construction, rolled back on
// destruction unless commit() succeeded. Writers begin with the engine's write form
// (BEGIN IMMEDIATE on SQLite) so two workstations never deadlock on lock upgrade.
// One begun while another is open on the same connection (a store step called inside a
// larger step) joins it: the outer one commits or rolls back the whole.
class Transaction
{
public:
    enum class Kind { Write, Read };

    explicit Transaction(const QSqlDatabase &db, Kind kind = Kind::Write);
    // Begun with the caller's own statement (a read that also sets its isolation level in
    // the same round trip); joins an open one as above, where the statement is not sent.
    Transaction(const QSqlDatabase &db, const QString &beginSql);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();   // throws DbError; the transaction is rolled back when it fails
    void rollback(); // never throws
    bool isActive() const { return m_active; }
    // Whether a transaction of this helper is open on the connection.
    static bool isOpen(const QSqlDatabase &db);

private:
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_joined = false;
};

enum class Retry {
    OnConflict,      // serialization failures, deadlocks, SQLite busy
    OnNumberRace,    // also unique violations: the body computes its number as max + 1
};

// Runs body inside a write transaction and commits. When the engine reports a lost
// race (see Retry) the whole body runs again in a fresh transaction, so a number it
// computes is computed anew. Any other failure rolls back and propagates as DbError.
// Inside an open transaction on the same connection the body simply runs as part of it
// (the outer step retries the whole).
void RunInTransaction(const QSqlDatabase &db, const std::function<void()> &body,
                      Retry retry = Retry::OnConflict, int attempts = 20);
