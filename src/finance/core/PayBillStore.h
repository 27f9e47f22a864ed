#pragma once

#include "LoginContext.h"
#include "Outcome.h"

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

// Saves and loads the money bills of one kind on the context's server, each save with its
// journal row. Receipts and payments share their layout and differ only in table, party
// column and the sales-bill reference.
class PayBillStore
{
public:
    enum class Kind { Receipt, Payment };

    PayBillStore(const LoginContext &context, Kind kind) : m_ctx(context), m_db(context.server), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString table() const;         // BILLPAY / TBILLPAYOUT
    QString partyColumn() const;   // CUSID / SUPID
    QString accountTable() const;  // CUSACC / TSUPACC

    // Highest number plus one ("1001" for the first); a proposal only, nothing is reserved.
    QString nextNumber() const;

    std::optional<PayBill> load(const QString &billNo) const;

    // Which required value is missing, or None.
    enum class Missing { None, Party, Amount };
    static Missing missing(const PayBill &bill);
    QString missingText(Missing m) const;

    // Stores a new bill under a fresh number, named by the outcome. When another
    // workstation stored the proposed number first, the bill is stored under the next
    // free one instead. A bill with a required value missing is refused, the focus on
    // the control that holds it ("lcCus" or "edAmt").
    Outcome insert(const PayBill &bill) const;
    // Writes an existing bill; refused when a required value is missing or the bill no
    // longer exists.
    Outcome update(const PayBill &bill) const;

    // Every account held at the bank, whoever holds it, by account number.
    QList<BankAccount> accountsAtBank(const QVariant &bankId) const;

private:
    // The columns both insert and update write.
    QVariantMap row(const PayBill &bill) const;

    LoginContext m_ctx;
    QSqlDatabase m_db;
    Kind m_kind;
};

class CustomerReceiptStore : public PayBillStore
{
public:
    explicit CustomerReceiptStore(const LoginContext &context) : PayBillStore(context, Kind::Receipt) {}
};

class SupplierPaymentStore : public PayBillStore
{
public:
    explicit SupplierPaymentStore(const LoginContext &context) : PayBillStore(context, Kind::Payment) {}
};
