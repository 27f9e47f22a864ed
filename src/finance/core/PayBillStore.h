#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// One money bill: a customer receipt (BILLPAY) or a supplier payment (TBILLPAYOUT).
// Nullable columns are held as QVariant; a null QVariant is stored as NULL.
struct PayBill {
    QString billNo;
    QDateTime billDate;
    QVariant biller;     // STAFF.ID
    QVariant partyId;    // CUSID of a receipt, SUPID of a payment
    int billKd = 0;      // 0 money, 10 allowance
    QVariant amt;
    QString payMthd;     // "现金", "支票", "汇款" or empty
    QVariant bankId;
    QString accNo;
    QString dspt;
    QString billSellNo;  // receipts only
};

// A bank account that money can go through.
struct BankAccount {
    QString accNo;
    int bankId = 0;
    QString bankName;
};

// Saves and loads the money bills of one kind. Receipts and payments share their layout
// and differ only in table, party column and the sales-bill reference.
class PayBillStore
{
public:
    enum class Kind { Receipt, Payment };

    explicit PayBillStore(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString table() const;         // BILLPAY / TBILLPAYOUT
    QString partyColumn() const;   // CUSID / SUPID
    QString accountTable() const;  // CUSACC / TSUPACC

    // Highest number plus one ("1001" for the first); a proposal only, nothing is reserved.
    QString nextNumber(const QSqlDatabase &db) const;

    std::optional<PayBill> load(const QSqlDatabase &db, const QString &billNo) const;

    // Which required value is missing, or None.
    enum class Missing { None, Party, Amount };
    static Missing missing(const PayBill &bill);
    QString missingText(Missing m) const;

    // Stores a new bill under a fresh number and returns it. When another workstation
    // stored the proposed number first, the bill is stored under the next free one
    // instead. Refuses (DbError) a bill with a required value missing.
    QString insert(const QSqlDatabase &db, const PayBill &bill) const;
    // Writes the changes of an existing bill. Throws DbError when it no longer exists.
    void update(const QSqlDatabase &db, const PayBill &bill) const;

    // Every account held at the bank, whoever holds it, by account number.
    QList<BankAccount> accountsAtBank(const QSqlDatabase &db, const QVariant &bankId) const;

private:
    Kind m_kind;
};

class CustomerReceiptStore : public PayBillStore
{
public:
    CustomerReceiptStore() : PayBillStore(Kind::Receipt) {}
};

class SupplierPaymentStore : public PayBillStore
{
public:
    SupplierPaymentStore() : PayBillStore(Kind::Payment) {}
};
