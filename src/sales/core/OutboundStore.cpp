#include "OutboundStore.h"

#include "BillNumbers.h"
#include "CloseDates.h"
#include "Dialect.h"
#include "SellBillState.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

const QString OutboundStore::kNotUnshipped = QStringLiteral("销售单不是未发货状态，不能做出库确认！");
const QString OutboundStore::kNotShipped = QStringLiteral("销售单不是已发货状态，不能取消出库确认！");
const QString OutboundStore::kInAccounts = QStringLiteral("销售单已进行入帐确认，不能取消出库！");

namespace {

const QString kHeader = QStringLiteral(
    "INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, BILLSELLNO, STOREID, DSPT) "
    "SELECT :OUTNO, BILLDATE, :BILLER, 10, CUSID, BILLNO, STOREID, :DSPT FROM BILLSELLP WHERE BILLNO = :BILLNO");
const QString kLines = QStringLiteral(
    "INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, UNIT, SHOWQTY, SHOWUNIT, "
    "SHOWPRICE, P2B) SELECT :OUTNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO, '箱', SHOWQTY, SHOWUNIT, "
    "SHOWPRICE, P2B FROM BILLSELLC WHERE BILLNO = :BILLNO");
const QString kUndoLines = QStringLiteral(
    "INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, COLORNO, SIZENO) "
    "SELECT :OUTNO, SNO, INVID, PRODCLS, (-1) * QTY, 0, COLORNO, SIZENO FROM BILLSELLC WHERE BILLNO = :BILLNO");

// Leaves the transaction with a refusal instead of an error.
struct Refused {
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
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

OutboundStore::OutboundStore(const QSqlDatabase &server, int biller) : m_db(server), m_biller(biller) {}

QString OutboundStore::ConfirmRefusal(const QString &sellNo) const
{
    const QVariant state = Sql::scalar(m_db, QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :BILLNO"),
                                       {{QStringLiteral("BILLNO"), sellNo.trimmed()}});
    if (!state.isValid() || state.toInt() != BillStates::code(SellBillState::NotShipped))
        return kNotUnshipped;
    return closedMonthRefusal(m_db, sellNo.trimmed());
}

QString OutboundStore::UndoRefusal(const QString &sellNo) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT BILLSTATE, INACNTDATE FROM BILLSELLP WHERE BILLNO = :BILLNO"),
                            {{QStringLiteral("BILLNO"), sellNo.trimmed()}});
    if (!q.next() || q.value(0).toInt() != 30)
        return kNotShipped;
    if (!q.value(1).isNull() && !q.value(1).toString().trimmed().isEmpty())
        return kInAccounts;
    return closedMonthRefusal(m_db, sellNo.trimmed());
}

OutboundStore::Outcome OutboundStore::Confirm(const QString &sellNo, const QDateTime &now)
{
    const QString no = sellNo.trimmed();
    Outcome out;
    try {
        out.outNo = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("BILLPRODOUTP"), [&](const QString &outNo) {
            // The state guard first: of a confirmation and a void racing for the same
            // sale, the one that changes the row first wins and the other finds no row.
            if (Sql::run(m_db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = 30 WHERE BILLNO = :BILLNO AND BILLSTATE = 10"),
                         {{QStringLiteral("BILLNO"), no}}) != 1)
                throw Refused{kNotUnshipped};
            if (const QString closed = closedMonthRefusal(m_db, no); !closed.isEmpty())
                throw Refused{closed};
            Sql::run(m_db, kHeader,
                     {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLER"), m_biller},
                      {QStringLiteral("DSPT"), QStringLiteral("正常出库") + stamp(now)}, {QStringLiteral("BILLNO"), no}});
            Sql::run(m_db, kLines, {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLNO"), no}});
        });
    } catch (const Refused &r) {
        out.refusal = r.text;
        out.outNo.clear();
        return out;
    }
    out.ok = true;
    return out;
}

OutboundStore::Outcome OutboundStore::Undo(const QString &sellNo, const QDateTime &now)
{
    const QString no = sellNo.trimmed();
    Outcome out;
    try {
        out.outNo = BillNumbers::InsertNumberedBill(m_db, QStringLiteral("BILLPRODOUTP"), [&](const QString &outNo) {
            if (Sql::run(m_db, QStringLiteral("UPDATE BILLSELLP SET BILLSTATE = 10 WHERE BILLNO = :BILLNO AND BILLSTATE = 30 "
                                              "AND INACNTDATE IS NULL"),
                         {{QStringLiteral("BILLNO"), no}}) != 1) {
                // Say why: moved on, or entered into the accounts meanwhile.
                const QString why = UndoRefusal(no);
                throw Refused{why.isEmpty() ? kNotShipped : why};
            }
            if (const QString closed = closedMonthRefusal(m_db, no); !closed.isEmpty())
                throw Refused{closed};
            Sql::run(m_db, kHeader,
                     {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLER"), m_biller},
                      {QStringLiteral("DSPT"), QStringLiteral("正常出库-取消确认") + stamp(now)}, {QStringLiteral("BILLNO"), no}});
            Sql::run(m_db, kUndoLines, {{QStringLiteral("OUTNO"), outNo}, {QStringLiteral("BILLNO"), no}});
        });
    } catch (const Refused &r) {
        out.refusal = r.text;
        out.outNo.clear();
        return out;
    }
    out.ok = true;
    return out;
}
