/*
 * Replays a trading company's past months into the database through the same stores the windows
 * use. run() walks each day from the first of the month months-1 back up to today, with the data
 * module's clock returning the simulated m_now. Each day it shuffles that day's quota of new
 * receipts, sales, orders, adjustments and payments, then runs the follow-up steps those bills
 * scheduled into m_due. The m_free ledger of free boxes per warehouse, grade, product and lot
 * keeps sales, orders and adjustments to stock that confirmed receipts brought in. Any store
 * refusal throws DemoError.
 */
#include "DemoTrade.h"

#include "BillNumbers.h"
#include "DataModule.h"
#include "DemoError.h"
#include "DemoRandom.h"
#include "Dialect.h"
#include "LotChoice.h"
#include "MonthEndRules.h"
#include "MonthEndStore.h"
#include "OrderBillStore.h"
#include "OutboundStore.h"
#include "PayBillStore.h"
#include "ReceiptStore.h"
#include "StockAdjustStore.h"
#include "SellAccountStore.h"
#include "SellBillStore.h"
#include "Sql.h"

#include <cmath>

using SellBillRules::LineDraft;

namespace {

// Every reason the adjustment window offers, in its order.
const QStringList kReasons = {QStringLiteral("破损"),     QStringLiteral("换烂砖"),   QStringLiteral("对调砖"),
                              QStringLiteral("降级"),     QStringLiteral("补客户破损"), QStringLiteral("发外加工"),
                              QStringLiteral("样板"),     QStringLiteral("其他")};
// Index 0 is cash, 1 cheque and 2 transfer; the receipt and payment code picks by these indexes,
// so the order matters.
const QStringList kPayMethods = {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("汇款")};
const QStringList kSaleNotes = {QStringLiteral("送货上门"), QStringLiteral("客户自提"), QStringLiteral("工地直送"),
                                QStringLiteral("同色号发货"), QStringLiteral("电话通知提货")};

// Turns a refused outcome into a DemoError that names the action; an accepted outcome passes
// without effect.
void require(const Outcome &o, const QString &what)
{
    if (!o.ok)
        throw DemoError(QStringLiteral("%1被拒绝：%2").arg(what, o.refusal));
}

// Shares total over the days so that the day shares add up to total exactly, whatever the
// remainder: 10 over 4 days gives 2, 3, 2, 3. The products are taken in qint64 before dividing.
int quota(int total, int days, int day)
{
    return int(qint64(total) * (day + 1) / days - qint64(total) * day / days);
}

} // namespace

// The id index serves the fallback scan in pickInStock. It holds pointers into m_m.products, so
// that list must stay unchanged while this object is used.
DemoTrade::DemoTrade(TDM &dm, const DemoScale &scale, const DemoMasters &masters, DemoRandom &rnd)
    : m_dm(dm), m_scale(scale), m_m(masters), m_rnd(rnd)
{
    for (const DemoProduct &p : m_m.products)
        m_productById.insert(p.id, &p);
}

// offset counts days from the current replay day. For example, a bill of the 28th has its close
// day on the 5th of the next month, so a step ten days later is dropped, as is any step past the
// last replay day.
void DemoTrade::schedule(int offset, Step step, const QString &billNo, const QDate &billDate)
{
    const int day = m_dayIndex + offset;
    // A step due after today simply has not happened yet, and one due after the close of
    // the bill's month (on the fifth) did not happen in time: the bill stays as it is.
    const QDate closeDay = QDate(billDate.year(), billDate.month(), 5).addMonths(1);
    if (day < m_due.size() && m_first.addDays(day) < closeDay)
        m_due[day].append({step, billNo});
}

// A few minutes pass between two pieces of work of the day.
void DemoTrade::tick()
{
    // Moves the simulated clock on by 20 to 200 seconds; runTasks calls it before each scheduled
    // step.
    m_now = m_now.addSecs(m_rnd.between(20, 200));
}

