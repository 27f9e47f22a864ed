#pragma once

#include "BillStates.h"

// States of a sales bill (BILLSELLP.BILLSTATE).
enum class SellBillState {
    Editing = 0,
    NotShipped = 10, // saved; the outbound confirmation may ship it
    Shipped = 30,    // confirmed by the warehouse; only a void copy undoes it
    Void = 60,       // voided, and the negated copy that voids it
};

inline constexpr StateName<SellBillState> kSellBillStateNames[] = {
    {SellBillState::Editing, u"编辑态"},
    {SellBillState::NotShipped, u"未发货"},
    {SellBillState::Shipped, u"已发货"},
    {SellBillState::Void, u"已作废"},
};

inline QString sellBillStateName(int stored) { return BillStates::name(kSellBillStateNames, stored); }
inline QString sellBillStateSql(const QString &column) { return BillStates::caseSql(kSellBillStateNames, column); }
