#include "PayBillStore.h"

#include "BillNumbers.h"
#include "DbError.h"
#include "Dialect.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

namespace {

QVariant textOrNull(const QString &s)
{
    return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s.trimmed());
}

QVariant intOrNull(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
}

QVariant doubleOrNull(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
}

} // namespace

QString PayBillStore::table() const
{
    return m_kind == Kind::Receipt ? QStringLiteral("BILLPAY") : QStringLiteral("TBILLPAYOUT");
}

QString PayBillStore::partyColumn() const
{
    return m_kind == Kind::Receipt ? QStringLiteral("CUSID") : QStringLiteral("SUPID");
}

QString PayBillStore::accountTable() const
{
    return m_kind == Kind::Receipt ? QStringLiteral("CUSACC") : QStringLiteral("TSUPACC");
}

QString PayBillStore::nextNumber(const QSqlDatabase &db) const
{
    return BillNumbers::nextNumber(db, table());
}

std::optional<PayBill> PayBillStore::load(const QSqlDatabase &db, const QString &billNo) const
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT * FROM %1 WHERE BILLNO = :BILLNO").arg(table()),
                            {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    if (!q.next())
        return std::nullopt;
    PayBill b;
    b.billNo = q.value(QStringLiteral("BILLNO")).toString().trimmed();
    b.billDate = Dialect::readDate(q.value(QStringLiteral("BILLDATE")));
    b.biller = q.value(QStringLiteral("BILLER"));
    b.partyId = q.value(partyColumn());
    b.billKd = q.value(QStringLiteral("BILLKD")).toInt();
    b.amt = q.value(QStringLiteral("AMT"));
    b.payMthd = q.value(QStringLiteral("PAYMTHD")).toString().trimmed();
    b.bankId = q.value(QStringLiteral("BANKID"));
    b.accNo = q.value(QStringLiteral("ACCNO")).toString().trimmed();
    b.dspt = q.value(QStringLiteral("DSPT")).toString();
    if (m_kind == Kind::Receipt)
        b.billSellNo = q.value(QStringLiteral("BILLSELLNO")).toString().trimmed();
    return b;
}

PayBillStore::Missing PayBillStore::missing(const PayBill &bill)
{
    if (bill.partyId.isNull() || !bill.partyId.isValid())
        return Missing::Party;
    if (bill.amt.isNull() || !bill.amt.isValid())
        return Missing::Amount;
    return Missing::None;
}

QString PayBillStore::missingText(Missing m) const
{
    switch (m) {
    case Missing::Party:
        return m_kind == Kind::Receipt ? QStringLiteral("付款客户未录入未录入！") : QStringLiteral("供应商资料未录入！");
    case Missing::Amount:
        return QStringLiteral("金额未录入！");
    case Missing::None:
        break;
    }
    return {};
}

QString PayBillStore::insert(const QSqlDatabase &db, const PayBill &bill) const
{
    if (const Missing m = missing(bill); m != Missing::None)
        throw DbError(missingText(m));
    const bool receipt = m_kind == Kind::Receipt;
    const QString sql = receipt
        ? QStringLiteral("INSERT INTO BILLPAY (BILLNO, BILLDATE, BILLER, CUSID, BILLKD, AMT, PAYMTHD, BANKID, ACCNO, DSPT, BILLSELLNO) "
                         "VALUES (:BILLNO, :BILLDATE, :BILLER, :PARTY, :BILLKD, :AMT, :PAYMTHD, :BANKID, :ACCNO, :DSPT, :BILLSELLNO)")
        : QStringLiteral("INSERT INTO TBILLPAYOUT (BILLNO, BILLDATE, BILLER, SUPID, BILLKD, AMT, PAYMTHD, BANKID, ACCNO, DSPT) "
                         "VALUES (:BILLNO, :BILLDATE, :BILLER, :PARTY, :BILLKD, :AMT, :PAYMTHD, :BANKID, :ACCNO, :DSPT)");
    return BillNumbers::InsertNumberedBill(db, table(), [&](const QString &number) {
        QVariantMap b{{QStringLiteral("BILLNO"), number},
                      {QStringLiteral("BILLDATE"), Dialect::bindDate(bill.billDate)},
                      {QStringLiteral("BILLER"), intOrNull(bill.biller)},
                      {QStringLiteral("PARTY"), intOrNull(bill.partyId)},
                      {QStringLiteral("BILLKD"), bill.billKd},
                      {QStringLiteral("AMT"), doubleOrNull(bill.amt)},
                      {QStringLiteral("PAYMTHD"), textOrNull(bill.payMthd)},
                      {QStringLiteral("BANKID"), intOrNull(bill.bankId)},
                      {QStringLiteral("ACCNO"), textOrNull(bill.accNo)},
                      {QStringLiteral("DSPT"), textOrNull(bill.dspt)}};
        if (receipt)
            b.insert(QStringLiteral("BILLSELLNO"), textOrNull(bill.billSellNo));
        Sql::exec(db, sql, b);
    });
}

