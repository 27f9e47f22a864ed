#pragma once

#include "DemoMasterData.h"
#include "DemoScale.h"
#include "LoginContext.h"
#include "SellBillRules.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

class DemoRandom;
class TDM;

// Months of trade replayed day by day through the bill stores, with the data module's
// clock set to the day being replayed, so that every date rule of the stores is judged
// as on that day: receipts confirmed by the keeper and by finance, orders saved,
// converted into sales and voided, sales saved, modified, shipped, undone, paid,
// corrected, entered into the accounts and voided, stock adjustments with every
// reason, customer receipts and supplier payments, and the month-end close of every
// past month on the fifth of the next.
class DemoTrade
{
public:
    struct Counts {
        int sales = 0, salesLines = 0, shipped = 0, undone = 0, voidedSales = 0, modified = 0;
        int paymentsConfirmed = 0, amountsCorrected = 0, enteredAccounts = 0;
        int orders = 0, converted = 0, voidedOrders = 0;
        int receipts = 0, receiptLines = 0, keeperConfirmed = 0, financeConfirmed = 0;
        int adjustments = 0, customerReceipts = 0, supplierPayments = 0, closes = 0;
    };

    DemoTrade(TDM &dm, const DemoScale &scale, const DemoMasters &masters, DemoRandom &rnd);

    // Replays every day from the first of the month (scale.months - 1) months back up
    // to today. Throws DemoError when a store refuses what the trade asked for, DbError
    // when the database fails.
    void run();

    const Counts &counts() const { return m_counts; }
    // Called after every replayed day with the day and the counts so far.
    std::function<void(const QDate &, const Counts &)> onDay;

private:
    enum class Step {
        Ship, Undo, VoidSale, ModifySale, ReopenSale, ConfirmPay, EnterAccount, CorrectAmount,
        KeeperConfirm, FinanceConfirm, Approve, ConvertOrder, VoidOrder
    };
    struct Task {
        Step step;
        QString billNo;
    };
    struct SaleState {
        QDate billDate;
        bool unpaid = false;
        bool shipped = false;
        bool everUndone = false;
        bool accountPending = false;
    };

    void schedule(int offset, Step step, const QString &billNo, const QDate &billDate);
    void runTasks();
    void runTask(const Task &t);
    void tick();

    // Bill makers.
    QString newSale(int cusId, int storeId, const QString &localNo = {});
    void afterSaleSaved(const QString &billNo, bool unpaid);
    void newOrder();
    void newReceipt(bool confirmAtOnce = false);
    void newAdjustment();
    void newCustomerReceipt();
    void newSupplierPayment();
    void closeMonth();

    // Steps on existing bills.
    void ship(const QString &no);
    void undo(const QString &no);
    void voidSale(const QString &no);
    void modifySale(const QString &no, bool leaveOpen = false);
    void confirmPay(const QString &no);
    void enterAccount(const QString &no);
    void correctAmount(const QString &no);
    void keeperConfirm(const QString &no);
    void financeConfirm(const QString &no, bool fromQuery);
    void convertOrder(const QString &no);
    void voidOrder(const QString &no);
    void maybeEnter(const QString &no, int offset);
    // The login context with another person of the firm at the keyboard.
    LoginContext as(const TStaff &who) const;

    int storeForSale();
    std::pair<const DemoProduct *, int> pickLot();

    // What is still free to sell, lot by lot, as the trade has moved it: a keeper's
    // confirmation adds the receipt's lines; a saved sale, an open order and an
    // adjustment take theirs. It never counts more than the database's sellable stock
    // (releases that the trade cannot follow exactly are left out), so bills that take
    // only what it holds never drive a stock row below zero.
    using LotKey = std::tuple<int, int, int, int>;   // warehouse, grade, product ID, lot
    struct Taken {
        LotKey key;
        double boxes;
    };
    // A lot of the warehouse holding boxes of the grade: for a product picked with the
    // skew the sales follow, the lot the bill proposes; nullopt when no lot holds that many.
    std::optional<std::pair<const DemoProduct *, int>> pickInStock(int storeId, int grade, double boxes);
    void take(const LotKey &key, double boxes);
    void give(const LotKey &key, double boxes);
    static double boxesOf(const DemoProduct &p, const QString &unit, double qty);
    // A line of a product's lot in a grade, priced at that grade's list price.
    static SellBillRules::LineDraft draft(const DemoProduct &p, int lot, int grade, const QString &unit, double qty);

    TDM &m_dm;
    DemoScale m_scale;
    const DemoMasters &m_m;
    DemoRandom &m_rnd;
    Counts m_counts;

    QDate m_first;
    int m_dayIndex = 0;
    QDateTime m_now;
    QList<QList<Task>> m_due;   // by day index
    QHash<QString, SaleState> m_sales;
    QList<std::pair<QString, int>> m_onAccount;   // recent sales on account: number, customer
    QSet<QString> m_noPackFee;                    // receipts delivered without loading fee
    bool m_reopenedToday = false;                 // a sale of the last day left reopened
    std::map<LotKey, double> m_free;              // ordered: the same seed picks the same lots
    QHash<int, const DemoProduct *> m_productById;
    QHash<QString, QList<Taken>> m_receiptLines;  // counted once the keeper confirms
    QHash<QString, QList<Taken>> m_orderLines;    // reserved until converted or voided
};
