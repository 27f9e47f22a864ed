#include "ReportCatalogue.h"

#include "StockLedger.h"
#include "StockReports.h"

namespace ReportCatalogue {

namespace {

using Kind = ReportOutput::Kind;

ParamSet params(Dates dates, bool store = false)
{
    ParamSet p;
    p.dates = dates;
    p.store = store;
    return p;
}

ReportOutput layout(const char *name, std::function<ReportTexts(const ReportTextArgs &)> texts)
{
    return {Kind::Layout, QString::fromLatin1(name), false, std::move(texts)};
}

ReportOutput sheet(Kind kind, bool hideZeros, std::function<ReportTexts(const ReportTextArgs &)> texts)
{
    return {kind, {}, hideZeros, std::move(texts)};
}

QList<ReportEntry> build()
{
    QList<ReportEntry> list;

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

    // Sales reports: "客户销售日报表", "客户收款月报表", "客户销售汇总表",
    // "产品销售排名表（按产品规格分类）" come here.

    {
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

    // Then, in this order: "供应商入仓汇总表(按产品规格分)", "收款员每日缴款表",
    // "销售金额日报表", "每月销售利润表", "供应商入仓汇总表(按供应商分)",
    // "产品销售排名表（按客户分）", "产品库存成本表", "运输车队运输量统计报表",
    // "其它出仓成本表".
    return list;
}

} // namespace

const QList<ReportEntry> &entries()
{
    static const QList<ReportEntry> list = build();
    return list;
}

const ReportEntry *find(const QString &caption)
{
    for (const ReportEntry &e : entries())
        if (e.caption == caption)
            return &e;
    return nullptr;
}

ReportBounds boundsOf(const ReportEntry &entry, const ReportParams &params)
{
    return ReportPeriod::bounds(entry.bounds, params.from.date(), params.to.date());
}

std::function<ReportTexts(const ReportTextArgs &)> layoutTexts(TitleDates title, bool dayLine, bool preparedBy)
{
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
