#pragma once

#include <QString>
#include <optional>

// How big the demo company is. The trial company is small enough to be made in seconds
// for a new installation and for the tests; the benchmark company carries the volumes
// the speed figures are measured on.
struct DemoScale {
    QString name;
    int months = 3;            // of trade, ending today
    int products = 0;
    int customers = 0;
    int suppliers = 0;
    int hauliers = 0;
    int sellBills = 0;         // made directly; orders converted into sales come on top
    int sellLinesMin = 1, sellLinesMax = 6;
    int receipts = 0;
    int receiptLinesMin = 2, receiptLinesMax = 8;
    int orders = 0;
    int adjustments = 0;
    int customerReceipts = 0;
    int supplierPayments = 0;

    static DemoScale trial();
    static DemoScale benchmark();
    // "trial" or "benchmark"; nullopt for any other name.
    static std::optional<DemoScale> named(const QString &name);
};
