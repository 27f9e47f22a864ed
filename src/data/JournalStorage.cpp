#include "JournalStorage.h"

#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"
#include "SqliteStatement.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <memory>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace JournalStorage {

namespace {

const QString kColumns = QStringLiteral("SEQ, LOGTIME, STFID, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL, HASH");
constexpr int kColumnCount = 10;
// Rows per statement: PostgreSQL takes at most 65 535 parameters in one.
constexpr int kRowsPerStatement = 1000;

QByteArray decimal(int n)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return QByteArray(digits, end - digits);
}

// The head row with the engine's current time beside it, so a row stamped with the
// server's time costs no statement of its own.
QString headSql(const QSqlDatabase &db, bool lock)
{
    return QStringLiteral("SELECT SEQ, HASH, %1 FROM JOURNALHEAD WHERE ID = 1%2")
        .arg(Dialect::dateTimeTextExpr(db, Dialect::nowExpr(db)), lock ? Dialect::lockReadSuffix(db) : QString());
}

// A file from before the journal's head row was seeded: the chain starts here.
Head seedHead(const QSqlDatabase &db)
{
    Sql::run(db, QStringLiteral("INSERT INTO JOURNALHEAD (ID, SEQ, HASH) VALUES (1, 0, '')"));
    Head h;
    h.now = Sql::scalar(db, QStringLiteral("SELECT %1").arg(Dialect::dateTimeTextExpr(db, Dialect::nowExpr(db)))).toString().toUtf8();
    return h;
}

// ---- PostgreSQL: one round trip per statement (no named statement to prepare and free)

// Type oids of the parameters (from the server's catalogue, fixed since long ago).
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kTimestamp = 1114;

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs one statement with text parameters; throws DbError with the server's code, so a
// lost race is retried like any other.
PgResult pgExec(const QSqlDatabase &db, const QString &sql, const std::vector<Oid> &types,
                const std::vector<const char *> &values, ExecStatusType expected)
{
    PGconn *conn = PgCopy::connection(db);
    // A query the Qt driver still reads row by row is ended first, as the driver itself
    // does before it sends a statement.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult *pending = PQgetResult(conn))
            PQclear(pending);
    const QByteArray utf8 = sql.toUtf8();
    PgResult res(PQexecParams(conn, utf8.constData(), int(values.size()), types.data(), values.data(), nullptr,
                              nullptr, 0),
                 &PQclear);
    if (PQresultStatus(res.get()) != expected) {
        const char *state = res.get() ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
        const char *text = res.get() ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn);
        throw DbError(QString::fromUtf8(text).trimmed(), QString::fromLatin1(state ? state : ""), sql);
    }
    return res;
}

Head pgHead(const QSqlDatabase &db, bool lock)
{
    const PgResult res = pgExec(db, headSql(db, lock), {}, {}, PGRES_TUPLES_OK);
    if (PQntuples(res.get()) == 0)
        return lock ? seedHead(db) : Head{};
    Head h;
    h.seq = std::atoi(PQgetvalue(res.get(), 0, 0));
    h.hash = QByteArray(PQgetvalue(res.get(), 0, 1), PQgetlength(res.get(), 0, 1));
    h.now = QByteArray(PQgetvalue(res.get(), 0, 2), PQgetlength(res.get(), 0, 2));
    return h;
}

// The rows and the head's move in one statement.
void pgAppend(const QSqlDatabase &db, const StoredRow *rows, int n)
{
    QStringList marks;
    std::vector<Oid> types{kInt4, kText};
    std::vector<const char *> values;
    std::vector<QByteArray> numbers; // keeps the decimal texts alive until the statement ran
    numbers.reserve(size_t(2 * n + 1));
    const StoredRow &last = rows[n - 1];
    numbers.push_back(decimal(last.seq));
    values = {numbers.back().constData(), last.hash.constData()};
    int p = 3;
    for (int i = 0; i < n; ++i) {
        const StoredRow &r = rows[i];
        marks << QStringLiteral("($%1, $%2, $%3, $%4, $%5, $%6, $%7, $%8, $%9, $%10)")
                     .arg(p).arg(p + 1).arg(p + 2).arg(p + 3).arg(p + 4).arg(p + 5).arg(p + 6).arg(p + 7).arg(p + 8).arg(p + 9);
        p += kColumnCount;
        numbers.push_back(decimal(r.seq));
        const char *seq = numbers.back().constData();
        numbers.push_back(decimal(r.stfId));
        const char *stf = numbers.back().constData();
        for (Oid t : {kInt4, kTimestamp, kInt4, kText, kText, kText, kText, kText, kText, kText})
            types.push_back(t);
        for (const char *v : {seq, r.time.isEmpty() ? nullptr : r.time.constData(), stf, r.stfName.constData(),
                              r.workstation.constData(), r.kind.constData(), r.billNo.constData(), r.action.constData(),
                              r.detail.constData(), r.hash.constData()})
            values.push_back(v);
    }
    pgExec(db,
           QStringLiteral("WITH MOVED AS (UPDATE JOURNALHEAD SET SEQ = $1, HASH = $2 WHERE ID = 1) INSERT INTO JOURNAL (%1) VALUES %2")
               .arg(kColumns, marks.join(QStringLiteral(", "))),
           types, values, PGRES_COMMAND_OK);
}