void DemoTrade::run()
{
    const QDate today = QDate::currentDate();
    // With months = 3 the replay covers the two previous months in full plus this month up to
    // today.
    m_first = QDate(today.year(), today.month(), 1).addMonths(-(m_scale.months - 1));
    const int days = int(m_first.daysTo(today)) + 1;
    // There is one task list per replay day; schedule() drops any step whose day index falls
    // outside them.
    m_due = QList<QList<Task>>(days);
    m_dm.Cashier = m_m.cashier;
    // The close date is read before the replay, because receipt and adjustment date checks compare
    // against it.
    m_dm.LastCloseDate = m_dm.ReadLastCloseDate();
    // From here the data module's clock returns m_now; it is cleared again on both ways out of
    // run().
    m_dm.setClock([this] { return m_now; });

    try {
        for (m_dayIndex = 0; m_dayIndex < days; ++m_dayIndex) {
            const QDate day = m_first.addDays(m_dayIndex);
            // Each day's new work starts at eight in the morning.
            m_now = QDateTime(day, QTime(8, 0));
            // The warehouse holds stock when the replay begins: a first batch of
            // deliveries, checked in at once, before anything is sold.
            if (m_dayIndex == 0)
                for (int i = std::max(3, m_scale.receipts / 8); i > 0; --i)
                    newReceipt(true);
            // The past month is closed on the fifth, once its bills have run their course.
            if (day.day() == 5 && QDate(day.year(), day.month(), 1) > m_first)
                closeMonth();
            // Each kind of work gets its share of the scale's total from quota(), so the totals
            // spread evenly over the replay.
            QList<std::function<void()>> work;
            for (int i = quota(m_scale.receipts, days, m_dayIndex); i > 0; --i)
                work << [this] { newReceipt(); };
            for (int i = quota(m_scale.sellBills, days, m_dayIndex); i > 0; --i)
                work << [this] {
                    // About one sale in twelve goes to customer id 1 and the rest to customers
                    // skewed towards the front of the list; newSale never marks a customer-1 sale
                    // unpaid.
                    const int cus = m_rnd.chance(0.08) ? 1 : m_m.customers.at(m_rnd.skewed(int(m_m.customers.size())));
                    newSale(cus, storeForSale());
                };
            for (int i = quota(m_scale.orders, days, m_dayIndex); i > 0; --i)
                work << [this] { newOrder(); };
            for (int i = quota(m_scale.adjustments, days, m_dayIndex); i > 0; --i)
                work << [this] { newAdjustment(); };
            for (int i = quota(m_scale.customerReceipts, days, m_dayIndex); i > 0; --i)
                work << [this] { newCustomerReceipt(); };
            for (int i = quota(m_scale.supplierPayments, days, m_dayIndex); i > 0; --i)
                work << [this] { newSupplierPayment(); };
            // Interleave the day's work as the counters and the warehouse would.
            for (int i = int(work.size()) - 1; i > 0; --i)
                work.swapItemsAt(i, m_rnd.below(i + 1));
            // Ten working hours hold the day's bills; a busy day simply runs faster.
            const qint64 step = work.isEmpty() ? 0 : qMax<qint64>(1, 10 * 3600 / (work.size() + 1));
            // For example, nine pieces of work give a step of 36000 / 10 = 3600 seconds, so they
            // fall from 9:00 to 17:00.
            for (const auto &w : work) {
                m_now = m_now.addSecs(step);
                w();
            }
            // Scheduled steps run after the day's new work, so steps the new bills schedule with
            // offset 0 still run today.
            runTasks();
            // onDay, when set, receives the day and the running counts after each day.
            if (onDay)
                onDay(day, m_counts);
        }
    } catch (...) {
        // The simulated clock is released before rethrowing, so the data module is not left on a
        // replay time.
        m_dm.setClock({});
        throw;
    }
    m_dm.setClock({});
    // Reread at the end so the data module holds the close date left by the replay's month closes.
    m_dm.LastCloseDate = m_dm.ReadLastCloseDate();
}

void DemoTrade::runTasks()
{
    // Steps may schedule further steps for the same day; those run in this pass too.
    QList<Task> &list = m_due[m_dayIndex];
    // The size is reread on each round, so steps appended by earlier steps run in this same pass.
    // Each task is copied out first because running it may append to this list and move its
    // storage.
    for (int i = 0; i < list.size(); ++i) {
        const Task t = list.at(i);
        tick();
        runTask(t);
    }
    // The day's list is never read again, so it is emptied and its memory released.
    list.clear();
    list.squeeze();
}

void DemoTrade::runTask(const Task &t)
{
    // ReopenSale and Approve reuse modifySale and financeConfirm, differing only by the flag
    // passed.
    switch (t.step) {
    case Step::Ship: ship(t.billNo); break;
    case Step::Undo: undo(t.billNo); break;
    case Step::VoidSale: voidSale(t.billNo); break;
    case Step::ModifySale: modifySale(t.billNo); break;
    case Step::ReopenSale: modifySale(t.billNo, true); break;
    case Step::ConfirmPay: confirmPay(t.billNo); break;
    case Step::EnterAccount: enterAccount(t.billNo); break;
    case Step::CorrectAmount: correctAmount(t.billNo); break;
    case Step::KeeperConfirm: keeperConfirm(t.billNo); break;
    case Step::FinanceConfirm: financeConfirm(t.billNo, false); break;
    case Step::Approve: financeConfirm(t.billNo, true); break;
    case Step::ConvertOrder: convertOrder(t.billNo); break;
    case Step::VoidOrder: voidOrder(t.billNo); break;
    }
}

int DemoTrade::storeForSale()
{
    // Warehouse 1 takes about 60% of sales, 2 about 30% and 3 the rest.
    const double r = m_rnd.unit();
    return r < 0.6 ? 1 : r < 0.9 ? 2 : 3;
}

SellBillRules::LineDraft DemoTrade::draft(const DemoProduct &p, int lot, int grade, const QString &unit, double qty)
{
    LineDraft d;
    d.invId = p.id;
    d.prodCls = grade;
    d.colorNo = p.lots.at(lot).first;
    d.sizeNo = p.lots.at(lot).second;
    d.showUnit = unit;
    d.showQty = qty;
    // grade / 10 - 1 maps grades 10, 20 and 30 to price slots 0, 1 and 2; that price goes through
    // SellBillRules::shownPrice with the line's unit and piece-to-box ratio.
    d.showPrice = SellBillRules::shownPrice(unit, p.prices[grade / 10 - 1], p.piece2box);
    return d;
}

std::pair<const DemoProduct *, int> DemoTrade::pickLot()
{
    // The product is skewed towards the front of the list, and the lot within it is uniform.
    const DemoProduct &p = m_m.products.at(m_rnd.skewed(int(m_m.products.size())));
    return {&p, m_rnd.below(int(p.lots.size()))};
}

