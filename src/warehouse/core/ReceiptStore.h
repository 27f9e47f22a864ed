#pragma once

#include "BillDocumentStore.h"
#include "ReceiptState.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The warehouse receipt (TBILLINP / TBILLINC) as a document: its header and lines,
// modify, delete, its confirmations by the warehouse keeper and by finance, the loading
// fee of its lines and the rules for changing it. Each operation runs in one
// transaction on the server and answers with an Outcome; no widget is involved.
class ReceiptStore : public BillDocumentStore
{
public:
    explicit ReceiptStore(const LoginContext &context);

    // Stored codes of the receipt's states, as the store compares them.
    static constexpr int Editing = BillStates::code(ReceiptState::Editing);
    static constexpr int KeeperConfirmed = BillStates::code(ReceiptState::KeeperConfirmed);
    static constexpr int FinanceConfirmed = BillStates::code(ReceiptState::FinanceConfirmed);

    // "编辑态", "仓管确认", "财务确认"; empty for any other state.
    static QString stateText(int state);
    // The stored loading fee of a receipt stands for "免收装车费" when it is (about) zero.
    static bool noPackFee(double packAmt) { return qAbs(packAmt) <= 0.000001; }
    // Header values of a new receipt besides number, date and keeper.
    static constexpr int kNewStoreId = 1;
    static constexpr int kNewSuppId = 1;
    static constexpr double kNewPackAmt = 0.0001; // clear "免收装车费" box
    static constexpr int kNewLineGrade = 10;
    static constexpr double kNewLineQty = 1;

    // Lines written from now on carry no loading fee ("免收装车费" ticked in the window).
    void setNoPackFee(bool on) { m_noPackFee = on; }

    // A line's price must be positive.
    static QString checkLinePrice(const QVariant &price);

    // Loading fee of a line: quantity × the fee per box of the product's kind, to the
    // cent; 0 when the receipt carries no fee or the product has no kind or no fee.
    double lineFee(int prodId, double qty, bool noPackFee) const;

    // Writes every line's loading fee again after "免收装车费" changed; only while the
    // receipt is being edited. Returns the number of lines written.
    int repostLineFees(const QString &billNo, bool noPackFee) const;

    // create() (the demo company's deliveries) is the framework's: each line carries its
    // loading fee through prepareLine.

    // The store and the supplier a confirmed receipt must name; the refusal focuses the
    // control to fill (the window asks with the values shown before it posts anything).
    static Outcome checkParties(const QVariant &storeId, const QVariant &suppId);

    // The keeper's confirmation: store and supplier chosen, receipt being edited, dated
    // after the last month-end close. With lines it becomes 10 with its goods amount and
    // loading fee (0 when "免收装车费" is ticked); without lines it stays 0 (unchanged).
    Outcome keeperConfirm(const QString &billNo, bool noPackFee, const QDateTime &lastCloseDate) const;

    // Finance's confirmation from the entry window: only after the keeper's; with lines
    // it becomes 20 with the staff member, the server time and the amounts again.
    Outcome financeConfirm(const QString &billNo, int staffId) const;

    // The receipt query's "入帐确认" and "取消入帐".
    Outcome approve(const QString &billNo, int staffId) const;
    Outcome unapprove(const QString &billNo) const;

    // A receipt entered into the accounts can no longer be modified.
    Outcome checkModify(const QString &billNo) const override;

protected:
    // A line names a product, has a quantity and a positive price, checked in that order;
    // it then carries its loading fee.
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override;

private:
    struct Header {
        bool found = false;
        QVariant storeId, suppId, monDate;
        int state = 0;
        QDateTime billDate;
    };
    Header readHeader(const QString &billNo) const;

    bool m_noPackFee = false;
};
