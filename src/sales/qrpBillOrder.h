#pragma once

#include "PrintedBillForm.h"

#include "Types.h"

// The printed order: 210 × 94 mm with the deposit in capitals, the pick-up date, one
// row per line in boxes, the box and amount totals.
class TqrpBillOrder : public PrintedBillForm
{
public:
    TqrpBillOrder(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &billNo, const TCompany &company);
};
