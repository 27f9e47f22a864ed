// The report list: its order, captions, roles and refusals; the dates a report starts
// from; the half-open bounds; the checks before a run.
#include "Fixture.h"
#include "ReportCatalogue.h"
#include "ReportChecks.h"

#include <QTest>

// A Qt Test object: each private slot runs as one test, and a slot ending in _data supplies the
// rows that the slot of the same name without that suffix reads with QFETCH.
class TestReportCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void entriesInOrder();
    void dateDefaults_data();
    void dateDefaults();
    void boundsAreWholeHalfOpenDays_data();
    void boundsAreWholeHalfOpenDays();
    void checks_data();
    void checks();
    void unenteredSalesQuestion();
};

// Each entry is flattened to caption|role|refusal and the whole list is compared at once, so an
// entry that is added, dropped or moved shows up as one mismatch of the full list. The loop also
// requires every entry to have a compute function and output texts, and a failure names the
// caption.
void TestReportCatalogue::entriesInOrder()
{
    QStringList got;
    for (const ReportEntry &e : ReportCatalogue::entries()) {
        got << QStringList{e.caption, e.role, e.refusal}.join(u'|');
        QVERIFY2(e.compute, qPrintable(e.caption));
        QVERIFY2(e.output.texts, qPrintable(e.caption));
    }
    // Roles are letter strings. The lot report's ABCD is read by checks as "any one of these
    // letters opens it": D and BE pass, while E alone is refused with this entry's own refusal
    // text.
    QCOMPARE(got, QStringList({"产品库存日报表|C|你没有权限！", "产品库存月报表|C|你没有权限！", "产品仓盘存表|C|你没有权限！",
                               "客户销售日报表|B|你没有权限进入此界面", "客户收款月报表|B|你没有权限进入此界面",
                               "客户销售汇总表|B|你没有权限进入此界面", "产品销售排名表（按产品规格分类）|B|你没有权限进入此界面",
                               "库存产品进出存流水帐|B|你没有权限！", "产品库存汇总月报表|C|你没有权限！",
                               "供应商入仓汇总表(按产品规格分)|C|你没有权限进入此界面", "收款员每日缴款表|E|你没有权限进入此界面",
                               "销售金额日报表|B|你没有权限进入此界面", "每月销售利润表|B|你没有权限进入此界面",
                               "供应商入仓汇总表(按供应商分)|C|你没有权限进入此界面",
                               "产品销售排名表（按客户分）|B|你没有权限进入此界面", "产品库存成本表|B|你没有权限！",
                               "运输车队运输量统计报表|B|你没有权限！", "其它出仓成本表|B|你没有权限！",
                               "批次库存表|ABCD|你没有权限进入此界面"}));
    // Only the layout names of three stock reports are pinned here. The stocktaking report opens
    // as a modal sheet, and the ledger hides zeros.
    QCOMPARE(ReportCatalogue::find("产品库存日报表")->output.layout, QStringLiteral("TprnProdStkDay1"));
    QCOMPARE(ReportCatalogue::find("产品库存月报表")->output.layout, QStringLiteral("TprnProdStkMon"));
    QCOMPARE(ReportCatalogue::find("产品库存汇总月报表")->output.layout, QStringLiteral("TqrpProdSumMon"));
    QVERIFY(ReportCatalogue::find("产品仓盘存表")->output.kind == ReportOutput::Kind::SheetModal);
    QVERIFY(ReportCatalogue::find("库存产品进出存流水帐")->output.hideZeros);
}

// Worked defaults for the month report: on 10 March 2025 it starts from 1 to 28 February, and on
// 10 March 2024 from 1 to 29 February. The summary month report on 20 March gives March itself.
// The ledger runs from a 26th to the next 25th: 26 Jan to 25 Feb on 10 March, 26 Dec to 25 Jan on
// 1 March, and 26 Mar to 25 Apr on 5 May.
void TestReportCatalogue::dateDefaults_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("month on 10 March") << "产品库存月报表" << QDate(2025, 3, 10) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
    QTest::newRow("month on 10 March, leap year") << "产品库存月报表" << QDate(2024, 3, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("month on 20 March") << "产品库存汇总月报表" << QDate(2025, 3, 20) << QDate(2025, 3, 1) << QDate(2025, 3, 31);
    QTest::newRow("26th on 10 March 2025") << "库存产品进出存流水帐" << QDate(2025, 3, 10) << QDate(2025, 1, 26) << QDate(2025, 2, 25);
    QTest::newRow("26th on 1 March 2025") << "库存产品进出存流水帐" << QDate(2025, 3, 1) << QDate(2024, 12, 26) << QDate(2025, 1, 25);
    QTest::newRow("26th on 5 May") << "库存产品进出存流水帐" << QDate(2025, 5, 5) << QDate(2025, 3, 26) << QDate(2025, 4, 25);
}

