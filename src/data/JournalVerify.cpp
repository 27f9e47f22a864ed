#include "Journal.h"

#include "DbError.h"
#include "Dialect.h"
#include "JournalChain.h"
#include "JournalStorage.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <memory>

namespace Journal {

namespace {

using JournalStorage::Field;

QByteArrayView view(const Field &f)
{
    return f.null ? QByteArrayView() : QByteArrayView(f.data, f.size);
}

// A number as the hash covers it: its decimal text, 0 for none.
QByteArrayView number(const Field &f)
{
    return f.null ? QByteArrayView("0") : view(f);
}

// The stored time as the hash covers it: the text as it is when it has the stored form
// (parsing a million dates would cost more than hashing them), else parsed and formatted.
QByteArrayView timeText(const Field &f, QByteArray &scratch)
{
    if (f.null)
        return {};
    if (f.size == 19 && f.data[10] == ' ')
        return view(f);
    scratch = Dialect::dateText(Dialect::readDate(QString::fromUtf8(f.data, f.size))).toUtf8();
    return scratch;
}

// The rows and the head are read in one snapshot: a writer that commits meanwhile must
// not look like rows removed from the end. Inside a caller's transaction that one holds.
std::unique_ptr<Transaction> snapshot(const QSqlDatabase &db)
{
    if (Transaction::isOpen(db))
        return nullptr;
    auto tx = std::make_unique<Transaction>(db, Transaction::Kind::Read);
    if (!Dialect::isSqlite(db)) {
        // PostgreSQL's default gives each statement a snapshot of its own.
        const QString sql = QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw DbError::fromSql(q.lastError(), sql);
    }
    return tx;
}

} // namespace

QString Verification::text() const
{
    if (ok)
        return QStringLiteral("日志验证通过：共 %1 行，链条完整。").arg(rows);
    return QStringLiteral("日志验证失败：第 %1 行%2").arg(brokenSeq).arg(problem);
}

Verification verify(const QSqlDatabase &db, const std::function<void(int)> &progress)
{
    const std::unique_ptr<Transaction> tx = snapshot(db);
    Verification v;
    auto broken = [&v](int seq, const QString &problem) {
        v.ok = false;
        v.brokenSeq = seq;
        v.problem = problem;
    };
    const JournalStorage::Head head = JournalStorage::readHead(db);
    JournalChain::Hasher hasher;
    QByteArray previous, scratch;
    constexpr int kProgressEvery = 50000;
    JournalStorage::walk(db, [&](const Field *f) {
        const int expected = v.rows + 1;
        int seq = 0;
        const QByteArrayView seqText = number(f[0]);
        if (std::from_chars(seqText.data(), seqText.data() + seqText.size(), seq).ec != std::errc() || seq != expected) {
            broken(seq > expected ? seq : expected, QStringLiteral("之前缺少第 %1 行：有行被删除。").arg(expected));
            return false;
        }
        const JournalChain::Fields fields{seqText, timeText(f[1], scratch), number(f[2]), view(f[3]), view(f[4]),
                                          view(f[5]), view(f[6]), view(f[7]), view(f[8])};
        const QByteArrayView stored = view(f[9]);
        if (hasher.hash(fields, previous) != stored) {
            broken(seq, QStringLiteral("的内容与校验值不符：该行在系统之外被改动或插入。"));
            return false;
        }
        previous.resize(stored.size());
        std::copy(stored.begin(), stored.end(), previous.begin());
        ++v.rows;
        if (progress && v.rows % kProgressEvery == 0)
            progress(v.rows);
        return true;
    });
    if (tx)
        tx->commit();
    if (!v.ok)
        return v;
    if (progress)
        progress(v.rows);
    const int last = head.seq;
    if (last > v.rows)
        broken(v.rows + 1, QStringLiteral("及以后的行缺失：日志末尾有行被删除。"));
    else if (last < v.rows)
        broken(last + 1, QStringLiteral("不是由系统写入：日志末尾之后多出了行。"));
    else if ((last > 0 ? head.hash : QByteArray()) != previous)
        broken(last, QStringLiteral("与记录的链尾不符。"));
    return v;
}

} // namespace Journal
