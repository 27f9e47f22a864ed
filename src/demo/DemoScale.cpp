/*
 * Builds the two named demo sizes and looks one up by name. trial() and benchmark() each set every
 * DemoScale field. named() maps exactly "trial" or "benchmark" to them and returns nullopt for any
 * other spelling, including another letter case.
 */
#include "DemoScale.h"

DemoScale DemoScale::trial()
{
    DemoScale s;
    s.name = QStringLiteral("trial");
    s.months = 3;
    s.products = 240;
    s.customers = 150;
    s.suppliers = 12;
    s.hauliers = 8;
    // Lines of 1..6 average 3.5, which gives about 1 260 direct sales lines before converted
    // orders come on top.
    s.sellBills = 360;
    s.sellLinesMin = 1;
    s.sellLinesMax = 6;
    // Lines of 3..10 average 6.5, which gives about 455 receipt lines over the three months.
    s.receipts = 70;
    s.receiptLinesMin = 3;
    s.receiptLinesMax = 10;
    s.orders = 50;
    s.adjustments = 24;
    s.customerReceipts = 60;
    s.supplierPayments = 20;
    return s;
}

DemoScale DemoScale::benchmark()
{
    DemoScale s;
    s.name = QStringLiteral("benchmark");
    s.months = 12;
    s.products = 10000;
    s.customers = 20000;
    s.suppliers = 60;
    s.hauliers = 30;
    // 3..8 lines average 5.5: about 1.1 million sales lines, and as many outbound lines
    // once nearly every sale has shipped.
    s.sellBills = 200000;
    s.sellLinesMin = 3;
    s.sellLinesMax = 8;
    // 6..10 lines average 8: about 320 000 receipt lines.
    s.receipts = 40000;
    s.receiptLinesMin = 6;
    s.receiptLinesMax = 10;
    s.orders = 6000;
    s.adjustments = 3000;
    s.customerReceipts = 20000;
    s.supplierPayments = 2000;
    return s;
}

std::optional<DemoScale> DemoScale::named(const QString &name)
{
    if (name == QLatin1String("trial"))
        return trial();
    if (name == QLatin1String("benchmark"))
        return benchmark();
    return std::nullopt;
}
