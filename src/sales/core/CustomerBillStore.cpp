/*
 * Reads and changes sales or order bills (BILLSELL or BILLORDER, by kind), in the local file or on
 * the server as each call's BillPlace chooses. Lines pass through CustomerBillDocument, which a
 * bill window gets from document() and which sends each line through checkLine and postLine.
 * Header changes (reopen, delete, void with a copy, local creation, upload) are methods of the
 * store itself. Each change runs in a transaction on the chosen database and is journaled there,
 * except that local line changes are journaled as one listing at save time through journalSave.
 * Local numbers come from a counter that is pushed above the highest number already stored.
 */
#include "CustomerBillStore.h"

#include "BillNumbers.h"
#include "DbError.h"
#include "BillStates.h"
#include "Dialect.h"
#include "Journal.h"
#include "LocalCounters.h"
#include "LocalTransfer.h"
#include "ProductRef.h"
#include "RowWriter.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace SellBillRules;

namespace {

// The upload adds " 原单机版单号：" and a local number of up to ten digits.
constexpr int kUploadNoteRoom = 20;

// Both an invalid variant and a database NULL count as null.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The customer bill behind a bill window.
class CustomerBillDocument : public BillDocumentStore
{
public:
    // Keeps a reference to the store, so the store must outlive every document it hands out.
    CustomerBillDocument(CustomerBillStore &store, BillPlace place, const LoginContext &context)
        : BillDocumentStore(context, store.db(place), store.stem()), m_store(store), m_place(place)
    {
    }

    // Line number 0 tells postLine to add a new line rather than replace one.
    Outcome insertLine(const QString &billNo, const QVariantMap &values) override { return post(billNo, 0, values); }
    Outcome updateLine(const QString &billNo, int sno, const QVariantMap &values) override
    {
        return post(billNo, sno, values);
    }
    // Reports done carrying the line number even when no row matched.
    Outcome deleteLine(const QString &billNo, int sno) override
    {
        m_store.deleteLine(m_place, billNo, sno);
        Outcome out = Outcome::done(billNo, m_place);
        out.line = sno;
        return out;
    }
    int lineLimit() const override { return m_store.lineLimit(); }
    QString lineLimitText() const override { return m_store.lineLimitText(); }

protected:
    // The window asks before it hands a line on; the refusal is the one postLine gives.
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override
    {
        // The draft takes line number 0. The names checkLine fills in stay in this local draft,
        // and values is not changed here; only a refusal matters.
        LineDraft d = draft(0, values);
        if (Outcome out = m_store.checkLine(d); !out.ok)
            return out;
        return Outcome::done(billNo, m_place);
    }

private:
    // Maps the window's field names onto a LineDraft. Grade, quantity and price stay variants, so
    // an empty cell stays distinguishable from zero.
    static LineDraft draft(int sno, const QVariantMap &values)
    {
        LineDraft d;
        d.sno = sno;
        d.invId = values.value(QStringLiteral("INVID")).toInt();
        d.invNo = values.value(ProductRef::kTypedCode).toString();
        d.prodCls = values.value(QStringLiteral("PRODCLS"));
        d.colorNo = values.value(QStringLiteral("COLORNO")).toString();
        d.sizeNo = values.value(QStringLiteral("SIZENO")).toString();
        d.showUnit = values.value(QStringLiteral("SHOWUNIT")).toString();
        d.showQty = values.value(QStringLiteral("SHOWQTY"));
        d.showPrice = values.value(QStringLiteral("SHOWPRICE"));
        d.dspt = values.value(QStringLiteral("DSPT")).toString();
        return d;
    }

    Outcome post(const QString &billNo, int sno, const QVariantMap &values)
    {
        return m_store.postLine(m_place, billNo, draft(sno, values));
    }

    CustomerBillStore &m_store;
    BillPlace m_place;
};

} // namespace

std::unique_ptr<BillDocumentStore> CustomerBillStore::document(BillPlace place) const
{
    // A fresh document for the given place on each call; the const_cast lets the document post
    // lines through this store.
    return std::make_unique<CustomerBillDocument>(const_cast<CustomerBillStore &>(*this), place, login());
}

CustomerBillStore::CustomerBillStore(LoginSource login, BillKind kind)
    : m_login(std::move(login)), m_kind(kind), m_stem(kind == BillKind::Sell ? QStringLiteral("BILLSELL") : QStringLiteral("BILLORDER"))
{
}

