/*
 * Confirms and undoes the shipping of a sale on the server, and corrects one line of a sale that
 * has not shipped. confirm and undo each run inside BillNumbers::InsertNumberedBill, which hands a
 * new BILLPRODOUTP number to a callback. In that callback a guarded UPDATE moves BILLSELLP between
 * the not-shipped and shipped states, the closed-month check follows, and an outbound header and
 * lines are copied from the sale with a journal entry on each bill. Refusals are thrown as Refused
 * inside the callbacks and caught in the same method. confirmRefusal and undoRefusal give the same
 * verdicts for a caller to ask beforehand.
 */
#include "OutboundStore.h"

#include "BillNumbers.h"
#include "CellChecks.h"
#include "CloseDates.h"
#include "Dialect.h"
#include "Journal.h"
#include "RowWriter.h"
#include "SellBillRules.h"
#include "SellBillState.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <cmath>

const QString OutboundStore::kNotUnshipped = QStringLiteral("销售单不是未发货状态，不能做出库确认！");
const QString OutboundStore::kNotShipped = QStringLiteral("销售单不是已发货状态，不能取消出库确认！");
const QString OutboundStore::kInAccounts = QStringLiteral("销售单已进行入帐确认，不能取消出库！");
const QString OutboundStore::kNotCorrectable = QStringLiteral("销售单不是未发货状态，不能修改明细！");

namespace {

// The outbound header takes the sale's date, customer and warehouse, records the sale number in
// BILLSELLNO and is stored with state 10.
const QString kHeader = QStringLiteral(
    "INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, BILLSELLNO, STOREID, DSPT) "
    "SELECT :OUTNO, BILLDATE, :BILLER, 10, CUSID, BILLNO, STOREID, :DSPT FROM BILLSELLP WHERE BILLNO = :BILLNO");
// Each sale line is copied with its SNO, box quantity and price, and UNIT is written as the box
// unit.
const QString kLines = QStringLiteral(
    "INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, UNIT, SHOWQTY, SHOWUNIT, "
    "SHOWPRICE, P2B) SELECT :OUTNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, '箱', SHOWQTY, SHOWUNIT, "
    "SHOWPRICE, P2B FROM BILLSELLC WHERE BILLNO = :BILLNO");
// The reversing lines carry the negated quantity and price 0 without display fields. Added to the
// confirming bill's lines, they bring each line to zero while the sale's lines are unchanged.
const QString kUndoLines = QStringLiteral(
    "INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO) "
    "SELECT :OUTNO, SNO, INVID, PRODCLS, (-1) * QTY, 0, COLORNO, SIZENO FROM BILLSELLC WHERE BILLNO = :BILLNO");

// Leaves the transaction with a refusal instead of an error.
struct Refused {
    // Thrown inside transaction callbacks and caught by the method that started them.
    QString text;
};

// The outbound bill takes the sale's date: a sale of a closed month ships no more.
QString closedMonthRefusal(const QSqlDatabase &db, const QString &sellNo)
{
    const QDateTime billDate = Dialect::readDate(Sql::scalar(
        db, QStringLiteral("SELECT BILLDATE FROM BILLSELLP WHERE BILLNO = :BILLNO"), {{QStringLiteral("BILLNO"), sellNo}}));
    return CloseDates::dateRefusal(billDate, CloseDates::latestClose(db));
}

QString stamp(const QDateTime &now)
{
    // Second-precision stamp appended to the outbound remark.
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Works on the server connection whatever the login mode.
OutboundStore::OutboundStore(const LoginContext &context)
    : m_ctx(context), m_db(context.server), m_biller(context.Operator.StfID)
{
}

QString OutboundStore::confirmRefusal(const QString &sellNo) const
{
    const QVariant state = Sql::scalar(m_db, QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :BILLNO"),
                                       {{QStringLiteral("BILLNO"), sellNo.trimmed()}});
    // A missing sale gives an invalid value and the same refusal as a wrong state.
    if (!state.isValid() || state.toInt() != BillStates::code(SellBillState::NotShipped))
        return kNotUnshipped;
    return closedMonthRefusal(m_db, sellNo.trimmed());
}

QString OutboundStore::undoRefusal(const QString &sellNo) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT BILLSTATE, INACNTDATE FROM BILLSELLP WHERE BILLNO = :BILLNO"),
                            {{QStringLiteral("BILLNO"), sellNo.trimmed()}});
    // A missing row or any state but 30 is refused as not shipped.
    if (!q.next() || q.value(0).toInt() != 30)
        return kNotShipped;
    // A non-blank INACNTDATE means the sale has been entered into the accounts.
    if (!q.value(1).isNull() && !q.value(1).toString().trimmed().isEmpty())
        return kInAccounts;
    return closedMonthRefusal(m_db, sellNo.trimmed());
}

