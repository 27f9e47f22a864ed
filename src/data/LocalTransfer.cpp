#include "LocalTransfer.h"

#include "BillNumbers.h"
#include "CloseDates.h"
#include "DbError.h"
#include "Dialect.h"
#include "Journal.h"
#include "LocalCounters.h"
#include "RowWriter.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"
#include "UploadNotices.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

namespace {

const QString kLocalNoNote = QStringLiteral(" 原单机版单号：");

struct BillTables {
    const Schema::Table *header;
    const Schema::Table *lines;
};

// Table names go into SQL text, so only the two kinds of local bill are accepted.
BillTables billTables(const QString &kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k != QLatin1String("BILLSELL") && k != QLatin1String("BILLORDER"))
        throw DbError(QStringLiteral("“%1”不是本地单据的种类").arg(kind));
    return {Schema::find(k + u'P'), Schema::find(k + u'C')};
}

// "BILLSELL" of BILLSELLP: the document kind the journal names.
QString stemOf(const BillTables &t)
{
    return t.header->name.chopped(1);
}

QString columnList(const Schema::Table &t, int count)
{
    return t.columnNames().mid(0, count).join(QStringLiteral(", "));
}

// Rows are copied by position: the first n catalogue columns of the table.
RowWriter::Inserter positional(const QSqlDatabase &db, const Schema::Table &t, int count)
{
    return RowWriter::Inserter(db, t.name, t.columnNames().mid(0, count));
}

