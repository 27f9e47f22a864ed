/*
 * Runs one workstation's share of the reliability test: runMix draws an operation per sequence
 * number and each operation drives the same stores the program's windows use. Every operation
 * writes a B line to the WorkerLog before it starts and exactly one E line after it, so the log
 * shows each attempt and how it ended. guarded turns a DbError into an E line marked lost or
 * error, and reconnectIfLost replaces the server connection when it has gone. Operations on
 * existing bills first pick a bill number from the server by state and write nothing when none is
 * found. The tag written into each new bill's remark ties the bill in the database to its log
 * line.
 */
#include "Workload.h"

#include "BillNumbers.h"
#include "DataModule.h"
#include "DbError.h"
#include "GradingStore.h"
#include "IntakeStore.h"
#include "MaterialBillStore.h"
#include "Dialect.h"
#include "LocalTransfer.h"
#include "MonthEndStore.h"
#include "OrderBillStore.h"
#include "OutboundStore.h"
#include "PayBillStore.h"
#include "ReceiptStore.h"
#include "SellBillStore.h"
#include "Sql.h"
#include "StocktakeStore.h"
#include "WorkerLog.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QThread>

namespace {

// One drafted bill line: product id, quantity and unit price; intake lines carry price 0.
struct Line {
    int prod;
    int qty;
    int price;
};

// Formats lines for the log as prod:qty:price joined by commas, e.g. {1,3,40},{2,1,30} gives
// "1:3:40,2:1:30".
QString linesText(const QList<Line> &lines)
{
    QStringList parts;
    for (const Line &l : lines)
        parts << QStringLiteral("%1:%2:%3").arg(l.prod).arg(l.qty).arg(l.price);
    return parts.join(u',');
}

// Sums qty times price over the lines, e.g. 3*40 + 1*30 = 150; with sell's ranges the most is 3
// lines of 5 boxes at 45, 675.
int amountOf(const QList<Line> &lines)
{
    int sum = 0;
    for (const Line &l : lines)
        sum += l.qty * l.price;
    return sum;
}

// Posts the lines to a local bill in boxes of the first grade; the refusal of the first
// line refused, or empty.
QString postLines(CustomerBillStore &store, const QString &localNo, const QList<Line> &lines)
{
    // Stops at the first refused line and returns its refusal; lines already posted stay on the
    // local bill, and later lines are not posted.
    for (const Line &l : lines) {
        SellBillRules::LineDraft d;
        d.invId = l.prod;
        // Grade 10 with fixed colour A1 and size S1, so every sale draws on the same stock line of
        // each product.
        d.prodCls = 10;
        d.colorNo = QStringLiteral("A1");
        d.sizeNo = QStringLiteral("S1");
        d.showUnit = QStringLiteral("箱");
        d.showQty = l.qty;
        d.showPrice = l.price;
        if (const Outcome r = store.postLine(BillPlace::Local, localNo, d); !r.ok)
            return r.refusal;
    }
    return {};
}

// A new bill drafted in the local file with its lines, then saved by save(localNo), which
// uploads it when the server is there; logged as refused, or done with its numbers.
void draftAndSave(WorkerLog &log, int seq, const QString &kind, CustomerBillStore &store, const QList<Line> &lines,
                  const std::function<Outcome(const QString &localNo)> &save)
{
    // The local number goes into the facts on both outcomes, so a refused draft can still be found
    // in the local file.
    const QString localNo = store.newBill();
    QString refusal = postLines(store, localNo, lines);
    Outcome out;
    // save is only called when every line was posted; a save refusal replaces the empty refusal so
    // both cases log the same way.
    if (refusal.isEmpty()) {
        out = save(localNo);
        if (!out.ok)
            refusal = out.refusal;
    }
    if (!refusal.isEmpty()) {
        log.end(seq, kind, QStringLiteral("refused"), QStringLiteral("local=") + localNo, refusal);
        return;
    }
    // place is S when the saved bill ended on the server and L when it stayed in the local file.
    log.end(seq, kind, QStringLiteral("ok"),
            QStringLiteral("no=%1;place=%2;local=%3")
                .arg(out.billNo, out.place == BillPlace::Server ? QStringLiteral("S") : QStringLiteral("L"), localNo),
            out.notice);
}

// Drops the milliseconds of the current time, e.g. 10:15:30.742 becomes 10:15:30.000.
QDateTime now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

} // namespace

