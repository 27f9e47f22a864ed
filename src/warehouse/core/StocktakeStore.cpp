/*
 * Keeps stocktaking bills, which are a TBILLBALP header with TBILLBALC lines. create() snapshots a
 * store's book stock at a moment into lines, updateLine() and deleteLine() edit counted quantities
 * and prices while the bill is Open, confirm() writes a gain/loss adjustment bill
 * (BILLPRODOUTP/BILLPRODOUTC) and links it, withdraw() deletes that bill and reopens the
 * stocktake, and remove() deletes an open bill. Each write re-reads the header under a row lock
 * before acting and leaves through the Refused exception when a rule fails. A confirmed stocktake
 * dated later in the same store blocks creating, confirming and withdrawing, so confirmations of
 * one store follow date order.
 */
#include "StocktakeStore.h"

#include "AdjustmentMarks.h"
#include "BillNumbers.h"
#include "CellChecks.h"
#include "CloseDates.h"
#include "Dialect.h"
#include "Journal.h"
#include "ReceiptState.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

// Put before the stocktake number in the adjustment bill's DSPT; isGainLossBill() and
// stocktakeOf() read that remark back.
const QString StocktakeStore::kGainLossMark = AdjustmentMarks::gainLoss();
const QString StocktakeStore::kLaterConfirmed = QStringLiteral(
    "此盘点时间后面有已确认的盘点单，不能在此时间再建盘点单，否则会影响到后面单据的数据准确性！");
const QString StocktakeStore::kNotOpenConfirm = QStringLiteral("不是编辑状态不能确认.");
const QString StocktakeStore::kConfirmBehind = QStringLiteral(
    "此盘点单后面有已确认的盘点单，不能再确认，否则会影响到后面单据的数据准确性！");
const QString StocktakeStore::kNotConfirmed = QStringLiteral("盘点单不是确认状态，不能取消确认！");
const QString StocktakeStore::kWithdrawBehind = QStringLiteral(
    "此盘点单后面还有已确认的盘点单，若取消确认的话，会影响到后面单据的数据准确性，所以不允许执行取消操作！");
const QString StocktakeStore::kNotOpenDelete = QStringLiteral(
    "盘点单不在编辑状态，不能删除！请先取消盘点单确认，再做删除操作！");
const QString StocktakeStore::kNoStore = QStringLiteral("请选择盘点货仓！");