namespace {
// A line's boxes as the store will round them stay within what the ledger took.
constexpr double kSlack = 1e-4;
} // namespace

std::optional<std::pair<const DemoProduct *, int>> DemoTrade::pickInStock(int storeId, int grade, double boxes)
{
    // Up to 24 skewed picks are tried. A pick counts only if LotChoice proposes a single lot of it
    // and the ledger for that lot still holds the boxes plus kSlack.
    for (int attempt = 0; attempt < 24; ++attempt) {
        const DemoProduct *p = pickLot().first;
        // The clerk takes the lot the bill proposes: of those that cover the line, the
        // one that leaves the smallest remainder.
        QList<LotChoice::Lot> lots;
        for (int lot = 0; lot < p->lots.size(); ++lot) {
            const auto it = m_free.find({storeId, grade, p->id, lot});
            // Each lot is offered with kSlack taken off its free boxes; lots missing from the
            // ledger are offered as empty.
            const double free = it == m_free.end() ? 0 : it->second - kSlack;
            lots << LotChoice::Lot{p->lots.at(lot).first, p->lots.at(lot).second, free, free, QDateTime()};
        }
        const LotChoice::Proposal proposal = LotChoice::propose(lots, boxes);
        // Any proposal other than a single lot sends the loop to a new pick.
        if (proposal.kind != LotChoice::Proposal::Kind::Single)
            continue;
        for (int lot = 0; lot < p->lots.size(); ++lot)
            if (proposal.lot.sameAs(p->lots.at(lot).first, p->lots.at(lot).second)) {
                const auto it = m_free.find({storeId, grade, p->id, lot});
                if (it != m_free.end() && it->second >= boxes + kSlack)
                    return std::pair{p, lot};
            }
    }
    // The skewed picks missed: the first lot of the warehouse and grade that holds enough.
    for (auto it = m_free.lower_bound({storeId, grade, 0, 0});
         it != m_free.end() && std::get<0>(it->first) == storeId && std::get<1>(it->first) == grade; ++it)
        if (it->second >= boxes + kSlack)
            if (const DemoProduct *p = m_productById.value(std::get<2>(it->first)))
                return std::pair{p, std::get<3>(it->first)};
    // The scan above relies on m_free being ordered by warehouse, grade, product and lot, so
    // lower_bound with product and lot 0 lands on the first entry of that warehouse and grade.
    // When both searches fail, the caller drops that line.
    return std::nullopt;
}

void DemoTrade::take(const LotKey &key, double boxes)
{
    // A take reserves kSlack on top of the boxes, matching the boxes + kSlack test in pickInStock.
    m_free[key] -= boxes + kSlack;
}

void DemoTrade::give(const LotKey &key, double boxes)
{
    // A missing key starts at zero, so a give creates the lot's entry.
    m_free[key] += boxes;
}

double DemoTrade::boxesOf(const DemoProduct &p, const QString &unit, double qty)
{
    // Quantities in 箱, or for a product without a positive ratio, count as boxes. Other units
    // count as pieces: 10 pieces at 4 per box are 2.5 boxes.
    return unit == QStringLiteral("箱") || p.piece2box <= 0 ? qty : qty / p.piece2box;
}

// ---- sales ---------------------------------------------------------------------------

QString DemoTrade::newSale(int cusId, int storeId, const QString &localNo)
{
    m_dm.Operator = m_m.clerk;
    SellBillStore store(m_dm);
    QList<LineDraft> drafts;
    // With an empty localNo a fresh bill is drafted from stock. With a localNo the bill was
    // already filled by importOrder, and its lines are only counted.
    if (localNo.isEmpty()) {
        // Each line takes a lot the warehouse holds: a customer is sold what is there.
        const int lines = m_rnd.between(m_scale.sellLinesMin, m_scale.sellLinesMax);
        for (int i = 0; i < lines; ++i) {
            const double r = m_rnd.unit();
            // Grade 10 is chosen three times in four, grade 20 one time in five, and grade 30
            // otherwise.
            const int grade = r < 0.75 ? 10 : r < 0.95 ? 20 : 30;
            const int wanted = m_rnd.between(5, 40);
            const auto found = pickInStock(storeId, grade, wanted);
            if (!found)
                continue;
            const auto [p, lot] = *found;
            // Box-sold products go in boxes nine times in ten and others three times in ten.
            // Otherwise the line uses the product's own unit, or 片 when that unit is itself 箱.
            const bool boxes = p->sellUnit == QStringLiteral("箱") ? m_rnd.chance(0.9) : m_rnd.chance(0.3);
            const QString unit = boxes ? QStringLiteral("箱") : p->sellUnit == QStringLiteral("箱") ? QStringLiteral("片") : p->sellUnit;
            // Pieces come to three boxes at most, within what was looked for.
            const double qty = boxes ? wanted : m_rnd.between(2, int(p->piece2box * 3));
            // Only the converted boxes leave the ledger, so a line in pieces takes its fraction of
            // boxes.
            take({storeId, grade, p->id, lot}, boxesOf(*p, unit, qty));
            drafts << draft(*p, lot, grade, unit, qty);
        }
        // When no line found stock, no bill is made and an empty number is returned.
        if (drafts.isEmpty())
            return {};
    }
    // A local bill is opened only after drafting, so a sale without stock leaves no empty bill
    // behind.
    const QString local = localNo.isEmpty() ? store.newBill() : localNo;
    if (localNo.isEmpty()) {
        for (const LineDraft &d : drafts) {
            require(store.postLine(BillPlace::Local, local, d), QStringLiteral("销售单 %1 的明细").arg(local));
            ++m_counts.salesLines;
        }
    } else {
        m_counts.salesLines += store.lineCount(BillPlace::Local, local);
    }
    SellHeaderInput in;
    in.cusId = cusId;
    in.storeId = storeId;
    in.billDate = m_now;
    // Customer 1 always pays at once; other customers buy on account one time in five.
    in.unpaid = cusId != 1 && m_rnd.chance(0.2);
    in.discount = m_rnd.chance(0.1);
    in.discountText = in.discount ? m_rnd.pick(QStringList{QStringLiteral("0.95"), QStringLiteral("0.9"), QStringLiteral("0.98")}) : QString();
    if (m_rnd.chance(0.3))
        in.dspt2 = m_rnd.pick(kSaleNotes);
    const Outcome saved = store.save(BillPlace::Local, local, in);
    require(saved, QStringLiteral("保存销售单 %1").arg(local));
    // Only a bill that reached the server can take the server-side steps scheduled next, so a
    // local-only save ends the replay.
    if (saved.place != BillPlace::Server)
        throw DemoError(QStringLiteral("销售单 %1 没能上传到服务器：%2").arg(local, saved.notice));
    ++m_counts.sales;
    afterSaleSaved(saved.billNo, in.unpaid);
    if (in.unpaid) {
        // Unpaid sales wait in m_onAccount for newCustomerReceipt. Only the latest 400 are kept,
        // with the oldest dropped first.
        m_onAccount << std::pair{saved.billNo, cusId};
        if (m_onAccount.size() > 400)
            m_onAccount.removeFirst();
    }
    return saved.billNo;
}

