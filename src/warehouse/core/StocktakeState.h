#pragma once

#include "BillStates.h"

// States of a stocktaking bill (TBILLBALP.BILLSTATE): counted and edited, then confirmed
// into a gain/loss adjustment bill.
enum class StocktakeState {
    Open = 0,
    Confirmed = 10,
};

inline constexpr StateName<StocktakeState> kStocktakeStateNames[] = {
    {StocktakeState::Open, u"编辑"},
    {StocktakeState::Confirmed, u"确认"},
};

inline QString stocktakeStateName(int stored) { return BillStates::name(kStocktakeStateNames, stored); }
inline QString stocktakeStateSql(const QString &column) { return BillStates::caseSql(kStocktakeStateNames, column); }
