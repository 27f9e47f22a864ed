#include "CustomerBillStore.h"

#include "BillNumbers.h"
#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "LocalCounters.h"
#include "LocalTransfer.h"
#include "SchemaCatalog.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

using namespace SellBillRules;

namespace {

// The upload adds " 原单机版单号：" and a local number of up to ten digits.
constexpr int kUploadNoteRoom = 20;

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

CustomerBillStore::CustomerBillStore(TDM &dm, BillKind kind)
    : m_dm(dm), m_kind(kind), m_stem(kind == BillKind::Sell ? QStringLiteral("BILLSELL") : QStringLiteral("BILLORDER"))
{
}

QSqlDatabase CustomerBillStore::db(BillPlace place) const
{
    return place == BillPlace::Local ? m_dm.dbLocal() : m_dm.dbMain();
}

int CustomerBillStore::lineLimit() const
{
    return m_kind == BillKind::Sell ? 20 : 4;
}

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
    return m_dm.ClientNow();
}

BillHead CustomerBillStore::head(BillPlace place, const QString &billNo) const
{
    BillHead h;
    QSqlQuery q = Sql::exec(db(place),
                            QStringLiteral("SELECT BILLNO, BILLDATE, BILLSTATE, MONDATE, AMTER, DSPT, PAYSTATE, CUSID, "
                                           "STOREID, SELLER FROM %1 WHERE BILLNO = :BILLNO")
                                .arg(headerTable()),
                            {{"BILLNO", billNo}});
    if (!q.next())
        return h;
    h.exists = true;
    h.billNo = q.value(0).toString().trimmed();
    h.billDate = Dialect::readDate(q.value(1));
    h.state = q.value(2).toInt();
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
    while (q.next())
        lines << TotalLine{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                           q.value(3).toString().trimmed()};
    return lines;
}

BillOutcome CustomerBillStore::postLine(BillPlace place, const QString &billNo, LineDraft line)
{
    if (line.invId > 0) {
        QSqlQuery p = Sql::exec(productDb(), QStringLiteral("SELECT NUMCODE, NAME, PIECE2BOX FROM PRODUCT WHERE ID = :ID"),
                                {{"ID", line.invId}});
        if (p.next()) {
            line.invNo = p.value(0).toString().trimmed();
            line.invName = p.value(1).toString().trimmed();
            line.piece2box = p.value(2);
        } else {
            line.invName.clear();
        }
    }
    QString column;
    const QString refusal = prepareLine(m_kind, line, &column);
    if (!refusal.isEmpty())
        return BillOutcome::refused(refusal, column);

    const QSqlDatabase d = db(place);
    const bool sell = m_kind == BillKind::Sell;
    BillOutcome out = BillOutcome::done(billNo, place);
    RunInTransaction(d, [&] {
        out = BillOutcome::done(billNo, place);
        int sno = line.sno;
        if (sno == 0) {
            if (lineCount(place, billNo) >= lineLimit()) {
                out = BillOutcome::refused(sell ? QStringLiteral("一张单不能超过20项物品.")
                                                : QStringLiteral("一张订货单不能超过4项物品."),
                                           {}, 1);
                return;
            }
            // One more than the highest: numbers are never reused, so a line deleted in
            // the middle never makes two lines share a number.
            sno = Sql::scalar(d, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM %1 WHERE BILLNO = :BILLNO").arg(lineTable()),
                              {{"BILLNO", billNo}})
                      .toInt();
        } else {
            Sql::run(d, QStringLiteral("DELETE FROM %1 WHERE BILLNO = :BILLNO AND SNO = :SNO").arg(lineTable()),
                     {{"BILLNO", billNo}, {"SNO", sno}});
        }
        const QString cols = sell ? QStringLiteral("BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE, "
                                                   "DSPT, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B")
                                  : QStringLiteral("BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, "
                                                   "DSPT, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B");
        const QString vals = sell ? QStringLiteral(":BILLNO, :SNO, :INVID, :PRODCLS, :COLORNO, :SIZENO, :QTY, :PRICE, 0, "
                                                   ":DSPT, :SHOWQTY, :SHOWUNIT, :SHOWPRICE, :P2B")
                                  : QStringLiteral(":BILLNO, :SNO, :INVID, :PRODCLS, :COLORNO, :SIZENO, :QTY, :PRICE, "
                                                   ":DSPT, :SHOWQTY, :SHOWUNIT, :SHOWPRICE, :P2B");
        Sql::run(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(lineTable(), cols, vals),
                 {{"BILLNO", billNo}, {"SNO", sno}, {"INVID", line.invId}, {"PRODCLS", line.prodCls},
                  {"COLORNO", line.colorNo}, {"SIZENO", line.sizeNo}, {"QTY", line.qty}, {"PRICE", line.price},
                  {"DSPT", line.dspt.left(60)}, {"SHOWQTY", line.showQty.toDouble()}, {"SHOWUNIT", line.showUnit},
                  {"SHOWPRICE", line.showPrice.toDouble()}, {"P2B", line.p2b}});
        out.focus = QString::number(sno);
    });
    return out;
}