void DemoTrade::afterSaleSaved(const QString &no, bool unpaid)
{
    SaleState s;
    s.billDate = m_now.date();
    s.unpaid = unpaid;
    m_sales.insert(no, s);
    const QDate d = s.billDate;
    const double r = m_rnd.unit();
    // One sale in 25 is voided the same or the next day and gets no other step.
    if (r < 0.04) {
        schedule(m_rnd.between(0, 1), Step::VoidSale, no, d);
        return;
    }
    // On the last day a few bills are still being corrected: reopened, not saved again;
    // the first of the day always, so the company shows one.
    if (m_dayIndex == m_due.size() - 1 && (r < 0.3 || !m_reopenedToday)) {
        m_reopenedToday = true;
        schedule(0, Step::ReopenSale, no, d);
        return;
    }
    // On other days only r from 0.04 to 0.06 lands here, about one sale in fifty: such a bill is
    // modified today and shipped tomorrow.
    if (r < 0.06) {
        schedule(0, Step::ModifySale, no, d);
        schedule(1, Step::Ship, no, d);
    } else {
        schedule(m_rnd.between(0, 2), Step::Ship, no, d);
    }
    // Six unpaid bills in ten get their payment confirmed one to three days later.
    if (unpaid && m_rnd.chance(0.6))
        schedule(m_rnd.between(1, 3), Step::ConfirmPay, no, d);
}

// Copies the data module's context with another operator, so a store acts in that person's name
// without touching m_dm.Operator.
LoginContext DemoTrade::as(const TStaff &who) const
{
    LoginContext c = m_dm.context();
    c.Operator = who;
    return c;
}

void DemoTrade::ship(const QString &no)
{
    const Outcome o = OutboundStore(as(m_m.keeper)).confirm(no, m_now);
    if (!o.ok)
        throw DemoError(QStringLiteral("销售单 %1 的出库确认被拒绝：%2").arg(no, o.refusal));
    ++m_counts.shipped;
    SaleState &s = m_sales[no];
    s.shipped = true;
    // An undo is scheduled only for a bill that has never been undone, three times in a hundred,
    // for the next day.
    if (!s.everUndone && m_rnd.chance(0.03)) {
        schedule(1, Step::Undo, no, s.billDate);
        return;
    }
    // Paid bills may get their amount rounded down today and, seven times in ten, are entered one
    // or two days later. Unpaid bills are entered only once confirmPay has set accountPending.
    if (!s.unpaid) {
        if (m_rnd.chance(0.02))
            schedule(0, Step::CorrectAmount, no, s.billDate);
        if (m_rnd.chance(0.7))
            maybeEnter(no, m_rnd.between(1, 2));
    } else if (s.accountPending) {
        maybeEnter(no, 1);
    }
}

void DemoTrade::undo(const QString &no)
{
    const Outcome o = OutboundStore(as(m_m.keeper)).undo(no, m_now);
    if (!o.ok)
        throw DemoError(QStringLiteral("销售单 %1 的取消出库确认被拒绝：%2").arg(no, o.refusal));
    ++m_counts.undone;
    SaleState &s = m_sales[no];
    s.shipped = false;
    // everUndone keeps ship from scheduling a second undo for this bill.
    s.everUndone = true;
    // Half of them go out again the next day; the rest wait as saved bills.
    if (m_rnd.chance(0.5))
        schedule(1, Step::Ship, no, s.billDate);
}