QSqlDatabase CustomerBillStore::db(BillPlace place) const
{
    return place == BillPlace::Local ? login().dbLocal() : login().dbMain();
}

int CustomerBillStore::lineLimit() const
{
    // A sales bill holds at most 20 lines and an order bill at most 4.
    return m_kind == BillKind::Sell ? 20 : 4;
}

QString CustomerBillStore::lineLimitText() const
{
    return m_kind == BillKind::Sell ? QStringLiteral("一张单不能超过20项物品.") : QStringLiteral("一张订货单不能超过4项物品.");
}

// DSPT's width comes from the schema catalog, or 60 when the table or column is not found. Local
// bills keep 20 characters free for the note the upload appends, so a 60-wide DSPT allows 40
// locally.
int CustomerBillStore::remarkWidth(BillPlace place) const
{
    int width = 60;
    if (const Schema::Table *t = Schema::find(headerTable()))
        for (const Schema::Column &c : t->columns)
            if (c.name == QLatin1String("DSPT"))
                width = c.width;
    return place == BillPlace::Local ? width - kUploadNoteRoom : width;
}

QDateTime CustomerBillStore::now() const
{
    return login().ClientNow();
}

void CustomerBillStore::journal(BillPlace place, const QString &billNo, JournalAction action, const QString &detail) const
{
    Journal::append(db(place), login(), m_stem, billNo, action, detail);
}

bool CustomerBillStore::linesAtSave(BillPlace place)
{
    // Only local bills journal their lines at save time rather than line by line.
    return place == BillPlace::Local;
}

void CustomerBillStore::journalSave(BillPlace place, const QString &billNo, JournalAction action, const QString &detail) const
{
    // On the server the save is a single entry. Locally, one LinesListed entry per listing text of
    // the stored lines comes first, then the action, all appended together.
    if (!linesAtSave(place)) {
        journal(place, billNo, action, detail);
        return;
    }
    const QStringList lines = Journal::billLines(db(place), lineTable(), billNo);
    QList<Journal::Entry> entries;
    for (const QString &listed : Journal::linesListing(lines))
        entries << Journal::Entry{JournalAction::LinesListed, listed};
    entries << Journal::Entry{action, detail};
    Journal::append(db(place), login(), m_stem, billNo, entries);
}

BillHead CustomerBillStore::head(BillPlace place, const QString &billNo) const
{
    BillHead h;
    QSqlQuery q = Sql::exec(db(place),
                            QStringLiteral("SELECT BILLNO, BILLDATE, BILLSTATE, MONDATE, AMTER, DSPT, PAYSTATE, CUSID, "
                                           "STOREID, SELLER FROM %1 WHERE BILLNO = :BILLNO")
                                .arg(headerTable()),
                            {{"BILLNO", billNo}});
    // An unknown bill number gives a head whose exists stays false.
    if (!q.next())
        return h;
    h.exists = true;
    h.billNo = q.value(0).toString().trimmed();
    h.billDate = Dialect::readDate(q.value(1));
    h.state = q.value(2).toInt();
    // A null MONDATE becomes an invalid QDateTime rather than a read date.
    h.monDate = isNull(q.value(3)) ? QDateTime() : Dialect::readDate(q.value(3));
    h.amter = q.value(4);
    h.dspt = q.value(5);
    h.payState = q.value(6).toInt();
    h.cusId = q.value(7);
    h.storeId = q.value(8);
    h.seller = q.value(9);
    return h;
}

int CustomerBillStore::lineCount(BillPlace place, const QString &billNo) const
{
    return Sql::scalar(db(place), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLNO = :BILLNO").arg(lineTable()),
                       {{"BILLNO", billNo}})
        .toInt();
}

QList<TotalLine> CustomerBillStore::totalLines(BillPlace place, const QString &billNo) const
{
    QList<TotalLine> lines;
    QSqlQuery q = Sql::exec(db(place),
                            QStringLiteral("SELECT QTY, PRICE, SHOWQTY, SHOWUNIT FROM %1 WHERE BILLNO = :BILLNO ORDER BY SNO")
                                .arg(lineTable()),
                            {{"BILLNO", billNo}});
    // Lines come in SNO order.
    while (q.next())
        lines << TotalLine{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                           q.value(3).toString().trimmed()};
    return lines;
}