void PayBillStore::update(const QSqlDatabase &db, const PayBill &bill) const
{
    if (const Missing m = missing(bill); m != Missing::None)
        throw DbError(missingText(m));
    const bool receipt = m_kind == Kind::Receipt;
    // A payment's kind is not edited in its window, so an update leaves it as stored.
    const QString sql = receipt
        ? QStringLiteral("UPDATE BILLPAY SET BILLDATE = :BILLDATE, BILLER = :BILLER, CUSID = :PARTY, BILLKD = :BILLKD, "
                         "AMT = :AMT, PAYMTHD = :PAYMTHD, BANKID = :BANKID, ACCNO = :ACCNO, DSPT = :DSPT, "
                         "BILLSELLNO = :BILLSELLNO WHERE BILLNO = :BILLNO")
        : QStringLiteral("UPDATE TBILLPAYOUT SET BILLDATE = :BILLDATE, BILLER = :BILLER, SUPID = :PARTY, "
                         "AMT = :AMT, PAYMTHD = :PAYMTHD, BANKID = :BANKID, ACCNO = :ACCNO, DSPT = :DSPT "
                         "WHERE BILLNO = :BILLNO");
    QVariantMap b{{QStringLiteral("BILLNO"), bill.billNo.trimmed()},
                  {QStringLiteral("BILLDATE"), Dialect::bindDate(bill.billDate)},
                  {QStringLiteral("BILLER"), intOrNull(bill.biller)},
                  {QStringLiteral("PARTY"), intOrNull(bill.partyId)},
                  {QStringLiteral("AMT"), doubleOrNull(bill.amt)},
                  {QStringLiteral("PAYMTHD"), textOrNull(bill.payMthd)},
                  {QStringLiteral("BANKID"), intOrNull(bill.bankId)},
                  {QStringLiteral("ACCNO"), textOrNull(bill.accNo)},
                  {QStringLiteral("DSPT"), textOrNull(bill.dspt)}};
    if (receipt) {
        b.insert(QStringLiteral("BILLKD"), bill.billKd);
        b.insert(QStringLiteral("BILLSELLNO"), textOrNull(bill.billSellNo));
    }
    RunInTransaction(db, [&] {
        QSqlQuery q = Sql::exec(db, sql, b);
        if (q.numRowsAffected() == 0)
            throw DbError(QStringLiteral("单据%1已不存在，无法保存").arg(bill.billNo.trimmed()));
    });
}

QList<BankAccount> PayBillStore::accountsAtBank(const QSqlDatabase &db, const QVariant &bankId) const
{
    QList<BankAccount> out;
    if (bankId.isNull() || !bankId.isValid())
        return out;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT A.ACCNO, A.BANKID, B.NAME FROM %1 A LEFT JOIN BANKS B ON B.ID = A.BANKID "
                                               "WHERE A.BANKID = :BANKID ORDER BY A.ACCNO")
                                    .arg(accountTable()),
                            {{QStringLiteral("BANKID"), bankId.toInt()}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toString().trimmed()});
    return out;
}