QList<QVariantList> readRows(const QSqlDatabase &db, const Schema::Table &t, const QString &tail,
                             Sql::Bindings binds)
{
    const int n = int(t.columns.size());
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM %2 %3").arg(columnList(t, n), t.name, tail), binds);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// A local bill read for the upload, and the server number it ends up with.
struct LocalBill {
    QString no;
    QVariantList head;
    QList<QVariantList> lines;
    QString localId;
    QString serverNo;
    QList<Journal::Row> history;
};

struct HeaderColumns {
    int billNo, billDate, dspt, localId, orderNo;
};

HeaderColumns headerColumns(const Schema::Table &header)
{
    const QStringList names = header.columnNames();
    return {int(names.indexOf(QLatin1String("BILLNO"))), int(names.indexOf(QLatin1String("BILLDATE"))),
            int(names.indexOf(QLatin1String("DSPT"))), int(names.indexOf(QLatin1String("LOCALID"))),
            int(names.indexOf(QLatin1String("BILLORDNO")))};
}

// Reads the bills in order up to the first one missing from the local file (*missing
// tells whether one was) or dated into a closed month (*refusal says which and why).
QList<LocalBill> readLocalBills(const QSqlDatabase &local, const BillTables &t, const QStringList &numbers,
                                const QDateTime &lastClose, bool *missing, QString *refusal)
{
    const HeaderColumns col = headerColumns(*t.header);
    const int width = t.header->columns.at(col.dspt).width;
    QList<LocalBill> bills;
    *missing = false;
    for (const QString &no : numbers) {
        const QList<QVariantList> head = readRows(local, *t.header, QStringLiteral("WHERE BILLNO = :NO"), {{"NO", no}});
        if (head.isEmpty()) {
            *missing = true;
            break;
        }
        LocalBill b{no, head.first(), {}, {}, {}, {}};
        // A bill entered offline may carry any date; none goes up into a closed month.
        // It stays whole in the local file until the clerk gives it a later date.
        if (const QString r = CloseDates::dateRefusal(Dialect::readDate(b.head.at(col.billDate)), lastClose); !r.isEmpty()) {
            *refusal = QStringLiteral("本地单据 %1 不能上传：%2请修改单据日期后再上传").arg(no.trimmed(), r);
            break;
        }
        b.localId = b.head.at(col.localId).toString().trimmed();
        const QString remark = b.head.at(col.dspt).toString() + kLocalNoNote + no.trimmed();
        // SQLite would keep an overlong remark that PostgreSQL refuses; refuse it on both.
        if (remark.size() > width)
            throw DbError(QStringLiteral("本地单据 %1 的备注太长，加上原单机版单号后超过 %2 个字，请缩短备注后再上传")
                              .arg(no.trimmed())
                              .arg(width));
        b.head[col.dspt] = remark;
        b.lines = readRows(local, *t.lines, QStringLiteral("WHERE BILLNO = :NO ORDER BY SNO"), {{"NO", no}});
        b.history = Journal::historySinceUpload(local, stemOf(t), no);
        bills << b;
    }
    return bills;
}

// The id must be in the local file before the server sees the bill: it is how a
// repeated upload recognises what already arrived.
void giveLocalIds(const QSqlDatabase &local, const BillTables &t, QList<LocalBill> &bills)
{
    if (std::all_of(bills.cbegin(), bills.cend(), [](const LocalBill &b) { return !b.localId.isEmpty(); }))
        return;
    const int localIdAt = headerColumns(*t.header).localId;
    RunInTransaction(local, [&] {
        for (LocalBill &b : bills) {
            if (!b.localId.isEmpty())
                continue;
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            RowWriter::update(local, t.header->name, {{QStringLiteral("BILLNO"), b.no}}, {{QStringLiteral("LOCALID"), id}});
            b.localId = id;
            b.head[localIdAt] = id;
        }
    });
}

// Stores bills [from, to) in one server transaction. A bill whose id the server already
// holds arrived in an upload that stopped before its local deletion: it only gets its
// number back.
void storeOnServer(const QSqlDatabase &server, const BillTables &t, QList<LocalBill> &bills, qsizetype from,
                   qsizetype to, bool linkServerOrders, const LoginContext &who)
{
    const HeaderColumns col = headerColumns(*t.header);
    const int lineBillNoAt = int(t.lines->columnNames().indexOf(QLatin1String("BILLNO")));
    RunInTransaction(server, [&] {
        RowWriter::Inserter headers = positional(server, *t.header, int(t.header->columns.size()));
        RowWriter::Inserter lines = positional(server, *t.lines, int(t.lines->columns.size()));
        for (qsizetype i = from; i < to; ++i) {
            LocalBill &b = bills[i];
            const QVariant arrived = Sql::scalar(server, QStringLiteral("SELECT BILLNO FROM %1 WHERE LOCALID = :ID").arg(t.header->name),
                                                 {{"ID", b.localId}});
            if (arrived.isValid()) {
                b.serverNo = arrived.toString().trimmed();
                continue;
            }
            b.serverNo = BillNumbers::nextNumber(server, t.header->name);
            QVariantList head = b.head;
            head[col.billNo] = b.serverNo;
            headers.add(head);
            for (QVariantList line : b.lines) {
                line[lineBillNoAt] = b.serverNo;
                lines.add(line);
            }
            // A sale imported from a server order: the order learns the number it keeps.
            if (linkServerOrders && col.orderNo >= 0 && !b.head.at(col.orderNo).toString().trimmed().isEmpty())
                Sql::run(server,
                         QStringLiteral("UPDATE BILLORDERP SET BILLSELLNO = :SERVERNO WHERE BILLNO = :ORDNO "
                                        "AND BILLSELLNO = :LOCALNO"),
                         {{"SERVERNO", b.serverNo},
                          {"ORDNO", b.head.at(col.orderNo).toString().trimmed()},
                          {"LOCALNO", b.no.trimmed()}});
            Journal::carryUploaded(server, who, stemOf(t), b.no, b.serverNo, b.history);
        }
    }, Retry::OnNumberRace);
}

// Only bills the server has committed are removed; the counter keeps the last local
// number uploaded.
void removeLocalCopies(const QSqlDatabase &local, const BillTables &t, const QList<LocalBill> &bills,
                       const LoginContext &who)
{
    if (bills.isEmpty())
        return;
    RunInTransaction(local, [&] {
        for (const LocalBill &b : bills) {
            RowWriter::remove(local, t.lines->name, {{QStringLiteral("BILLNO"), b.no}});
            RowWriter::remove(local, t.header->name, {{QStringLiteral("BILLNO"), b.no}});
            // A local order that names this sale follows it to its server number.
            if (t.header->name == QLatin1String("BILLSELLP"))
                Sql::run(local, QStringLiteral("UPDATE BILLORDERP SET BILLSELLNO = :SERVERNO WHERE BILLSELLNO = :LOCALNO"),
                         {{"SERVERNO", b.serverNo}, {"LOCALNO", b.no.trimmed()}});
            Journal::append(local, who, stemOf(t), b.no, JournalAction::Uploaded, QStringLiteral("服务器单号：%1").arg(b.serverNo));
        }
        SetLocalCounter(local, bills.last().no.trimmed(), t.header->name);
    });
}

// Uploads the local bills of one kind in the order given. A server on SQLite takes
// them all in one transaction (it holds its write lock anyway, and every commit costs
// a disk sync); PostgreSQL one transaction per bill, so a lost number race redoes only
// that bill. False when a bill is not in the local file; the bills before it are
// uploaded.
bool uploadBills(const QSqlDatabase &server, const QSqlDatabase &local, const QString &kind,
                 const QStringList &numbers, bool linkServerOrders, const LoginContext &who,
                 QStringList *serverNos = nullptr)
{
    const BillTables t = billTables(kind);
    bool missing = false;
    QString refusal;
    QList<LocalBill> bills = readLocalBills(local, t, numbers, CloseDates::latestClose(server), &missing, &refusal);
    giveLocalIds(local, t, bills);

    const qsizetype group = Dialect::isSqlite(server) ? std::max<qsizetype>(bills.size(), 1) : 1;
    qsizetype stored = 0;
    try {
        for (; stored < bills.size(); stored += group)
            storeOnServer(server, t, bills, stored, std::min(stored + group, bills.size()), linkServerOrders, who);
    } catch (const DbError &) {
        removeLocalCopies(local, t, bills.first(stored), who);
        throw;
    }
    removeLocalCopies(local, t, bills, who);
    for (const LocalBill &b : bills) {
        if (serverNos)
            *serverNos << b.serverNo;
        emit UploadNotices::instance().billUploaded(kind, b.no, b.serverNo);
    }
    // A bill dated into a closed month stops the upload; those before it went up.
    if (!refusal.isEmpty())
        throw DbError(refusal);
    return !missing;
}

} // namespace