Outcome CustomerBillStore::checkLine(LineDraft &line) const
{
    // When a product id is given, its code, name and pieces per box are replaced by the product
    // database's values before SellBillRules::prepareLine checks the line and names the refused
    // column.
    if (line.invId > 0) {
        const ProductRef::Named p = ProductRef::lookup(productDb(), line.invId, line.invNo);
        line.invNo = p.code;
        line.invName = p.name;
        line.piece2box = p.piece2box;
    }
    QString column;
    if (const QString refusal = prepareLine(m_kind, line, &column); !refusal.isEmpty())
        return Outcome::refused(refusal, column);
    return Outcome::done();
}

Outcome CustomerBillStore::postLine(BillPlace place, const QString &billNo, LineDraft line)
{
    if (Outcome out = checkLine(line); !out.ok)
        return out;

    const QSqlDatabase d = db(place);
    const bool sell = m_kind == BillKind::Sell;
    Outcome out = Outcome::done(billNo, place);
    RunInTransaction(d, [&] {
        out = Outcome::done(billNo, place);
        int sno = line.sno;
        QVariantMap before;
        if (sno == 0) {
            // The line limit applies only to new lines and is shown as information.
            if (lineCount(place, billNo) >= lineLimit()) {
                out = Outcome::refused(lineLimitText(), {}, mbInformation);
                return;
            }
            // One more than the highest: numbers are never reused, so a line deleted in
            // the middle never makes two lines share a number.
            sno = Sql::scalar(d, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM %1 WHERE BILLNO = :BILLNO").arg(lineTable()),
                              {{"BILLNO", billNo}})
                      .toInt();
        } else if (linesAtSave(place)) {
            RowWriter::remove(d, lineTable(), {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), sno}});
        } else {
            // On the server the old row is read first, with upper-cased field names, so
            // Journal::changes can compare it with the new row's keys.
            QSqlQuery was = Sql::exec(d, QStringLiteral("SELECT * FROM %1 WHERE BILLNO = :BILLNO AND SNO = :SNO").arg(lineTable()),
                                      {{"BILLNO", billNo}, {"SNO", sno}});
            if (was.next())
                for (int i = 0; i < was.record().count(); ++i)
                    before.insert(was.record().fieldName(i).toUpper(), was.value(i));
            // Releases the query before the same row is deleted.
            was.finish();
            RowWriter::remove(d, lineTable(), {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), sno}});
        }
        // An edited line is written back with its old number, so the delete and insert together
        // replace it; the remark is cut to 60 characters.
        QVariantMap row{{QStringLiteral("BILLNO"), billNo},
                        {QStringLiteral("SNO"), sno},
                        {QStringLiteral("INVID"), line.invId},
                        {QStringLiteral("PRODCLS"), line.prodCls},
                        {QStringLiteral("COLORNO"), line.colorNo},
                        {QStringLiteral("SIZENO"), line.sizeNo},
                        {QStringLiteral("QTY"), line.qty},
                        {QStringLiteral("PRICE"), line.price},
                        {QStringLiteral("DSPT"), line.dspt.left(60)},
                        {QStringLiteral("SHOWQTY"), line.showQty.toDouble()},
                        {QStringLiteral("SHOWUNIT"), line.showUnit},
                        {QStringLiteral("SHOWPRICE"), line.showPrice.toDouble()},
                        {QStringLiteral("P2B"), line.p2b}};
        // Only sales lines get a PACKFEE column, set to 0.
        if (sell)
            row.insert(QStringLiteral("PACKFEE"), 0);
        RowWriter::insert(d, lineTable(), row);
        if (linesAtSave(place)) {
            // Journaled with the save.
        } else if (line.sno == 0) {
            // Line numbers in journal texts are the stored SNO, so a new line shows the number
            // just drawn.
            journal(place, billNo, JournalAction::LineAdded, QStringLiteral("第%1行 %2").arg(sno).arg(Journal::describe(row)));
        } else if (const QString what = Journal::changes(before, row); !what.isEmpty()) {
            journal(place, billNo, JournalAction::LineChanged, QStringLiteral("第%1行 %2").arg(sno).arg(what));
        }
        out.line = sno;
    });
    return out;
}

