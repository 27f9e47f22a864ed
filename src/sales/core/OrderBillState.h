#pragma once

#include "BillStates.h"

// States of an order bill (BILLORDERP.BILLSTATE).
enum class OrderBillState {
    Editing = 0,
    Saved = 10,
    Sold = 20, // imported into a sales bill
    Void = 50, // voided, and the negated copy that voids it
};

// As the order window shows them.
inline constexpr StateName<OrderBillState> kOrderBillStateNames[] = {
    {OrderBillState::Editing, u"编辑态"},
    {OrderBillState::Saved, u"浏览态"},
    {OrderBillState::Sold, u"已开销售单"},
    {OrderBillState::Void, u"已作废"},
};

// As the order list shows them: a saved order is one not yet sold.
inline constexpr StateName<OrderBillState> kOrderListStateNames[] = {
    {OrderBillState::Editing, u"编辑态"},
    {OrderBillState::Saved, u"未开销售单"},
    {OrderBillState::Sold, u"已开销售单"},
    {OrderBillState::Void, u"已作废"},
};

inline QString orderBillStateName(int stored) { return BillStates::name(kOrderBillStateNames, stored); }
inline QString orderListStateSql(const QString &column) { return BillStates::caseSql(kOrderListStateNames, column); }