QString UploadLocalBill(const QSqlDatabase &server, const QSqlDatabase &local, const QString &kind,
                        const QString &localNo, const LoginContext &who)
{
    QStringList serverNos;
    // One bill goes up as it is saved on a networked workstation: its order is on the server.
    uploadBills(server, local, kind, {localNo}, true, who, &serverNos);
    return serverNos.value(0);
}

bool UploadAllLocalBills(const QSqlDatabase &server, const QSqlDatabase &local, const LoginContext &who)
{
    // Bills go up in batches, so the local file is cleaned up as the upload progresses.
    constexpr qsizetype kBatch = 50;
    for (const QString &kind : {QStringLiteral("BILLSELL"), QStringLiteral("BILLORDER")}) {
        QStringList numbers;
        QSqlQuery q = Sql::exec(local, QStringLiteral("SELECT BILLNO FROM %1P ORDER BY %2").arg(kind, Dialect::billNoValueExpr(local)));
        while (q.next())
            numbers << q.value(0).toString();
        q.finish();
        for (qsizetype i = 0; i < numbers.size(); i += kBatch)
            if (!uploadBills(server, local, kind, numbers.mid(i, kBatch), false, who))
                return false;
    }
    return true;
}

namespace {
void putLocalParam(const QSqlDatabase &local, const QString &code, const QString &value);
const QString kStockDownloaded = QStringLiteral("StockDownloaded");
} // namespace