void CustomerBillStore::deleteLine(BillPlace place, const QString &billNo, int sno)
{
    RunInTransaction(db(place), [&] {
        // Journaled only when a row was actually removed, and only on the server.
        if (RowWriter::remove(db(place), lineTable(), {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("SNO"), sno}}) > 0
            && !linesAtSave(place))
            journal(place, billNo, JournalAction::LineDeleted, QStringLiteral("第%1行").arg(sno));
    });
}

// A refused check is returned unchanged. openStates is an SQL condition supplied by the caller.
Outcome CustomerBillStore::reopenForEdit(BillPlace place, const QString &billNo, const Outcome &check,
                                         const QString &openStates, const QString &movedOn)
{
    if (!check.ok)
        return check;
    int hit = 0;
    RunInTransaction(db(place), [&] {
        const QVariant was = Sql::scalar(db(place), QStringLiteral("SELECT BILLSTATE FROM %1 WHERE BILLNO = :BILLNO").arg(headerTable()),
                                         {{"BILLNO", billNo}});
        // The state changes only where openStates holds and MONDATE is still null, so a bill
        // changed meanwhile elsewhere matches no row and the caller's movedOn text is returned.
        hit = Sql::run(db(place),
                       QStringLiteral("UPDATE %1 SET BILLSTATE = :TOSTATE WHERE BILLNO = :BILLNO AND %2 AND MONDATE IS NULL")
                           .arg(headerTable(), openStates),
                       {{"BILLNO", billNo}, {"TOSTATE", BillStates::code(EntryState::Editing)}});
        if (hit == 1)
            journal(place, billNo, JournalAction::Modified, QStringLiteral("BILLSTATE: %1→0").arg(was.toInt()));
    });
    if (hit != 1)
        return Outcome::refused(movedOn);
    return Outcome::done(billNo, place);
}

Outcome CustomerBillStore::checkModifyCommon(const BillHead &h) const
{
    // Bills more than 30 days old cannot be modified, and bills in state 10 or below need role C.
    if (daysBetween(h.billDate, login().ServerNow()) > 30)
        return Outcome::refused(QStringLiteral("30天前的单据不允许修改，只能冲单。"));
    if (h.state <= 10 && !login().StaffHasRole(QStringLiteral("C")))
        return Outcome::refused(QStringLiteral("你没有权限修改已确认的单据！"));
    return Outcome::done(h.billNo, BillPlace::Local);
}

Outcome CustomerBillStore::checkDelete(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    // The refusals are checked in order: missing bill, shipped sales bill (state 30), age over 30
    // days, then state above 9.
    if (m_kind == BillKind::Sell && h.state == 30)
        return Outcome::refused(QStringLiteral("已经发货的销售单不允许删除，只能冲单。"));
    if (daysBetween(h.billDate, login().ServerNow()) > 30)
        return Outcome::refused(QStringLiteral("30天前的单据不允许删除，只能冲单。"));
    if (h.state > 9)
        return Outcome::refused(QStringLiteral("该单据已确认，不能删除！"));
    return Outcome::done(billNo, place);
}

Outcome CustomerBillStore::remove(BillPlace place, const QString &billNo)
{
    const Outcome check = checkDelete(place, billNo);
    if (!check.ok)
        return check;
    const QSqlDatabase d = db(place);
    Outcome out = Outcome::done(QString(), place);
    try {
        RunInTransaction(d, [&] {
            // Lines go first. The header goes only if it is still being edited; otherwise the
            // throw leaves the body before any journal entry and becomes a refusal below.
            const int lines = RowWriter::remove(d, lineTable(), {{QStringLiteral("BILLNO"), billNo}});
            // Only a bill still being edited goes; one saved meanwhile stays whole.
            if (RowWriter::remove(d, headerTable(), {{QStringLiteral("BILLNO"), billNo}, {QStringLiteral("BILLSTATE"), BillStates::code(EntryState::Editing)}}) != 1)
                throw BillRefusal{QStringLiteral("该单据已确认，不能删除！")};
            journal(place, billNo, JournalAction::Deleted, QStringLiteral("明细 %1 行").arg(lines));
        });
    } catch (const BillRefusal &r) {
        return Outcome::refused(r.text);
    }
    return out;
}

