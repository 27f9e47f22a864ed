/*
 * Sets up a server database for warehouse outbound tests. The constructor connects the data module
 * to the server and local databases, seeds two products, a customer and a confirmed receipt of 100
 * boxes into warehouse 1, then logs in a staff member with the given role. Tests add sales bills
 * with storeSale and read results back through stock and saleState.
 */
#pragma once

#include "DataModule.h"
#include "Dialect.h"
#include "MsgBoxSpy.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"

#include <QTest>
#include <memory>

// A server with two products, a customer, warehouse 1 holding 100 boxes of product 1
// (a confirmed receipt) and sales bills ready for the warehouse.
struct OutboundFixture {
    TestDatabase db;
    TDM dm;
    // Installed as a member initializer, so it is in place before the constructor body runs and
    // stays until the fixture is destroyed.
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();

    // The role is given to the logged-in staff member, so a test can run as another role; CD is
    // used when none is passed.
    explicit OutboundFixture(const QString &role = QStringLiteral("CD"))
    {
        dm.setConnections(db.server(), db.local());
        run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, PIECE2BOX, "
                           "M2PIECE, KG2PIECE) VALUES (1, 'P600', '抛光砖', '600×600', '箱', 40, 36, 30, 4, 0.36, 8)"));
        run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, PIECE2BOX, "
                           "M2PIECE, KG2PIECE) VALUES (2, 'P800', '仿古砖', '800×800', '箱', 60, 50, 45, 3, 0.64, 12)"));
        run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C01', '佛山陶瓷店', 'FSTCD')"));
        // Receipt 1 is in state 20 and dated two days ago; its one line puts 100 boxes of product
        // 1, grade 10, A1/S1 into warehouse 1 at price 30.
        run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('1', :D, 1, 20, 1)"),
            {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime().addDays(-2))}});
        run(QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                           "VALUES ('1', 1, 1, 10, 'A1', 'S1', 100, 30)"));
        // The same staff record is passed to login twice, and only after all seed rows are
        // written.
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("李仓管"), role);
        TestStaff::login(dm, s, s);
    }

    void run(const QString &sql, Sql::Bindings b = {}) const { Sql::run(db.server(), sql, b); }
    QVariant scalar(const QString &sql, Sql::Bindings b = {}) const { return Sql::scalar(db.server(), sql, b); }

    // A sales bill of two lines of product 1 (10 and 5 boxes), colour A1 size S1.
    void storeSale(const QString &no, int state, const QDateTime &date = QDateTime::currentDateTime()) const
    {
        // Customer, warehouse and PAYSTATE are fixed; only the bill number, state and date change
        // from call to call.
        run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
                           "VALUES (:N, :D, 1, :S, 1, 1, 0)"),
            {{QStringLiteral("N"), no}, {QStringLiteral("D"), Dialect::bindDate(date)}, {QStringLiteral("S"), state}});
        run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                           "VALUES (:N, 1, 1, 10, 'A1', 'S1', 10, 40, 10, '箱', 40, 4)"),
            {{QStringLiteral("N"), no}});
        // This line is entered in pieces: 20 pieces at 10 each, with 4 pieces a box (P2B), stands
        // for QTY 5 boxes at 40, both totalling 200.
        run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                           "VALUES (:N, 2, 1, 10, 'A1', 'S1', 5, 40, 20, '片', 10, 4)"),
            {{QStringLiteral("N"), no}});
    }

    // Boxes of product 1, grade 10, A1/S1 in warehouse 1 as the database keeps them.
    double stock() const
    {
        // COALESCE returns 0 instead of null when there is no stock row; the sum covers every
        // PRODSTOCK row of product 1 in warehouse 1.
        return scalar(QStringLiteral("SELECT COALESCE(SUM(FIRSTQTY), 0) FROM PRODSTOCK WHERE PRODID = 1 AND STOREID = 1")).toDouble();
    }
    int saleState(const QString &no) const
    {
        // A missing bill gives a null scalar, which toInt turns into 0.
        return scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt();
    }
};
