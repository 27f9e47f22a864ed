#pragma once

#include "ReceiptQueries.h"

#include <QCheckBox>
#include <QColor>
#include <QPair>

class BillQryModel;
class LookupCombo;
class QWidget;

// What the two receipt lists share: reading the ticked common conditions and showing
// receipts entered into the accounts in blue.
namespace ReceiptQueryWindows {

// A store, staff, supplier... choice when its box is ticked.
inline void take(std::optional<QVariant> &into, const QCheckBox *check, const QVariant &value)
{
    if (check->isChecked())
        into = value;
}

void colourAccountedRows(BillQryModel *model);

// A drop-down check box with its caption and object name.
QCheckBox *check(QWidget *parent, const char *name, const char *caption, bool ticked = false);

} // namespace ReceiptQueryWindows
