// The printed sales, supplier, remittance and cost layouts read back from their PDFs:
// group sub-totals and totals, average prices per piece from the sums (0 where a grade
// sold nothing), the remittance's count and sum, the cost layouts' paper and sums, and
// a report without rows. The first page of each is kept as a picture to be looked at.
#include "KindSummary.h"
#include "PdfText.h"
#include "ReportLayout.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every layout gets the same fixed preparer line, so each PDF can be checked for it.
ReportTexts texts(const QString &dateLine, const QString &subTitle = {})
{
    ReportTexts t;
    t.dateLine = dateLine;
    t.subTitle = subTitle;
    t.preparedBy = QStringLiteral("制表：张三");
    return t;
}

QString flat(const QString &text)
{
    // simplified() folds each printed line's runs of blanks to one space, so expectations are
    // written with single spaces between columns.
    QStringList lines;
    // pdftotext gives 户 back as its variant 戶.
    for (const QString &l : text.split(u'\n'))
        lines << l.simplified().replace(QChar(0x6236), QChar(0x6237));
    return lines.join(u'\n');
}

// The numeric flag of each field comes from the first row only; a null QVariant of type double
// still counts as numeric. Needs at least one row, with one value per field in every row.
ReportRows rowList(const QStringList &fields, const QList<QVariantList> &values)
{
    auto rows = std::make_shared<RowList>();
    for (int i = 0; i < fields.size(); ++i)
        rows->addField(fields[i], fields[i], 8, values.first().at(i).typeId() != QMetaType::QString);
    for (const QVariantList &v : values)
        rows->addRow(v);
    return rows;
}

} // namespace

class TestSalesLayouts : public QObject
{
    Q_OBJECT
private slots:
    void kindSummaryPricesFromTheSums_data();
    void kindSummaryPricesFromTheSums();
    void customerSalesDay();
    void rankings();
    void remittanceCountsAndSums();
    void monthlyProfit();
    void stockCostOnA3();
    void otherOutboundNamesTheWarehouse();
    void noRowsPrintTopLinesAndZeroTotals_data();
    void noRowsPrintTopLinesAndZeroTotals();

private:
    // The layout's PDF as text in printed lines; the first page saved as a picture.
    QString pdf(const ReportLayout &layout, const QString &picture, int *pages = nullptr, QString *info = nullptr)
    {
        // One path is reused for every layout, so each call overwrites the previous PDF.
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        QString error;
        // On failure a marker text is returned, so every later contains() check fails and prints
        // the error.
        if (!layout.report().savePdf(path, &error))
            return QStringLiteral("<savePdf failed: %1>").arg(error);
        if (pages)
            *pages = PdfText::pages(path);
        if (info)
            *info = PdfText::info(path);
        // An empty picture name renders no image.
        if (!picture.isEmpty()) {
            const QString shots = QStringLiteral(KB_SCREENSHOT_DIR);
            QDir().mkpath(shots);
            // pdftoppm renders page 1 only, at 70 dpi, into one PNG named after the layout; its
            // exit code is not checked.
            QProcess::execute("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", path, shots + u'/' + picture});
        }
        return flat(PdfText::text(path, 0, 0, true));
    }
    QTemporaryDir dir;
};

void TestSalesLayouts::kindSummaryPricesFromTheSums_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");
    // 抛光砖 has six pieces a box: 630 for 13 boxes is 8.08 a piece; 仿古砖 none recorded,
    // so its prices print 0.00 and its amounts add to no total's price.
    const QStringList byKind = {"小计： 1 0.00 70.00 1 0.00 40.00 2 0.00 60.00 4 0.00 170.00 0.00 170.00",
                                "小计： 13 8.08 630.00 6 6.50 234.00 0 0.00 0.00 19 7.58 864.00 7.00 871.00",
                                "本月合计： 14 8.08 700.00 7 6.50 274.00 2 0.00 60.00 23 7.58 1,034.00 7.00 1,041.00"};
    QTest::newRow("customer summary") << "TprnCusSellMon" << "客户销售汇总表" << byKind;
    QTest::newRow("supplier summary by kind") << "TprnSupInMon" << "供应商入仓汇总表(按产品规格分)" << byKind;
    // By supplier: 散客 bought both kinds; its 正品 sub-total prices 90 over 12 pieces.
    QTest::newRow("supplier summary by supplier")
        << "TprnSupInMon2" << "供应商入仓汇总表(按供应商分)"
        << QStringList{"小计： 10 7.50 450.00 4 6.00 144.00 0 0.00 0.00 14 7.07 594.00 7.00 601.00",
                       "小计： 4 10.00 250.00 3 7.50 130.00 2 0.00 60.00 9 9.00 440.00 0.00 440.00",
                       "本月合计： 14 8.08 700.00 7 6.50 274.00 2 0.00 60.00 23 7.58 1,034.00 7.00 1,041.00"};
}

