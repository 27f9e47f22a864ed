#pragma once

// Where the document journal stands, so that a benchmark can take back the journal rows
// of a write it recorded: the engine's client then replays the recorded statements under
// the very sequence numbers they carry, which would collide with the rows kept.
#include "Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Bench {

struct JournalMark {
    QSqlDatabase db;
    QVariant seq, hash;
    explicit JournalMark(const QSqlDatabase &d) : db(d)
    {
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SEQ, HASH FROM JOURNALHEAD WHERE ID = 1"));
        if (q.next()) {
            seq = q.value(0);
            hash = q.value(1);
        }
    }
    void rewind() const
    {
        Sql::run(db, QStringLiteral("DELETE FROM JOURNAL WHERE SEQ > :SEQ"), {{QStringLiteral("SEQ"), seq.toInt()}});
        Sql::run(db, QStringLiteral("UPDATE JOURNALHEAD SET SEQ = :SEQ, HASH = :HASH WHERE ID = 1"),
                 {{QStringLiteral("SEQ"), seq.toInt()}, {QStringLiteral("HASH"), hash.toString()}});
    }
};

} // namespace Bench