// ---- SQLite: in-process, so the cost is the statement's preparation and its values

void step(const SqliteStatement &st)
{
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        throw st.error();
}

void bindText(const SqliteStatement &st, int at, const QByteArray &text)
{
    sqlite3_bind_text(st.get(), at, text.constData(), int(text.size()), SQLITE_STATIC);
}

Head liteHead(const QSqlDatabase &db, bool seedWhenMissing)
{
    const SqliteStatement st(sqliteHandle(db), headSql(db, false));
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE)
        return seedWhenMissing ? seedHead(db) : Head{};
    if (rc != SQLITE_ROW)
        throw st.error();
    auto text = [&](int i) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i)), sqlite3_column_bytes(st.get(), i));
    };
    Head h;
    h.seq = sqlite3_column_int(st.get(), 0);
    h.hash = text(1);
    h.now = text(2);
    return h;
}

void liteAppend(const QSqlDatabase &db, const QList<StoredRow> &rows)
{
    sqlite3 *h = sqliteHandle(db);
    const SqliteStatement insert(h, QStringLiteral("INSERT INTO JOURNAL (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kColumns));
    for (const StoredRow &r : rows) {
        sqlite3_reset(insert.get());
        sqlite3_bind_int(insert.get(), 1, r.seq);
        if (r.time.isEmpty())
            sqlite3_bind_null(insert.get(), 2);
        else
            bindText(insert, 2, r.time);
        sqlite3_bind_int(insert.get(), 3, r.stfId);
        int at = 4;
        for (const QByteArray *t : {&r.stfName, &r.workstation, &r.kind, &r.billNo, &r.action, &r.detail, &r.hash})
            bindText(insert, at++, *t);
        step(insert);
    }
    const SqliteStatement head(h, QStringLiteral("UPDATE JOURNALHEAD SET SEQ = ?, HASH = ? WHERE ID = 1"));
    sqlite3_bind_int(head.get(), 1, rows.last().seq);
    bindText(head, 2, rows.last().hash);
    step(head);
}

QString walkSql(const QSqlDatabase &db)
{
    return QStringLiteral("SELECT SEQ, %1, STFID, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL, HASH FROM JOURNAL ORDER BY SEQ")
        .arg(Dialect::dateTimeTextExpr(db, QStringLiteral("LOGTIME")));
}

// Ends a walk from inside the copy's row callback.
struct Stop {};

} // namespace

QStringList billLines(const QSqlDatabase &local, const QString &lineTable, const QString &billNo)
{
    // The local file's own client: a save lists every line, and the Qt layer's value
    // objects were most of what that cost.
    const SqliteStatement st(sqliteHandle(local), QStringLiteral("SELECT * FROM %1 WHERE BILLNO = ? ORDER BY SNO").arg(lineTable));
    const QByteArray no = billNo.toUtf8();
    bindText(st, 1, no);
    // The columns by name, as Journal::describe orders them, without the bill's number.
    std::vector<std::pair<QByteArray, int>> columns;
    int snoColumn = -1;
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
        const QByteArray name = QByteArray(sqlite3_column_name(st.get(), i)).toUpper();
        if (name == "SNO")
            snoColumn = i;
        else if (name != "BILLNO")
            columns.emplace_back(name, i);
    }
    std::sort(columns.begin(), columns.end());
    QStringList lines;
    QByteArray text; // reused: a line's values are appended in place
    text.reserve(512);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        text.resize(0);
        for (const auto &[name, i] : columns) {
            char digits[32];
            QByteArrayView value;
            switch (sqlite3_column_type(st.get(), i)) {
            case SQLITE_NULL:
                continue;
            case SQLITE_FLOAT: {
                // As describe() shows a double (12 significant digits); the shortest form
                // is the same text for a quantity or price and much cheaper to make.
                const double d = sqlite3_column_double(st.get(), i);
                auto end = std::to_chars(digits, digits + sizeof digits, d).ptr;
                if (end - digits > 13)
                    end = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 12).ptr;
                value = QByteArrayView(digits, end - digits);
                break;
            }
            default:
                value = QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i)),
                                       sqlite3_column_bytes(st.get(), i))
                            .trimmed();
            }
            if (value.isEmpty())
                continue;
            if (!text.isEmpty())
                text.append(", ");
            text.append(name).append('=').append(value);
        }
        lines << QStringLiteral("第%1行 ").arg(sqlite3_column_int(st.get(), snoColumn)) + QString::fromUtf8(text);
    }
    if (rc != SQLITE_DONE)
        throw st.error();
    return lines;
}

