/*
 * Adds a small production plant to the demo company and books its activity over the past days.
 * writeMasters writes a press-shop department, raw materials, work kinds, ten shop workers and
 * four presses to the server database in one transaction. write() then copies departments and
 * staff to the local database and, acting as the storekeeper, books material receipts and issues
 * day by day. It also books two press-counter readings per press per day for up to ten days, and
 * the shop's salary sheets for last month and this month. Every store call goes through must(), so
 * the first refusal ends the run with a DemoError, and the returned Counts tally what was booked.
 */
#include "DemoPlant.h"

#include "DataModule.h"
#include "DemoError.h"
#include "DbError.h"
#include "Dialect.h"
#include "LocalTransfer.h"
#include "MaterialBillStore.h"
#include "Pinyin.h"
#include "PressCountStore.h"
#include "RowWriter.h"
#include "SalaryStore.h"
#include "Sql.h"
#include "Transaction.h"

namespace DemoPlant {

namespace {

struct Material {
    const char *code, *name, *spec, *unit;
    double price;
};

// The position in this list becomes the material's index in Plant::materials and catalogPrices.
// Issues describe indexes 4 and 5, the two glazes, by name, so the order matters.
const Material kMaterials[] = {
    {"Y001", "钾长石粉", "200目", "吨", 420},  {"Y002", "高岭土", "一级", "吨", 380},   {"Y003", "球土", "黑泥", "吨", 260},
    {"Y004", "石英砂", "80目", "吨", 310},     {"Y005", "面釉", "亮光", "公斤", 6.8}, {"Y006", "底釉", "白", "公斤", 4.2},
    {"Y007", "色料", "钴蓝", "公斤", 48},      {"Y008", "包装纸箱", "800*800", "个", 3.6},
};

struct WorkKind {
    const char *name;
    double points;
};
// Work kinds with their work points. The first kind is the one given to the first four workers,
// who are paid by the piece.
const WorkKind kWorkKinds[] = {{"压机工", 1.2}, {"拣选工", 1.0}, {"叉车工", 1.1}};

// The shop workers in the order they are written, which gives them staff numbers P01 to P10.
const char *const kWorkers[] = {"张建国", "李桂英", "王志明", "陈丽娟", "刘德华", "黄秀兰", "周海涛", "吴春梅", "郑国强", "孙玉芳"};

// MAX(ID) + 1, or 1 on an empty table, so plant rows go after whatever the master data wrote.
int nextId(const QSqlDatabase &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(table)).toInt();
}

QString py(const QString &name) { return PinyinInitials(name).left(10); }

// What the booking part of write() needs from writeMasters. materials and catalogPrices are
// parallel lists, as are presses and pressKinds.
struct Plant {
    int shopDept = 0;            // the press shop: issues go there, its workers are paid
    QList<int> materials;        // INVENTORY IDs
    QList<double> catalogPrices; // by material
    QStringList presses;
    QList<int> pressKinds;       // the product kind each press makes
};

// The plant's master data, in one transaction, as the dictionary windows would leave it.
Plant writeMasters(const QSqlDatabase &db, DemoRandom &rnd)
{
    Plant p;
    RunInTransaction(db, [&] {
        // The shop's NUMCODE is its own ID as two digits; ID 5, for example, gives 05.
        p.shopDept = nextId(db, QStringLiteral("DEPT"));
        const QString shop = QStringLiteral("压制车间");
        RowWriter::insert(db, QStringLiteral("DEPT"),
                          {{QStringLiteral("ID"), p.shopDept}, {QStringLiteral("NUMCODE"), QStringLiteral("%1").arg(p.shopDept, 2, 10, QChar(u'0'))},
                           {QStringLiteral("NAME"), shop}, {QStringLiteral("PYCODE"), py(shop)}});
        // Materials get consecutive IDs from the next free one, in kMaterials order, and work
        // kinds get theirs the same way below.
        int id = nextId(db, QStringLiteral("INVENTORY"));
        for (const Material &m : kMaterials) {
            const QString name = QString::fromUtf8(m.name);
            RowWriter::insert(db, QStringLiteral("INVENTORY"),
                              {{QStringLiteral("ID"), id}, {QStringLiteral("NUMCODE"), QString::fromLatin1(m.code)},
                               {QStringLiteral("NAME"), name}, {QStringLiteral("SPEC"), QString::fromUtf8(m.spec)},
                               {QStringLiteral("UNIT"), QString::fromUtf8(m.unit)}, {QStringLiteral("PURUNIT"), QString::fromUtf8(m.unit)},
                               {QStringLiteral("PRICE"), m.price}, {QStringLiteral("PYCODE"), py(name)}});
            p.materials << id++;
            p.catalogPrices << m.price;
        }
        QList<int> kinds;
        id = nextId(db, QStringLiteral("WORKKIND"));
        for (const WorkKind &k : kWorkKinds) {
            const QString name = QString::fromUtf8(k.name);
            RowWriter::insert(db, QStringLiteral("WORKKIND"),
                              {{QStringLiteral("ID"), id}, {QStringLiteral("NUMCODE"), QStringLiteral("%1").arg(id, 2, 10, QChar(u'0'))},
                               {QStringLiteral("NAME"), name}, {QStringLiteral("PYCODE"), py(name)}, {QStringLiteral("WORKPNT"), k.points},
                               {QStringLiteral("DEPID"), p.shopDept}});
            kinds << id++;
        }
        id = nextId(db, QStringLiteral("STAFF"));
        int n = 0;
        for (const char *w : kWorkers) {
            const QString name = QString::fromUtf8(w);
            // The last one has left: the pay sheet leaves him out.
            const bool active = ++n < int(std::size(kWorkers));
            // Workers 1 to 4 get the first work kind, and the rest draw a kind at random. The
            // group is n % 3 + 1, so worker 1 is in group 2 and worker 3 in group 1. The hire
            // month is 2 + n % 9: March for worker 1 and February for worker 9.
            RowWriter::insert(db, QStringLiteral("STAFF"),
                              {{QStringLiteral("ID"), id}, {QStringLiteral("NUMCODE"), QStringLiteral("P%1").arg(n, 2, 10, QChar(u'0'))},
                               {QStringLiteral("NAME"), name}, {QStringLiteral("PYCODE"), py(name)}, {QStringLiteral("DEPID"), p.shopDept},
                               {QStringLiteral("WORKGRP"), QStringLiteral("%1班").arg(n % 3 + 1)},
                               {QStringLiteral("WORKKINDID"), kinds.at(n <= 4 ? 0 : rnd.below(int(kinds.size())))},
                               {QStringLiteral("ISACTIVE"), active ? 1 : 0},
                               {QStringLiteral("INDATE"), QDateTime(QDate(2021, 2 + n % 9, 1), QTime(0, 0))}});
            ++id;
        }
        // Presses 1# to 4# alternate between PRODKIND IDs 1 and 2, the first two kinds written by
        // the master data.
        for (int i = 1; i <= 4; ++i) {
            p.presses << QStringLiteral("%1#").arg(i);
            p.pressKinds << (i - 1) % 2 + 1;
            RowWriter::insert(db, QStringLiteral("PRSNO"),
                              {{QStringLiteral("PRSNO"), p.presses.last()}, {QStringLiteral("WORKSHOP"), QStringLiteral("压制车间")},
                               {QStringLiteral("PRODKINDID"), p.pressKinds.last()}});
        }
    });
    return p;
}

// Turns a store's refusal into a DemoError that carries the refusal text.
void must(const Outcome &o)
{
    if (!o.ok)
        throw DemoError(o.refusal);
}

} // namespace

