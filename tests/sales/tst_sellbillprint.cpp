// The printed sales bill and order rendered to PDF and read back.
#include "PdfText.h"
#include "OrderBillStore.h"
#include "SellBillStore.h"
#include "qrpBillOrder.h"
#include "qrpBillSell.h"
#include "Fixture.h"

#include <QTemporaryDir>

using namespace SellBillRules;

namespace {

// Builds one entry line as the clerk would type it. invId picks the product, and the shown
// quantity, price and unit stay in the clerk's units. The grade is fixed at 10 and the colour and
// size at A1/S1, so the printed rows differ only in product and figures.
LineDraft line(int invId, double showQty, double showPrice, const QString &unit)
{
    LineDraft l;
    l.invId = invId;
    l.prodCls = 10;
    l.showQty = showQty;
    l.showPrice = showPrice;
    l.showUnit = unit;
    l.colorNo = "A1";
    l.sizeNo = "S1";
    return l;
}

// Renders to PDF, keeps a PNG beside the screenshots to be looked at, returns the text.
QString render(const PrintedBillForm &form, const QString &name, QString *info)
{
    // A single static directory serves the whole run, so both tests' PDFs sit side by side until
    // the program exits. The name keeps them apart.
    static QTemporaryDir dir;
    const QString pdf = dir.filePath(name + ".pdf");
    QString error;
    // On failure the error comes back in angle brackets as if it were the page text. Every
    // contains() check then fails and prints that error.
    if (!form.savePdf(pdf, &error))
        return "<" + error + ">";
#ifdef KB_SCREENSHOT_DIR
    // This runs only when KB_SCREENSHOT_DIR is defined at build time. pdftoppm writes one PNG at
    // 110 dpi, named after the form.
    QDir().mkpath(KB_SCREENSHOT_DIR);
    PdfText::run("pdftoppm", {"-png", "-r", "110", "-singlefile", pdf, QString(KB_SCREENSHOT_DIR) + "/" + name});
#endif
    *info = PdfText::info(pdf);
    // Laid out line by line, spaces dropped: each printed line reads as one word.
    QString text = PdfText::run("pdftotext", {"-layout", pdf, "-"});
    // The font's radical look-alikes, folded back.
    const QList<std::pair<QChar, QChar>> lookAlikes{{u'⻋', u'车'}, {u'⻔', u'门'}, {u'⻆', u'角'}, {u'戶', u'户'}};
    // Characters in U+2F00–U+2FDF are folded to the ordinary ideograph by NFKC. The explicit list
    // then catches look-alikes that this range and NFKC leave untouched.
    for (QChar &ch : text) {
        if (ch.unicode() >= 0x2F00 && ch.unicode() <= 0x2FDF)
            ch = QString(ch).normalized(QString::NormalizationForm_KC).at(0);
        for (const auto &[from, to] : lookAlikes)
            if (ch == from)
                ch = to;
    }
    // Only spaces and tabs go; newlines stay, so neighbouring printed lines never run together.
    // For example, a row laid out as "片  7  2.500  17.50" reads "片72.50017.50".
    return text.remove(QRegularExpression("[ \\t]"));
}

} // namespace

class TestSellBillPrint : public QObject
{
    Q_OBJECT
private slots:
    void salesBill();
    void order();
};

