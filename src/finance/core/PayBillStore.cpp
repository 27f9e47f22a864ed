/*
 * Maps money bills between PayBill and the receipt or payment table, choosing the table, party
 * column and account table by kind. Both writes first check party and amount, then build the
 * shared column map through row(), which turns blank texts and null values into typed NULLs.
 * Insert adds number and kind under a number from BillNumbers, and update rereads the stored row
 * under a lock to journal its changes. Load and update trim the bill number before matching.
 */
#include "PayBillStore.h"

#include "BillNumbers.h"
#include "DbError.h"
#include "Dialect.h"
#include "Journal.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>

namespace {

QVariant textOrNull(const QString &s)
{
    // Text is trimmed before it is stored, and text that is blank after trimming becomes a NULL of
    // string type instead of an empty string.
    return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s.trimmed());
}

QVariant intOrNull(const QVariant &v)
{
    // Null or invalid values become a typed NULL; anything else is converted, so an id held as
    // text is written as an int.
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

QString PayBillStore::nextNumber() const
{
    return BillNumbers::nextNumber(m_db, table());
}

std::optional<PayBill> PayBillStore::load(const QString &billNo) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT * FROM %1 WHERE BILLNO = :BILLNO").arg(table()),
                            {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    // No row with that number gives no bill rather than an empty one.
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
    // Only receipts carry the sales-bill number; a payment's billSellNo stays empty.
    if (m_kind == Kind::Receipt)
        b.billSellNo = q.value(QStringLiteral("BILLSELLNO")).toString().trimmed();
    return b;
}

PayBillStore::Missing PayBillStore::missing(const PayBill &bill)
{
    // Party is checked first, so a bill lacking both party and amount is refused for the party.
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
    // None has no message, and an empty string is returned.
    case Missing::None:
        break;
    }
    return {};
}

namespace {

// Leaves the update's transaction with a refusal instead of an error.
struct Gone {
    QString text;
};

Outcome refusedMissing(const PayBillStore &store, PayBillStore::Missing m)
{
    return Outcome::refused(store.missingText(m),
                            m == PayBillStore::Missing::Party ? QStringLiteral("lcCus") : QStringLiteral("edAmt"));
}

} // namespace

QVariantMap PayBillStore::row(const PayBill &bill) const
{
    // BILLNO and BILLKD are left out here: insert adds both, while update adds only the kind, and
    // only for receipts.
    QVariantMap b{{QStringLiteral("BILLDATE"), bill.billDate},
                  {QStringLiteral("BILLER"), intOrNull(bill.biller)},
                  {partyColumn(), intOrNull(bill.partyId)},
                  {QStringLiteral("AMT"), doubleOrNull(bill.amt)},
                  {QStringLiteral("PAYMTHD"), textOrNull(bill.payMthd)},
                  {QStringLiteral("BANKID"), intOrNull(bill.bankId)},
                  {QStringLiteral("ACCNO"), textOrNull(bill.accNo)},
                  {QStringLiteral("DSPT"), textOrNull(bill.dspt)}};
    if (m_kind == Kind::Receipt)
        b.insert(QStringLiteral("BILLSELLNO"), textOrNull(bill.billSellNo));
    return b;
}

Outcome PayBillStore::insert(const PayBill &bill) const
{
    if (const Missing m = missing(bill); m != Missing::None)
        return refusedMissing(*this, m);
    // BillNumbers chooses the number and calls the lambda with it; the row and its journal row are
    // written under that number, which the outcome then returns.
    const QString no = BillNumbers::InsertNumberedBill(m_db, table(), [&](const QString &number) {
        QVariantMap b = row(bill);
        b.insert(QStringLiteral("BILLNO"), number);
        b.insert(QStringLiteral("BILLKD"), bill.billKd);
        RowWriter::insert(m_db, table(), b);
        Journal::append(m_db, m_ctx, table(), number, JournalAction::Created, Journal::describe(b));
    });
    return Outcome::done(no);
}

Outcome PayBillStore::update(const PayBill &bill) const
{
    if (const Missing m = missing(bill); m != Missing::None)
        return refusedMissing(*this, m);
    QVariantMap b = row(bill);
    // A payment's kind is not edited in its window, so an update leaves it as stored.
    if (m_kind == Kind::Receipt)
        b.insert(QStringLiteral("BILLKD"), bill.billKd);
    const QString no = bill.billNo.trimmed();
    try {
        RunInTransaction(m_db, [&] {
            // The stored row is read with the dialect's locking suffix inside the transaction, so
            // the values journalled as before are the ones this update replaces.
            QSqlQuery was = Sql::exec(m_db, QStringLiteral("SELECT * FROM %1 WHERE BILLNO = :BILLNO").arg(table())
                                                + Dialect::lockReadSuffix(m_db),
                                      {{QStringLiteral("BILLNO"), no}});
            if (!was.next())
                throw Gone{QStringLiteral("单据%1已不存在，无法保存").arg(no)};
            // before holds only the columns being written, so the journal compares each written
            // column with its own old value.
            QVariantMap before;
            for (auto it = b.cbegin(); it != b.cend(); ++it)
                before.insert(it.key(), was.value(it.key()));
            // The select is finished before the update runs on the same connection.
            was.finish();
            // A row that vanished between the read and the write updates nothing and is refused
            // like a missing one.
            if (RowWriter::update(m_db, table(), {{QStringLiteral("BILLNO"), no}}, b) == 0)
                throw Gone{QStringLiteral("单据%1已不存在，无法保存").arg(no)};
            Journal::append(m_db, m_ctx, table(), no, JournalAction::Modified, Journal::changes(before, b));
        });
    } catch (const Gone &g) {
        // Gone leaves the transaction as an exception and comes back here as a refusal with its
        // text instead of an error.
        return Outcome::refused(g.text);
    }
    return Outcome::done(no);
}

QList<BankAccount> PayBillStore::accountsAtBank(const QVariant &bankId) const
{
    QList<BankAccount> out;
    // With no bank picked, an empty list is returned without a query.
    if (bankId.isNull() || !bankId.isValid())
        return out;
    // The left join keeps an account whose bank row is missing, with an empty bank name.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT A.ACCNO, A.BANKID, B.NAME FROM %1 A LEFT JOIN BANKS B ON B.ID = A.BANKID "
                                               "WHERE A.BANKID = :BANKID ORDER BY A.ACCNO")
                                    .arg(accountTable()),
                            {{QStringLiteral("BANKID"), bankId.toInt()}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toString().trimmed()});
    return out;
}