namespace {

const QString kConfirmRemark = QStringLiteral("该盘点单对应盈亏单单号：");
const QString kWithdrawRemark = QStringLiteral("盘点单被取消，原对应盈亏单单号：");
const QString kStocktake = QStringLiteral("TBILLBAL");
const QString kAdjustment = QStringLiteral("BILLPRODOUT");

// Leaves a transaction with a refusal instead of an error.
struct Refused {
    Outcome outcome;
};

// Never returns; focus names the window control the refusal should select, empty for none.
[[noreturn]] void refuse(const QString &text, const QString &focus = {})
{
    throw Refused{Outcome::refused(text, focus)};
}

// The book stock is the stock on hand of the store (PRODSTOCK, kept by the database by
// the rules the stock query shows: receipts from the keeper's confirmation, outbound and
// adjustment bills in every state, the three grades, colour and size as '' for none) less
// what moved there at or after the moment. Only the price comes from the receipts finance
// has accepted before the moment, over all stores.
const QString kBookLines = QStringLiteral(
    "INSERT INTO TBILLBALC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, COMQTY, PRICE) "
    "SELECT :BILLNO, ROW_NUMBER() OVER (ORDER BY COALESCE(K.NAME, ''), B.NUMCODE, A.INVID, A.PRODCLS, A.COLORNO, A.SIZENO), "
    "A.INVID, A.PRODCLS, NULLIF(A.COLORNO, ''), NULLIF(A.SIZENO, ''), A.COMQTY, COALESCE(R.PRICE, 0) "
    "FROM (SELECT M.INVID, M.PRODCLS, M.COLORNO, M.SIZENO, SUM(M.QTY) AS COMQTY FROM ("
    " SELECT S.PRODID AS INVID, 10 AS PRODCLS, S.COLORNO, S.SIZENO, S.FIRSTQTY AS QTY FROM PRODSTOCK S WHERE S.STOREID = :STOREID"
    " UNION ALL SELECT S.PRODID, 20, S.COLORNO, S.SIZENO, S.SECONDQTY FROM PRODSTOCK S WHERE S.STOREID = :STOREID"
    " UNION ALL SELECT S.PRODID, 30, S.COLORNO, S.SIZENO, S.THIRDQTY FROM PRODSTOCK S WHERE S.STOREID = :STOREID"
    " UNION ALL"
    " SELECT C.INVID, C.PRODCLS, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, ''), -COALESCE(C.QTY, 0)"
    " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
    " WHERE %1 AND P.STOREID = :STOREID AND P.BILLDATE >= :BILLDATE AND C.PRODCLS IN (10, 20, 30)"
    " UNION ALL"
    " SELECT C.INVID, C.PRODCLS, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, ''), COALESCE(C.QTY, 0)"
    " FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
    " WHERE P.STOREID = :STOREID AND P.BILLDATE >= :BILLDATE AND C.PRODCLS IN (10, 20, 30)"
    ") M GROUP BY M.INVID, M.PRODCLS, M.COLORNO, M.SIZENO HAVING ABS(SUM(M.QTY)) >= 1e-9) A "
    "LEFT JOIN (SELECT C.INVID, C.PRODCLS, COALESCE(C.COLORNO, '') AS COLORNO, COALESCE(C.SIZENO, '') AS SIZENO,"
    " SUM(C.PRICE * C.QTY) / NULLIF(SUM(C.QTY), 0) AS PRICE"
    " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
    " WHERE %2 AND P.APPSTF IS NOT NULL AND P.APPDATE IS NOT NULL AND P.BILLDATE < :BILLDATE"
    " GROUP BY C.INVID, C.PRODCLS, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, '')) R"
    " ON R.INVID = A.INVID AND R.PRODCLS = A.PRODCLS AND R.COLORNO = A.COLORNO AND R.SIZENO = A.SIZENO "
    "LEFT JOIN PRODUCT B ON B.ID = A.INVID LEFT JOIN PRODKIND K ON K.ID = B.PRODKINDID")
    .arg(BillStates::fromSql(QStringLiteral("P.BILLSTATE"), ReceiptState::KeeperConfirmed),
         BillStates::isSql(QStringLiteral("P.BILLSTATE"), ReceiptState::FinanceConfirmed));

// One adjustment line per stocktaking line, also where nothing differs; book − counted
// leaves stock, so a surplus enters it and a line never counted writes its book off.
const QString kGainLossLines = QStringLiteral(
    "INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, PRICE, UNIT, QTY, P2B, SHOWPRICE, SHOWUNIT, SHOWQTY) "
    "SELECT :OUTNO, ROW_NUMBER() OVER (ORDER BY A.SNO), A.INVID, A.PRODCLS, A.COLORNO, A.SIZENO, A.PRICE, B.SELLUNIT,"
    " A.COMQTY - COALESCE(A.ACTQTY, 0), B.PIECE2BOX, A.PRICE, '箱', A.COMQTY - COALESCE(A.ACTQTY, 0) "
    "FROM TBILLBALC A LEFT JOIN PRODUCT B ON B.ID = A.INVID WHERE A.BILLNO = :BALNO");

// readHeader() reads these columns by position (state, date, store, linked adjustment number), so
// their order here must stay as it is.
const QString kHeader = QStringLiteral(
    "SELECT BILLSTATE, BILLDATE, STOREID, BILLPRODNO FROM TBILLBALP WHERE BILLNO = :BILLNO");

} // namespace

StocktakeStore::StocktakeStore(const LoginContext &context) : m_ctx(context), m_db(context.server) {}

// A stocktaking day becomes 23:59:00 of that day, and the book query leaves out moves dated at or
// after that moment, so a receipt dated 23:59:30 the same day counts as after the stocktake.
QDateTime StocktakeStore::momentOf(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 0));
}

bool StocktakeStore::isGainLossBill(const QString &remark)
{
    return AdjustmentMarks::isGainLoss(remark);
}

QString StocktakeStore::stocktakeOf(const QString &remark)
{
    return AdjustmentMarks::stocktakeOf(remark);
}

// Returns the query text only; create() binds BILLNO, BILLDATE and STOREID and runs it.
QString StocktakeStore::bookLinesSql()
{
    return kBookLines;
}

