/*
 * Implements two helpers shared by the receipt list windows: a row colourer that shows
 * finance-confirmed receipts in blue, and a factory for named, captioned check boxes.
 */
#include "ReceiptQueryWindows.h"

#include "BillQryModel.h"
#include "ReceiptState.h"

namespace ReceiptQueryWindows {

void colourAccountedRows(BillQryModel *model)
{
    model->setRowColours([model](int row) -> QPair<QColor, QColor> {
        if (model->value(row, QStringLiteral("BILLSTATE")).toInt() == BillStates::code(ReceiptState::FinanceConfirmed))
            return {QColor(Qt::blue), QColor()};
        return {QColor(), QColor()};
    });
}

QCheckBox *check(QWidget *parent, const char *name, const char *caption, bool ticked)
{
    auto *c = new QCheckBox(QString::fromUtf8(caption), parent);
    // Caption is read as UTF-8, object name as Latin-1.
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(ticked);
    return c;
}

} // namespace ReceiptQueryWindows
