/*
 * Keeps the sales bill, a header in BILLSELLP with lines in BILLSELLC, on top of
 * CustomerBillStore. newBill and importOrder always create the bill in the local database. save,
 * modify, voidBill and confirmPayment work in the place given, either local or server. Each
 * mutating call first reads the head and refuses on a missing bill, a month-closed bill or a
 * closed date. The changes and their journal entry then run in one transaction. A save of a local
 * bill in network mode ends in uploadSaved, and importOrder posts each order line through
 * postLine.
 */
#include "SellBillStore.h"

#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "OrderBillState.h"
#include "Journal.h"
#include "SellBillState.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

using namespace SellBillRules;

namespace {

// Saving moves the bill to NotShipped and zeroes PACKAMT. save removes the clause "AMTER = :AMTER,
// AMTDATE = :AMTDATE" by text replacement, so that substring must stay exactly as written here.
const QString kUpdateOnSave = QStringLiteral(
    "UPDATE BILLSELLP SET BILLSTATE = :TOSTATE, CUSID = :CUSID, STOREID = :STOREID, BILLDATE = :BILLDATE, "
    "DISCONT = :DISCONT, DSPT = :DSPT, DSPT2 = :DSPT2, PAYSTATE = :PAYSTATE, SELLAMT = :SELLAMT, PACKAMT = 0, "
    "AMTER = :AMTER, AMTDATE = :AMTDATE WHERE BILLNO = :BILLNO");

// The negated copy keeps date, customer, warehouse, cashier and accounting stamps; the
// amounts and quantities change sign, prices stay, so both rows sum to nothing.
const QString kCopyHeader = QStringLiteral(
    "INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, BILLORDNO, BILLOUTNO, BILLPAYNO, "
    "PAYSTATE, DISCONT, APPSTF, SELLAMT, PACKAMT, STOREID, DSPT, AMTER, AMTDATE, INACNTER, INACNTDATE) "
    "SELECT :COPYNO, BILLDATE, :BILLER, :VOIDSTATE, CUSID, SELLER, BILLORDNO, BILLOUTNO, BILLPAYNO, PAYSTATE, DISCONT, "
    "APPSTF, -SELLAMT, -PACKAMT, STOREID, :DSPT, AMTER, AMTDATE, INACNTER, INACNTDATE FROM BILLSELLP "
    "WHERE BILLNO = :BILLNO");
// The copy keeps each SNO, so its lines pair one to one with the original's. QTY, PACKFEE and
// SHOWQTY change sign while SHOWPRICE and P2B are kept.
const QString kCopyLines = QStringLiteral(
    "INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE, STOREID, DSPT, "
    "SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
    "SELECT :COPYNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, -QTY, PRICE, -PACKFEE, STOREID, DSPT, -SHOWQTY, "
    "SHOWUNIT, SHOWPRICE, P2B FROM BILLSELLC WHERE BILLNO = :BILLNO");

// The MONDATE IS NULL condition makes the update hit no row once the bill is month-closed.
// confirmPayment reports that zero count as the month-end refusal.
const QString kConfirmPayment = QStringLiteral(
    "UPDATE BILLSELLP SET PAYSTATE = 0, AMTER = :AMTER, AMTDATE = :AMTDATE WHERE BILLNO = :BILLNO AND MONDATE IS NULL");

// The order names its sale; the upload of the sale replaces the local number by the server's.
const QString kMarkOrder =
    QStringLiteral("UPDATE BILLORDERP SET BILLSTATE = :TOSTATE, BILLSELLNO = :SELLNO WHERE BILLNO = :BILLNO AND BILLSTATE = :FROMSTATE");

// Shown by importOrder when the order's BILLSTATE is above 10.
const QString kOrderRefused = QStringLiteral("该订货单据不是“没开销售单”状态，不能进行单据导入!");

// A null value that still carries the int type, used to bind AMTER as NULL for an unpaid bill.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Blank means invalid, null, or only whitespace as text. For example QVariant(" ") is blank, but
// QVariant(0) is not, since its text is "0".
bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

SellBillStore::SellBillStore(LoginSource login) : CustomerBillStore(std::move(login), BillKind::Sell) {}

// The lambda holds dm by reference and asks it for the context on each call, so dm must outlive
// the store.
SellBillStore::SellBillStore(TDM &dm) : SellBillStore([&dm] { return dm.context(); }) {}

QSqlDatabase SellBillStore::productDb() const
{
    // The sales window names products from the local copies, in both modes.
    return login().dbLocal();
}

QString SellBillStore::stateName(int state)
{
    return sellBillStateName(state);
}

// The new bill starts in the Editing state, dated now and billed by the logged-in operator.
QString SellBillStore::newBill()
{
    return createLocal({{"BILLDATE", Dialect::bindDate(now())},
                        {"BILLER", login().Operator.StfID},
                        {"BILLSTATE", BillStates::code(SellBillState::Editing)},
                        {"CUSID", 1},
                        {"STOREID", 1},
                        {"DISCONT", 1.0},
                        {"PAYSTATE", 0}});
}

// All refusals come before the transaction, each naming the control to focus. The order is
// customer, warehouse, existence, month close, bill date, then discount factor.
Outcome SellBillStore::save(BillPlace place, const QString &billNo, const SellHeaderInput &in)
{
    if (isBlank(in.cusId))
        return Outcome::refused(QStringLiteral("未录入销售客户！"), QStringLiteral("lcDep"));
    if (isBlank(in.storeId))
        return Outcome::refused(QStringLiteral("未录入提货仓库！"), QStringLiteral("lcStore"));
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    // An invalid input date keeps the date already on the bill.
    const QDateTime billDate = in.billDate.isValid() ? in.billDate : h.billDate;
    if (const QString r = closedDateRefusal(billDate, login().LastCloseDate); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("dtpBillDate"));
    // Without "打折" the factor is 1. The refusal is computed either way but applies only when a
    // discount is set.
    const double factor = in.discount ? discountFactor(in.discountText) : 1.0;
    if (const QString r = discountRefusal(factor); in.discount && !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("edtDiscount"));

    const QSqlDatabase d = db(place);
    // empty is set inside the transaction lambda and read after it to choose the outcome.
    bool empty = false;
    RunInTransaction(d, [&] {
        const QList<TotalLine> lines = totalLines(place, billNo);
        empty = lines.isEmpty();
        // A bill with no lines is deleted along with its journal note instead of being saved with
        // a zero amount.
        if (empty) {
            Sql::run(d, QStringLiteral("DELETE FROM BILLSELLP WHERE BILLNO = :BILLNO"), {{"BILLNO", billNo}});
            journal(place, billNo, JournalAction::Deleted, QStringLiteral("没有明细"));
            return;
        }
        const Totals t = totals(lines, in.discount, factor);
        // The discount note appears once and states the factor of this save; the other
        // notes (order import, void, upload) stay.
        QString remark = withoutDiscountNote(h.dspt.toString()).trimmed();
        if (in.discount)
            remark = appendNote(remark, discountNote(factor), remarkWidth(place));
        QVariant amter = h.amter;
        QVariant amtDate;
        // The cashier is stamped only while AMTER is blank, so a later save keeps the first stamp.
        // An unpaid bill gets a NULL AMTER and an AMTDATE bound from an invalid QDateTime.
        const bool stampCashier = isBlank(h.amter);
        if (stampCashier) {
            amter = in.unpaid ? nullInt() : QVariant(login().Cashier.StfID);
            amtDate = in.unpaid ? Dialect::bindDate(QDateTime()) : Dialect::bindDate(now());
        }
        QString sql = kUpdateOnSave;
        // When the stamp is kept, the clause becomes a no-op assignment, so AMTER and AMTDATE need
        // no binds.
        if (!stampCashier)
            sql.replace(QStringLiteral("AMTER = :AMTER, AMTDATE = :AMTDATE"), QStringLiteral("AMTER = AMTER"));
        QVariantMap binds{{"CUSID", in.cusId},
                          {"STOREID", in.storeId},
                          {"BILLDATE", Dialect::bindDate(billDate)},
                          {"DISCONT", factor},
                          {"DSPT", remark},
                          {"DSPT2", in.dspt2.trimmed().left(60)},
                          {"PAYSTATE", in.unpaid ? 1 : 0},
                          {"SELLAMT", t.amount},
                          {"BILLNO", billNo},
                          {"TOSTATE", BillStates::code(SellBillState::NotShipped)}};
        if (stampCashier) {
            binds.insert("AMTER", amter);
            binds.insert("AMTDATE", amtDate);
        }
        Sql::exec(d, sql, binds);
        // The journal records the old and new state, customer, warehouse, date and payment state,
        // plus the new SELLAMT.
        journalSave(place, billNo, JournalAction::Saved,
                    Journal::changes({{"BILLSTATE", h.state}, {"CUSID", h.cusId}, {"STOREID", h.storeId},
                                  {"BILLDATE", Dialect::bindDate(h.billDate)}, {"PAYSTATE", h.payState}},
                                 {{"BILLSTATE", 10}, {"CUSID", in.cusId}, {"STOREID", in.storeId},
                                  {"BILLDATE", Dialect::bindDate(billDate)}, {"PAYSTATE", in.unpaid ? 1 : 0}})
                    + QStringLiteral("; SELLAMT=%1").arg(t.amount));
    });
    // A deleted bill returns done with an empty number.
    if (empty)
        return Outcome::done(QString(), place);
    // A local bill in network mode goes on to uploadSaved, whose outcome names the server's
    // number.
    if (place == BillPlace::Local && !login().LocalMode)
        return uploadSaved(billNo);
    return Outcome::done(billNo, place);
}

// The state test comes first, so a shipped or voided bill gets that refusal even if it is also
// month-closed.
Outcome SellBillStore::checkModify(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.state >= BillStates::code(SellBillState::Shipped))
        return Outcome::refused(QStringLiteral("已经发货或已作废的销售单不允许修改，只能冲单."));
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    Outcome out = checkModifyCommon(h);
    out.place = place;
    return out;
}