// Returns the query text only; confirm() binds OUTNO and BALNO and runs it.
QString StocktakeStore::gainLossLinesSql()
{
    return kGainLossLines;
}

// With lock set, Dialect's lock suffix for the current database is appended; an unknown number
// gives found false and default fields.
StocktakeStore::Header StocktakeStore::readHeader(const QString &billNo, bool lock) const
{
    Header h;
    QSqlQuery q = Sql::exec(m_db, kHeader + (lock ? Dialect::lockReadSuffix(m_db) : QString()),
                            {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    if (q.next()) {
        h.found = true;
        h.state = q.value(0).toInt();
        h.billDate = Dialect::readDate(q.value(1));
        h.storeId = q.value(2);
        h.prodNo = q.value(3).toString().trimmed();
    }
    return h;
}

// Returns whether the store row exists and takes a lock on it, so operations on one store wait for
// each other.
bool StocktakeStore::lockStore(const QVariant &storeId) const
{
    return Sql::exec(m_db, QStringLiteral("SELECT ID FROM STORE WHERE ID = :ID") + Dialect::lockReadSuffix(m_db),
                     {{QStringLiteral("ID"), storeId}})
        .next();
}

// With inclusive, a confirmed stocktake at exactly the same moment counts; without it, only
// strictly later ones do, which is how confirm() and withdraw() leave the bill itself out of the
// count.
int StocktakeStore::confirmedFrom(const QVariant &storeId, const QDateTime &moment, bool inclusive) const
{
    return Sql::scalar(m_db,
                       QStringLiteral("SELECT COUNT(*) FROM TBILLBALP WHERE BILLSTATE = :CONFIRMED AND STOREID = :STOREID AND BILLDATE %1 :BILLDATE")
                           .arg(inclusive ? QStringLiteral(">=") : QStringLiteral(">")),
                       {{QStringLiteral("CONFIRMED"), BillStates::code(StocktakeState::Confirmed)},
                        {QStringLiteral("STOREID"), storeId}, {QStringLiteral("BILLDATE"), Dialect::bindDate(moment)}})
        .toInt();
}

// A missing header means the bill was deleted meanwhile, and that message replaces the state
// message the caller passed.
QString StocktakeStore::goneOrState(const QString &billNo, const Header &h, const QString &text) const
{
    if (!h.found)
        return QStringLiteral("盘点单%1已不存在（已被删除）！").arg(billNo.trimmed());
    return text;
}

// Rejects a store id that is invalid, null or blank and an invalid moment before touching the
// database, then does the locking checks and writes inside the numbering callback, returning the
// new bill number.
Outcome StocktakeStore::create(const QDateTime &moment, const QVariant &storeId)
{
    if (!storeId.isValid() || storeId.isNull() || storeId.toString().trimmed().isEmpty())
        return Outcome::refused(kNoStore, QStringLiteral("lkcbStore"));
    if (!moment.isValid())
        return Outcome::refused(QStringLiteral("请输入盘点日期时间！"), QStringLiteral("dtpBalDate"));
    QString no;
    try {
        // The callback receives the number the new TBILLBALP row must carry; a refusal thrown here
        // leaves through the catch below, so no number is returned.
        no = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("TBILLBALP"), [&](const QString &billNo) {
            // The store is locked before any check, the same order confirm() and withdraw() keep.
            if (!lockStore(storeId))
                refuse(QStringLiteral("盘点货仓不存在，请重新选择！"), QStringLiteral("lkcbStore"));
            // A non-empty text refuses the moment against the latest month-end close.
            if (const QString r = CloseDates::dateRefusal(moment, CloseDates::latestClose(m_db)); !r.isEmpty())
                refuse(r, QStringLiteral("dtpBalDate"));
            // Inclusive, so a confirmed stocktake at the very same moment also blocks creation.
            if (confirmedFrom(storeId, moment, true) > 0)
                refuse(kLaterConfirmed, QStringLiteral("dtpBalDate"));
            RowWriter::insert(m_db, QStringLiteral("TBILLBALP"),
                              {{QStringLiteral("BILLNO"), billNo},
                               {QStringLiteral("BILLDATE"), moment},
                               {QStringLiteral("BILLER"), m_ctx.Operator.StfID},
                               {QStringLiteral("BILLSTATE"), Open},
                               {QStringLiteral("STOREID"), storeId}});
            // The row count of the book-line insert is only written to the journal; a store with
            // no book stock still gets a bill with zero lines.
            const int lines = Sql::run(m_db, kBookLines,
                                       {{QStringLiteral("BILLNO"), billNo},
                                        {QStringLiteral("BILLDATE"), Dialect::bindDate(moment)},
                                        {QStringLiteral("STOREID"), storeId}});
            Journal::append(m_db, m_ctx, kStocktake, billNo, JournalAction::Created,
                            QStringLiteral("STOREID=%1, BILLDATE=%2, %3 lines")
                                .arg(storeId.toString(), Dialect::dateText(moment)).arg(lines));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::done(no);
}

// When empty input is allowed, a null, invalid or blank value is replaced by a null QVariant and
// passes; any other value goes to CellChecks::number, which may rewrite it.
QString StocktakeStore::checkCell(QVariant &value, const QString &title, bool emptyAllowed)
{
    if (emptyAllowed && (value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty())) {
        value = QVariant();
        return {};
    }
    return CellChecks::number(value, title, false);
}

// The counted quantity may be blank, which means not counted, while the price is required; both
// are checked before the transaction, and the refusal focuses the matching column.
Outcome StocktakeStore::updateLine(const QString &billNo, int sno, const QVariant &actQty, const QVariant &price)
{
    QVariant act = actQty;
    QVariant pr = price;
    if (const QString r = checkCell(act, QStringLiteral("实点数"), true); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("ACTQTY"));
    if (const QString r = checkCell(pr, QStringLiteral("单价"), false); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("PRICE"));
    try {
        RunInTransaction(m_db, [&] {
            const Header h = readHeader(billNo, true);
            // Checked under the header lock, so a confirm or delete running at the same time
            // cannot slip in between the check and the update.
            if (!h.found || h.state != Open)
                refuse(goneOrState(billNo, h, QStringLiteral("盘点单已确认，不能修改！")));
            // A typed null stays null: the line was not counted.
            const int n = Sql::run(m_db,
                                   QStringLiteral("UPDATE TBILLBALC SET ACTQTY = :ACTQTY, PRICE = :PRICE WHERE BILLNO = :BILLNO AND SNO = :SNO"),
                                   {{QStringLiteral("ACTQTY"), act.isNull() ? QVariant(QMetaType::fromType<double>()) : act},
                                    {QStringLiteral("PRICE"), pr},
                                    {QStringLiteral("BILLNO"), billNo.trimmed()},
                                    {QStringLiteral("SNO"), sno}});
            // Zero rows updated means the line was deleted after the window loaded it.
            if (n != 1)
                refuse(QStringLiteral("该明细已不存在，请重新打开盘点单！"));
            Journal::append(m_db, m_ctx, kStocktake, billNo.trimmed(), JournalAction::LineChanged,
                            QStringLiteral("SNO=%1, ACTQTY=%2, PRICE=%3")
                                .arg(sno).arg(act.isNull() ? QString() : act.toString(), pr.toString()));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    // The Outcome also carries the line's SNO so the window can find the row again.
    Outcome out = Outcome::done(billNo.trimmed());
    out.line = sno;
    return out;
}

// Other lines keep their SNO values and nothing renumbers them; the adjustment lines written by
// confirm() are numbered by ROW_NUMBER over SNO, so any gaps disappear there.
Outcome StocktakeStore::deleteLine(const QString &billNo, int sno)
{
    try {
        RunInTransaction(m_db, [&] {
            const Header h = readHeader(billNo, true);
            if (!h.found || h.state != Open)
                refuse(goneOrState(billNo, h, QStringLiteral("盘点单已确认，不能修改！")));
            RowWriter::remove(m_db, QStringLiteral("TBILLBALC"),
                              {{QStringLiteral("BILLNO"), billNo.trimmed()}, {QStringLiteral("SNO"), sno}});
            Journal::append(m_db, m_ctx, kStocktake, billNo.trimmed(), JournalAction::LineDeleted,
                            QStringLiteral("SNO=%1").arg(sno));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    Outcome out = Outcome::done(billNo.trimmed());
    out.line = sno;
    return out;
}

// The numbering callback receives the adjustment bill's new number m; on success the Outcome names
// the stocktake and carries m as otherNo.
Outcome StocktakeStore::confirm(const QString &billNo)
{
    const QString no = billNo.trimmed();
    QString outNo;
    try {
        outNo = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("BILLPRODOUTP"), [&](const QString &m) {
            // The store first, then the bill, in every operation that takes both.
            const Header seen = readHeader(no, false);
            // For a missing bill no store is locked; the locked read then refuses with the
            // deleted-bill message.
            if (seen.found)
                lockStore(seen.storeId);
            const Header h = readHeader(no, true);
            if (!h.found || h.state != Open)
                refuse(goneOrState(no, h, kNotOpenConfirm));
            // Refused against the month-end close like create(), because the adjustment takes the
            // stocktake's date.
            if (const QString r = CloseDates::dateRefusal(h.billDate, CloseDates::latestClose(m_db)); !r.isEmpty())
                refuse(r);
            // Strict comparison, so the bill itself, confirmed at this moment, is not counted, but
            // any later confirmed stocktake of the store blocks.
            if (confirmedFrom(h.storeId, h.billDate, false) > 0)
                refuse(kConfirmBehind);
            // Lines before their header: the stock triggers then add the whole bill in one
            // pass when the header arrives, instead of looking the header up line by line.
            Sql::run(m_db, kGainLossLines, {{QStringLiteral("OUTNO"), m}, {QStringLiteral("BALNO"), no}});
            // The adjustment is dated at the stocktake's moment and written to the same store; its
            // DSPT links it back through the gain/loss mark.
            RowWriter::insert(m_db, QStringLiteral("BILLPRODOUTP"),
                              {{QStringLiteral("BILLNO"), m},
                               {QStringLiteral("BILLDATE"), h.billDate},
                               {QStringLiteral("BILLER"), m_ctx.Operator.StfID},
                               {QStringLiteral("BILLSTATE"), 10},
                               {QStringLiteral("STOREID"), h.storeId},
                               {QStringLiteral("DSPT"), kGainLossMark + no}});
            // The stocktake records the confirmer, the client clock as CFMDATE, and the adjustment
            // number both in BILLPRODNO and in its remark.
            RowWriter::update(m_db, QStringLiteral("TBILLBALP"), {{QStringLiteral("BILLNO"), no}},
                              {{QStringLiteral("BILLSTATE"), Confirmed},
                               {QStringLiteral("CFMER"), m_ctx.Operator.StfID},
                               {QStringLiteral("CFMDATE"), m_ctx.ClientNow()},
                               {QStringLiteral("BILLPRODNO"), m},
                               {QStringLiteral("DSPT"), kConfirmRemark + m}});
            // One journal entry for each bill, the adjustment first.
            Journal::append(m_db, m_ctx, kAdjustment, m, JournalAction::Created, kGainLossMark + no);
            Journal::append(m_db, m_ctx, kStocktake, no, JournalAction::StocktakeConfirmed, QStringLiteral("BILLPRODNO=") + m);
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    Outcome out = Outcome::done(no);
    out.otherNo = outNo;
    return out;
}

// Gives the verdict withdraw() would give, without locks or writes, so the window can ask before
// posting; withdraw() repeats every check under its locks.
Outcome StocktakeStore::checkWithdraw(const QString &billNo) const
{
    const Header h = readHeader(billNo, false);
    if (!h.found || h.state != Confirmed)
        return Outcome::refused(goneOrState(billNo, h, kNotConfirmed));
    if (confirmedFrom(h.storeId, h.billDate, false) > 0)
        return Outcome::refused(kWithdrawBehind);
    if (const QString r = CloseDates::dateRefusal(h.billDate, CloseDates::latestClose(m_db)); !r.isEmpty())
        return Outcome::refused(r);
    return Outcome::done(billNo.trimmed());
}

// Takes locks in the same order as confirm(): the store from an unlocked read, then the bill row,
// then it checks again.
Outcome StocktakeStore::withdraw(const QString &billNo)
{
    const QString no = billNo.trimmed();
    QString oldNo;
    try {
        RunInTransaction(m_db, [&] {
            const Header seen = readHeader(no, false);
            if (seen.found)
                lockStore(seen.storeId);
            const Header h = readHeader(no, true);
            if (!h.found || h.state != Confirmed)
                refuse(goneOrState(no, h, kNotConfirmed));
            if (confirmedFrom(h.storeId, h.billDate, false) > 0)
                refuse(kWithdrawBehind);
            // The gain/loss bill lies in the stocktaking's period: a closed one stays.
            if (const QString r = CloseDates::dateRefusal(h.billDate, CloseDates::latestClose(m_db)); !r.isEmpty())
                refuse(r);
            // An empty BILLPRODNO leaves no adjustment to delete, and only the stocktake's fields
            // are reset.
            oldNo = h.prodNo;
            if (!oldNo.isEmpty()) {
                // The header first: its trigger takes the whole bill out of the stock at once.
                RowWriter::remove(m_db, QStringLiteral("BILLPRODOUTP"), {{QStringLiteral("BILLNO"), oldNo}});
                RowWriter::remove(m_db, QStringLiteral("BILLPRODOUTC"), {{QStringLiteral("BILLNO"), oldNo}});
            }
            // Typed null values clear the confirmer, the confirmation time and the link; the
            // remark keeps the old adjustment number, which is empty when there was none.
            RowWriter::update(m_db, QStringLiteral("TBILLBALP"), {{QStringLiteral("BILLNO"), no}},
                              {{QStringLiteral("BILLSTATE"), Open},
                               {QStringLiteral("CFMER"), QVariant(QMetaType::fromType<int>())},
                               {QStringLiteral("CFMDATE"), QVariant(QMetaType::fromType<QDateTime>())},
                               {QStringLiteral("BILLPRODNO"), QVariant(QMetaType::fromType<QString>())},
                               {QStringLiteral("DSPT"), kWithdrawRemark + oldNo}});
            // The adjustment's deletion is journaled only when one existed; the stocktake's
            // withdrawal always is.
            if (!oldNo.isEmpty())
                Journal::append(m_db, m_ctx, kAdjustment, oldNo, JournalAction::Deleted, kGainLossMark + no);
            Journal::append(m_db, m_ctx, kStocktake, no, JournalAction::StocktakeWithdrawn, QStringLiteral("BILLPRODNO=") + oldNo);
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    Outcome out = Outcome::done(no);
    out.otherNo = oldNo;
    return out;
}

// The same check as remove() without a lock: only an Open bill may be deleted, and a confirmed one
// must be withdrawn first.
Outcome StocktakeStore::checkDelete(const QString &billNo) const
{
    const Header h = readHeader(billNo, false);
    if (!h.found || h.state != Open)
        return Outcome::refused(goneOrState(billNo, h, kNotOpenDelete));
    return Outcome::done(billNo.trimmed());
}

// Lines go before the header; the Outcome carries no number, since the bill no longer exists.
Outcome StocktakeStore::remove(const QString &billNo)
{
    const QString no = billNo.trimmed();
    try {
        RunInTransaction(m_db, [&] {
            const Header h = readHeader(no, true);
            if (!h.found || h.state != Open)
                refuse(goneOrState(no, h, kNotOpenDelete));
            RowWriter::remove(m_db, QStringLiteral("TBILLBALC"), {{QStringLiteral("BILLNO"), no}});
            RowWriter::remove(m_db, QStringLiteral("TBILLBALP"), {{QStringLiteral("BILLNO"), no}});
            Journal::append(m_db, m_ctx, kStocktake, no, JournalAction::Deleted);
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::done(QString());
}

// Sums the lines in one query; with no lines, or an unknown number, every field is zero.
StocktakeStore::Totals StocktakeStore::totals(const QString &billNo) const
{
    Totals t;
    QSqlQuery q = Sql::exec(
        m_db,
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(COMQTY), 0), COALESCE(SUM(ACTQTY), 0),"
                       " COALESCE(SUM(COMQTY * PRICE), 0), COALESCE(SUM(COALESCE(ACTQTY, 0) * PRICE), 0)"
                       " FROM TBILLBALC WHERE BILLNO = :BILLNO"),
        {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    if (q.next()) {
        t.lines = q.value(0).toInt();
        t.comQty = q.value(1).toDouble();
        t.actQty = q.value(2).toDouble();
        t.comAmt = q.value(3).toDouble();
        t.actAmt = q.value(4).toDouble();
        // Gain is counted minus book: book 5 and counted 7 at price 2 give gainQty 2 and gainAmt
        // 4. A line never counted adds 0 to actQty and actAmt, so its whole book quantity counts
        // as a loss.
        t.gainQty = t.actQty - t.comQty;
        t.gainAmt = t.actAmt - t.comAmt;
    }
    return t;
}