Outcome OutboundStore::confirm(const QString &sellNo, const QDateTime &now)
{
    const QString no = sellNo.trimmed();
    QString outNo;
    try {
        // The callback gets the new outbound number, and the call's result becomes outNo; a
        // Refused thrown inside is caught below.
        outNo = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("BILLPRODOUTP"), [&](const QString &outNo) {
            // The state guard first: of a confirmation and a void racing for the same
            // sale, the one that changes the row first wins and the other finds no row.
            if (Sql::run(m_db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = :TOSTATE WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE"),
                         {{QStringLiteral("BILLNO"), no}, {QStringLiteral("FROMSTATE"), BillStates::code(SellBillState::NotShipped)},
                          {QStringLiteral("TOSTATE"), BillStates::code(SellBillState::Shipped)}}) != 1)
                throw Refused{kNotUnshipped};
            // Checked after the state update, on the same connection.
            if (const QString closed = closedMonthRefusal(m_db, no); !closed.isEmpty())
                throw Refused{closed};
            Sql::run(m_db, kHeader,
                     {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLER"), m_biller},
                      {QStringLiteral("DSPT"), QStringLiteral("正常出库") + stamp(now)}, {QStringLiteral("BILLNO"), no}});
            // Every sale line is copied at its current quantity.
            Sql::run(m_db, kLines, {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLNO"), no}});
            // The sale's entry names the outbound bill and the outbound bill's entry names the
            // sale, so either leads to the other.
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), no, JournalAction::Confirmed,
                            QStringLiteral("BILLSTATE: 10→30; 出库单 %1").arg(outNo));
            Journal::append(m_db, m_ctx, QStringLiteral("BILLPRODOUT"), outNo, JournalAction::Created,
                            QStringLiteral("销售单 %1 出库确认").arg(no));
        });
    } catch (const Refused &r) {
        return Outcome::refused(r.text);
    }
    Outcome out = Outcome::done(no);
    out.otherNo = outNo;
    return out;
}

Outcome OutboundStore::undo(const QString &sellNo, const QDateTime &now)
{
    const QString no = sellNo.trimmed();
    QString outNo;
    try {
        outNo = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("BILLPRODOUTP"), [&](const QString &outNo) {
            // INACNTDATE IS NULL in the guard keeps a sale entered into the accounts from being
            // reverted between any earlier check and this update.
            if (Sql::run(m_db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = :TOSTATE WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE "
                                              "AND INACNTDATE IS NULL"),
                         {{QStringLiteral("BILLNO"), no}, {QStringLiteral("FROMSTATE"), BillStates::code(SellBillState::Shipped)},
                          {QStringLiteral("TOSTATE"), BillStates::code(SellBillState::NotShipped)}}) != 1) {
                // Say why: moved on, or entered into the accounts meanwhile.
                const QString why = undoRefusal(no);
                // If the re-read finds nothing to object to, kNotShipped is used, so a failed
                // guard never passes as success.
                throw Refused{why.isEmpty() ? kNotShipped : why};
            }
            if (const QString closed = closedMonthRefusal(m_db, no); !closed.isEmpty())
                throw Refused{closed};
            Sql::run(m_db, kHeader,
                     {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLER"), m_biller},
                      {QStringLiteral("DSPT"), QStringLiteral("正常出库-取消确认") + stamp(now)}, {QStringLiteral("BILLNO"), no}});
            // The reversing lines are written under a header remarked as a cancelled confirmation.
            Sql::run(m_db, kUndoLines, {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLNO"), no}});
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), no, JournalAction::Undone,
                            QStringLiteral("BILLSTATE: 30→10; 冲销出库单 %1").arg(outNo));
            Journal::append(m_db, m_ctx, QStringLiteral("BILLPRODOUT"), outNo, JournalAction::Created,
                            QStringLiteral("销售单 %1 取消出库确认").arg(no));
        });
    } catch (const Refused &r) {
        return Outcome::refused(r.text);
    }
    Outcome out = Outcome::done(no);
    out.otherNo = outNo;
    return out;
}

