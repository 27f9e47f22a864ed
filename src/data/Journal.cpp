#include "Journal.h"

#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"

#include <QSqlQuery>
#include <atomic>
#include <sodium.h>

namespace Journal {

namespace {

struct ActionText {
    JournalAction action;
    const char *code;
    const char *name;
};

const ActionText kActions[] = {
    {JournalAction::Created, "created", "新建"},
    {JournalAction::Saved, "saved", "完成"},
    {JournalAction::Modified, "modified", "修改"},
    {JournalAction::Deleted, "deleted", "删除"},
    {JournalAction::Voided, "voided", "作废"},
    {JournalAction::Confirmed, "confirmed", "确认"},
    {JournalAction::Undone, "undone", "取消确认"},
    {JournalAction::EnteredIntoAccounts, "accounted", "入账"},
    {JournalAction::AccountCancelled, "unaccounted", "取消入账"},
    {JournalAction::AmountCorrected, "amount", "更正实收金额"},
    {JournalAction::MonthClosed, "monthclosed", "月结"},
    {JournalAction::MonthReopened, "monthreopened", "反月结"},
    {JournalAction::StocktakeConfirmed, "stockconfirmed", "盘点确认"},
    {JournalAction::StocktakeWithdrawn, "stockwithdrawn", "盘点撤销"},
    {JournalAction::Uploaded, "uploaded", "从本地上传"},
    {JournalAction::LineAdded, "lineadded", "增加明细"},
    {JournalAction::LineChanged, "linechanged", "修改明细"},
    {JournalAction::LineDeleted, "linedeleted", "删除明细"},
};

const std::pair<const char *, const char *> kKinds[] = {
    {"BILLSELL", "销售单"},       {"BILLORDER", "订货单"},     {"BILLPRODOUT", "出库及调整单"},
    {"TBILLIN", "入仓单"},        {"TBILLBAL", "盘点单"},      {"BILLPRODIN", "成品入库单"},
    {"BILLPRODCLS", "分级单"},    {"BILLSTRIN", "材料入库单"}, {"BILLSTROUT", "材料出库单"},
    {"BILLPAY", "收款单"},        {"TBILLPAYOUT", "付款单"},   {"MONTHEND", "月结"},
};

// Widths of the text columns: a longer text is cut here, before it is hashed, so the
// hash covers what the database keeps.
constexpr int kNameWidth = 20;
constexpr int kWorkstationWidth = 64;
constexpr int kKindWidth = 20;
constexpr int kBillNoWidth = 20;
constexpr int kActionWidth = 20;
constexpr int kDetailWidth = 2000;

QString fit(const QString &text, int width)
{
    return Sql::bindable(text).toString().left(width);
}

std::atomic<int> g_paused{0};

bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

void field(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Length-prefixed, so no two different rows serialise alike whatever their text holds.
    out += QByteArray::number(utf8.size());
    out += ':';
    out += utf8;
}

const QString kColumns = QStringLiteral("SEQ, LOGTIME, STFID, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL, HASH");

// The chain's check leaves the time unparsed: it hashes the stored text, and a million
// date parses would be most of its cost.
Row readRow(const QSqlQuery &q, bool parseTime = true)
{
    Row r;
    r.seq = q.value(0).toInt();
    if (parseTime)
        r.time = Dialect::readDate(q.value(1));
    r.stfId = q.value(2).toInt();
    r.stfName = q.value(3).toString();
    r.workstation = q.value(4).toString();
    r.kind = q.value(5).toString();
    r.billNo = q.value(6).toString();
    r.action = q.value(7).toString();
    r.detail = q.value(8).toString();
    r.hash = q.value(9).toString();
    return r;
}

QString shown(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return Dialect::dateText(v.toDateTime());
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString().trimmed();
}

} // namespace

QString actionCode(JournalAction action)
{
    for (const ActionText &a : kActions)
        if (a.action == action)
            return QString::fromLatin1(a.code);
    return {};
}

QString actionName(JournalAction action)
{
    for (const ActionText &a : kActions)
        if (a.action == action)
            return QString::fromUtf8(a.name);
    return {};
}

std::optional<JournalAction> actionFromCode(const QString &code)
{
    for (const ActionText &a : kActions)
        if (code == QLatin1String(a.code))
            return a.action;
    return std::nullopt;
}

QString actionNameOf(const QString &code)
{
    const auto a = actionFromCode(code);
    return a ? actionName(*a) : code;
}

QList<JournalAction> allActions()
{
    QList<JournalAction> all;
    for (const ActionText &a : kActions)
        all << a.action;
    return all;
}

QString kindName(const QString &kind)
{
    for (const auto &k : kKinds)
        if (kind == QLatin1String(k.first))
            return QString::fromUtf8(k.second);
    return kind;
}

QStringList knownKinds()
{
    QStringList all;
    for (const auto &k : kKinds)
        all << QString::fromLatin1(k.first);
    return all;
}

namespace {

// The hash with the time as its text: the verification takes the stored text as it is
// (parsing a million dates would cost more than hashing them).
QString hashWithTime(const Row &row, const QString &timeText, const QString &previousHash)
{
    if (!sodiumReady())
        throw DbError(QStringLiteral("无法初始化加密库 libsodium"));
    QByteArray data;
    data.reserve(256);
    field(data, QString::number(row.seq));
    field(data, timeText);
    field(data, QString::number(row.stfId));
    field(data, row.stfName);
    field(data, row.workstation);
    field(data, row.kind);
    field(data, row.billNo);
    field(data, row.action);
    field(data, row.detail);
    field(data, previousHash);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

// The stored time as the hash covers it: SQLite's text when it is already in the
// canonical form, else the engine's value formatted.
QString storedTimeText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() == 19 && s.at(10) == u' ')
            return s;
    }
    return Dialect::dateText(Dialect::readDate(v));
}

} // namespace

