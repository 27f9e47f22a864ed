#pragma once

#include <QCheckBox>
#include <QColor>
#include <QPair>

class BillQryModel;
class LookupCombo;
class QWidget;

// What the two receipt lists share: their check boxes and showing receipts entered into
// the accounts in blue.
namespace ReceiptQueryWindows {

void colourAccountedRows(BillQryModel *model);

// A drop-down check box with its caption and object name.
QCheckBox *check(QWidget *parent, const char *name, const char *caption, bool ticked = false);

} // namespace ReceiptQueryWindows