// The SQL state filter limits reopening to rows still Editing or NotShipped when the update runs.
Outcome SellBillStore::modify(BillPlace place, const QString &billNo)
{
    // Shipped, voided or closed meanwhile on another workstation: not reopened.
    return reopenForEdit(place, billNo, checkModify(place, billNo),
                         BillStates::inSql(QStringLiteral("BILLSTATE"), {SellBillState::Editing, SellBillState::NotShipped}),
                         QStringLiteral("已经发货或已作废的销售单不允许修改，只能冲单."));
}

// This is only the pre-question check: existence, month close, then the staff role "D".
Outcome SellBillStore::checkVoid(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.monDate.isValid())
        return Outcome::refused(QStringLiteral("已经月结的单据不允许作废."));
    if (!login().StaffHasRole(QStringLiteral("D")))
        return Outcome::refused(QStringLiteral("你没有权限！"));
    return Outcome::done(billNo, place);
}

// voidWithCopy supplies the copy's number to the callback. The callback writes the negated header,
// in the Void state and billed by the operator with a remark naming the original, then its lines.
Outcome SellBillStore::voidBill(BillPlace place, const QString &billNo)
{
    const Outcome check = checkVoid(place, billNo);
    if (!check.ok)
        return check;
    const QString refusal = QStringLiteral("该单据不是“未发货”状态，不能进行作废!");
    // The state is checked by the void's own UPDATE, inside its transaction, so a bill
    // shipped meanwhile on another workstation is refused as well.
    const int voided = BillStates::code(SellBillState::Void);
    return voidWithCopy(place, billNo, voided, refusal, [&](const QSqlDatabase &d, const QString &copyNo) {
        Sql::run(d, kCopyHeader,
                 {{"COPYNO", copyNo},
                  {"VOIDSTATE", BillStates::code(SellBillState::Void)},
                  {"BILLER", login().Operator.StfID},
                  {"DSPT", QStringLiteral("此作废单对应销售单：") + billNo.trimmed()},
                  {"BILLNO", billNo}});
        Sql::run(d, kCopyLines, {{"COPYNO", copyNo}, {"BILLNO", billNo}});
    });
}