// Keeps references to the data module and the log, so both must outlive the Workload; m_rng starts
// from config.seed.
Workload::Workload(TDM &dm, WorkerLog &log, const Config &config)
    : m_dm(dm), m_log(log), m_cfg(config), m_rng(config.seed)
{
}

// For worker 2, run 1, operation 5 this gives "w2r1o5#"; the tag goes into the bill remarks that
// the pick queries filter with LIKE 'w%'.
QString Workload::tag(int seq) const
{
    // The terminator keeps "o5#" from matching "o50#" in a prefix search.
    return QStringLiteral("w%1r%2o%3#").arg(m_cfg.worker).arg(m_cfg.run).arg(seq);
}

// Draws r from 1 to 100 per operation: 34 sell, 8 order, 8 void, 14 confirm, 6 undo, 10 pay, 3
// whin, 1 prodin, 1 material, 2 grade, 2 stocktake, 1 withdraw, 6 keeper; r 97 to 99 always give
// finance, and r 100 gives the month end only on worker 1 and finance on every other worker.
void Workload::runMix()
{
    for (int seq = 1; seq <= m_cfg.ops; ++seq) {
        const int r = between(1, 100);
        if (r <= 34)
            sell(seq);
        else if (r <= 42)
            order(seq);
        else if (r <= 50)
            voidSale(seq);
        else if (r <= 64)
            confirmOutbound(seq, false);
        else if (r <= 70)
            confirmOutbound(seq, true);
        else if (r <= 80)
            customerReceipt(seq);
        else if (r <= 83)
            warehouseReceipt(seq);
        else if (r <= 84)
            intake(seq);
        else if (r <= 85)
            materialBill(seq);
        else if (r <= 87)
            grade(seq);
        else if (r <= 89)
            stocktake(seq);
        else if (r <= 90)
            withdrawStocktake(seq);
        else if (r <= 96)
            keeperConfirm(seq);
        else if (r < 100 || m_cfg.worker != 1)
            financeConfirm(seq);
        else
            monthEnd(seq);
    }
}

// The body writes its own E line; only a DbError is caught here, and it gets an E line with no
// facts and the error text. Any other exception passes on to the caller.
template <typename F> void Workload::guarded(int seq, const QString &kind, F &&body)
{
    try {
        body();
    } catch (const DbError &e) {
        const bool lost = reconnectIfLost();
        m_log.end(seq, kind, lost ? QStringLiteral("lost") : QStringLiteral("error"), {}, e.text());
    }
}

// Returns false when the engine is not PostgreSQL or the main connection still answers, so the
// failure is logged as error. Otherwise it tries 600 times at 100 ms, about a minute, to open a
// new server connection, keeping the local one, and returns true whether or not a try succeeded.
bool Workload::reconnectIfLost()
{
    if (!m_cfg.server.isPostgres())
        return false;
    {
        // The probe query sits in its own block so it is gone before setConnections replaces the
        // connection it used.
        QSqlQuery q(m_dm.dbMain());
        if (q.exec(QStringLiteral("SELECT 1")))
            return false;
    }
    // The reply to a COMMIT may have been lost with the connection: what was asked may
    // or may not be stored, so the outcome is "lost", not "error".
    for (int i = 0; i < 600; ++i) {
        try {
            QSqlDatabase server = Connections::openServer(m_cfg.server, QStringLiteral("server"));
            m_dm.setConnections(server, m_dm.dbLocal());
            m_log.note(QStringLiteral("reconnected"));
            return true;
        } catch (const DbError &) {
            QThread::msleep(100);
        }
    }
    return true;
}

// Returns a bill number chosen at random among the bills in the given state, or an empty string
// when none match or the query fails.
QString Workload::pick(const QString &sql, int state)
{
    QStringList found;
    try {
        QSqlQuery q = Sql::exec(m_dm.dbMain(), sql, {{QStringLiteral("STATE"), state}});
        while (q.next())
            found << q.value(0).toString().trimmed();
    } catch (const DbError &) {
        // Nothing was asked of the operator yet: reconnect if the server went away and
        // let the next operation try.
        reconnectIfLost();
        return {};
    }
    // between is used with inclusive bounds here, 0 to size-1, so each found bill is equally
    // likely.
    return found.isEmpty() ? QString() : found.at(between(0, int(found.size()) - 1));
}

