/*
 * Serves one kind of bill for one logged-in user. A bill is stored as a header table and a line
 * table, keyed by BILLNO, with lines numbered by SNO. Each write runs inside RunInTransaction and
 * appends a Journal entry; stored() reads the values before an update so the entry can show old
 * and new values. modify, remove and finish run their check once outside the transaction for a
 * quick refusal, then again inside it. A failed inner check leaves through a thrown Refused, so
 * the caller gets an Outcome rather than an error. prepareLine, which here accepts every line
 * unchanged, runs on each line before it is inserted or updated.
 */
#include "BillDocumentStore.h"

#include "BillNumbers.h"
#include "DbError.h"
#include "Dialect.h"
#include "RowWriter.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

namespace {

// Leaves a transaction with a refusal instead of an error.
struct Refused {
    // Thrown inside a transaction body and caught around RunInTransaction, carrying the refusal
    // out as a value.
    Outcome outcome;
};

} // namespace

BillDocumentStore::BillDocumentStore(const LoginContext &context, const QSqlDatabase &db, const QString &stem)
    : m_ctx(context), m_db(db), m_stem(stem)
{
}

BillDocumentStore::Head BillDocumentStore::head(const QString &billNo) const
{
    Head h;
    // Bills that no month-end close stamps (intake counts) have no MONDATE column.
    const Schema::Table *table = Schema::find(headerTable());
    // For a bill without the column, a literal NULL is selected instead, so MONDATE stays at index
    // 3 and the reading code below is the same either way.
    const bool stamped = table && table->columnNames().contains(QStringLiteral("MONDATE"));
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("SELECT BILLDATE, BILLSTATE, DSPT, %2 FROM %1 WHERE BILLNO = :BILLNO")
                                .arg(headerTable(), stamped ? QStringLiteral("MONDATE") : QStringLiteral("NULL")),
                            {{QStringLiteral("BILLNO"), billNo}});
    // With no matching row, exists stays false and the other fields keep their defaults.
    if (!q.next())
        return h;
    h.exists = true;
    h.billDate = Dialect::readDate(q.value(0));
    h.state = q.value(1).toInt();
    h.dspt = q.value(2).toString();
    // A null MONDATE becomes an invalid QVariant.
    h.monDate = q.value(3).isNull() ? QVariant() : q.value(3);
    return h;
}

int BillDocumentStore::lineCount(const QString &billNo) const
{
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLNO = :BILLNO").arg(lineTable()),
                       {{QStringLiteral("BILLNO"), billNo}})
        .toInt();
}

void BillDocumentStore::journal(const QString &billNo, JournalAction action, const QString &detail) const
{
    Journal::append(m_db, m_ctx, m_stem, billNo, action, detail);
}

QVariantMap BillDocumentStore::stored(const QString &table, const QVariantMap &key, const QStringList &columns) const
{
    QVariantMap out;
    if (columns.isEmpty())
        return out;
    const Schema::Table &t = RowWriter::table(table);
    QStringList where;
    QVariantMap binds;
    // Key column names go straight into the SQL text, so each one is checked against the schema
    // and an unknown one throws. Bind names get a K_ prefix.
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        if (!t.columnNames().contains(it.key()))
            throw DbError(QStringLiteral("%1 没有列 %2").arg(t.name, it.key()));
        where << QStringLiteral("%1 = :K_%1").arg(it.key());
        binds.insert(QStringLiteral("K_") + it.key(), it.value());
    }
    QStringList known;
    // Requested columns the table lacks are dropped without error. Asking for BILLSTATE and FOO on
    // a table without FOO reads only BILLSTATE. With no known columns, or no matching row, the map
    // comes back empty.
    for (const QString &c : columns)
        if (t.columnNames().contains(c))
            known << c;
    if (known.isEmpty())
        return out;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(known.join(QStringLiteral(", ")), t.name, where.join(QStringLiteral(" AND "))),
                            binds);
    if (q.next())
        for (int i = 0; i < known.size(); ++i)
            out.insert(known.at(i), q.value(i));
    return out;
}

int BillDocumentStore::daysBeforeToday(const QDateTime &date) const
{
    if (!date.isValid())
        return 0;
    // Counts calendar days up to the server's date: a bill dated yesterday gives 1. An invalid
    // date gives 0 and so passes the 30-day checks. A future date gives a negative number.
    return int(date.date().daysTo(m_ctx.ServerNow().date()));
}