QList<StoredRow> sinceUpload(const QSqlDatabase &local, const QByteArray &kind, const QByteArray &billNo,
                             const QByteArray &uploaded)
{
    // A bill's rows are few: the ones after its last upload are picked here, which
    // spares the engine a subquery to compile at every upload.
    const SqliteStatement st(sqliteHandle(local),
                             QStringLiteral("SELECT %1 FROM JOURNAL WHERE DOCKIND = ? AND BILLNO = ? ORDER BY SEQ").arg(kColumns));
    bindText(st, 1, kind);
    bindText(st, 2, billNo);
    QList<StoredRow> rows;
    auto text = [&](int i) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i)), sqlite3_column_bytes(st.get(), i));
    };
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        StoredRow r;
        r.seq = sqlite3_column_int(st.get(), 0);
        r.time = text(1);
        r.stfId = sqlite3_column_int(st.get(), 2);
        r.stfName = text(3);
        r.workstation = text(4);
        r.kind = text(5);
        r.billNo = text(6);
        r.action = text(7);
        r.detail = text(8);
        r.hash = text(9);
        if (r.action == uploaded)
            rows.clear();
        else
            rows << r;
    }
    if (rc != SQLITE_DONE)
        throw st.error();
    return rows;
}

const QString &columns()
{
    return kColumns;
}

Head lockHead(const QSqlDatabase &db)
{
    return Dialect::isSqlite(db) ? liteHead(db, true) : pgHead(db, true);
}

Head readHead(const QSqlDatabase &db)
{
    return Dialect::isSqlite(db) ? liteHead(db, false) : pgHead(db, false);
}

void append(const QSqlDatabase &db, const QList<StoredRow> &rows)
{
    if (rows.isEmpty())
        return;
    if (Dialect::isSqlite(db)) {
        liteAppend(db, rows);
        return;
    }
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement)
        pgAppend(db, rows.constData() + from, int(std::min<qsizetype>(kRowsPerStatement, rows.size() - from)));
}

void walk(const QSqlDatabase &db, const std::function<bool(const Field *)> &row)
{
    const QString sql = walkSql(db);
    if (Dialect::isSqlite(db)) {
        const SqliteStatement st(sqliteHandle(db), sql);
        Field fields[kWalkedFields];
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            for (int i = 0; i < kWalkedFields; ++i) {
                Field &f = fields[i];
                f.null = sqlite3_column_type(st.get(), i) == SQLITE_NULL;
                f.data = f.null ? nullptr : reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i));
                f.size = f.null ? 0 : sqlite3_column_bytes(st.get(), i);
            }
            if (!row(fields))
                return;
        }
        if (rc != SQLITE_DONE)
            throw st.error();
        return;
    }
    // COPY streams the rows in their text form: no page boundaries, no value objects.
    try {
        PgCopy::read(db, sql, [&](const QList<Field> &fields) {
            if (fields.size() != kWalkedFields)
                throw DbError(QStringLiteral("读取日志时列数不符"));
            if (!row(fields.constData()))
                throw Stop{};
        });
    } catch (const Stop &) {
    }
}

} // namespace JournalStorage