void TestSalesLayouts::kindSummaryPricesFromTheSums()
{
    QFETCH(QString, layout);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    // The summary rows as the computation derives them from its grouped statement.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "layouts");
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    ReportRows rows;
    {
        // Columns as the figures show: kind, party, party code, pieces per box, three grade
        // quantities, three grade amounts, loading.
        const RowSet grouped = Sql::select(db, "SELECT '抛光砖', '陶然建材', 'C1', 6, 10, 4, 0, 450, 144, 0, 7"
                                               " UNION ALL SELECT '抛光砖', '散客', 'C2', 6, 3, 2, 0, 180, 90, 0, 0"
                                               " UNION ALL SELECT '仿古砖', '散客', 'C2', 0, 1, 1, 2, 70, 40, 60, 0");
        const bool bySupplier = layout == QLatin1String("TprnSupInMon2");
        // MissingPrice::Zero makes a price 0 where a kind has no pieces per box; the order picks
        // the grouping the layout prints.
        rows = KindSummary::rows(grouped, KindSummary::MissingPrice::Zero,
                                 bySupplier ? KindSummary::Order::Party : KindSummary::Order::KindThenParty);
    }
    db.close();
    // All copies of the connection must be dropped before removeDatabase, or Qt warns that the
    // connection is still in use.
    db = {};
    QSqlDatabase::removeDatabase("layouts");

    const auto l = ReportLayouts::create(layout, rows, caption, texts("统计日期:2025-03-01--2025-03-31"));
    QVERIFY(l);
    QString info;
    const QString text = pdf(*l, layout, nullptr, &info);
    // 842 × 595 points is A4 landscape.
    QVERIFY2(info.contains("landscape") || info.contains("842 x 595"), qPrintable(info));
    for (const char *s : {"do.dorivo", "统计日期:2025-03-01--2025-03-31", "单位：箱", "件均价", "本月总额", "制表：张三"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY(text.contains(caption));
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u'\n' + text));
}

// Sub-totals are per product within a kind: 釉面 under 抛光砖 gives 10 + 1 in the first grade, 4 in the
// second, 15 in all.
void TestSalesLayouts::customerSalesDay()
{
    const ReportRows rows = rowList({"PRODKINDNM", "PRODNM", "CUSNM", "FIRSTQTY", "SECONDQTY", "THIRDQTY", "ProdQty"},
                                    {{"仿古砖", "釉面", "散客", 0, 0, 2, 2},
                                     {"抛光砖", "釉面", "陶然建材", 10, 4, 0, 14},
                                     {"抛光砖", "釉面", "散客", 1, 0, 0, 1},
                                     {"抛光砖", "金砖", "散客", 3, 0, 0, 3}});
    const auto l = ReportLayouts::create("TprnCusSellDay", rows, "客户销售日报表", texts("报表日期:2025-03-05"));
    QString info;
    const QString text = pdf(*l, "TprnCusSellDay", nullptr, &info);
    QVERIFY2(info.contains("A5"), qPrintable(info));
    // The day total adds both kinds: 14 + 0, 4 + 0, 0 + 2, so 20 boxes.
    for (const char *s : {"报表日期:2025-03-05", "小计： 11 4 0 15", "小计： 3 0 0 3", "抛光砖合计： 14 4 0 18",
                          "仿古砖合计： 0 0 2 2", "当日销售合计： 14 4 2 20", "制表：张三"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + u'\n' + text));
}