QString CustomerBillStore::createLocal(const Columns &columns)
{
    const QSqlDatabase local = login().dbLocal();
    // An empty counter stops creation with a DbError before any transaction starts.
    const QString drawn = NextLocalCounter(local, headerTable());
    if (drawn.isEmpty())
        throw DbError(QStringLiteral("本地单号计数器缺失，请先设置本地初始单号"));
    QString number;
    RunInTransaction(local, [&] {
        qlonglong n = drawn.toLongLong();
        // A void copy or an older file may already hold the number: go above the highest.
        if (const auto top = BillNumbers::highestNumber(local, headerTable()); top && *top >= n) {
            n = *top + 1;
            SetLocalCounter(local, QString::number(n), headerTable());
        }
        number = QString::number(n);
        QVariantMap values{{QStringLiteral("BILLNO"), number}};
        for (const auto &[name, value] : columns)
            values.insert(name, value);
        RowWriter::insert(local, headerTable(), values);
        journal(BillPlace::Local, number, JournalAction::Created, Journal::describe(values));
    });
    return number;
}

Outcome CustomerBillStore::voidWithCopy(BillPlace place, const QString &billNo, int voidState,
                                            const QString &refusal,
                                            const std::function<void(const QSqlDatabase &, const QString &)> &copy)
{
    const QSqlDatabase d = db(place);
    const QString note = voidNote(login().Operator.StfName, now());
    // Both the void and the copy happen in one body, so copy sees the original already marked and
    // both bills are journaled together.
    auto body = [&](const QString &copyNo) {
        const QVariant remark = Sql::scalar(d, QStringLiteral("SELECT DSPT FROM %1 WHERE BILLNO = :BILLNO").arg(headerTable()),
                                            {{"BILLNO", billNo}});
        // The state moves only from "being edited" or "saved": a bill shipped or voided
        // meanwhile on another workstation is left alone.
        const int hit = Sql::run(d, QStringLiteral("UPDATE %1 SET BILLSTATE = :STATE, DSPT = :DSPT "
                                                   "WHERE BILLNO = :BILLNO AND BILLSTATE IN (:EDITING, :SAVED)")
                                        .arg(headerTable()),
                                 {{"STATE", voidState}, {"DSPT", appendNote(remark, note, remarkWidth(place))}, {"BILLNO", billNo},
                                  {"EDITING", BillStates::code(EntryState::Editing)}, {"SAVED", BillStates::code(EntryState::Saved)}});
        if (hit != 1)
            throw BillRefusal{refusal};
        copy(d, copyNo);
        journal(place, billNo, JournalAction::Voided, QStringLiteral("BILLSTATE→%1; 冲单 %2").arg(voidState).arg(copyNo));
        journal(place, copyNo, JournalAction::Created, QStringLiteral("作废 %1 的冲单").arg(billNo));
    };
    QString copyNo;
    try {
        if (place == BillPlace::Server) {
            // On the server the copy's number is drawn by InsertNumberedBill, which runs the body.
            copyNo = BillNumbers::InsertNumberedBill(d, headerTable(), body);
        } else {
            // Locally the counter is read outside the transaction and pushed above the highest
            // stored number inside it, as in createLocal; Retry::OnNumberRace lets the transaction
            // run again.
            const QString drawn = NextLocalCounter(d, headerTable());
            RunInTransaction(d, [&] {
                qlonglong n = drawn.toLongLong();
                if (const auto top = BillNumbers::highestNumber(d, headerTable()); top && *top >= n) {
                    n = *top + 1;
                    SetLocalCounter(d, QString::number(n), headerTable());
                }
                copyNo = QString::number(n);
                body(copyNo);
            }, Retry::OnNumberRace);
        }
    } catch (const BillRefusal &r) {
        return Outcome::refused(r.text);
    }
    Outcome out = Outcome::done(billNo, place);
    // The copy's number travels back in notice.
    out.notice = copyNo;
    return out;
}

Outcome CustomerBillStore::uploadSaved(const QString &localNo)
{
    try {
        // On success the outcome points at the server number and the server.
        const QString serverNo = UploadLocalBill(login().dbMain(), login().dbLocal(), m_stem, localNo, login());
        return Outcome::done(serverNo, BillPlace::Server);
    } catch (const DbError &e) {
        // A failed upload still counts as done: the bill stays saved under its local number, and
        // notice tells the clerk to upload it later.
        Outcome out = Outcome::done(localNo, BillPlace::Local);
        out.notice = QStringLiteral("单据已保存在本机，但没能上传到服务器：%1\n请稍后用“本地数据上传”上传。").arg(e.text());
        return out;
    }
}