QString rowHash(const Row &row, const QString &previousHash)
{
    return hashWithTime(row, Dialect::dateText(row.time), previousHash);
}

PausedForBenchmark::PausedForBenchmark()
{
    ++g_paused;
}

PausedForBenchmark::~PausedForBenchmark()
{
    --g_paused;
}

namespace {

struct Head {
    int seq = 0;
    QString hash;
};

// Locks the head row until the caller's transaction ends (SQLite's write transaction
// already holds the whole file) and reads it.
Head lockHead(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SEQ, HASH FROM JOURNALHEAD WHERE ID = 1") + Dialect::lockReadSuffix(db));
    Head h;
    if (q.next()) {
        h.seq = q.value(0).toInt();
        h.hash = q.value(1).toString();
    } else {
        // A file from before the journal's head row was seeded: start the chain here.
        Sql::run(db, QStringLiteral("INSERT INTO JOURNALHEAD (ID, SEQ, HASH) VALUES (1, 0, '')"));
    }
    return h;
}

// Numbers, fits, hashes and inserts one row after the head; the head moves on.
void write(const QSqlDatabase &db, Row row, Head &head)
{
    row.seq = head.seq + 1;
    row.time = row.time.addMSecs(-row.time.time().msec());
    row.stfName = fit(row.stfName, kNameWidth);
    row.workstation = fit(row.workstation, kWorkstationWidth);
    row.kind = fit(row.kind, kKindWidth);
    row.billNo = fit(row.billNo.trimmed(), kBillNoWidth);
    row.action = fit(row.action, kActionWidth);
    row.detail = fit(row.detail, kDetailWidth);
    row.hash = rowHash(row, head.hash);
    Sql::run(db,
             QStringLiteral("INSERT INTO JOURNAL (%1) VALUES (:SEQ, :LOGTIME, :STFID, :STFNAME, :WS, :KIND, :BILLNO, "
                            ":ACTION, :DETAIL, :HASH)")
                 .arg(kColumns),
             {{QStringLiteral("SEQ"), row.seq},
              {QStringLiteral("LOGTIME"), Dialect::bindDate(row.time)},
              {QStringLiteral("STFID"), row.stfId},
              {QStringLiteral("STFNAME"), row.stfName},
              {QStringLiteral("WS"), row.workstation},
              {QStringLiteral("KIND"), row.kind},
              {QStringLiteral("BILLNO"), row.billNo},
              {QStringLiteral("ACTION"), row.action},
              {QStringLiteral("DETAIL"), row.detail},
              {QStringLiteral("HASH"), row.hash}});
    head.seq = row.seq;
    head.hash = row.hash;
}

void storeHead(const QSqlDatabase &db, const Head &head)
{
    Sql::run(db, QStringLiteral("UPDATE JOURNALHEAD SET SEQ = :SEQ, HASH = :HASH WHERE ID = 1"),
             {{QStringLiteral("SEQ"), head.seq}, {QStringLiteral("HASH"), head.hash}});
}

// Appends rows in order under one lock of the head; the last row's number.
int appendAll(const QSqlDatabase &db, const QList<Row> &rows)
{
    if (g_paused > 0 || rows.isEmpty())
        return 0;
    Head head = lockHead(db);
    for (const Row &r : rows)
        write(db, r, head);
    storeHead(db, head);
    return head.seq;
}

} // namespace

int appendRecorded(const QSqlDatabase &db, Row row)
{
    return appendAll(db, {row});
}

int append(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
           JournalAction action, const QString &detail)
{
    Row row;
    // The local file has no server to ask: its rows carry the workstation's time.
    row.time = ctx.LocalMode || db.connectionName() == ctx.local.connectionName() ? ctx.ClientNow() : ctx.ServerNow();
    row.stfId = ctx.Operator.StfID;
    row.stfName = ctx.Operator.StfName.trimmed();
    row.workstation = ctx.workstation();
    row.kind = kind;
    row.billNo = billNo;
    row.action = actionCode(action);
    row.detail = detail;
    return appendRecorded(db, row);
}

QString changes(const QVariantMap &before, const QVariantMap &after)
{
    QStringList parts;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &k : keys) {
        const QString a = shown(before.value(k));
        const QString b = shown(after.value(k));
        if (a != b)
            parts << QStringLiteral("%1: %2→%3").arg(k, a, b);
    }
    return parts.join(QStringLiteral("; "));
}