Counts write(TDM &dm, const DemoMasters &masters, DemoRandom &rnd, const QDate &today, int days)
{
    Counts c;
    const Plant plant = writeMasters(dm.dbMain(), rnd);
    // The workstation's copy of the departments and staff knows the press shop too.
    for (const QString &table : {QStringLiteral("DEPT"), QStringLiteral("STAFF")})
        if (!SyncBaseData(dm.dbMain(), dm.dbLocal(), table))
            throw DbError(QStringLiteral("无法把基础数据 %1 复制到本地数据库。").arg(table));
    LoginContext ctx = dm.context();
    // The storekeeper books the material store (his department) and reads the presses.
    ctx.Operator = masters.keeper.StfID ? masters.keeper : ctx.Operator;
    // The material store is the operator's department; when the keeper's StfID is 0, the context
    // operator's own department is used.
    const int store = ctx.Operator.DepID;
    // With no suppliers, the receipts are booked without SUPID.
    const int supplier = masters.suppliers.isEmpty() ? 0 : masters.suppliers.first();

    // Materials come in twice a week at the catalogue price or a little over it, and go to
    // the press shop at the price of the oldest receipt.
    for (int back = days; back >= 0; --back) {
        const QDateTime at(today.addDays(-back), QTime(9, rnd.below(60)));
        // A day is a receipt day when back is divisible by 3. Every other day gets an issue,
        // except the earliest day (back == days), which gets nothing unless it is a receipt day.
        if (back % 3 == 0) {
            QList<QVariantMap> lines;
            // Three lines of 20 to 80 each. The same material may be drawn twice on one bill.
            for (int i = 0; i < 3; ++i) {
                const int m = rnd.below(int(plant.materials.size()));
                // The older half of the period is bought at the catalogue price and the recent
                // half at 5 % over. With days = 30, a material listed at 420 costs 420 down to
                // back 16 and 441 from back 15 on.
                const double price = plant.catalogPrices.at(m) * (back > days / 2 ? 1.0 : 1.05);
                lines << QVariantMap{{QStringLiteral("INVID"), plant.materials.at(m)},
                                     {QStringLiteral("QTY"), rnd.between(20, 80)},
                                     {QStringLiteral("PRICE"), price}};
            }
            QVariantMap head{{QStringLiteral("BILLDATE"), at}, {QStringLiteral("BILLER"), ctx.Operator.StfID},
                             {QStringLiteral("BILLSTATE"), 10}, {QStringLiteral("STOREID"), store}};
            if (supplier)
                head.insert(QStringLiteral("SUPID"), supplier);
            must(MaterialBillStore(ctx, MaterialBill::Receipt).create(head, lines));
            ++c.materialReceipts;
        } else if (back < days) {
            QList<QVariantMap> lines;
            // Two lines of 2 to 10 each, at the catalogue price.
            for (int i = 0; i < 2; ++i) {
                const int m = rnd.below(int(plant.materials.size()));
                // Each issue line names the product kind of a random press and describes the two
                // glazes by their names.
                lines << QVariantMap{{QStringLiteral("INVID"), plant.materials.at(m)},
                                     {QStringLiteral("QTY"), rnd.between(2, 10)},
                                     {QStringLiteral("PRICE"), plant.catalogPrices.at(m)},
                                     {QStringLiteral("PRODKINDID"), plant.pressKinds.at(rnd.below(int(plant.pressKinds.size())))},
                                     {QStringLiteral("DSPT"), m == 4 ? QStringLiteral("面釉") : m == 5 ? QStringLiteral("底釉") : QString()}};
            }
            must(MaterialBillStore(ctx, MaterialBill::Issue)
                     .create({{QStringLiteral("BILLDATE"), at}, {QStringLiteral("BILLER"), ctx.Operator.StfID},
                              {QStringLiteral("BILLSTATE"), 10}, {QStringLiteral("STOREID"), store},
                              {QStringLiteral("DEPID"), plant.shopDept}},
                             lines));
            ++c.materialIssues;
        }
    }

    // Two shifts a day on each press for the last ten days; a shift takes over the counter
    // where the one before left it.
    PressCountStore presses(ctx);
    QList<qlonglong> counter, bricks;
    for (int i = 0; i < plant.presses.size(); ++i) {
        // The counters start apart, press i at 100000 + 25000 × i, so the third press starts at
        // 150000. The brick counts start between 200 and 600.
        counter << 100000 + 25000 * i;
        bricks << rnd.between(200, 600);
    }
    // Readings run from min(days, 10) days back to yesterday, and today gets none. With days of 10
    // or more that makes 10 × 2 shifts × 4 presses = 80 readings.
    for (int back = qMin(days, 10); back >= 1; --back) {
        const QDateTime day(today.addDays(-back), QTime(0, 0));
        for (const QString &shift : {QStringLiteral("早班"), QStringLiteral("晚班")}) {
            for (int i = 0; i < plant.presses.size(); ++i) {
                // Each shift adds 3800 to 5200 to the counter. The end values become the next
                // shift's LASTCNT and LASTBRICKCNT, and each day's morning shift is saved before
                // its evening shift.
                const qlonglong end = counter[i] + rnd.between(3800, 5200), endBricks = rnd.between(200, 600);
                must(presses.save({{QStringLiteral("CNTDATE"), day}, {QStringLiteral("SHIFT"), shift},
                                   {QStringLiteral("PRSNO"), plant.presses.at(i)}, {QStringLiteral("PRODKINDID"), plant.pressKinds.at(i)},
                                   {QStringLiteral("LASTCNT"), counter[i]}, {QStringLiteral("ENDCNT"), end},
                                   {QStringLiteral("LASTBRICKCNT"), bricks[i]}, {QStringLiteral("ENDBRICKCNT"), endBricks},
                                   {QStringLiteral("PRODTM"), QStringLiteral("8小时")}, {QStringLiteral("PRESS"), rnd.between(28, 36) * 100},
                                   {QStringLiteral("FREQ"), 6.5}, {QStringLiteral("PRODHEIGHT"), 10.5}}));
                counter[i] = end;
                bricks[i] = endBricks;
                ++c.pressReadings;
            }
        }
    }

    // Last month's sheet is filled in: piece work for the press operators, points for the
    // rest, the usual deductions; this month's holds the names only.
    SalaryStore salary(ctx);
    const QDate lastMonth = today.addMonths(-1);
    for (const QDate &month : {lastMonth, today}) {
        // Generates the shop's sheet for each month; a refusal stops the run before its rows are
        // counted.
        const Outcome o = salary.generate(plant.shopDept, month);
        must(o);
        c.salaryRows += o.rows;
    }
    QList<int> workers;
    // Reads back last month's sheet in STFID order. The workers were written with rising IDs, so
    // if the sheet lists the first four workers, they come first and are the piece-work press
    // operators.
    QSqlQuery q = Sql::exec(dm.dbMain(), QStringLiteral("SELECT STFID FROM BILLSALARY WHERE DEPID = :D AND SALARYMONTH = :M ORDER BY STFID"),
                            {{QStringLiteral("D"), plant.shopDept}, {QStringLiteral("M"), Dialect::bindDate(SalaryStore::monthOf(lastMonth))}});
    while (q.next())
        workers << q.value(0).toInt();
    for (int i = 0; i < workers.size(); ++i) {
        QVariantMap typed{{QStringLiteral("DDMEAL"), 150}, {QStringLiteral("DDELECT"), rnd.between(10, 30)}};
        // The first four rows get two piece-rate quantity and price pairs, and the others get
        // basic and overtime days with day rates. DDMEAL and DDELECT are set on every row.
        if (i < 4)
            typed.insert({{QStringLiteral("JOBQTY200"), rnd.between(3000, 6000)}, {QStringLiteral("JOBPRICE200"), 0.32},
                          {QStringLiteral("JOBQTY300"), rnd.between(500, 1500)}, {QStringLiteral("JOBPRICE300"), 0.45}});
        else
            typed.insert({{QStringLiteral("BSCDAYS"), rnd.between(22, 26)}, {QStringLiteral("BSCPRICE"), 95},
                          {QStringLiteral("OTDAYS"), rnd.between(0, 4)}, {QStringLiteral("OTPRICE"), 120}});
        must(salary.save(plant.shopDept, lastMonth, workers.at(i), typed, 10));
    }
    return c;
}

} // namespace DemoPlant