bool SyncBaseData(const QSqlDatabase &server, const QSqlDatabase &local, const QString &table,
                  const std::function<void(int, int)> &progress)
{
    const QString name = table.trimmed().toUpper();
    if (!Schema::baseDataTables().contains(name))
        return false;
    const Schema::Table &target = *Schema::find(name);
    try {
        const int total = progress ? Sql::scalar(server, QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt() : 0;
        QSqlQuery source = Sql::exec(server, QStringLiteral("SELECT * FROM %1").arg(name));
        const int n = source.record().count();
        if (n > target.columns.size())
            return false;

        Transaction tx(local);
        RowWriter::clear(local, name);
        RowWriter::Inserter writer = positional(local, target, n);
        int done = 0;
        if (progress)
            progress(0, total);
        while (source.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << source.value(i);
            writer.add(row);
            if (progress)
                progress(++done, std::max(total, done));
        }
        if (source.lastError().isValid())
            return false;
        // Offline lot proposals say how old the stock they read is.
        if (name == QLatin1String("PRODSTOCK"))
            putLocalParam(local, kStockDownloaded, Dialect::dateText(QDateTime::currentDateTime()));
        tx.commit();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QList<WaitingBill> LocalBillsWaiting(const QSqlDatabase &local)
{
    QList<WaitingBill> out;
    for (const QString &kind : {QStringLiteral("BILLSELL"), QStringLiteral("BILLORDER")}) {
        QSqlQuery q = Sql::exec(local, QStringLiteral("SELECT BILLNO, BILLDATE FROM %1P ORDER BY %2")
                                           .arg(kind, Dialect::billNoValueExpr(local)));
        while (q.next())
            out.append({kind, q.value(0).toString().trimmed(), Dialect::readDate(q.value(1))});
    }
    return out;
}

namespace {

const QStringList &companyCodes()
{
    static const QStringList codes = {QStringLiteral("ComName"), QStringLiteral("ComAddr"), QStringLiteral("ComTel"),
                                      QStringLiteral("ComEmail"), QStringLiteral("ReportName")};
    return codes;
}

void putLocalParam(const QSqlDatabase &local, const QString &code, const QString &value)
{
    if (Sql::run(local, QStringLiteral("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = :C"), {{"V", value}, {"C", code}}) > 0)
        return;
    // The local file's counters hold IDs of their own: take the next one.
    Sql::run(local,
             QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, NAME, VALUE1, VALUE2, ISWAS, ISFIX) "
                            "SELECT COALESCE(MAX(ID), 0) + 1, :C, :C2, :V, '', 0, 1 FROM SYSPARAM"),
             {{"C", code}, {"C2", code}, {"V", value}});
}

} // namespace

bool SyncLocalParams(const QSqlDatabase &server, const QSqlDatabase &local)
{
    try {
        QList<QPair<QString, QString>> values;
        // The lot switches of the sales bills hold offline as well.
        QStringList codes = companyCodes();
        codes << QStringLiteral("LotAdvice") << QStringLiteral("LotRemnant");
        for (const QString &code : codes)
            values << qMakePair(code, Sql::scalar(server, QStringLiteral("SELECT VALUE1 FROM SYSPARAM WHERE PRMCODE = :C"),
                                                  {{"C", code}})
                                          .toString());
        const QDateTime close = CloseDates::latestClose(server);
        values << qMakePair(QStringLiteral("LastCloseDate"), close.isValid() ? Dialect::dateText(close) : QString());
        RunInTransaction(local, [&] {
            for (const auto &[code, value] : values)
                putLocalParam(local, code, value);
        });
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QString LocalParam(const QSqlDatabase &local, const QString &code)
{
    return Sql::scalar(local, QStringLiteral("SELECT VALUE1 FROM SYSPARAM WHERE PRMCODE = :C"), {{"C", code}}).toString();
}

QDateTime StockDownloadedAt(const QSqlDatabase &local)
{
    return Dialect::readDate(LocalParam(local, kStockDownloaded));
}