QString describe(const QVariantMap &values)
{
    QStringList parts;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString v = shown(it.value());
        if (!v.isEmpty())
            parts << QStringLiteral("%1=%2").arg(it.key(), v);
    }
    return parts.join(QStringLiteral(", "));
}

QList<Row> history(const QSqlDatabase &db, const QString &kind, const QString &billNo)
{
    QList<Row> rows;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("SELECT %1 FROM JOURNAL WHERE DOCKIND = :KIND AND BILLNO = :BILLNO ORDER BY SEQ")
                                .arg(kColumns),
                            {{QStringLiteral("KIND"), kind}, {QStringLiteral("BILLNO"), billNo.trimmed()}});
    while (q.next())
        rows << readRow(q);
    return rows;
}

QList<Row> historySinceUpload(const QSqlDatabase &local, const QString &kind, const QString &billNo)
{
    QList<Row> rows;
    QSqlQuery q = Sql::exec(local,
                            QStringLiteral("SELECT %1 FROM JOURNAL WHERE DOCKIND = :KIND AND BILLNO = :BILLNO AND SEQ > "
                                           "COALESCE((SELECT MAX(SEQ) FROM JOURNAL WHERE DOCKIND = :KIND2 AND BILLNO = :BILLNO2 "
                                           "AND ACTION = :UPLOADED), 0) ORDER BY SEQ")
                                .arg(kColumns),
                            {{QStringLiteral("KIND"), kind}, {QStringLiteral("BILLNO"), billNo.trimmed()},
                             {QStringLiteral("KIND2"), kind}, {QStringLiteral("BILLNO2"), billNo.trimmed()},
                             {QStringLiteral("UPLOADED"), actionCode(JournalAction::Uploaded)}});
    while (q.next())
        rows << readRow(q);
    return rows;
}

void carryUploaded(const QSqlDatabase &server, const LoginContext &who, const QString &kind, const QString &localNo,
                   const QString &serverNo, const QList<Row> &localRows)
{
    QList<Row> rows;
    for (Row r : localRows) {
        r.billNo = serverNo;
        r.detail = QStringLiteral("[本地单号 %1] %2").arg(localNo.trimmed(), r.detail);
        rows << r;
    }
    Row up;
    up.time = who.ServerNow();
    up.stfId = who.Operator.StfID;
    up.stfName = who.Operator.StfName.trimmed();
    up.workstation = who.workstation();
    up.kind = kind;
    up.billNo = serverNo;
    up.action = actionCode(JournalAction::Uploaded);
    up.detail = QStringLiteral("原单机版单号：%1，本地记录 %2 行").arg(localNo.trimmed()).arg(localRows.size());
    rows << up;
    appendAll(server, rows);
}

QString Verification::text() const
{
    if (ok)
        return QStringLiteral("日志验证通过：共 %1 行，链条完整。").arg(rows);
    return QStringLiteral("日志验证失败：第 %1 行%2").arg(brokenSeq).arg(problem);
}

Verification verify(const QSqlDatabase &db, const std::function<void(int)> &progress)
{
    Verification v;
    int expected = 1;
    QString previous;
    auto broken = [&v](int seq, const QString &problem) {
        v.ok = false;
        v.brokenSeq = seq;
        v.problem = problem;
        return v;
    };
    // Pages by number, so neither engine holds the whole chain in memory at once.
    constexpr int kPage = 50000;
    for (;;) {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("SELECT %1 FROM JOURNAL WHERE SEQ >= :FROM ORDER BY SEQ LIMIT %2")
                                    .arg(kColumns)
                                    .arg(kPage),
                                {{QStringLiteral("FROM"), expected}});
        int inPage = 0;
        while (q.next()) {
            ++inPage;
            const Row r = readRow(q, false);
            if (r.seq != expected)
                return broken(r.seq, QStringLiteral("之前缺少第 %1 行：有行被删除。").arg(expected));
            if (hashWithTime(r, storedTimeText(q.value(1)), previous) != r.hash)
                return broken(r.seq, QStringLiteral("的内容与校验值不符：该行在系统之外被改动或插入。"));
            previous = r.hash;
            ++expected;
            ++v.rows;
        }
        if (progress)
            progress(v.rows);
        if (inPage < kPage)
            break;
    }
    QSqlQuery head = Sql::exec(db, QStringLiteral("SELECT SEQ, HASH FROM JOURNALHEAD WHERE ID = 1"));
    const int last = head.next() ? head.value(0).toInt() : 0;
    const QString lastHash = last > 0 ? head.value(1).toString() : QString();
    if (last > v.rows)
        return broken(v.rows + 1, QStringLiteral("及以后的行缺失：日志末尾有行被删除。"));
    if (last < v.rows)
        return broken(last + 1, QStringLiteral("不是由系统写入：日志末尾之后多出了行。"));
    if (lastHash != previous)
        return broken(last, QStringLiteral("与记录的链尾不符。"));
    return v;
}

} // namespace Journal