void DemoTrade::voidSale(const QString &no)
{
    m_dm.Operator = m_m.clerk;
    SellBillStore store(m_dm);
    require(store.voidBill(BillPlace::Server, no), QStringLiteral("作废销售单 %1").arg(no));
    ++m_counts.voidedSales;
    // The voided bill's state is dropped from m_sales.
    m_sales.remove(no);
}

void DemoTrade::modifySale(const QString &no, bool leaveOpen)
{
    // Reopening a saved bill takes the supervisor's role.
    m_dm.Operator = m_m.supervisor;
    SellBillStore store(m_dm);
    // The head is read before modify, so the header is saved again with its customer, warehouse
    // and pay state.
    const BillHead h = store.head(BillPlace::Server, no);
    require(store.modify(BillPlace::Server, no), QStringLiteral("修改销售单 %1").arg(no));
    // A reopened bill is left open and no longer tracked.
    if (leaveOpen) {
        m_sales.remove(no);
        return;
    }
    const int wanted = m_rnd.between(2, 10);
    // The bill gains one grade-10 line of two to ten boxes when stock allows; otherwise it is
    // saved with its lines as they were.
    if (const auto found = pickInStock(h.storeId.toInt(), 10, wanted)) {
        const auto [p, lot] = *found;
        take({h.storeId.toInt(), 10, p->id, lot}, wanted);
        const LineDraft d = draft(*p, lot, 10, QStringLiteral("箱"), wanted);
        require(store.postLine(BillPlace::Server, no, d), QStringLiteral("销售单 %1 补充明细").arg(no));
        ++m_counts.salesLines;
    }
    SellHeaderInput in;
    in.cusId = h.cusId;
    in.storeId = h.storeId;
    // Any payState other than 0 counts as unpaid.
    in.unpaid = h.payState != 0;
    // The discount as stored: a save without the box ticked would drop it.
    const double factor = Sql::scalar(m_dm.dbMain(), QStringLiteral("SELECT DISCONT FROM BILLSELLP WHERE BILLNO = :NO"), {{"NO", no}}).toDouble();
    // A stored factor of 0.95 ticks the box with the text "0.95"; 0 or 1 leaves it unticked.
    in.discount = factor > 0 && factor < 1;
    in.discountText = QString::number(factor);
    require(store.save(BillPlace::Server, no, in), QStringLiteral("保存修改后的销售单 %1").arg(no));
    ++m_counts.modified;
}

void DemoTrade::confirmPay(const QString &no)
{
    m_dm.Operator = m_m.clerk;
    SellBillStore store(m_dm);
    require(store.confirmPayment(BillPlace::Server, no), QStringLiteral("销售单 %1 的收款确认").arg(no));
    ++m_counts.paymentsConfirmed;
    SaleState &s = m_sales[no];
    s.unpaid = false;
    // After payment, half the bills go on to the account. If the goods are already out, the entry
    // is scheduled here for tomorrow; otherwise ship schedules it.
    s.accountPending = m_rnd.chance(0.5);
    if (s.shipped && s.accountPending)
        maybeEnter(no, 1);
}

void DemoTrade::maybeEnter(const QString &no, int offset)
{
    schedule(offset, Step::EnterAccount, no, m_sales.value(no).billDate);
}

void DemoTrade::enterAccount(const QString &no)
{
    const SaleState s = m_sales.value(no);
    // Undone meanwhile: the bill waits for its goods to go out again.
    if (!s.shipped)
        return;
    // Only a non-empty refusal ends the replay. Once entered, the bill is no longer tracked.
    const Outcome o = SellAccountStore(as(m_m.finance)).enterAccount(no, m_m.finance.StfID, true);
    if (!o.refusal.isEmpty())
        throw DemoError(QStringLiteral("销售单 %1 的入帐确认被拒绝：%2").arg(no, o.refusal));
    ++m_counts.enteredAccounts;
    m_sales.remove(no);
}

void DemoTrade::correctAmount(const QString &no)
{
    // The customer rounds the bill down to the ten yuan below (抹零).
    const double amount = Sql::scalar(m_dm.dbMain(), QStringLiteral("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = :NO"), {{"NO", no}}).toDouble();
    // An amount of 1234.5 is typed as 1230. Below 10, or already a multiple of ten, nothing is
    // sent.
    const double typed = std::floor(amount / 10) * 10;
    if (typed <= 0 || typed == amount)
        return;
    const Outcome o = SellAccountStore(m_dm.context()).correctRealAmt(no, QString::number(typed));
    if (!o.refusal.isEmpty())
        throw DemoError(QStringLiteral("销售单 %1 修改实收金额被拒绝：%2").arg(no, o.refusal));
    // The count grows only when the store reports an actual change.
    if (o.changed)
        ++m_counts.amountsCorrected;
}

// ---- orders --------------------------------------------------------------------------

