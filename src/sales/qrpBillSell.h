#pragma once

#include "PrintedBillForm.h"

#include "Types.h"

// The printed sales bill: 215 × 94 mm continuous form with the company's title and
// address, the customer and warehouse, one row per line, the box and odd-piece totals
// and the amount in capitals.
class TqrpBillSell : public PrintedBillForm
{
public:
    // bills: the database holding the bill; names: where products, customers, warehouses
    // and staff are named (the local copies for sales bills).
    TqrpBillSell(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &billNo, const TCompany &company);
};
