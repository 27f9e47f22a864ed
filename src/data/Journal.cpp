/*
 * Builds, appends and reads back hash-chained journal rows recording what was done to bills.
 * Appends go through appendAll. It locks the journal head, numbers each row after it, cuts text to
 * the column widths, and hashes each row together with the previous hash. It then stores the batch
 * at once, so the batch forms one unbroken stretch of the chain. Two fixed tables map stored
 * action codes and bill kinds to shown names. A process-wide counter raised by PausedForBenchmark
 * turns appends, bill-line reads and since-upload reads into no-ops. An upload reads the local
 * rows since the last upload and carries them to the server under the server's bill number,
 * followed by an Uploaded row.
 */
#include "Journal.h"

#include "Dialect.h"
#include "JournalChain.h"
#include "JournalStorage.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <atomic>

namespace Journal {

namespace {

struct ActionText {
    JournalAction action;
    const char *code;
    const char *name;
};

// The code is what the ACTION column stores; the name is what is shown. Lookups scan this table in
// both directions.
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
    {JournalAction::LinesListed, "lines", "明细"},
};

// Document kinds and their shown names; kindName returns an unknown kind as it stands.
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
// A listing row leaves room for the prefix an upload puts before it.
constexpr int kListingWidth = 1900;
const QString kCarriedPrefix = QStringLiteral("[本地单号 %1] ");

// Converts through Sql::bindable before cutting to width characters, so the hash covers the exact
// text stored.
QString fit(const QString &text, int width)
{
    return Sql::bindable(text).toString().left(width);
}

// A counter rather than a flag, so nested pauses stack and the journal resumes only when the last
// one ends; atomic so any thread may change it.
std::atomic<int> g_paused{0};

// Column order must match JournalStorage::columns(): sequence, time, staff ID, staff name,
// workstation, kind, bill number, action, detail, hash.
Row readRow(const QSqlQuery &q)
{
    Row r;
    r.seq = q.value(0).toInt();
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

// Renders a value for change text: null as empty, date-times in stored form, doubles with 12
// significant digits (so 0.1+0.2 shows 0.3), and anything else as trimmed text.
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
    // An unknown code is shown as the code itself.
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

// Hashes the fields in the same order appendAll does. Given the prior row's hash, this recomputes
// a stored row's hash so the chain can be checked.
QString rowHash(const Row &row, const QString &previousHash)
{
    const QByteArray seq = QByteArray::number(row.seq), time = Dialect::dateText(row.time).toUtf8(),
                     stf = QByteArray::number(row.stfId), name = row.stfName.toUtf8(), ws = row.workstation.toUtf8(),
                     kind = row.kind.toUtf8(), no = row.billNo.toUtf8(), action = row.action.toUtf8(),
                     detail = row.detail.toUtf8(), previous = previousHash.toLatin1();
    JournalChain::Hasher hasher;
    return QString::fromLatin1(hasher.hash({seq, time, stf, name, ws, kind, no, action, detail}, previous));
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

// A row to append; one stamped with the server's time takes the time read with the head.
struct Pending {
    Row row;
    bool atServerTime = false;
};

// Numbers, fits and hashes the rows after the head, then stores them and moves the head,
// all under one lock of the head; the last row's number.
int appendAll(const QSqlDatabase &db, const QList<Pending> &rows)
{
    // Paused or empty appends return 0 without taking the head lock.
    if (g_paused > 0 || rows.isEmpty())
        return 0;
    JournalStorage::Head head = JournalStorage::lockHead(db);
    JournalChain::Hasher hasher;
    QList<JournalStorage::StoredRow> stored;
    stored.reserve(rows.size());
    for (const auto &[r, atServerTime] : rows) {
        JournalStorage::StoredRow s;
        // Numbers continue from the head. Example: with the head at 41, three rows become 42, 43
        // and 44, and 44 is returned.
        s.seq = head.seq + 1;
        // Server-time rows share the time read when the head was locked; others keep their own
        // time as stored text.
        s.time = atServerTime ? head.now : Dialect::dateText(r.time).toUtf8();
        s.stfId = r.stfId;
        s.stfName = fit(r.stfName, kNameWidth).toUtf8();
        s.workstation = fit(r.workstation, kWorkstationWidth).toUtf8();
        s.kind = fit(r.kind, kKindWidth).toUtf8();
        // The bill number is trimmed before fitting, matching the trimmed number that history()
        // looks up.
        s.billNo = fit(r.billNo.trimmed(), kBillNoWidth).toUtf8();
        s.action = fit(r.action, kActionWidth).toUtf8();
        s.detail = fit(r.detail, kDetailWidth).toUtf8();
        const QByteArray seq = QByteArray::number(s.seq), stf = QByteArray::number(s.stfId);
        // The hash covers the bytes as stored and chains from the previous row's hash.
        s.hash = hasher.hash({seq, s.time, stf, s.stfName, s.workstation, s.kind, s.billNo, s.action, s.detail}, head.hash)
                     .toByteArray();
        // Advancing the head makes the next row in this batch chain from this one.
        head.seq = s.seq;
        head.hash = s.hash;
        stored << s;
    }
    // All rows are stored in one call while the head is still locked.
    JournalStorage::append(db, stored);
    return head.seq;
}

// A row of the operator's own, stamped now: with the workstation's time in the local
// file, else with the server's.
Pending stamped(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
                JournalAction action, const QString &detail)
{
    Pending p;
    // The local file has no server to ask.
    if (ctx.LocalMode || db.connectionName() == ctx.local.connectionName())
        p.row.time = ctx.ClientNow();
    else if (ctx.serverClockIsServer)
        p.atServerTime = true;
    else
        p.row.time = ctx.ServerNow();
    p.row.stfId = ctx.Operator.StfID;
    p.row.stfName = ctx.Operator.StfName.trimmed();
    p.row.workstation = ctx.workstation();
    p.row.kind = kind;
    p.row.billNo = billNo;
    p.row.action = actionCode(action);
    p.row.detail = detail;
    return p;
}

} // namespace

int appendRecorded(const QSqlDatabase &db, Row row)
{
    // The row keeps its own time, operator and workstation, but appendAll gives it a new sequence
    // number and hash.
    return appendAll(db, {Pending{row}});
}

int append(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
           JournalAction action, const QString &detail)
{
    return appendAll(db, {stamped(db, ctx, kind, billNo, action, detail)});
}

int append(const QSqlDatabase &db, const LoginContext &ctx, const QString &kind, const QString &billNo,
           const QList<Entry> &entries)
{
    if (g_paused > 0 || entries.isEmpty())
        return 0;
    // One stamp (clock, operator, workstation) for the whole step.
    const Pending first = stamped(db, ctx, kind, billNo, entries.first().action, entries.first().detail);
    QList<Pending> rows;
    rows.reserve(entries.size());
    for (const Entry &e : entries) {
        Pending p = first;
        p.row.action = actionCode(e.action);
        p.row.detail = e.detail;
        rows << p;
    }
    return appendAll(db, rows);
}

QStringList linesListing(const QStringList &lines)
{
    QStringList rows;
    QString current;
    for (const QString &line : lines) {
        // A single line longer than a row (a long remark) is cut rather than split.
        const QString l = line.left(kListingWidth).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Example: with 1850 characters collected, a 60-character line makes 1850+1+60 > 1900, so
        // a new row begins.
        if (!current.isEmpty() && current.size() + 1 + l.size() > kListingWidth) {
            rows << current;
            current.clear();
        }
        current += current.isEmpty() ? l : QLatin1Char('\n') + l;
    }
    if (!current.isEmpty())
        rows << current;
    return rows;
}

QStringList billLines(const QSqlDatabase &local, const QString &lineTable, const QString &billNo)
{
    // The benchmark's priced-out run does none of the journal's work.
    if (g_paused > 0)
        return {};
    return JournalStorage::billLines(local, lineTable, billNo);
}

QStringList listedLines(const Row &row)
{
    if (row.action != actionCode(JournalAction::LinesListed))
        return {row.detail};
    QStringList lines = row.detail.split(QLatin1Char('\n'));
    // "[本地单号 N] 第1行 …": the prefix of the first line belongs to every line.
    static const QRegularExpression carried(QStringLiteral("^\\[本地单号 [^\\]]*\\] "));
    // An upload puts the prefix only before the whole detail, i.e. on the first line, so it is
    // copied onto each following line.
    if (const QRegularExpressionMatch m = carried.match(lines.first()); m.hasMatch())
        for (int i = 1; i < lines.size(); ++i)
            lines[i].prepend(m.captured(0));
    return lines;
}

QString changes(const QVariantMap &before, const QVariantMap &after)
{
    QStringList parts;
    // Keys from both maps, sorted, so the change text has a stable order.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &k : keys) {
        const QString a = shown(before.value(k));
        const QString b = shown(after.value(k));
        // Values are compared as shown text, so null and an empty string count as unchanged.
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
        // Empty values are left out of the description.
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
                                .arg(JournalStorage::columns()),
                            {{QStringLiteral("KIND"), kind}, {QStringLiteral("BILLNO"), billNo.trimmed()}});
    while (q.next())
        rows << readRow(q);
    return rows;
}

QList<Row> historySinceUpload(const QSqlDatabase &local, const QString &kind, const QString &billNo)
{
    QList<Row> rows;
    if (g_paused > 0)
        return rows;
    // SQLite local files are read through JournalStorage::sinceUpload with the arguments as UTF-8
    // bytes.
    if (Dialect::isSqlite(local)) {
        // Read at every upload: through the file's own client.
        for (const JournalStorage::StoredRow &s : JournalStorage::sinceUpload(
                 local, kind.toUtf8(), billNo.trimmed().toUtf8(), actionCode(JournalAction::Uploaded).toLatin1())) {
            Row r;
            r.seq = s.seq;
            r.time = Dialect::readDate(QString::fromLatin1(s.time));
            r.stfId = s.stfId;
            r.stfName = QString::fromUtf8(s.stfName);
            r.workstation = QString::fromUtf8(s.workstation);
            r.kind = QString::fromUtf8(s.kind);
            r.billNo = QString::fromUtf8(s.billNo);
            r.action = QString::fromUtf8(s.action);
            r.detail = QString::fromUtf8(s.detail);
            r.hash = QString::fromLatin1(s.hash);
            rows << r;
        }
        return rows;
    }
    // Rows after the latest Uploaded row for this bill, or all of its rows when none exists. The
    // parameters repeat under new names because each name is bound once.
    QSqlQuery q = Sql::exec(local,
                            QStringLiteral("SELECT %1 FROM JOURNAL WHERE DOCKIND = :KIND AND BILLNO = :BILLNO AND SEQ > "
                                           "COALESCE((SELECT MAX(SEQ) FROM JOURNAL WHERE DOCKIND = :KIND2 AND BILLNO = :BILLNO2 "
                                           "AND ACTION = :UPLOADED), 0) ORDER BY SEQ")
                                .arg(JournalStorage::columns()),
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
    QList<Pending> rows;
    // Each local row keeps its time, operator and workstation, takes the server's number, and
    // gains the local number as a prefix; fit() later cuts a detail that grows past its width.
    for (Row r : localRows) {
        r.billNo = serverNo;
        r.detail = kCarriedPrefix.arg(localNo.trimmed()) + r.detail;
        rows << Pending{r};
    }
    // The Uploaded row comes last and records the local number and how many rows were carried.
    rows << stamped(server, who, kind, serverNo, JournalAction::Uploaded,
                    QStringLiteral("原单机版单号：%1，本地记录 %2 行").arg(localNo.trimmed()).arg(localRows.size()));
    // One appendAll, so the carried rows and the Uploaded row are numbered under a single lock of
    // the head.
    appendAll(server, rows);
}

} // namespace Journal
