#pragma once

#include <QString>

// The remark by which an adjustment bill (BILLPRODOUTP) written by another document is
// recognised: such a bill is changed only through that document, never by hand.
namespace AdjustmentMarks {

// A stocktaking's gain/loss bill: the mark followed by the stocktaking's number.
inline QString gainLoss() { return QStringLiteral("盈亏单 对应盘点单单号："); }

inline bool isGainLoss(const QString &remark) { return remark.trimmed().startsWith(gainLoss()); }

// The stocktaking a gain/loss bill's remark names; empty for any other remark.
inline QString stocktakeOf(const QString &remark)
{
    return isGainLoss(remark) ? remark.trimmed().mid(gainLoss().size()).trimmed() : QString();
}

} // namespace AdjustmentMarks