void CustomerBillStore::deleteLine(BillPlace place, const QString &billNo, int sno)
{
    Sql::run(db(place), QStringLiteral("DELETE FROM %1 WHERE BILLNO = :BILLNO AND SNO = :SNO").arg(lineTable()),
             {{"BILLNO", billNo}, {"SNO", sno}});
}

BillOutcome CustomerBillStore::checkModifyCommon(const BillHead &h) const
{
    if (daysBetween(h.billDate, m_dm.ServerNow()) > 30)
        return BillOutcome::refused(QStringLiteral("30天前的单据不允许修改，只能冲单。"));
    if (h.state <= 10 && !m_dm.StaffHasRole(QStringLiteral("C")))
        return BillOutcome::refused(QStringLiteral("你没有权限修改已确认的单据！"));
    return BillOutcome::done(h.billNo, BillPlace::Local);
}

BillOutcome CustomerBillStore::checkDelete(BillPlace place, const QString &billNo) const
{
    const BillHead h = head(place, billNo);
    if (!h.exists)
        return BillOutcome::refused(QStringLiteral("单据不存在：") + billNo);
    if (m_kind == BillKind::Sell && h.state == 30)
        return BillOutcome::refused(QStringLiteral("已经发货的销售单不允许删除，只能冲单。"));
    if (daysBetween(h.billDate, m_dm.ServerNow()) > 30)
        return BillOutcome::refused(QStringLiteral("30天前的单据不允许删除，只能冲单。"));
    if (h.state > 9)
        return BillOutcome::refused(QStringLiteral("该单据已确认，不能删除！"));
    return BillOutcome::done(billNo, place);
}

BillOutcome CustomerBillStore::remove(BillPlace place, const QString &billNo)
{
    const BillOutcome check = checkDelete(place, billNo);
    if (!check.ok)
        return check;
    const QSqlDatabase d = db(place);
    BillOutcome out = BillOutcome::done(QString(), place);
    try {
        RunInTransaction(d, [&] {
            Sql::run(d, QStringLiteral("DELETE FROM %1 WHERE BILLNO = :BILLNO").arg(lineTable()), {{"BILLNO", billNo}});
            // Only a bill still being edited goes; one saved meanwhile stays whole.
            if (Sql::run(d, QStringLiteral("DELETE FROM %1 WHERE BILLNO = :BILLNO AND BILLSTATE = 0").arg(headerTable()),
                         {{"BILLNO", billNo}})
                != 1)
                throw BillRefusal{QStringLiteral("该单据已确认，不能删除！")};
        });
    } catch (const BillRefusal &r) {
        return BillOutcome::refused(r.text);
    }
    return out;
}

QString CustomerBillStore::createLocal(const Columns &columns)
{
    const QSqlDatabase local = m_dm.dbLocal();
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
        QStringList names{QStringLiteral("BILLNO")};
        QStringList params{QStringLiteral(":BILLNO")};
        QVariantMap binds{{QStringLiteral("BILLNO"), number}};
        for (const auto &[name, value] : columns) {
            names << name;
            params << u':' + name;
            binds.insert(name, value);
        }
        Sql::exec(local, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(headerTable(), names.join(u','), params.join(u',')),
                  binds);
    });
    return number;
}

BillOutcome CustomerBillStore::voidWithCopy(BillPlace place, const QString &billNo, int voidState,
                                            const QString &refusal,
                                            const std::function<void(const QSqlDatabase &, const QString &)> &copy)
{
    const QSqlDatabase d = db(place);
    const QString note = voidNote(m_dm.Operator.StfName, now());
    auto body = [&](const QString &copyNo) {
        const QVariant remark = Sql::scalar(d, QStringLiteral("SELECT DSPT FROM %1 WHERE BILLNO = :BILLNO").arg(headerTable()),
                                            {{"BILLNO", billNo}});
        // The state moves only from "being edited" or "saved": a bill shipped or voided
        // meanwhile on another workstation is left alone.
        const int hit = Sql::run(d, QStringLiteral("UPDATE %1 SET BILLSTATE = :STATE, DSPT = :DSPT "
                                                   "WHERE BILLNO = :BILLNO AND BILLSTATE IN (0, 10)")
                                        .arg(headerTable()),
                                 {{"STATE", voidState}, {"DSPT", appendNote(remark, note, remarkWidth(place))}, {"BILLNO", billNo}});
        if (hit != 1)
            throw BillRefusal{refusal};
        copy(d, copyNo);
    };
    QString copyNo;
    try {
        if (place == BillPlace::Server) {
            copyNo = BillNumbers::InsertNumberedBill(d, headerTable(), body);
        } else {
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
        return BillOutcome::refused(r.text);
    }
    BillOutcome out = BillOutcome::done(billNo, place);
    out.notice = copyNo;
    return out;
}

BillOutcome CustomerBillStore::uploadSaved(const QString &localNo)
{
    try {
        const QString serverNo = UploadLocalBill(m_dm.dbMain(), m_dm.dbLocal(), m_stem, localNo);
        return BillOutcome::done(serverNo, BillPlace::Server);
    } catch (const DbError &e) {
        BillOutcome out = BillOutcome::done(localNo, BillPlace::Local);
        out.notice = QStringLiteral("单据已保存在本机，但没能上传到服务器：%1\n请稍后用“本地数据上传”上传。").arg(e.text());
        return out;
    }
}