Outcome BillDocumentStore::checkModify(const QString &billNo) const
{
    const Head h = head(billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (daysBeforeToday(h.billDate) > 30)
        return Outcome::refused(QStringLiteral("30天前的单据不允许修改，只能冲单。"));
    // A state of 10 or below, which includes the 10 that finish stores and the 0 that modify
    // stores, needs role C to modify.
    if (h.state <= 10 && !m_ctx.StaffHasRole(QStringLiteral("C")))
        return Outcome::refused(QStringLiteral("你没有权限修改已确认的单据！"));
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::checkDelete(const QString &billNo) const
{
    const Head h = head(billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (daysBeforeToday(h.billDate) > 30)
        return Outcome::refused(QStringLiteral("30天前的单据不允许删除，只能冲单。"));
    // A state above 9, such as the 10 that finish stores, cannot be deleted. The 0 that modify
    // stores can.
    if (h.state > 9)
        return Outcome::refused(QStringLiteral("该单据已确认，不能删除！"));
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::checkFinish(const QString &billNo, const QVariantMap &headerChanges) const
{
    // Uses the new BILLDATE when the changes carry one, otherwise the stored date, so moving a
    // bill's date back more than 30 days is also caught.
    const QDateTime date = headerChanges.contains(QStringLiteral("BILLDATE"))
                               ? Dialect::readDate(headerChanges.value(QStringLiteral("BILLDATE")))
                               : head(billNo).billDate;
    if (daysBeforeToday(date) > 30)
        return Outcome::refused(QStringLiteral("为了不影响以往的报表和统计数据，不能录入30天前的单据。"),
                                QStringLiteral("dtpBillDate"));
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::modify(const QString &billNo)
{
    Outcome out = checkModify(billNo);
    if (!out.ok)
        return out;
    try {
        RunInTransaction(m_db, [&] {
            // Checked again inside: another workstation may have moved the bill on.
            out = checkModify(billNo);
            if (!out.ok)
                throw Refused{out};
            // Read inside the transaction for the journal text, for example "BILLSTATE: 10→0".
            const int was = head(billNo).state;
            RowWriter::update(m_db, headerTable(), {{QStringLiteral("BILLNO"), billNo}}, {{QStringLiteral("BILLSTATE"), 0}});
            journal(billNo, JournalAction::Modified, QStringLiteral("BILLSTATE: %1→0").arg(was));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::remove(const QString &billNo)
{
    Outcome out = checkDelete(billNo);
    if (!out.ok)
        return out;
    try {
        RunInTransaction(m_db, [&] {
            out = checkDelete(billNo);
            if (!out.ok)
                throw Refused{out};
            // Lines are deleted before the header, and the journal records how many went. The
            // Outcome carries an empty bill number because the bill no longer exists.
            const int lines = RowWriter::remove(m_db, lineTable(), {{QStringLiteral("BILLNO"), billNo}});
            RowWriter::remove(m_db, headerTable(), {{QStringLiteral("BILLNO"), billNo}});
            journal(billNo, JournalAction::Deleted, QStringLiteral("明细 %1 行").arg(lines));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::done(QString());
}

Outcome BillDocumentStore::finish(const QString &billNo, const QVariantMap &headerChanges)
{
    Outcome out = checkFinish(billNo, headerChanges);
    if (!out.ok)
        return out;
    bool stored = false;
    try {
        RunInTransaction(m_db, [&] {
            // Cleared at the start of the body so the flag reflects only the last run of it.
            stored = false;
            out = checkFinish(billNo, headerChanges);
            if (!out.ok)
                throw Refused{out};
            // A bill with no lines is left as it is and reported as unchanged, not refused.
            if (lineCount(billNo) == 0)
                return;
            QVariantMap changes = headerChanges;
            // BILLSTATE 10 is always written, and any BILLNO in the changes is dropped so the key
            // cannot change.
            changes.insert(QStringLiteral("BILLSTATE"), 10);
            changes.remove(QStringLiteral("BILLNO"));
            const QVariantMap before = this->stored(headerTable(), {{QStringLiteral("BILLNO"), billNo}}, changes.keys());
            RowWriter::update(m_db, headerTable(), {{QStringLiteral("BILLNO"), billNo}}, changes);
            journal(billNo, JournalAction::Saved, Journal::changes(before, changes));
            stored = true;
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return stored ? Outcome::done(billNo) : Outcome::unchanged(billNo);
}

void BillDocumentStore::insertHeader(const QVariantMap &values)
{
    RunInTransaction(m_db, [&] {
        RowWriter::insert(m_db, headerTable(), values);
        journal(values.value(QStringLiteral("BILLNO")).toString(), JournalAction::Created, Journal::describe(values));
    });
}

void BillDocumentStore::updateHeader(const QString &billNo, const QVariantMap &changes)
{
    RunInTransaction(m_db, [&] {
        const QVariantMap before = stored(headerTable(), {{QStringLiteral("BILLNO"), billNo}}, changes.keys());
        // A journal entry is written only when a row was updated and Journal::changes reports a
        // difference.
        if (RowWriter::update(m_db, headerTable(), {{QStringLiteral("BILLNO"), billNo}}, changes) > 0)
            if (const QString what = Journal::changes(before, changes); !what.isEmpty())
                journal(billNo, JournalAction::Modified, what);
    });
}

Outcome BillDocumentStore::prepareLine(const QString &billNo, QVariantMap &) const
{
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::checkNewLine(const QString &billNo) const
{
    // Reaching lineLimit is refused as information, not as an error.
    if (lineCount(billNo) >= lineLimit())
        return Outcome::refused(lineLimitText(), {}, mbInformation);
    return Outcome::done(billNo);
}

Outcome BillDocumentStore::insertLine(const QString &billNo, const QVariantMap &values)
{
    QVariantMap line = values;
    Outcome out = prepareLine(billNo, line);
    if (!out.ok)
        return out;
    try {
        RunInTransaction(m_db, [&] {
            out = checkNewLine(billNo);
            if (!out.ok)
                throw Refused{out};
            const int sno = Sql::scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM %1 WHERE BILLNO = :BILLNO")
                                                  .arg(lineTable()),
                                        {{QStringLiteral("BILLNO"), billNo}})
                                .toInt();
            line.insert(QStringLiteral("BILLNO"), billNo);
            line.insert(QStringLiteral("SNO"), sno);
            RowWriter::insert(m_db, lineTable(), line);
            journal(billNo, JournalAction::LineAdded, QStringLiteral("第%1行 %2").arg(sno).arg(Journal::describe(line)));
            out = Outcome::done(billNo);
            out.line = sno;
        }, Retry::OnNumberRace);
    } catch (const Refused &r) {
        return r.outcome;
    }
    return out;
}

Outcome BillDocumentStore::updateLine(const QString &billNo, int sno, const QVariantMap &values)
{
    QVariantMap line = values;
    Outcome out = prepareLine(billNo, line);
    if (!out.ok)
        return out;
    // BILLNO and SNO are stripped so an update cannot move a line to another bill or number. The
    // Outcome is done even when no row matched.
    line.remove(QStringLiteral("BILLNO"));
    line.remove(QStringLiteral("SNO"));
    RunInTransaction(m_db, [&] {
        const QVariantMap key{{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), sno}};
        const QVariantMap before = stored(lineTable(), key, line.keys());
        if (RowWriter::update(m_db, lineTable(), key, line) > 0)
            journal(billNo, JournalAction::LineChanged, QStringLiteral("第%1行 %2").arg(sno).arg(Journal::changes(before, line)));
    });
    out = Outcome::done(billNo);
    out.line = sno;
    return out;
}

Outcome BillDocumentStore::deleteLine(const QString &billNo, int sno)
{
    RunInTransaction(m_db, [&] {
        // Deleting a line that is not there is not an error; the journal is written only when a
        // row went. The remaining lines keep their numbers.
        if (RowWriter::remove(m_db, lineTable(), {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), sno}}) > 0)
            journal(billNo, JournalAction::LineDeleted, QStringLiteral("第%1行").arg(sno));
    });
    Outcome out = Outcome::done(billNo);
    out.line = sno;
    return out;
}

Outcome BillDocumentStore::create(const QVariantMap &header, const QList<QVariantMap> &lines)
{
    QList<QVariantMap> prepared;
    // Every line is prepared, with an empty bill number, before a number is taken, so a refusal
    // returns before anything is written.
    for (QVariantMap l : lines) {
        if (const Outcome r = prepareLine(QString(), l); !r.ok)
            return r;
        prepared << l;
    }
    const QString no = BillNumbers::InsertNumberedBill(m_db, headerTable(), [&](const QString &billNo) {
        QVariantMap h = header;
        h.insert(QStringLiteral("BILLNO"), billNo);
        RowWriter::insert(m_db, headerTable(), h);
        // Lines get SNO 1..n in the order given, and the journal entry records n along with the
        // header's values.
        int sno = 0;
        for (QVariantMap l : prepared) {
            l.insert(QStringLiteral("BILLNO"), billNo);
            l.insert(QStringLiteral("SNO"), ++sno);
            RowWriter::insert(m_db, lineTable(), l);
        }
        journal(billNo, JournalAction::Created, QStringLiteral("明细 %1 行; %2").arg(sno).arg(Journal::describe(h)));
    });
    return Outcome::done(no);
}