// The B line is written only once a bill was picked, so an empty pick leaves no trace in the log;
// refusals log the number alone, successes append the step's facts.
void Workload::onPickedBill(int seq, const QString &kind, const QString &sql, int state,
                            const std::function<StepResult(const QString &no)> &step)
{
    const QString no = pick(sql, state);
    if (no.isEmpty())
        return;
    m_log.begin(seq, kind, QStringLiteral("no=") + no);
    guarded(seq, kind, [&] {
        const StepResult r = step(no);
        if (!r.ok)
            m_log.end(seq, kind, QStringLiteral("refused"), QStringLiteral("no=") + no, r.refusal);
        else
            m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=%1;%2").arg(no, r.facts));
    });
}

// One to three lines of product 1 or 2, one to five boxes at 30 to 45 each, for customer 1 or 2;
// the amount in the B line lets the log be checked against the stored bill.
void Workload::sell(int seq)
{
    QList<Line> lines;
    for (int i = between(1, 3); i > 0; --i)
        lines << Line{between(1, 2), between(1, 5), between(30, 45)};
    const int cus = between(1, 2);
    const QString kind = QStringLiteral("sell");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;cus=%2;lines=%3;amt=%4").arg(tag(seq)).arg(cus).arg(linesText(lines)).arg(amountOf(lines)));
    guarded(seq, kind, [&] {
        SellBillStore store(m_dm);
        draftAndSave(m_log, seq, kind, store, lines, [&](const QString &localNo) {
            SellHeaderInput in;
            in.cusId = cus;
            in.storeId = 1;
            in.billDate = now();
            // The tag goes into DSPT2, the column kSalesInState filters on, so other workers can
            // pick this sale.
            in.dspt2 = tag(seq);
            return store.save(BillPlace::Local, localNo, in);
        });
    });
}

void Workload::order(int seq)
{
    QList<Line> lines;
    for (int i = between(1, 2); i > 0; --i)
        lines << Line{between(1, 2), between(1, 5), between(30, 45)};
    const int cus = between(1, 2);
    // The deposit is drawn from 0 to 500 and logged in the B line before the save.
    const int deposit = between(0, 500);
    const QString kind = QStringLiteral("order");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;cus=%2;lines=%3;dep=%4").arg(tag(seq)).arg(cus).arg(linesText(lines)).arg(deposit));
    guarded(seq, kind, [&] {
        OrderBillStore store(m_dm);
        draftAndSave(m_log, seq, kind, store, lines, [&](const QString &localNo) {
            OrderHeaderInput in;
            in.cusId = cus;
            in.seller = m_cfg.staffId;
            in.storeId = 1;
            in.billDate = now();
            in.expecDate = now().addDays(7);
            in.orderAtm = deposit;
            in.dspt = tag(seq);
            return store.save(BillPlace::Local, localNo, in);
        });
    });
}

// Sales bills of any workstation, as the query windows list them.
static const QString kSalesInState = QStringLiteral(
    "SELECT BILLNO FROM BILLSELLP WHERE BILLSTATE = :STATE AND DSPT2 LIKE 'w%' ORDER BY BILLDATE DESC, BILLNO DESC");

// Voids a saved sale in state 10 on the server; the store's notice is logged as copy.
void Workload::voidSale(int seq)
{
    onPickedBill(seq, QStringLiteral("void"), kSalesInState, 10, [&](const QString &no) {
        const Outcome out = SellBillStore(m_dm).voidBill(BillPlace::Server, no);
        return StepResult{out.ok, out.refusal, QStringLiteral("copy=") + out.notice};
    });
}

// confirm picks sales in state 10, undo picks sales in state 30; the other bill number the store
// reports is logged as out.
void Workload::confirmOutbound(int seq, bool undo)
{
    const QString kind = undo ? QStringLiteral("undo") : QStringLiteral("confirm");
    onPickedBill(seq, kind, kSalesInState, undo ? 30 : 10, [&](const QString &no) {
        OutboundStore store(m_dm.context());
        const Outcome out = undo ? store.undo(no, now()) : store.confirm(no, now());
        return StepResult{out.ok, out.refusal, QStringLiteral("out=") + out.otherNo};
    });
}

