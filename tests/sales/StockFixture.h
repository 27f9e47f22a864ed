/*
 * Writes products and bill rows directly with SQL for stock tests. Call bill for a header, then
 * line once for each line under the same number, and use setState to move the bill afterwards. All
 * writes go to the server database.
 */
#pragma once

#include "Dialect.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QDateTime>

// Bills that move stock, written straight into the tables as the bill windows leave
// them: receipts, outbound bills and sales, each with one line per call of line().
struct StockBills {
    // Held by reference, so the TestDatabase must outlive these helpers.
    const TestDatabase &db;

    void run(const QString &sql, Sql::Bindings binds = {}) const { Sql::run(db.server(), sql, binds); }

    void product(int id, const QString &code, int kind = 0) const
    {
        // A kind of 0 binds a null PRODKINDID. Every product gets 6 pieces a box and the same
        // prices, so only id, code and kind vary.
        run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, PRODKINDID, PIECE2BOX, "
                           "M2PIECE, KG2PIECE, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                           "VALUES (:ID, :CODE, :NAME, '600x600', '箱', '件', :KIND, 6, 0.36, 25, 50, 40, 30)"),
            {{":ID", id}, {":CODE", code}, {":NAME", QStringLiteral("釉面砖") + code},
             {":KIND", kind ? QVariant(kind) : QVariant(QMetaType(QMetaType::Int))}});
    }
    // Header of the given table (TBILLINP, BILLPRODOUTP, BILLSELLP).
    void bill(const QString &header, const QString &no, int state, int storeId) const
    {
        // The table name is inserted with arg rather than bound. The bill date is always the
        // current time.
        run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, :S, :K)")
                .arg(header),
            {{":NO", no}, {":D", Dialect::bindDate(QDateTime::currentDateTime())}, {":S", state}, {":K", storeId}});
    }
    // color is a QVariant so that a null colour can be bound, while size is always a string. price
    // defaults to 10.
    void line(const QString &lines, const QString &no, int sno, int prod, int grade, const QVariant &color,
              const QString &size, double qty, double price = 10) const
    {
        run(QStringLiteral("INSERT INTO %1 (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                           "VALUES (:NO, :SNO, :P, :G, :C, :Z, :Q, :PR)")
                .arg(lines),
            {{":NO", no}, {":SNO", sno}, {":P", prod}, {":G", grade}, {":C", color}, {":Z", size}, {":Q", qty},
             {":PR", price}});
    }
    void setState(const QString &header, const QString &no, int state) const
    {
        // Only BILLSTATE changes; the bill's lines are left as they are.
        run(QStringLiteral("UPDATE %1 SET BILLSTATE = :S WHERE BILLNO = :NO").arg(header), {{":S", state}, {":NO", no}});
    }
};
