#pragma once

#include "DemoMasterData.h"
#include "DemoRandom.h"

#include <QDate>

class TDM;

// The trial company is a producer: the last weeks' intake counts of the work teams and,
// for the days still open to it, the keeper's grading of them, made through the stores.
namespace DemoProduction {

struct Counts {
    int intakeBills = 0;
    int intakeLines = 0;
    int gradingLines = 0;
};

Counts write(TDM &dm, const DemoMasters &masters, DemoRandom &rnd, const QDate &today, int days = 20);

} // namespace DemoProduction
