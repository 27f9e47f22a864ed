/*
 * Builds the printed order form for one order bill. It first reads the bill from the BILLORDER
 * tables through PrintedBill::read, then fills the inherited band report m_report with three
 * parts: a title band (company, customer, dates, warehouse and deposit), twelve columns per line,
 * and summary lines with the box and amount totals. The report's rows point into the bill that
 * m_bill holds, so that bill has to outlive the report.
 */
#include "qrpBillOrder.h"

#include "Capitals.h"

using namespace SellBillPrint;

TqrpBillOrder::TqrpBillOrder(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &billNo,
                             const TCompany &company)
{
    // The bill is read before anything else because every band below reads from it; b and t are
    // references into the object m_bill keeps.
    m_bill = PrintedBill::read(bills, names, QStringLiteral("BILLORDER"), billNo);
    const PrintedBill &b = *m_bill;
    const auto &t = b.totals;
    BandReport &r = m_report;
    r.title = QStringLiteral("产品订货单 ") + b.billNo;
    // Paper width 210, matching the 210 × 94 mm form the class describes.
    setupPaper(r, 210);
    // rows takes the address of the bill's lines, so the report reads them in place inside m_bill.
    r.rows = &b.lines;
    // The deposit is rounded once here, so the capitals and the digits printed on the same line
    // show the same figure.
    const double deposit = SellBillRules::roundYuan(b.deposit);
    r.titleBand = {
        line(company.ComName + QStringLiteral("----产品订货单"), Qt::AlignHCenter, -1, 14, true),
        line(QStringLiteral("地址：") + company.ComAddr + QStringLiteral("         电话：") + company.ComTel, Qt::AlignHCenter),
        line(QStringLiteral("单据号：") + b.billNo, Qt::AlignLeft, 1),
        line(QStringLiteral("订货单位：") + b.customer, Qt::AlignHCenter, 1),
        line(QStringLiteral("单据日期：") + b.billDate.toString(QStringLiteral("yyyy-MM-dd")), Qt::AlignRight, 1),
        line(QStringLiteral("提货订日期：") + b.expecDate.toString(QStringLiteral("yyyy-MM-dd")), Qt::AlignLeft, 2),
        line(QStringLiteral("提货仓库：") + b.store, Qt::AlignHCenter, 2),
        line(QStringLiteral("已收订金：￥") + AmountInCapitalsYuan(deposit) + QStringLiteral("元整    ￥") + money(deposit),
             Qt::AlignRight, 2),
        line(QStringLiteral("订货清单如下："), Qt::AlignLeft, 3),
        line(QStringLiteral("注：此单据自提货日起叁天内有效。"), Qt::AlignRight, 3),
    };

    BandColumn qty = column("QTY", QStringLiteral("数     量"), 16, Qt::AlignRight);
    // The quantity goes through trimmed with two places instead of a fixed mask, while price and
    // amount below use the "0.00" mask.
    qty.compute = [](const BandContext &c) { return trimmed(c.rows->value(c.row, "QTY").toDouble(), 2); };
    BandColumn price = column("PRICE", QStringLiteral("单   价"), 17, Qt::AlignRight);
    price.mask = QStringLiteral("0.00");
    BandColumn amount = column("AMT", QStringLiteral("金     额"), 21, Qt::AlignRight);
    amount.mask = QStringLiteral("0.00");
    r.columns = {column("SNO", QStringLiteral("序"), 7, Qt::AlignHCenter),
                 column("INVNO", QStringLiteral("产品编号"), 18),
                 column("INVNAME", QStringLiteral("物品名称"), 30),
                 column("SPEC", QStringLiteral("规   格"), 19),
                 column("PRODCLSNM", QStringLiteral("级别"), 13, Qt::AlignHCenter),
                 column("COLORNO", QStringLiteral("色号"), 12),
                 column("SIZENO", QStringLiteral("尺码"), 12),
                 column("UNIT", QStringLiteral("单位"), 9, Qt::AlignHCenter),
                 qty,
                 price,
                 amount,
                 column("DSPT", QStringLiteral("备  注"), 22)};

    // In the summary this is printed with no decimals (1234.56 becomes "1235"), while
    // AmountInCapitals receives the unrounded value.
    const double total = t.amount; // no loading fee on orders
    // The print time is taken when the form is built, not when a page is rendered.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // t.qty appears twice, in capitals through AmountInCapitalsYuan and as digits trimmed to two
    // places, followed by the amount and the biller and cashier names.
    r.summaryLines = {
        line(QStringLiteral("箱数合计：") + AmountInCapitalsYuan(t.qty) + QStringLiteral("箱 (") + trimmed(t.qty, 2)
                 + QStringLiteral(")"),
             Qt::AlignLeft, 1),
        line(QStringLiteral("金额合计：") + QString::number(total, 'f', 0), Qt::AlignRight, 1),
        line(QStringLiteral("￥大写：￥") + AmountInCapitals(total)),
        line(QStringLiteral("开单员：") + b.biller + QStringLiteral("      收款员：") + b.cashier, Qt::AlignLeft, 2),
        line(QStringLiteral("打印时间：") + now, Qt::AlignRight, 2),
    };
}