void TestReportCatalogue::dateDefaults()
{
    QFETCH(QString, caption);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // The clock is set inside the day at 14:05. Only the date parts of from and to are compared,
    // and every row must come back with the date box ticked.
    const DateDefaults d = ReportPeriod::defaults(ReportCatalogue::find(caption)->params.dates, QDateTime(today, QTime(14, 5)));
    QCOMPARE(d.from.date(), from);
    QCOMPARE(d.to.date(), to);
    QVERIFY(d.dateTicked);
}

void TestReportCatalogue::boundsAreWholeHalfOpenDays_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QDateTime>("dfrom");
    QTest::addColumn<QDateTime>("dto");
    // Neither end sits on midnight, so any bound that comes back at 00:00 shows that the times
    // were dropped to whole days.
    const QDateTime a(QDate(2025, 3, 1), QTime(15, 20)), b(QDate(2025, 3, 31), QTime(23, 59, 59));
    // The day report keeps only the day of to, giving [31 Mar 00:00, 1 Apr 00:00). The month
    // report and the ledger run from the day of from to the midnight after to, giving [1 Mar, 1
    // Apr).
    QTest::newRow("day: the day of to") << "产品库存日报表" << a << b << QDateTime(QDate(2025, 3, 31), QTime(0, 0))
                                       << QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    QTest::newRow("month: to the midnight after to") << "产品库存月报表" << a << b << QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                                                    << QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    QTest::newRow("ledger") << "库存产品进出存流水帐" << a << b << QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                            << QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    // With a at both ends, stocktaking comes back as the single whole day [1 Mar 00:00, 2 Mar
    // 00:00).
    QTest::newRow("stocktaking: before the day of to") << "产品仓盘存表" << a << a << QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                                                      << QDateTime(QDate(2025, 3, 2), QTime(0, 0));
}

void TestReportCatalogue::boundsAreWholeHalfOpenDays()
{
    QFETCH(QString, caption);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QDateTime, dfrom);
    QFETCH(QDateTime, dto);
    ReportParams p;
    p.from = from;
    p.to = to;
    const ReportBounds b = ReportCatalogue::boundsOf(*ReportCatalogue::find(caption), p);
    QCOMPARE(b.from, dfrom);
    QCOMPARE(b.to, dto);
}

// Each row gives the report, the operator's role letters, the three box states, the expected
// refusal (empty means the run is allowed) and the focus as an int. The rows also fix the order of
// the checks: a missing role wins over an empty warehouse, and for the remittance report an empty
// cashier wins over an empty warehouse.
void TestReportCatalogue::checks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<bool>("storeTicked");
    QTest::addColumn<bool>("productChosen");
    QTest::addColumn<bool>("staffEmpty"); // the staff box ticked with nobody chosen
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("focus");
    using F = ReportChecks::Refusal::Focus;
    QTest::newRow("role C missing") << "产品库存日报表" << "B" << false << false << false << "你没有权限！" << int(F::None);
    QTest::newRow("role B missing") << "库存产品进出存流水帐" << "C" << false << true << false << "你没有权限！" << int(F::None);
    QTest::newRow("role before warehouse") << "产品库存月报表" << "B" << true << false << false << "你没有权限！" << int(F::None);
    QTest::newRow("warehouse ticked, none chosen") << "产品库存月报表" << "C" << true << false << false << "请选择正确的仓库！" << int(F::Store);
    QTest::newRow("warehouse cleared") << "产品仓盘存表" << "C" << false << false << false << "" << int(F::None);
    // The ledger has no warehouse filter: a box left ticked by another report is no matter.
    QTest::newRow("ledger ignores the warehouse box") << "库存产品进出存流水帐" << "B" << true << true << false << "" << int(F::None);
    QTest::newRow("stock cost ignores the warehouse box") << "产品库存成本表" << "B" << true << false << false << "" << int(F::None);
    QTest::newRow("other outbound: warehouse ticked, none chosen") << "其它出仓成本表" << "B" << true << false << false << "请选择正确的仓库！"
                                                                   << int(F::Store);
    QTest::newRow("haulage ignores the warehouse box") << "运输车队运输量统计报表" << "B" << true << false << false << "" << int(F::None);
    QTest::newRow("remittance: warehouse ticked, none chosen") << "收款员每日缴款表" << "E" << true << false << false << "需要输入仓库"
                                                               << int(F::Store);
    QTest::newRow("remittance: cashier and warehouse both empty") << "收款员每日缴款表" << "E" << true << false << true
                                                                  << "需要输入员工工号" << int(F::Staff);
    QTest::newRow("remittance: cashier empty") << "收款员每日缴款表" << "E" << false << false << true << "需要输入员工工号"
                                               << int(F::Staff);
    QTest::newRow("ledger without product") << "库存产品进出存流水帐" << "B" << false << false << false << "请选择要查询的物料。" << int(F::Product);
    // Any one of the lot report's letters opens it; a cashier alone is refused.
    QTest::newRow("lots: a clerk") << "批次库存表" << "D" << false << false << false << "" << int(F::None);
    QTest::newRow("lots: finance") << "批次库存表" << "BE" << false << false << false << "" << int(F::None);
    QTest::newRow("lots: cashier only") << "批次库存表" << "E" << false << false << false << "你没有权限进入此界面" << int(F::None);
    QTest::newRow("lots: warehouse ticked, none chosen") << "批次库存表" << "C" << true << false << false << "请选择正确的仓库！" << int(F::Store);
}