// A cash receipt of 1 to 900 from customer 1 or 2, stored directly through the receipt store with
// no local draft.
void Workload::customerReceipt(int seq)
{
    const int cus = between(1, 2);
    const int amt = between(1, 900);
    const QString kind = QStringLiteral("pay");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;cus=%2;amt=%3").arg(tag(seq)).arg(cus).arg(amt));
    guarded(seq, kind, [&] {
        PayBill bill;
        bill.billDate = now();
        bill.biller = m_cfg.staffId;
        bill.partyId = cus;
        bill.amt = amt;
        bill.payMthd = QStringLiteral("现金");
        bill.dspt = tag(seq);
        const Outcome out = CustomerReceiptStore(m_dm.context()).insert(bill);
        if (!out.ok)
            m_log.end(seq, kind, QStringLiteral("refused"), {}, out.refusal);
        else
            m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=") + out.billNo);
    });
}

// The receipt is created in state 0, the state keeperConfirm picks from, with lines of 1 to 20
// boxes at 10 to 25.
void Workload::warehouseReceipt(int seq)
{
    QList<Line> lines;
    for (int i = between(1, 3); i > 0; --i)
        lines << Line{between(1, 2), between(1, 20), between(10, 25)};
    const QString kind = QStringLiteral("whin");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;lines=%2").arg(tag(seq), linesText(lines)));
    guarded(seq, kind, [&] {
        // Header and lines are stored together, through the store the receipt window uses.
        QList<QVariantMap> rows;
        for (const Line &l : lines)
            rows << QVariantMap{{QStringLiteral("INVID"), l.prod}, {QStringLiteral("PRODCLS"), 10},
                                {QStringLiteral("COLORNO"), QStringLiteral("A1")}, {QStringLiteral("SIZENO"), QStringLiteral("S1")},
                                {QStringLiteral("QTY"), l.qty}, {QStringLiteral("PRICE"), l.price}, {QStringLiteral("PACKFEE"), 0}};
        const Outcome made = ReceiptStore(m_dm.context())
                                 .create({{QStringLiteral("BILLDATE"), Dialect::bindDate(now())}, {QStringLiteral("BILLER"), m_cfg.staffId},
                                          {QStringLiteral("BILLSTATE"), 0}, {QStringLiteral("DSPT"), tag(seq)},
                                          {QStringLiteral("STOREID"), 1}, {QStringLiteral("SUPPID"), 1},
                                          {QStringLiteral("PACKAMT"), ReceiptStore::kNewPackAmt}},
                                         rows);
        if (!made.ok) {
            m_log.end(seq, kind, QStringLiteral("refused"), {}, made.refusal);
            return;
        }
        const QString no = made.billNo;
        m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=") + no);
    });
}

// Only the first-grade quantity is set, the other grades are 0, and the bill is stored in state 10
// for one fixed work group.
void Workload::intake(int seq)
{
    QList<Line> lines;
    for (int i = between(1, 3); i > 0; --i)
        lines << Line{between(1, 2), between(1, 40), 0};
    const QString kind = QStringLiteral("prodin");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;lines=%2").arg(tag(seq), linesText(lines)));
    guarded(seq, kind, [&] {
        QList<QVariantMap> drafts;
        for (const Line &l : lines)
            drafts << QVariantMap{{QStringLiteral("INVID"), l.prod}, {QStringLiteral("FIRSTQTY"), l.qty},
                                  {QStringLiteral("SECONDQTY"), 0}, {QStringLiteral("THIRDQTY"), 0},
                                  {QStringLiteral("FOURTHQTY"), 0}};
        const Outcome out = IntakeStore(m_dm.context()).create({{QStringLiteral("BILLDATE"), now()},
                                                                {QStringLiteral("BILLER"), m_cfg.staffId},
                                                                {QStringLiteral("BILLSTATE"), 10},
                                                                {QStringLiteral("WORKGRP"), QStringLiteral("1车间1班")},
                                                                {QStringLiteral("DSPT"), tag(seq)}},
                                                               drafts);
        if (!out.ok)
            m_log.end(seq, kind, QStringLiteral("refused"), {}, out.refusal);
        else
            m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=") + out.billNo);
    });
}