void DemoTrade::newOrder()
{
    m_dm.Operator = m_m.clerk;
    OrderBillStore store(m_dm);
    const int storeId = storeForSale();
    // An order is taken for goods the warehouse holds, and keeps them for the sale.
    QList<LineDraft> drafts;
    QList<Taken> reserved;
    // An order has one to four grade-10 box lines of 20 to 120 boxes. Each is taken from the
    // ledger at once and listed in reserved so a void can give it back.
    const int lines = m_rnd.between(1, 4);
    for (int i = 0; i < lines; ++i) {
        const int wanted = m_rnd.between(20, 120);
        const auto found = pickInStock(storeId, 10, wanted);
        if (!found)
            continue;
        const auto [p, lot] = *found;
        take({storeId, 10, p->id, lot}, wanted);
        reserved << Taken{{storeId, 10, p->id, lot}, double(wanted)};
        drafts << draft(*p, lot, 10, QStringLiteral("箱"), wanted);
    }
    if (drafts.isEmpty())
        return;
    const QString local = store.newBill();
    for (const LineDraft &d : drafts)
        require(store.postLine(BillPlace::Local, local, d), QStringLiteral("订货单 %1 的明细").arg(local));
    OrderHeaderInput in;
    // Customer index 0 is never picked for an order; the rest are skewed towards the front.
    in.cusId = m_m.customers.at(1 + m_rnd.skewed(int(m_m.customers.size()) - 1));
    in.seller = m_m.clerk.StfID;
    in.storeId = storeId;
    in.billDate = m_now;
    in.expecDate = m_now.addDays(m_rnd.between(3, 20));
    // The deposit is a multiple of 500, from 500 to 10 000.
    in.orderAtm = QString::number(m_rnd.between(1, 20) * 500);
    in.dspt = m_rnd.chance(0.3) ? QStringLiteral("交订金，货到通知") : QString();
    const Outcome saved = store.save(BillPlace::Local, local, in);
    require(saved, QStringLiteral("保存订货单 %1").arg(local));
    if (saved.place != BillPlace::Server)
        throw DemoError(QStringLiteral("订货单 %1 没能上传到服务器：%2").arg(local, saved.notice));
    ++m_counts.orders;
    m_orderLines.insert(saved.billNo, reserved);
    // 55% are converted one to three days later and 15% voided within two days. The rest stay open
    // and keep their boxes out of the ledger.
    const double r = m_rnd.unit();
    if (r < 0.55)
        schedule(m_rnd.between(1, 3), Step::ConvertOrder, saved.billNo, m_now.date());
    else if (r < 0.7)
        schedule(m_rnd.between(0, 2), Step::VoidOrder, saved.billNo, m_now.date());
}

void DemoTrade::convertOrder(const QString &no)
{
    m_dm.Operator = m_m.clerk;
    SellBillStore store(m_dm);
    // Its billNo is the sale bill the import made, which newSale saves below under that number.
    const Outcome imported = store.importOrder(no);
    require(imported, QStringLiteral("订货单 %1 转销售单").arg(no));
    // What the order kept is now held by the sale.
    m_orderLines.remove(no);
    // Customer and warehouse are read from the stored order, not kept in memory.
    QSqlQuery q = Sql::exec(m_dm.dbMain(), QStringLiteral("SELECT CUSID, STOREID FROM BILLORDERP WHERE BILLNO = :NO"), {{"NO", no}});
    if (!q.next())
        throw DemoError(QStringLiteral("订货单 %1 不见了").arg(no));
    const int cus = q.value(0).toInt(), storeId = q.value(1).toInt();
    // The query is finished before newSale runs.
    q.finish();
    ++m_counts.converted;
    newSale(cus, storeId, imported.billNo);
}

void DemoTrade::voidOrder(const QString &no)
{
    // Voiding an order, deposit and all, is finance's call.
    m_dm.Operator = m_m.finance;
    OrderBillStore store(m_dm);
    require(store.voidBill(BillPlace::Server, no), QStringLiteral("作废订货单 %1").arg(no));
    ++m_counts.voidedOrders;
    // The order's boxes return to the ledger; take() yields an empty list for an order without a
    // record.
    for (const Taken &t : m_orderLines.take(no))
        give(t.key, t.boxes);
}

// ---- warehouse -----------------------------------------------------------------------