// Saves a two-line sales bill, then checks the page size and the printed header, rows, totals and
// staff names.
void TestSellBillPrint::salesBill()
{
    Fixture f(DataSet::Sales);
    SellBillStore store(f.dm);
    const QString no = store.newBill();
    // Product 1 is entered as 7 pieces at 2.5, while the row below is already in boxes. The print
    // must show the pieces as typed, not the stored box values.
    QVERIFY(store.postLine(BillPlace::Local, no, line(1, 7, 2.5, "片")).ok);
    QVERIFY(store.postLine(BillPlace::Local, no, line(2, 12, 10, "箱")).ok);
    SellHeaderInput in;
    in.cusId = 2;
    in.storeId = 2;
    in.dspt2 = "送货上门";
    // The bill is saved from the local file and goes up to the server. saved.billNo is the server
    // number the form looks up, 1001 below.
    const Outcome saved = store.save(BillPlace::Local, no, in);
    QVERIFY(saved.ok);

    const TqrpBillSell form(f.db.server(), f.db.local(), saved.billNo, f.dm.Company);
    // The total is rounded to whole yuan: 17.50005 + 120 = 137.50005, which becomes 138.
    QCOMPARE(form.bill().totals.amount, 138.0); // 17.50005 + 120
    QString info;
    const QString text = (render(form, "qrpBillSell", &info));
    QVERIFY2(info.contains("609 x 266 pts"), qPrintable(info)); // 215 x 94 mm
    // The lines show the typed unit, quantity and price, each with dspt2 as its remark. The box
    // total counts the 12 whole boxes and the 7 odd pieces separately, each in capital numerals
    // followed by digits.
    for (const QString &expected : {QString("佛山陶然陶瓷----产品销售单"), QString("地址：佛山市南庄镇电话：0757-1234"),
                                    QString("单据号：1001"), QString("提货仓库：成品二仓"), QString("提货车牌："),
                                    QString("客户：陶然建材"), QString("单据日期：") + QDate::currentDate().toString("yyyy-MM-dd"),
                                    QString("序产品编号物品名称规格级别色号尺码单位数量单价金额备注"),
                                    QString("仿古砖"), QString("优等品"), QString("片72.50017.50送货上门"),
                                    QString("箱1210.000120.00送货上门"),
                                    QString("箱数合计：壹拾贰箱(12箱)零数：柒片(7片)"),
                                    QString("金额合计：138.00￥壹佰叁拾捌元零角零分整"), QString("开单员：张三收款员：李四"),
                                    QString("发货人："), QString("打印时间：")})
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
}

void TestSellBillPrint::order()
{
    Fixture f(DataSet::Sales);
    OrderBillStore store(f.dm);
    const QString no = store.newBill();
    // 15 pieces at 2.5 give 37.50. At 6 pieces a box that is 2.5 boxes.
    QVERIFY(store.postLine(BillPlace::Local, no, line(1, 15, 2.5, "片")).ok);
    OrderHeaderInput in;
    in.cusId = 2;
    in.storeId = 1;
    // A deposit of 499.6 must print as 500.00 in both the capital-numeral and the digit form.
    in.orderAtm = 499.6;
    in.expecDate = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    const Outcome saved = store.save(BillPlace::Local, no, in);
    QVERIFY(saved.ok);

    // Both connections are the server here, so the saved order has to be found there under
    // saved.billNo.
    const TqrpBillOrder form(f.db.server(), f.db.server(), saved.billNo, f.dm.Company);
    QString info;
    const QString text = (render(form, "qrpBillOrder", &info));
    QVERIFY2(info.contains("595 x 266 pts"), qPrintable(info)); // 210 x 94 mm
    // The box total prints the whole boxes in capitals and the exact 2.5 in brackets. The amount
    // line shows 37.50 rounded to 38.
    for (const QString &expected : {QString("佛山陶然陶瓷----产品订货单"), QString("订货单位：陶然建材"),
                                    QString("提货订日期：2026-12-20"), QString("提货仓库：成品一仓"),
                                    QString("已收订金：￥伍佰零拾零元整￥500.00"), QString("订货清单如下："),
                                    QString("注：此单据自提货日起叁天内有效。"),
                                    QString("序产品编号物品名称规格级别色号尺码单位数量单价金额备注"),
                                    QString("片2.515.0037.50"),
                                    QString("箱数合计：贰箱(2.5)"), QString("金额合计：38"),
                                    QString("￥大写：￥叁拾捌元零角零分整"), QString("收款员：李四")})
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
}

QTEST_MAIN(TestSellBillPrint)
#include "tst_sellbillprint.moc"