void Workload::materialBill(int seq)
{
    // Receipts and issues of one store from every workstation: numbers drawn at once.
    const MaterialBill kind = seq % 2 ? MaterialBill::Receipt : MaterialBill::Issue;
    QList<Line> lines;
    for (int i = between(1, 3); i > 0; --i)
        lines << Line{between(1, 2), between(1, 40), between(1, 9)};
    const QString op = kind == MaterialBill::Receipt ? QStringLiteral("strin") : QStringLiteral("strout");
    m_log.begin(seq, op, QStringLiteral("tag=%1;lines=%2").arg(tag(seq), linesText(lines)));
    guarded(seq, op, [&] {
        QList<QVariantMap> drafts;
        for (const Line &l : lines)
            drafts << QVariantMap{{QStringLiteral("INVID"), l.prod}, {QStringLiteral("QTY"), l.qty}, {QStringLiteral("PRICE"), l.price}};
        const Outcome out = MaterialBillStore(m_dm.context(), kind).create({{QStringLiteral("BILLDATE"), now()},
                                                                            {QStringLiteral("BILLER"), m_cfg.staffId},
                                                                            {QStringLiteral("BILLSTATE"), 10},
                                                                            {QStringLiteral("STOREID"), 1},
                                                                            {QStringLiteral("DSPT"), tag(seq)}},
                                                                           drafts);
        if (!out.ok)
            m_log.end(seq, op, QStringLiteral("refused"), {}, out.refusal);
        else
            m_log.end(seq, op, QStringLiteral("ok"), QStringLiteral("no=") + out.billNo);
    });
}

void Workload::grade(int seq)
{
    // The tag is the line's colour, so the line can be found again; the size is fixed.
    const int qty = between(1, 40);
    const QString kind = QStringLiteral("grade");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;lines=1:%2:0").arg(tag(seq)).arg(qty));
    guarded(seq, kind, [&] {
        // The grading line is filed under today at midnight; out.line is the line number the store
        // gave it.
        const QDateTime day(now().date(), QTime(0, 0));
        const Outcome out = GradingStore(m_dm.context()).insertLine(
            day, 1, {{QStringLiteral("COLORNO"), tag(seq)}, {QStringLiteral("SIZENO"), QStringLiteral("S1")},
                     {QStringLiteral("FIRSTQTY"), qty}});
        if (!out.ok)
            m_log.end(seq, kind, QStringLiteral("refused"), {}, out.refusal);
        else
            m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=%1;sno=%2").arg(out.billNo).arg(out.line));
    });
}

// Tagged warehouse receipts newest first; keeperConfirm picks from state 0 and financeConfirm from
// state 10.
static const QString kReceiptsInState = QStringLiteral(
    "SELECT BILLNO FROM TBILLINP WHERE BILLSTATE = :STATE AND DSPT LIKE 'w%' ORDER BY BILLDATE DESC, BILLNO DESC");

void Workload::keeperConfirm(int seq)
{
    onPickedBill(seq, QStringLiteral("keeper"), kReceiptsInState, 0, [&](const QString &no) {
        // The last close date is passed so the store can judge the receipt against the month-end
        // close.
        const Outcome out = ReceiptStore(m_dm.context()).keeperConfirm(no, true, m_dm.LastCloseDate);
        return StepResult{out.ok, out.refusal, QStringLiteral("changed=%1").arg(out.changed ? 1 : 0)};
    });
}

void Workload::financeConfirm(int seq)
{
    onPickedBill(seq, QStringLiteral("finance"), kReceiptsInState, 10, [&](const QString &no) {
        const Outcome out = ReceiptStore(m_dm.context()).financeConfirm(no, m_cfg.staffId);
        return StepResult{out.ok, out.refusal, QStringLiteral("changed=%1").arg(out.changed ? 1 : 0)};
    });
}

