#pragma once

#include "BillStates.h"

// States of a warehouse receipt (TBILLINP.BILLSTATE): it passes the keeper's
// confirmation and then finance's.
enum class ReceiptState {
    Editing = 0,
    KeeperConfirmed = 10,
    FinanceConfirmed = 20, // entered into the accounts
};

inline constexpr StateName<ReceiptState> kReceiptStateNames[] = {
    {ReceiptState::Editing, u"编辑态"},
    {ReceiptState::KeeperConfirmed, u"仓管确认"},
    {ReceiptState::FinanceConfirmed, u"财务确认"},
};

inline QString receiptStateName(int stored) { return BillStates::name(kReceiptStateNames, stored); }
inline QString receiptStateSql(const QString &column) { return BillStates::caseSql(kReceiptStateNames, column); }