void TestSalesLayouts::rankings()
{
    const QStringList fields = {"PRODNM", "CUSNM", "INVNO", "INVNM", "FIRSTQTY", "FIRSTAMT", "SECONDQTY", "SECONDAMT",
                                "THIRDQTY", "THIRDAMT", "ProdQty", "ProdAmt"};
    const ReportRows rows = rowList(fields, {{"抛光砖", "陶然建材", "P7", "釉面砖P7", 10, 450, 4, 144, 0, 0, 14, 594},
                                             {"抛光砖", "散客", "P11", "金砖抛光", 0, 0, 2, 90, 0, 0, 2, 90},
                                             {"仿古砖", "散客", "P9", "釉面砖P9", 0, 0, 1, 40, 0, 0, 1, 40}});
    const auto byKind = ReportLayouts::create("TprnCusSellProdDtl", rows, "产品销售排名表（按产品规格分类）", texts("统计日期:2025-03-01--2025-03-31"));
    QString text = pdf(*byKind, "TprnCusSellProdDtl");
    // The 抛光砖 sub-total joins P7 and P11: 4 + 2 second-grade boxes and 144 + 90 = 234.
    QVERIFY2(text.contains("小计： 10 450.00 6 234.00 0 0.00 16 684.00"), qPrintable(text));
    QVERIFY(text.contains("本月合计： 10 450.00 7 274.00 0 0.00 17 724.00"));
    const auto byCustomer = ReportLayouts::create("TprnCusSellProdDtl2", rows, "产品销售排名表（按客户分）", texts("统计日期:2025-03-01--2025-03-31"));
    text = pdf(*byCustomer, "TprnCusSellProdDtl2");
    // Grouped by customer: 陶然建材, then 散客 (its two rows), then 散客 again would be a new group.
    QVERIFY2(text.contains("小计： 10 450.00 4 144.00 0 0.00 14 594.00"), qPrintable(text));
    // 散客's two rows: 2 + 1 boxes and 90 + 40 = 130.
    QVERIFY(text.contains("小计： 0 0.00 3 130.00 0 0.00 3 130.00"));
}

void TestSalesLayouts::remittanceCountsAndSums()
{
    const ReportRows rows = rowList({"AMTERNM", "BILLDATE", "BILLNO", "AMT", "STORENM", "BILLKIND", "STATE"},
                                    {{"收银甲", "25-06-10", "2001", 100, "一仓", "售", ""},
                                     {"收银甲", "25-06-10", "2002", 50, "一仓", "售", "作废"},
                                     {"收银甲", "25-06-10", "2003", -50, "一仓", "售", "作废"},
                                     {"收银甲", "25-06-10", "3001", 30, "一仓", "订", ""}});
    const auto l = ReportLayouts::create("TprnSellAmt", rows, "收款员每日缴款表",
                                         texts("统计日期:2025-06-10--2025-06-10", "收款人：收银甲   仓库：一仓"));
    const QString text = pdf(*l, "TprnSellAmt");
    // Voided rows are counted and summed: four bills, 100 + 50 − 50 + 30 = 130.
    for (const char *s : {"收款人：收银甲 仓库：一仓", "单据日期", "单据号", "收款金额", "25-06-10 2002 50.00 售 作废",
                          "25-06-10 2003 -50.00 售 作废", "合计共4张单 金额合计： 130.00", "制表：张三"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + u'\n' + text));
}

void TestSalesLayouts::monthlyProfit()
{
    // A null of type double, so the field stays numeric while the 无价砖 row has no cost.
    const QVariant none(QMetaType::fromType<double>());
    const ReportRows rows = rowList({"KNAME", "PRODCLS", "NUMCODE", "NAME", "SELLQTY", "SELLAMT", "INAMT", "POQTY", "POAMT", "GAINAMT",
                                     "SELLPRICE", "INPRICE"},
                                    {{"仿古砖", 20, "P9", "釉面砖P9", 3, 120, 90, 2, 60, -30, 40, 30},
                                     {"抛光砖", 10, "P7", "釉面砖P7", 40, 720, 480, 10, 120, 120, 18, 12},
                                     {"抛光砖", 30, "P13", "无价砖", 1, 60, none, none, none, 60, 60, none}});
    const auto l = ReportLayouts::create("TprnGainMon", rows, "每月销售利润表", texts("统计日期:2025-02-26--2025-03-25"));
    const QString text = pdf(*l, "TprnGainMon");
    // Grade 10 prints as 优; in the 抛光砖 totals the null cost adds as 0 (480) and the profit is 120
    // + 60 = 180.
    for (const char *s : {"规格：抛光砖", "销售收入", "出仓成本", "其它成本", "利 润", "优 40.00 18.00 720.00 40.00 12.00 480.00 10.00 120.00 120.00",
                          "分类合计： 3.00 120.00 3.00 90.00 2.00 60.00 -30.00", "分类合计： 41.00 780.00 41.00 480.00 10.00 120.00 180.00",
                          "总合计： 44.00 900.00 44.00 570.00 12.00 180.00 150.00"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + u'\n' + text));
}