void DemoTrade::newReceipt(bool confirmAtOnce)
{
    ReceiptStore store(m_dm.context());
    // Warehouse 3 gets 15% of receipts, 1 about 55% and 2 about 30%.
    const int storeId = m_rnd.chance(0.15) ? 3 : m_rnd.chance(0.65) ? 1 : 2;
    const int supplier = m_rnd.pick(m_m.suppliers);
    const int lines = m_rnd.between(m_scale.receiptLinesMin, m_scale.receiptLinesMax);
    const bool noPackFee = m_rnd.chance(0.1);
    struct Line {
        const DemoProduct *p;
        int lot, grade;
        double qty, price;
    };
    QList<Line> drafts;
    for (int i = 0; i < lines; ++i) {
        // Deliveries follow what sells: the same skew as the sales.
        const auto [p, lot] = pickLot();
        const double r = m_rnd.unit();
        const int grade = r < 0.8 ? 10 : r < 0.95 ? 20 : 30;
        // The store's line rule judges the line when the receipt is created.
        const double price = std::round(p->prices[grade / 10 - 1] * 0.72 * 100) / 100;
        drafts << Line{p, lot, grade, double(m_rnd.between(60, 200)), price};
    }
    // A non-empty refusal from MonthEnd::DateRefusal for the current time ends the replay before
    // anything is written.
    if (const QString r = MonthEnd::DateRefusal(m_now, m_dm.LastCloseDate); !r.isEmpty())
        throw DemoError(r);
    // The entry window stores a new receipt at once in state 0 and its lines one by one;
    // here both go in one step through the receipt's store.
    const QVariant remark = m_rnd.chance(0.2) ? QVariant(QStringLiteral("车号粤E%1").arg(m_rnd.between(10000, 99999))) : QVariant();
    const QVariantMap header{{QStringLiteral("BILLDATE"), m_now},   {QStringLiteral("BILLER"), m_m.keeper.StfID},
                             {QStringLiteral("BILLSTATE"), 0},      {QStringLiteral("DSPT"), remark},
                             {QStringLiteral("STOREID"), storeId},  {QStringLiteral("SUPPID"), supplier},
                             {QStringLiteral("TRANSPID"), m_rnd.pick(m_m.hauliers)},
                             {QStringLiteral("PACKAMT"), ReceiptStore::kNewPackAmt}};
    QList<QVariantMap> lineRows;
    for (const Line &l : drafts)
        lineRows << QVariantMap{{QStringLiteral("INVID"), l.p->id},
                                {QStringLiteral("PRODCLS"), l.grade},
                                {QStringLiteral("COLORNO"), l.p->lots.at(l.lot).first},
                                {QStringLiteral("SIZENO"), l.p->lots.at(l.lot).second},
                                {QStringLiteral("QTY"), l.qty},
                                {QStringLiteral("PRICE"), l.price},
                                {QStringLiteral("WEIGHT"), std::round(l.qty * l.p->kgPerBox)}};
    // The no-pack-fee choice is set on the store before create and remembered in m_noPackFee for
    // the keeper's confirmation.
    store.setNoPackFee(noPackFee);
    const Outcome made = store.create(header, lineRows);
    if (!made.ok)
        throw DemoError(QStringLiteral("入库单被拒绝：%1").arg(made.refusal));
    const QString no = made.billNo;
    ++m_counts.receipts;
    m_counts.receiptLines += int(drafts.size());
    // Delivered boxes are not free until the keeper confirms, so they wait in m_receiptLines under
    // the bill number.
    QList<Taken> &arriving = m_receiptLines[no];
    for (const Line &l : drafts)
        arriving << Taken{{storeId, l.grade, l.p->id, l.lot}, l.qty};
    if (noPackFee)
        m_noPackFee.insert(no);
    // Most deliveries are checked in the same day; a few wait for the keeper.
    if (confirmAtOnce)
        keeperConfirm(no);
    else if (m_rnd.chance(0.93))
        schedule(0, Step::KeeperConfirm, no, m_now.date());
}

void DemoTrade::keeperConfirm(const QString &no)
{
    // The flag is read and removed together, so each bill uses it once.
    const bool noPackFee = m_noPackFee.contains(no);
    m_noPackFee.remove(no);
    const Outcome o = ReceiptStore(m_dm.context()).keeperConfirm(no, noPackFee, m_dm.LastCloseDate);
    if (!o.ok)
        throw DemoError(QStringLiteral("入库单 %1 的仓管确认被拒绝：%2").arg(no, o.refusal));
    ++m_counts.keeperConfirmed;
    // Confirmed receipts release their boxes into the ledger, where sales, orders and adjustments
    // can draw on them.
    for (const Taken &t : m_receiptLines.take(no))
        give(t.key, t.boxes);
    // Half the receipts go to finance confirmation and a quarter to approval, one to three days
    // later. The rest stay keeper-confirmed.
    const double r = m_rnd.unit();
    if (r < 0.5)
        schedule(m_rnd.between(1, 3), Step::FinanceConfirm, no, m_now.date());
    else if (r < 0.75)
        schedule(m_rnd.between(1, 3), Step::Approve, no, m_now.date());
}

void DemoTrade::financeConfirm(const QString &no, bool fromQuery)
{
    ReceiptStore store(m_dm.context());
    // Both paths count as finance confirmations.
    const Outcome o = fromQuery ? store.approve(no, m_m.finance.StfID) : store.financeConfirm(no, m_m.finance.StfID);
    if (!o.ok)
        throw DemoError(QStringLiteral("入库单 %1 的财务确认被拒绝：%2").arg(no, o.refusal));
    ++m_counts.financeConfirmed;
}