Outcome OutboundStore::correctLine(const QString &sellNo, int sno, const QString &colorNo, const QString &sizeNo,
                                   const QVariant &showQty)
{
    const QString no = sellNo.trimmed();
    QVariant typed = showQty;
    // The check runs on a copy, and that copy's value gives shown below.
    if (const QString refusal = CellChecks::number(typed, QStringLiteral("数量")); !refusal.isEmpty())
        return Outcome::refused(refusal, QStringLiteral("SHOWQTY"));
    const double shown = typed.toDouble();
    // A colour or size over 10 characters after trimming is refused with its field name.
    for (const auto &[text, field] : {std::pair{colorNo, "COLORNO"}, std::pair{sizeNo, "SIZENO"}})
        if (text.trimmed().size() > 10)
            return Outcome::refused(QStringLiteral("色号、尺码不能超过10个字！"), QString::fromLatin1(field));
    try {
        RunInTransaction(m_db, [&] {
            QSqlQuery h = Sql::exec(m_db,
                                    QStringLiteral("SELECT BILLSTATE, DISCONT FROM BILLSELLP WHERE BILLNO = :BILLNO") +
                                        Dialect::lockReadSuffix(m_db),
                                    {{QStringLiteral("BILLNO"), no}});
            // Only a not-shipped sale can be corrected; a missing header gives the same refusal.
            if (!h.next() || h.value(0).toInt() != BillStates::code(SellBillState::NotShipped))
                throw Refused{kNotCorrectable};
            // A NULL DISCONT counts as factor 1, no discount.
            const double discount = h.value(1).isNull() ? 1.0 : h.value(1).toDouble();
            // Each query is finished before the next statement runs on the same connection.
            h.finish();
            QSqlQuery l = Sql::exec(m_db, QStringLiteral("SELECT SHOWUNIT, SHOWPRICE, P2B FROM BILLSELLC WHERE BILLNO = :BILLNO AND SNO = :SNO"),
                                    {{QStringLiteral("BILLNO"), no}, {QStringLiteral("SNO"), sno}});
            if (!l.next())
                throw Refused{QStringLiteral("该明细已不存在，请重新查询！")};
            const QString unit = l.value(0).toString().trimmed();
            const double p2b = l.value(2).toDouble();
            // A unit other than boxes needs the P2B conversion factor; with 0 the line is refused
            // rather than converted.
            if (!SellBillRules::isBoxUnit(unit) && p2b == 0)
                throw Refused{QStringLiteral("该货品的片/箱转换量为零，请通知管理员维护好该字段！")};
            const double boxes = SellBillRules::toBoxes(unit, shown, l.value(1).toDouble(), p2b).qty;
            l.finish();
            QSqlQuery was = Sql::exec(m_db, QStringLiteral("SELECT COLORNO, SIZENO, SHOWQTY, QTY FROM BILLSELLC WHERE BILLNO = :BILLNO AND SNO = :SNO"),
                                      {{QStringLiteral("BILLNO"), no}, {QStringLiteral("SNO"), sno}});
            QVariantMap before;
            // The old values are only for the journal; a missing row leaves before empty.
            if (was.next())
                before = {{QStringLiteral("COLORNO"), was.value(0)}, {QStringLiteral("SIZENO"), was.value(1)},
                          {QStringLiteral("SHOWQTY"), was.value(2)}, {QStringLiteral("QTY"), was.value(3)}};
            was.finish();
            // A blank colour or size is stored as NULL, not as an empty string.
            RowWriter::update(m_db, QStringLiteral("BILLSELLC"), {{QStringLiteral("BILLNO"), no}, {QStringLiteral("SNO"), sno}},
                              {{QStringLiteral("COLORNO"), colorNo.trimmed().isEmpty() ? QVariant() : QVariant(colorNo.trimmed())},
                               {QStringLiteral("SIZENO"), sizeNo.trimmed().isEmpty() ? QVariant() : QVariant(sizeNo.trimmed())},
                               {QStringLiteral("SHOWQTY"), shown},
                               {QStringLiteral("QTY"), boxes}});
            // Totals are rebuilt from every line after the update, so SELLAMT includes the
            // corrected line.
            QList<SellBillRules::TotalLine> lines;
            QSqlQuery all = Sql::exec(m_db, QStringLiteral("SELECT QTY, PRICE, SHOWQTY, SHOWUNIT FROM BILLSELLC WHERE BILLNO = :BILLNO"),
                                      {{QStringLiteral("BILLNO"), no}});
            while (all.next())
                lines << SellBillRules::TotalLine{all.value(0).toDouble(), all.value(1).toDouble(), all.value(2).toDouble(),
                                                  all.value(3).toString().trimmed()};
            all.finish();
            // The stored factor is the one the save applied (1 without a discount).
            const double amount = SellBillRules::totals(lines, true, discount).amount;
            // The key includes the not-shipped state, and any row count other than 1 refuses the
            // whole correction.
            if (RowWriter::update(m_db, QStringLiteral("BILLSELLP"), {{QStringLiteral("BILLNO"), no}, {QStringLiteral("BILLSTATE"), BillStates::code(SellBillState::NotShipped)}},
                                  {{QStringLiteral("SELLAMT"), amount}})
                != 1)
                throw Refused{kNotCorrectable};
            // after holds trimmed text even where NULL was stored, so a cleared colour is logged
            // as empty.
            const QVariantMap after{{QStringLiteral("COLORNO"), colorNo.trimmed()}, {QStringLiteral("SIZENO"), sizeNo.trimmed()},
                                    {QStringLiteral("SHOWQTY"), shown}, {QStringLiteral("QTY"), boxes}};
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSELL"), no, JournalAction::LineChanged,
                            QStringLiteral("第%1行 %2; SELLAMT→%3").arg(sno).arg(Journal::changes(before, after)).arg(amount));
        });
    } catch (const Refused &r) {
        return Outcome::refused(r.text);
    }
    Outcome out = Outcome::done(no);
    // Tells the caller which SNO was corrected.
    out.line = sno;
    return out;
}