void TestReportCatalogue::checks()
{
    QFETCH(QString, caption);
    QFETCH(QString, roles);
    QFETCH(bool, storeTicked);
    QFETCH(bool, productChosen);
    QFETCH(bool, staffEmpty);
    QFETCH(QString, refusal);
    QFETCH(int, focus);
    // The role letters go to a fixture with no data loaded, and check reads them back through
    // dm.context().
    Fixture f(DataSet::Empty, roles);
    ReportChecks::ParamState s;
    s.storeTicked = storeTicked;
    // The product and staff boxes are always ticked here, so only the chosen flags vary between
    // rows.
    s.productTicked = true;
    s.productChosen = productChosen;
    s.staffTicked = true;
    s.staffChosen = !staffEmpty;
    const ReportChecks::Refusal r = ReportChecks::check(*ReportCatalogue::find(caption), f.dm.context(), s);
    QCOMPARE(r.text, refusal);
    QCOMPARE(int(r.focus), focus);
}

void TestReportCatalogue::unenteredSalesQuestion()
{
    Fixture f(DataSet::Empty);
    f.sale("1001", "2025-02-26 00:00:00", 1, 10, 30, false);  // first moment: listed
    f.sale("1002", "2025-03-25 23:59:59", 1, 10, 30, false);  // last second: listed
    f.sale("1003", "2025-03-26 00:00:00", 1, 10, 30, false);  // the midnight after: not
    f.sale("1004", "2025-03-01 00:00:00", 1, 10, 30, true);   // entered
    f.sale("1005", "2025-03-01 00:00:00", 1, 10, 10, false);  // not shipped
    // The sales sit on both edges of 26 Feb to 25 Mar. The first and last seconds are listed, but
    // the midnight after is not, so days() ends the range at 26 Mar 00:00, excluded. Entered and
    // unshipped sales are left out, and the bills are compared in the order 1001, 1002.
    const QStringList bills = ReportChecks::unenteredSales(f.db.server(), ReportPeriod::days({2025, 2, 26}, {2025, 3, 25}));
    QCOMPARE(bills, QStringList({"1001", "1002"}));
    // The question is the fixed warning, a carriage return, the label, then each bill number after
    // two spaces.
    QCOMPARE(ReportChecks::unenteredQuestion(bills),
             QStringLiteral("还有如下销售单没做入帐确认，这样将会影响到成本表和利润表的数据不一致，确认要继续做这份报表吗？\r"
                            "未入帐销售单号如下：  1001  1002"));
    // No sale falls in April, so that month gives an empty list.
    QVERIFY(ReportChecks::unenteredSales(f.db.server(), ReportPeriod::days({2025, 4, 1}, {2025, 4, 30})).isEmpty());
}

QTEST_GUILESS_MAIN(TestReportCatalogue)
#include "tst_reportcatalogue.moc"