// Only the month-close flag is checked before the UPDATE, whose own WHERE repeats that condition.
// The journal entry is written only when exactly one row changed.
Outcome SellBillStore::confirmPayment(BillPlace place, const QString &billNo)
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    const QSqlDatabase d = db(place);
    int hit = 0;
    RunInTransaction(d, [&] {
        hit = Sql::run(d, kConfirmPayment,
                       {{"AMTER", login().Cashier.StfID}, {"AMTDATE", Dialect::bindDate(now())}, {"BILLNO", billNo}});
        if (hit == 1)
            journal(place, billNo, JournalAction::Confirmed,
                    QStringLiteral("收款确认 PAYSTATE: %1→0; AMTER→%2").arg(h.payState).arg(login().Cashier.StfID));
    });
    // Any count but one is reported as month-closed.
    if (hit != 1)
        return Outcome::refused(kMonthClosed);
    return Outcome::done(billNo, place);
}

// The order is read from commandDb. Every refusal happens before createLocal, so a refused order
// leaves no bill behind.
Outcome SellBillStore::importOrder(const QString &orderNo)
{
    const QString no = orderNo.trimmed();
    const QSqlDatabase orders = login().commandDb();
    QSqlQuery o = Sql::exec(orders, QStringLiteral("SELECT BILLSTATE, CUSID, SELLER, STOREID FROM BILLORDERP WHERE BILLNO = :BILLNO"),
                            {{"BILLNO", no}});
    if (no.isEmpty() || !o.next())
        return Outcome::refused(QStringLiteral("没有找到订货单：") + no);
    if (o.value(0).toInt() > 10)
        return Outcome::refused(kOrderRefused);
    const QVariant cusId = o.value(1), seller = o.value(2), storeId = o.value(3);
    // The header result is released before the line query runs on the same connection.
    o.finish();

    QList<LineDraft> drafts;
    QSqlQuery l = Sql::exec(orders,
                            QStringLiteral("SELECT INVID, PRODCLS, COLORNO, SIZENO, SHOWQTY, SHOWUNIT, SHOWPRICE, DSPT "
                                           "FROM BILLORDERC WHERE BILLNO = :BILLNO ORDER BY SNO"),
                            {{"BILLNO", no}});
    // Lines are read in SNO order and keep the order's unit, quantity and price as shown.
    while (l.next()) {
        LineDraft d;
        d.invId = l.value(0).toInt();
        d.prodCls = l.value(1);
        d.colorNo = l.value(2).toString();
        d.sizeNo = l.value(3).toString();
        d.showQty = l.value(4);
        d.showUnit = l.value(5).toString().trimmed();
        d.showPrice = l.value(6);
        drafts << d;
    }
    l.finish();

    // The new bill takes the order's customer, seller and warehouse, records it in BILLORDNO, and
    // names it in the remark.
    const QString sellNo = createLocal({{"BILLDATE", Dialect::bindDate(now())},
                                        {"BILLER", login().Operator.StfID},
                                        {"BILLSTATE", BillStates::code(SellBillState::Editing)},
                                        {"CUSID", cusId},
                                        {"SELLER", seller},
                                        {"STOREID", storeId},
                                        {"BILLORDNO", no},
                                        {"DISCONT", 1.0},
                                        {"PAYSTATE", 0},
                                        {"DSPT", QStringLiteral("此销售单的订货单号为：") + no}});
    QStringList skipped;
    // A refused line is recorded and skipped, so the other lines still post.
    for (const LineDraft &d : drafts) {
        const Outcome r = postLine(BillPlace::Local, sellNo, d);
        if (!r.ok)
            skipped << r.refusal;
    }
    // Marked at once: the order counts as converted even if this bill is dropped.
    RunInTransaction(orders, [&] {
        // The mark applies only while the order is still Saved. If another station changed it
        // first, no row matches and nothing is journaled, but the new bill remains.
        if (Sql::run(orders, kMarkOrder,
                     {{"SELLNO", sellNo}, {"BILLNO", no}, {"FROMSTATE", BillStates::code(OrderBillState::Saved)},
                      {"TOSTATE", BillStates::code(OrderBillState::Sold)}}) == 1)
            Journal::append(orders, login(), QStringLiteral("BILLORDER"), no, JournalAction::Modified,
                            QStringLiteral("BILLSTATE: 10→20; 导入销售单 %1").arg(sellNo));
    });

    Outcome out = Outcome::done(sellNo, BillPlace::Local);
    // The notice counts the skipped lines and lists each refusal on its own line; for example, two
    // refusals give "订货单中有2项物品没有导入：" and then both texts.
    if (!skipped.isEmpty())
        out.notice = QStringLiteral("订货单中有%1项物品没有导入：\n").arg(skipped.size()) + skipped.join(u'\n');
    return out;
}