void DemoTrade::newAdjustment()
{
    // Every reason in turn, so the company shows each of them.
    const QString reason = kReasons.at(m_counts.adjustments % kReasons.size());
    // These three reasons name a customer on the bill; the others leave CUSID null.
    const bool forCustomer = reason == QStringLiteral("补客户破损") || reason == QStringLiteral("换烂砖") || reason == QStringLiteral("对调砖");
    // The reason counter grows only when a bill is written, so an adjustment without stock is
    // retried with the same reason next time.
    const int storeId = m_rnd.chance(0.7) ? 1 : 2;
    QList<LineDraft> lines;
    const int count = m_rnd.between(1, 3);
    // Downgrades draw on grade-20 stock; every other reason draws on grade 10.
    const int grade = reason == QStringLiteral("降级") ? 20 : 10;
    for (int i = 0; i < count; ++i) {
        // Only what lies in the warehouse breaks, goes out as samples or is downgraded.
        const int wanted = m_rnd.between(1, 6);
        const auto found = pickInStock(storeId, grade, wanted);
        if (!found)
            continue;
        const auto [p, lot] = *found;
        take({storeId, grade, p->id, lot}, wanted);
        // The line is priced as grade 10 before its grade is set, so a downgrade carries the
        // grade-10 price.
        LineDraft d = draft(*p, lot, 10, QStringLiteral("箱"), wanted);
        d.prodCls = grade;
        lines << d; // judged by the adjustment's store when the bill is created
    }
    if (lines.isEmpty())
        return;
    // This is the same date check as for receipts, made only once there are lines to write.
    if (const QString r = MonthEnd::DateRefusal(m_now, m_dm.LastCloseDate); !r.isEmpty())
        throw DemoError(r);
    // The adjustment window stores its header and lines and sets the saved state at
    // "完成"; here in one step, through the adjustment's store.
    const QVariantMap header{{QStringLiteral("BILLDATE"), m_now},
                             {QStringLiteral("BILLER"), m_m.keeper.StfID},
                             {QStringLiteral("CUSID"), forCustomer ? QVariant(m_rnd.pick(m_m.customers)) : QVariant()},
                             {QStringLiteral("STOREID"), storeId},
                             {QStringLiteral("DSPT"), reason}};
    QList<QVariantMap> rows;
    for (const LineDraft &d : lines)
        rows << QVariantMap{{QStringLiteral("INVID"), d.invId},       {QStringLiteral("PRODCLS"), d.prodCls},
                            {QStringLiteral("COLORNO"), d.colorNo},   {QStringLiteral("SIZENO"), d.sizeNo},
                            {QStringLiteral("SHOWQTY"), d.showQty},   {QStringLiteral("SHOWUNIT"), d.showUnit},
                            {QStringLiteral("SHOWPRICE"), d.showPrice}};
    if (const Outcome made = StockAdjustStore(m_dm.context()).create(header, rows); !made.ok)
        throw DemoError(QStringLiteral("库存调整单被拒绝：%1").arg(made.refusal));
    ++m_counts.adjustments;
}

// ---- money ---------------------------------------------------------------------------

void DemoTrade::newCustomerReceipt()
{
    PayBill b;
    b.billDate = m_now;
    b.biller = m_m.cashier.StfID;
    // Seven times in ten, while sales on account wait, the receipt pays one of them. The sale is
    // removed from the list and its amount is read from the bill.
    if (!m_onAccount.isEmpty() && m_rnd.chance(0.7)) {
        // Money for a sale on account.
        const auto [sale, cus] = m_onAccount.takeAt(m_rnd.below(int(m_onAccount.size())));
        b.partyId = cus;
        b.billSellNo = sale;
        b.amt = Sql::scalar(m_dm.dbMain(), QStringLiteral("SELECT SELLAMT FROM BILLSELLP WHERE BILLNO = :NO"), {{"NO", sale}}).toDouble();
        b.dspt = QStringLiteral("货款");
    } else {
        b.partyId = m_m.customers.at(1 + m_rnd.skewed(int(m_m.customers.size()) - 1));
        // Otherwise a customer other than index 0 pays an advance, or with 15% chance gets an
        // allowance of kind 10.
        b.billKd = m_rnd.chance(0.15) ? 10 : 0;
        b.amt = m_rnd.between(5, 300) * 100.0;
        b.dspt = b.billKd == 10 ? QStringLiteral("破损折让") : QStringLiteral("预收货款");
    }
    const auto acc = m_m.customerAccounts.constFind(b.partyId.toInt());
    // Cheque or transfer is chosen only for customers with a known bank account, seven times in
    // ten, so acc is dereferenced only when it was found.
    b.payMthd = acc != m_m.customerAccounts.constEnd() && m_rnd.chance(0.7) ? m_rnd.pick(QStringList{kPayMethods[1], kPayMethods[2]})
                                                                            : kPayMethods[0];
    if (b.payMthd != kPayMethods[0]) {
        b.bankId = acc->first;
        b.accNo = acc->second;
    }
    if (const Outcome o = CustomerReceiptStore(m_dm.context()).insert(b); !o.ok)
        throw DemoError(QStringLiteral("收款单被拒绝：%1").arg(o.refusal));
    ++m_counts.customerReceipts;
}

void DemoTrade::newSupplierPayment()
{
    PayBill b;
    b.billDate = m_now;
    b.biller = m_m.finance.StfID;
    b.partyId = m_rnd.pick(m_m.suppliers);
    b.amt = m_rnd.between(20, 400) * 500.0;
    b.payMthd = m_rnd.chance(0.8) ? kPayMethods[2] : kPayMethods[1];
    // value() gives an empty pair for a supplier without an account.
    const auto acc = m_m.supplierAccounts.value(b.partyId.toInt());
    b.bankId = acc.first;
    b.accNo = acc.second;
    // Paying in month 4 writes 3, and paying in January writes 12.
    b.dspt = QStringLiteral("%1月货款").arg(m_now.date().addMonths(-1).month());
    if (const Outcome o = SupplierPaymentStore(m_dm.context()).insert(b); !o.ok)
        throw DemoError(QStringLiteral("付款单被拒绝：%1").arg(o.refusal));
    ++m_counts.supplierPayments;
}

void DemoTrade::closeMonth()
{
    const QDate d = m_first.addDays(m_dayIndex);
    // The close is dated the first of the current month at midnight.
    const QDateTime closeDate(QDate(d.year(), d.month(), 1), QTime(0, 0));
    MonthEndStore(as(m_m.finance)).close(closeDate);
    // Reread so later date checks and keeper confirmations use the new close date.
    m_dm.LastCloseDate = m_dm.ReadLastCloseDate();
    ++m_counts.closes;
}