// A month-end close as of now and its reopen, while the others go on working: bills
// closed meanwhile are refused to them, and afterwards every stamp is gone again.
void Workload::monthEnd(int seq)
{
    // Close and reopen use the same moment; the stamped and cleared row counts are both logged for
    // comparison.
    const QString kind = QStringLiteral("monthend");
    const QDateTime closeDate = now();
    m_log.begin(seq, kind, QStringLiteral("at=%1").arg(closeDate.toSecsSinceEpoch()));
    guarded(seq, kind, [&] {
        const int stamped = MonthEndStore(m_dm.context()).close(closeDate).rows;
        const int cleared = MonthEndStore(m_dm.context()).reopen(closeDate).rows;
        m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("stamped=%1;cleared=%2").arg(stamped).arg(cleared));
    });
}

void Workload::stocktake(int seq)
{
    // Moments spread over the coming days, so some creations land behind a confirmed count.
    const QDateTime moment = StocktakeStore::momentOf(QDate::currentDate().addDays(between(1, 20)));
    const QString kind = QStringLiteral("stocktake");
    m_log.begin(seq, kind, QStringLiteral("tag=%1;at=%2").arg(tag(seq)).arg(moment.toSecsSinceEpoch()));
    guarded(seq, kind, [&] {
        StocktakeStore store(m_dm.context());
        const Outcome made = store.create(moment, 1);
        if (!made.ok) {
            m_log.end(seq, kind, QStringLiteral("refused"), {}, made.refusal);
            return;
        }
        // Counted near the book, some lines left uncounted.
        QList<std::pair<int, double>> lines;
        // Reads each line's book quantity that create filled in; finish releases the result set
        // before the updates below write to the same bill.
        QSqlQuery q = Sql::exec(m_dm.dbMain(), QStringLiteral("SELECT SNO, COMQTY FROM TBILLBALC WHERE BILLNO = :NO"),
                                {{QStringLiteral("NO"), made.billNo}});
        while (q.next())
            lines.append({q.value(0).toInt(), q.value(1).toDouble()});
        q.finish();
        for (const auto &[sno, book] : lines) {
            // One line in five is left uncounted as a null; the others get the book quantity moved
            // by -3 to 3 and held at 0, e.g. book 2 with -3 gives 0.
            const QVariant count = between(1, 5) == 1 ? QVariant() : QVariant(qMax(0.0, book + between(-3, 3)));
            // The first refused update ends the operation, leaving the stocktake unconfirmed.
            if (const Outcome r = store.updateLine(made.billNo, sno, count, between(10, 25)); !r.ok) {
                m_log.end(seq, kind, QStringLiteral("refused"), QStringLiteral("no=") + made.billNo, r.refusal);
                return;
            }
        }
        // Confirmed only after every line was updated; the store's other bill number is logged as
        // out.
        const Outcome done = store.confirm(made.billNo);
        if (!done.ok)
            m_log.end(seq, kind, QStringLiteral("refused"), QStringLiteral("no=") + made.billNo, done.refusal);
        else
            m_log.end(seq, kind, QStringLiteral("ok"), QStringLiteral("no=%1;out=%2").arg(made.billNo, done.otherNo));
    });
}

void Workload::withdrawStocktake(int seq)
{
    // Picks any confirmed stocktake, state 10, of any workstation, since this query has no tag
    // filter.
    onPickedBill(seq, QStringLiteral("unstocktake"),
                 QStringLiteral("SELECT BILLNO FROM TBILLBALP WHERE BILLSTATE = :STATE ORDER BY BILLDATE DESC"), 10,
                 [&](const QString &no) {
                     const Outcome out = StocktakeStore(m_dm.context()).withdraw(no);
                     return StepResult{out.ok, out.refusal, QStringLiteral("out=") + out.otherNo};
                 });
}

// Not part of the mix: the caller gives the sequence number; false from the upload is logged as
// refused with no text.
void Workload::uploadAll(int seq)
{
    const QString kind = QStringLiteral("upload");
    m_log.begin(seq, kind, {});
    guarded(seq, kind, [&] {
        const bool all = UploadAllLocalBills(m_dm.dbMain(), m_dm.dbLocal(), m_dm.context());
        m_log.end(seq, kind, all ? QStringLiteral("ok") : QStringLiteral("refused"), {});
    });
}
