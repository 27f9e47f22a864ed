/*
 * Keeps order bills, a BILLORDERP header with BILLORDERC lines, on top of CustomerBillStore:
 * creation in the local file, save, the modify and void checks, and the void that adds a negated
 * copy. save first refuses incomplete input and bills that are missing, closed or too old. It then
 * updates the header and writes a journal entry in one transaction, choosing the state by whether
 * lines exist, and uploads a local bill when running in network mode. voidBill leaves the state
 * guard and numbering to voidWithCopy and supplies the two INSERT ... SELECT statements that build
 * the copy.
 */
#include "OrderBillStore.h"

#include "DataModule.h"
#include "Dialect.h"
#include "Journal.h"
#include "OrderBillState.h"
#include "Sql.h"
#include "Transaction.h"

using namespace SellBillRules;

namespace {

// The copy is dated at the moment of voiding; the deposit and quantities change sign.
const QString kCopyHeader = QStringLiteral(
    "INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, BILLSELLNO, BILLPAYNO, EXPECDATE, "
    "PAYSTATE, DISCONT, APPSTF, ORDERATM, STOREID, DSPT, AMTER, AMTDATE, INACNTER, INACNTDATE) "
    "SELECT :COPYNO, :BILLDATE, :BILLER, :VOIDSTATE, CUSID, SELLER, BILLSELLNO, BILLPAYNO, EXPECDATE, PAYSTATE, DISCONT, "
    "APPSTF, -ORDERATM, STOREID, :DSPT, AMTER, AMTDATE, INACNTER, INACNTDATE FROM BILLORDERP WHERE BILLNO = :BILLNO");
// Copy lines keep the original SNO and negate QTY and SHOWQTY, while price, unit and P2B stay as
// they are.
const QString kCopyLines = QStringLiteral(
    "INSERT INTO BILLORDERC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, DSPT, SHOWQTY, SHOWUNIT, "
    "SHOWPRICE, P2B) "
    "SELECT :COPYNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, -QTY, PRICE, DSPT, -SHOWQTY, SHOWUNIT, SHOWPRICE, P2B "
    "FROM BILLORDERC WHERE BILLNO = :BILLNO");

// In an UPDATE the right-hand AMTER is the old value, so AMTER and AMTDATE are set only while
// AMTER is NULL; later saves keep the first cashier and time.
const QString kUpdateOnSave = QStringLiteral(
    "UPDATE BILLORDERP SET BILLSTATE = :STATE, CUSID = :CUSID, SELLER = :SELLER, STOREID = :STOREID, "
    "BILLDATE = :BILLDATE, EXPECDATE = :EXPECDATE, ORDERATM = :ORDERATM, DSPT = :DSPT, "
    "AMTER = COALESCE(AMTER, :AMTER), AMTDATE = CASE WHEN AMTER IS NULL THEN :AMTDATE ELSE AMTDATE END "
    "WHERE BILLNO = :BILLNO");

// Invalid, null and whitespace-only values all count as blank, so a deposit of "  " is refused
// while "0" passes.
bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

OrderBillStore::OrderBillStore(LoginSource login) : CustomerBillStore(std::move(login), BillKind::Order) {}

// dm is captured by reference in the login source, so it must outlive the store.
OrderBillStore::OrderBillStore(TDM &dm) : OrderBillStore([&dm] { return dm.context(); }) {}

QSqlDatabase OrderBillStore::productDb() const
{
    return login().commandDb();
}

QString OrderBillStore::stateName(int state)
{
    return orderBillStateName(state);
}

QString OrderBillStore::newBill()
{
    // One timestamp serves BILLDATE and AMTDATE, so the two match exactly.
    const QDateTime t = now();
    return createLocal({{"BILLDATE", Dialect::bindDate(t)},
                        {"BILLER", login().Operator.StfID},
                        {"BILLSTATE", BillStates::code(OrderBillState::Editing)},
                        {"AMTER", login().Cashier.StfID},
                        {"AMTDATE", Dialect::bindDate(t)}});
}

Outcome OrderBillStore::save(BillPlace place, const QString &billNo, const OrderHeaderInput &in)
{
    // An order without them could never become a sale: the import takes both.
    if (isBlank(in.cusId))
        return Outcome::refused(QStringLiteral("未录入销售客户！"), QStringLiteral("lcDep"));
    // Input is checked before the bill is read, so a blank field is reported even for a bill that
    // no longer exists.
    if (isBlank(in.storeId))
        return Outcome::refused(QStringLiteral("未录入提货仓库！"), QStringLiteral("lcStore"));
    if (isBlank(in.orderAtm))
        return Outcome::refused(QStringLiteral("没有填写订金！"), QStringLiteral("edOrderATM"));
    bool numeric = false;
    // The text is trimmed before conversion; text such as "12a" fails and is refused.
    const double deposit = in.orderAtm.toString().trimmed().toDouble(&numeric);
    if (!numeric)
        return Outcome::refused(QStringLiteral("订金必须是数字！"), QStringLiteral("edOrderATM"));
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    // An invalid input date keeps the stored date, and that date is what the close-date and 30-day
    // checks see.
    const QDateTime billDate = in.billDate.isValid() ? in.billDate : h.billDate;
    if (const QString r = closedDateRefusal(billDate, login().LastCloseDate); !r.isEmpty())
        return Outcome::refused(r, QStringLiteral("dtpBillDate"));
    // Measured against the server's time, not the workstation's.
    if (daysBetween(billDate, login().ServerNow()) > 30)
        return Outcome::refused(QStringLiteral("为了不影响以往的报表和统计数据，不能录入30天前的单据。"),
                                    QStringLiteral("dtpBillDate"));

    const QSqlDatabase d = db(place);
    RunInTransaction(d, [&] {
        // Decided inside the transaction from the current line count: with lines the order becomes
        // Saved, without them it stays Editing and the journal records a modification.
        const OrderBillState state = lineCount(place, billNo) > 0 ? OrderBillState::Saved : OrderBillState::Editing;
        Sql::run(d, kUpdateOnSave,
                 {{"STATE", BillStates::code(state)},
                  {"CUSID", in.cusId},
                  {"SELLER", in.seller},
                  {"STOREID", in.storeId},
                  {"BILLDATE", Dialect::bindDate(billDate)},
                  {"EXPECDATE", Dialect::bindDate(in.expecDate)},
                  {"ORDERATM", deposit},
                  {"DSPT", in.dspt.trimmed().left(remarkWidth(place))},
                  {"AMTER", login().Cashier.StfID},
                  {"AMTDATE", Dialect::bindDate(now())},
                  {"BILLNO", billNo}});
        // The old side of the diff comes from the header read before the transaction, and the
        // deposit is logged only as its new value.
        journalSave(place, billNo, state == OrderBillState::Saved ? JournalAction::Saved : JournalAction::Modified,
                    Journal::changes({{"BILLSTATE", h.state}, {"CUSID", h.cusId}, {"STOREID", h.storeId},
                                  {"BILLDATE", Dialect::bindDate(h.billDate)}},
                                 {{"BILLSTATE", BillStates::code(state)}, {"CUSID", in.cusId}, {"STOREID", in.storeId},
                                  {"BILLDATE", Dialect::bindDate(billDate)}})
                    + QStringLiteral("; ORDERATM=%1").arg(deposit));
    });
    // An order without lines goes up as well, still in state 0.
    if (place == BillPlace::Local && !login().LocalMode)
        return uploadSaved(billNo);
    return Outcome::done(billNo, place);
}

Outcome OrderBillStore::checkModify(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    // Reopening a voided order would count it again beside its negated copy.
    if (h.state == BillStates::code(OrderBillState::Void))
        return Outcome::refused(QStringLiteral("已作废的订货单不允许修改。"));
    // The void state is refused here by its own check before the shared rules of checkModifyCommon
    // run.
    Outcome out = checkModifyCommon(h);
    out.place = place;
    return out;
}

Outcome OrderBillStore::modify(BillPlace place, const QString &billNo)
{
    // Besides checkModify's outcome, reopenForEdit is given a BILLSTATE condition excluding Void
    // and the refusal text to go with it.
    return reopenForEdit(place, billNo, checkModify(place, billNo),
                         BillStates::notSql(QStringLiteral("BILLSTATE"), OrderBillState::Void),
                         QStringLiteral("已作废的订货单不允许修改。"));
}

Outcome OrderBillStore::checkVoid(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return Outcome::refused(QStringLiteral("单据不存在：") + billNo);
    // Voiding needs role B, and the order's state is not looked at here.
    if (!login().StaffHasRole(QStringLiteral("B")))
        return Outcome::refused(QStringLiteral("你没有权限！"));
    if (h.monDate.isValid())
        return Outcome::refused(kMonthClosed);
    return Outcome::done(billNo, place);
}

Outcome OrderBillStore::voidBill(BillPlace place, const QString &billNo)
{
    const Outcome check = checkVoid(place, billNo);
    if (!check.ok)
        return check;
    const QString refusal = QStringLiteral("该单据不是“未开销售单”状态，不能进行作废!");
    // The state is checked by the void's own UPDATE, inside its transaction, so a bill
    // shipped meanwhile on another workstation is refused as well.
    const int voided = BillStates::code(OrderBillState::Void);
    // The callback gets the copy number from voidWithCopy. Both inserts select from the original
    // bill by BILLNO; the header is dated now, billed to the operator and given a remark naming
    // the original number.
    return voidWithCopy(place, billNo, voided, refusal, [&](const QSqlDatabase &d, const QString &copyNo) {
        Sql::run(d, kCopyHeader,
                 {{"COPYNO", copyNo},
                  {"VOIDSTATE", BillStates::code(OrderBillState::Void)},
                  {"BILLDATE", Dialect::bindDate(now())},
                  {"BILLER", login().Operator.StfID},
                  {"DSPT", QStringLiteral("此作废单对应原订货单单号：") + billNo.trimmed()},
                  {"BILLNO", billNo}});
        Sql::run(d, kCopyLines, {{"COPYNO", copyNo}, {"BILLNO", billNo}});
    });
}
