#pragma once

#include "Rows.h"
#include "SellBillRules.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// What the printed sales and order bills show: the bill's header and lines read from
// the database that holds the bill, names looked up where the window looks them up.
struct PrintedBill {
    QString billNo;
    QDateTime billDate;
    QString customer;
    QString store;
    QString biller;
    QString cashier;
    QString dspt;
    QString dspt2;
    QDateTime expecDate;
    double deposit = 0;
    double discount = 1;
    SellBillRules::Totals totals;
    // Line fields: SNO, INVNO, INVNAME, SPEC, UNIT, PRODCLSNM, COLORNO, SIZENO, SHOWUNIT,
    // SHOWQTY, SHOWPRICE, QTY, PRICE, AMT, DSPT.
    RowList lines;

    // Reads bill billNo of "BILLSELL" or "BILLORDER" from bills, with names from names.
    // Throws DbError; an unknown bill gives an empty bill number.
    static std::unique_ptr<PrintedBill> read(const QSqlDatabase &bills, const QSqlDatabase &names,
                                             const QString &stem, const QString &billNo);
};
