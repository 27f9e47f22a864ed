#pragma once

#include "DemoMasterData.h"
#include "DemoRandom.h"

#include <QDate>

class TDM;

// The trial company's plant: its presses, raw materials, work kinds and press-shop
// workers, then the material store's receipts and issues, the presses' shift readings and
// the workers' pay sheets of last month and this one, all written through the stores.
namespace DemoPlant {

struct Counts {
    int materialReceipts = 0;
    int materialIssues = 0;
    int pressReadings = 0;
    int salaryRows = 0;
};

Counts write(TDM &dm, const DemoMasters &masters, DemoRandom &rnd, const QDate &today, int days = 20);

} // namespace DemoPlant
