/*
 * Builds the printed sales bill for one bill from the BILLSELL tables. It reads the bill through
 * PrintedBill::read and fills the inherited band report with four parts: a title band, twelve
 * columns that print the shown quantity, unit and price, a remark repeated on every line, and
 * summary lines with box and odd-piece totals and the amount in capitals. The amount column's
 * total is fixed to the bill's stored amount rather than summed from the rows. The rows are
 * borrowed from m_bill, which must outlive the report.
 */
#include "qrpBillSell.h"

#include "Capitals.h"

using namespace SellBillPrint;

TqrpBillSell::TqrpBillSell(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &billNo,
                           const TCompany &company)
{
    m_bill = PrintedBill::read(bills, names, QStringLiteral("BILLSELL"), billNo);
    const PrintedBill &b = *m_bill;
    const auto &t = b.totals;
    BandReport &r = m_report;
    r.title = QStringLiteral("产品销售单 ") + b.billNo;
    setupPaper(r, 215);
    r.rows = &b.lines;
    // The plate caption is followed by twelve spaces, leaving a blank field on the form, as is the
    // shipper caption in the summary.
    r.titleBand = {
        line(company.ComName + QStringLiteral("----产品销售单"), Qt::AlignHCenter, -1, 14, true),
        line(QStringLiteral("地址：") + company.ComAddr + QStringLiteral("         电话：") + company.ComTel, Qt::AlignHCenter),
        line(QStringLiteral("单据号：") + b.billNo, Qt::AlignLeft, 1),
        line(QStringLiteral("提货仓库：") + b.store, Qt::AlignHCenter, 1),
        line(QStringLiteral("提货车牌：") + QString(12, u' '), Qt::AlignRight, 1),
        line(QStringLiteral("客  户：") + b.customer, Qt::AlignLeft, 2),
        line(QStringLiteral("单据日期：") + b.billDate.toString(QStringLiteral("yyyy-MM-dd")), Qt::AlignRight, 2),
    };

    BandColumn qty = column("SHOWQTY", QStringLiteral("数     量"), 16, Qt::AlignRight);
    // The shown quantity keeps up to four places through trimmed, where the order form uses two.
    qty.compute = [](const BandContext &c) { return trimmed(c.rows->value(c.row, "SHOWQTY").toDouble(), 4); };
    BandColumn price = column("SHOWPRICE", QStringLiteral("单   价"), 17, Qt::AlignRight);
    // Unit price is printed to three places, the amount to two.
    price.mask = QStringLiteral("0.000");
    BandColumn amount = column("AMT", QStringLiteral("金     额"), 21, Qt::AlignRight);
    amount.mask = QStringLiteral("0.00");
    // The amount is copied into a local so that the lambda captures a plain double by value, not a
    // reference into the bill.
    const double billAmount = t.amount;
    // Whatever the band totals passed in, the column total is the bill's stored amount, so the
    // footer figure is the same one printed in the summary lines.
    amount.total = [billAmount](const BandTotals &) { return billAmount; };
    // The clerk's remark of the bill stands beside every line.
    BandColumn remark = column("DSPT2", QStringLiteral("备  注"), 27);
    // Copied into a local so that the lambda owns its own QString and does not reach back into b
    // when each row is printed.
    const QString dspt2 = b.dspt2;
    remark.compute = [dspt2](const BandContext &) { return dspt2; };
    r.columns = {column("SNO", QStringLiteral("序"), 7, Qt::AlignHCenter),
                 column("INVNO", QStringLiteral("产品编号"), 18),
                 column("INVNAME", QStringLiteral("物品名称"), 30),
                 column("SPEC", QStringLiteral("规   格"), 19),
                 column("PRODCLSNM", QStringLiteral("级别"), 13, Qt::AlignHCenter),
                 column("COLORNO", QStringLiteral("色号"), 12),
                 column("SIZENO", QStringLiteral("尺码"), 12),
                 column("SHOWUNIT", QStringLiteral("单位"), 9, Qt::AlignHCenter),
                 qty,
                 price,
                 amount,
                 remark};
    // Label shown beside the amount column's total.
    r.summaryLabel = [](const BandContext &) { return QStringLiteral("金额合计："); };

    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Box and odd-piece totals are each given in capitals and as whole digits; QString::number
    // with 'f' and 0 turns 12.0 into "12". The staff and print-time lines follow.
    r.summaryLines = {
        line(QStringLiteral("备注：") + b.dspt),
        line(QStringLiteral("箱数合计：") + AmountInCapitalsYuan(t.boxQty) + QStringLiteral("箱  (")
             + QString::number(t.boxQty, 'f', 0) + QStringLiteral("箱)            零数：") + AmountInCapitalsYuan(t.oddQty)
             + QStringLiteral("片    (") + QString::number(t.oddQty, 'f', 0) + QStringLiteral("片)")),
        line(QStringLiteral("金额合计：") + money(t.amount) + QStringLiteral("      ￥") + AmountInCapitals(t.amount)),
        line(QStringLiteral("开单员：") + b.biller + QStringLiteral("      收款员：") + b.cashier, Qt::AlignLeft, 3),
        line(QStringLiteral("发货人：") + QString(12, u' '), Qt::AlignHCenter, 3),
        line(QStringLiteral("打印时间：") + now, Qt::AlignRight, 3),
    };
}