void TestSalesLayouts::stockCostOnA3()
{
    const QStringList fields = {"KNAME", "PRODCLS", "NUMCODE", "NAME", "LASTQTY", "LASTAMT", "LASTPRICE", "INQTY", "INAMT", "INPRICE",
                                "OUTQTY", "OUTAMT", "OUTPRICE", "OTHERQTY", "OTHERAMT", "REMAINQTY", "REMAINAMT", "REMAINPRICE"};
    const ReportRows rows = rowList(fields, {{"釉面砖P7", 10, "P7", "釉面砖P7", 70, 700, 10, 50, 800, 16, 40, 528, 13.2, 10, 132, 70, 840, 12},
                                             {"金砖抛光", 10, "P11", "金砖抛光", 40, 200, 5, 0, 0, 0, 0, 0, 0, 0, 0, 40, 200, 5}});
    const auto l = ReportLayouts::create("TprnProdCost", rows, "产品库存成本表", texts("统计日期:2025-02-26--2025-03-25"));
    QString info;
    const QString text = pdf(*l, "TprnProdCost", nullptr, &info);
    // 1191 × 842 points is A3 landscape.
    QVERIFY2(info.contains("1191 x 842"), qPrintable(info)); // A3 landscape, in points
    for (const char *s : {"规格金砖抛光", "加权单价", "本月销售出仓", "金砖抛光 优 40.00 200.00 5.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 40.00 200.00 5.00",
                          "合计： 110.00 900.00 50.00 800.00 40.00 528.00 10.00 132.00 110.00 1040.00"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + u'\n' + text));
}

void TestSalesLayouts::otherOutboundNamesTheWarehouse()
{
    const ReportRows rows = rowList({"DSPT", "KNAME", "PRODCLS", "NUMCODE", "NAME", "POQTY", "INPRICE", "OTHERAMT"},
                                    {{"样品", "仿古砖", 20, "P9", "釉面砖P9", 2, 30, 60}, {"破损", "抛光砖", 10, "P7", "釉面砖P7", 10, 12, 120}});
    const auto l = ReportLayouts::create("TprnOtherDtl", rows, "其它出仓成本表", texts("统计日期:2025-02-26--2025-03-25   仓库：全部"));
    const QString text = pdf(*l, "TprnOtherDtl");
    // Grouped by the outbound description, with a sub-total for each and a grand total of 2 + 10
    // boxes and 60 + 120.
    for (const char *s : {"统计日期:2025-02-26--2025-03-25 仓库：全部", "出仓描述样品", "小计： 2.00 60.00", "小计： 10.00 120.00",
                          "合计： 12.00 180.00"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + u'\n' + text));
}

void TestSalesLayouts::noRowsPrintTopLinesAndZeroTotals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("total");
    // With no rows the totals still print, each count and sum as zero.
    QTest::newRow("customer day") << "TprnCusSellDay" << "当日销售合计： 0 0 0 0";
    QTest::newRow("remittance") << "TprnSellAmt" << "合计共0张单 金额合计： 0.00";
    QTest::newRow("customer summary") << "TprnCusSellMon" << "本月合计： 0 0.00 0.00 0 0.00 0.00 0 0.00 0.00 0 0.00 0.00 0.00 0.00";
    QTest::newRow("profit") << "TprnGainMon" << "总合计： 0.00 0.00 0.00 0.00 0.00 0.00 0.00";
}

void TestSalesLayouts::noRowsPrintTopLinesAndZeroTotals()
{
    QFETCH(QString, layout);
    QFETCH(QString, total);
    // An empty RowList without any fields; the layout must still be created and print its header
    // lines.
    const auto l = ReportLayouts::create(layout, std::make_shared<RowList>(), "报表", texts("统计日期:2025-03-01--2025-03-31"));
    QVERIFY(l);
    // An empty picture name, so no image is made for the empty reports.
    const QString text = pdf(*l, {});
    QVERIFY2(text.contains("do.dorivo") && text.contains("统计日期:2025-03-01--2025-03-31"), qPrintable(text));
    QVERIFY2(text.contains(total), qPrintable(text));
}

QTEST_MAIN(TestSalesLayouts)
#include "tst_saleslayouts.moc"
