/*
 * Holds the report centre's list of reports. build() puts each ReportEntry together once: caption,
 * role letters, right, parameter set, bounds kind, output (a named print layout or a sheet, with
 * the function that makes its heading texts) and the computing function. entries() keeps that list
 * in a function-local static, and the list keeps the order of build(). find() looks an entry up by
 * caption, and boundsOf turns the chosen dates into bounds by the entry's bounds kind. layoutTexts
 * makes the standard headings that most layouts use, directly or as a base they change.
 */
#include "ReportCatalogue.h"

#include "CostReports.h"
#include "LotReport.h"
#include "ReceiptReports.h"
#include "SalesReports.h"
#include "StockLedger.h"
#include "StockReports.h"
#include "SupplierReports.h"

namespace ReportCatalogue {

namespace {

using Kind = ReportOutput::Kind;

// Only the date kind and the warehouse choice are set; every other ParamSet field keeps its
// default.
ParamSet params(Dates dates, bool store = false)
{
    ParamSet p;
    p.dates = dates;
    p.store = store;
    return p;
}

// A layout output carries the print layout's name and never hides zeros.
ReportOutput layout(const char *name, std::function<ReportTexts(const ReportTextArgs &)> texts,
                    ReportOutput::Chart chart = ReportOutput::Chart::None)
{
    return {Kind::Layout, QString::fromLatin1(name), false, std::move(texts), chart};
}

// A sheet output has no layout name; the caller chooses its kind (modal or modeless) and whether
// zeros are hidden.
ReportOutput sheet(Kind kind, bool hideZeros, std::function<ReportTexts(const ReportTextArgs &)> texts,
                   ReportOutput::Chart chart = ReportOutput::Chart::None)
{
    return {kind, {}, hideZeros, std::move(texts), chart};
}

QList<ReportEntry> build()
{
    QList<ReportEntry> list;

    // The daily and monthly stock reports share productStock. They differ in the dates asked for,
    // the bounds kind (DayOfTo against Period) and the layout's title.
    list << ReportEntry{QStringLiteral("产品库存日报表"), QStringLiteral("C"), kNoRight, params(Dates::Day, true),
                        BoundsKind::DayOfTo,
                        layout("TprnProdStkDay1", layoutTexts(TitleDates::Day, true, false)),
                        StockReports::productStock};

    list << ReportEntry{QStringLiteral("产品库存月报表"), QStringLiteral("C"), kNoRight, params(Dates::Month, true),
                        BoundsKind::Period,
                        layout("TprnProdStkMon", layoutTexts(TitleDates::Period, false, false)),
                        StockReports::productStock};

    list << ReportEntry{QStringLiteral("产品仓盘存表"), QStringLiteral("C"), kNoRight, params(Dates::Day, true),
                        BoundsKind::DayOfTo,
                        sheet(Kind::SheetModal, false, [](const ReportTextArgs &a) {
                            ReportTexts t;
                            t.subTitle = QStringLiteral("库存日期：") + a.to + QStringLiteral("　　　　　　　　单位：箱");
                            t.bottomLine = QStringLiteral("制表人：") + a.operatorName;
                            return t;
                        }),
                        StockReports::stocktaking};

    list << ReportEntry{QStringLiteral("客户销售日报表"), QStringLiteral("B"), kNoEntry, params(Dates::Day),
                        BoundsKind::DayOfTo,
                        layout("TprnCusSellDay", layoutTexts(TitleDates::Day, true, true)),
                        SalesReports::customerSalesDay};

    list << ReportEntry{QStringLiteral("客户收款月报表"), QStringLiteral("B"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        sheet(Kind::SheetModal, true, [](const ReportTextArgs &a) {
                            ReportTexts t;
                            t.subTitle = QStringLiteral("统计日期:") + a.from + QStringLiteral("--") + a.to;
                            t.bottomLine = QStringLiteral("制表人：") + a.operatorName;
                            return t;
                        }, ReportOutput::Chart::LargestDebts),
                        SalesReports::customerAccounts};

    list << ReportEntry{QStringLiteral("客户销售汇总表"), QStringLiteral("B"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        layout("TprnCusSellMon", layoutTexts(TitleDates::None, false, true)),
                        SalesReports::customerSalesSummary};

    list << ReportEntry{QStringLiteral("产品销售排名表（按产品规格分类）"), QStringLiteral("B"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        layout("TprnCusSellProdDtl", layoutTexts(TitleDates::None, false, true), ReportOutput::Chart::TopProducts),
                        SalesReports::productRanking};

    {
        // product asks for a product, whose text and unit fill the second subtitle line.
        ParamSet p = params(Dates::From26To25);
        p.product = true;
        list << ReportEntry{QStringLiteral("库存产品进出存流水帐"), QStringLiteral("B"), kNoRight, p, BoundsKind::Period,
                            sheet(Kind::SheetModal, true, [](const ReportTextArgs &a) {
                                ReportTexts t;
                                t.subTitle = QStringLiteral("统计日期：") + a.from + QStringLiteral("--") + a.to;
                                t.subTitle2 = QStringLiteral("统计产品：") + a.productText + QStringLiteral("   单位：") + a.productUnit;
                                t.bottomLine = QStringLiteral("制表人：") + a.operatorName;
                                return t;
                            }),
                            StockLedger::compute};
    }

    {
        ReportEntry e{QStringLiteral("产品库存汇总月报表"), QStringLiteral("C"), kNoRight, params(Dates::Month, true),
                      BoundsKind::Period, layout("TqrpProdSumMon", layoutTexts(TitleDates::None, false, false)),
                      StockReports::stockSummary};
        list << e;
    }

    list << ReportEntry{QStringLiteral("供应商入仓汇总表(按产品规格分)"), QStringLiteral("C"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        layout("TprnSupInMon", layoutTexts(TitleDates::None, false, true)),
                        SupplierReports::byProduct};

    {
        // A cashier without the finance role sees only the own payments.
        ParamSet p = params(Dates::Today, true);
        p.storeTicked = true;
        p.staff = true;
        p.staffOwnUnlessRole = QStringLiteral("B");
        p.storeMissing = QStringLiteral("需要输入仓库");
        // Starts from the standard layout texts and replaces subTitle with the cashier line, which
        // is empty when neither cashier nor warehouse is chosen.
        ReportOutput out = layout("TprnSellAmt", [](const ReportTextArgs &a) {
            ReportTexts t = layoutTexts(TitleDates::None, false, true)(a);
            t.subTitle = ReceiptReports::cashierLine(a.staffText, a.storeText);
            return t;
        });
        list << ReportEntry{QStringLiteral("收款员每日缴款表"), QStringLiteral("E"), kNoEntry, p, BoundsKind::Period, out,
                            ReceiptReports::cashierRemittance};
    }

    list << ReportEntry{QStringLiteral("销售金额日报表"), QStringLiteral("B"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        sheet(Kind::SheetModeless, false, [](const ReportTextArgs &a) {
                            ReportTexts t;
                            t.subTitle = QStringLiteral("统计日期：") + a.from + QStringLiteral("至") + a.to;
                            return t;
                        }, ReportOutput::Chart::DailyAmounts),
                        SalesReports::salesAmountDaily};

    {
        ReportEntry e{QStringLiteral("每月销售利润表"), QStringLiteral("B"), kNoEntry, params(Dates::From26To25), BoundsKind::Period,
                      layout("TprnGainMon", layoutTexts(TitleDates::None, false, true)), CostReports::monthlyProfit};
        // entryCheck is set only on the three cost entries: monthly profit, stock cost and other
        // outbound cost.
        e.entryCheck = true;
        list << e;
    }

    list << ReportEntry{QStringLiteral("供应商入仓汇总表(按供应商分)"), QStringLiteral("C"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        layout("TprnSupInMon2", layoutTexts(TitleDates::None, false, true)),
                        SupplierReports::bySupplier};

    list << ReportEntry{QStringLiteral("产品销售排名表（按客户分）"), QStringLiteral("B"), kNoEntry, params(Dates::Month),
                        BoundsKind::Period,
                        layout("TprnCusSellProdDtl2", layoutTexts(TitleDates::None, false, true), ReportOutput::Chart::TopCustomers),
                        SalesReports::productRankingByCustomer};

    {
        // Does not filter by warehouse: a warehouse box left ticked by another report is no matter.
        ReportEntry e{QStringLiteral("产品库存成本表"), QStringLiteral("B"), kNoRight, params(Dates::From26To25), BoundsKind::Period,
                      layout("TprnProdCost", layoutTexts(TitleDates::None, false, true)), CostReports::stockCost};
        e.entryCheck = true;
        list << e;
    }

    // The haulage list does not filter by warehouse, so it neither offers nor checks one.
    list << ReportEntry{QStringLiteral("运输车队运输量统计报表"), QStringLiteral("B"), kNoRight, params(Dates::From26To25),
                        BoundsKind::Period,
                        sheet(Kind::SheetModeless, false, [](const ReportTextArgs &a) {
                            ReportTexts t;
                            t.subTitle = QStringLiteral("时间段：") + a.from + QStringLiteral("－") + a.to + QStringLiteral("　　　");
                            t.bottomLine = QStringLiteral("制表：") + a.operatorName;
                            return t;
                        }),
                        SupplierReports::transportVolume};

    {
        ParamSet p = params(Dates::From26To25, true);
        p.storeTicked = true;
        ReportEntry e{QStringLiteral("其它出仓成本表"), QStringLiteral("B"), kNoRight, p, BoundsKind::Period,
                      layout("TprnOtherDtl", [](const ReportTextArgs &a) {
                          ReportTexts t = layoutTexts(TitleDates::None, false, true)(a);
                          // Unlike the standard texts, the date line also names the warehouse, or
                          // "全部" when none is chosen.
                          t.dateLine += QStringLiteral("   仓库：") + (a.storeText.isEmpty() ? QStringLiteral("全部") : a.storeText);
                          return t;
                      }),
                      CostReports::otherOutboundCost};
        e.entryCheck = true;
        list << e;
    }

    // The lots in stock now, remnants flagged for the clerks to sell first: opened by the
    // sales roles as well as by the warehouse and the office.
    list << ReportEntry{QStringLiteral("批次库存表"), QStringLiteral("ABCD"), kNoEntry, params(Dates::Now, true),
                        BoundsKind::DayOfTo,
                        sheet(Kind::SheetModeless, true, [](const ReportTextArgs &a) {
                            ReportTexts t;
                            t.subTitle = QStringLiteral("库存日期：") + a.to + QStringLiteral("　　仓库：")
                                + (a.storeText.isEmpty() ? QStringLiteral("全部") : a.storeText);
                            t.bottomLine = QStringLiteral("制表人：") + a.operatorName;
                            return t;
                        }),
                        LotReport::compute};
    return list;
}

} // namespace

// The list is built on the first call and kept for the life of the program, so pointers and
// references into it stay valid. Initialising a function-local static is thread-safe in C++11 and
// later.
const QList<ReportEntry> &entries()
{
    static const QList<ReportEntry> list = build();
    return list;
}

// A linear search for an exact caption match, returning the first entry found. It returns nullptr
// when no caption matches.
const ReportEntry *find(const QString &caption)
{
    for (const ReportEntry &e : entries())
        if (e.caption == caption)
            return &e;
    return nullptr;
}

// Only the date parts of the chosen from and to are passed, so their times of day play no part.
ReportBounds boundsOf(const ReportEntry &entry, const ReportParams &params)
{
    return ReportPeriod::bounds(entry.bounds, params.from.date(), params.to.date());
}

std::function<ReportTexts(const ReportTextArgs &)> layoutTexts(TitleDates title, bool dayLine, bool preparedBy)
{
    // The arguments are captured by value, so the returned function can be used after layoutTexts
    // returns. With from A and to B, Day gives the title caption(B) and Period gives
    // caption(A--B). dayLine picks "报表日期:B" over "统计日期:A--B", and preparedBy left false leaves
    // preparedBy empty.
    return [=](const ReportTextArgs &a) {
        ReportTexts t;
        switch (title) {
        case TitleDates::None: t.previewTitle = a.caption; break;
        case TitleDates::Day: t.previewTitle = a.caption + u'(' + a.to + u')'; break;
        case TitleDates::Period: t.previewTitle = a.caption + u'(' + a.from + QStringLiteral("--") + a.to + u')'; break;
        }
        t.dateLine = dayLine ? QStringLiteral("报表日期:") + a.to
                             : QStringLiteral("统计日期:") + a.from + QStringLiteral("--") + a.to;
        if (preparedBy)
            t.preparedBy = QStringLiteral("制表：") + a.operatorName;
        return t;
    };
}

} // namespace ReportCatalogue
