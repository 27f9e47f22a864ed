#pragma once

#include "DataModule.h"
#include "Dialect.h"
#include "MsgBoxSpy.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// A server and a local file with the base data the sales and order bills pick from,
// both local counters, and a clerk (staff 1) and a cashier (staff 2) logged in.
//   products: 1 P001 仿古砖, sold by the piece, 6 per box, grade prices 15/12/10 per box
//             2 P002 抛光砖, sold by the box, 3 per box, 10/8/6 per box
//             3 P003 without pieces per box, 4 P004 with 0 pieces per box
//   customers: 1 散客, 2 陶然建材 (with a phone); warehouses 1 成品一仓, 2 成品二仓
struct SaleFixture {
    TestDatabase db;
    TDM dm;
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    TStaff clerk;
    TStaff cashier;

    explicit SaleFixture(const QString &role = QStringLiteral("ABCDE"))
    {
        dm.setConnections(db.server(), db.local());
        for (const QSqlDatabase &d : {db.server(), db.local()}) {
            clerk = TestStaff::add(d, 1, QStringLiteral("001"), QStringLiteral("张三"), role);
            cashier = TestStaff::add(d, 2, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("E"));
            const char *products =
                "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, THIRDPRICE, KG2PIECE) "
                "VALUES (1, 'P001', '仿古砖', '600x600', '片', 6, 15, 12, 10, 2), "
                "(2, 'P002', '抛光砖', '800x800', '箱', 3, 10, 8, 6, 3), "
                "(3, 'P003', '腰线', '80x300', '支', NULL, 5, 4, 3, 1), "
                "(4, 'P004', '花片', '300x300', '片', 0, 5, 4, 3, 1)";
            Sql::run(d, QString::fromUtf8(products));
            Sql::run(d, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, TEL) VALUES "
                                       "(1, 'C001', '散客', 'SK', NULL), (2, 'C002', '陶然建材', 'TRJC', '0757-8888')"));
        }
        Sql::run(db.local(), QStringLiteral("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓'), (2, '02', '成品二仓')"));
        Sql::run(db.local(), QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                                            "(1, 'LOCALBILLNO_SELL', '0', 0), (2, 'LOCALBILLNO_ORDER', '0', 0)"));
        for (const auto &[code, value] : {std::pair{"ComName", "佛山陶然陶瓷"}, {"ComAddr", "佛山市南庄镇"}, {"ComTel", "0757-1234"}})
            Sql::run(db.server(), QStringLiteral("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = :C"),
                     {{"V", QString::fromUtf8(value)}, {"C", QString::fromUtf8(code)}});
        TestStaff::login(dm, clerk, cashier);
    }

    QVariant server(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(db.server(), sql, binds); }
    QVariant local(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(db.local(), sql, binds); }

    // A saved server bill with one line, as another workstation would have stored it.
    void serverSellBill(const QString &no, int state, double qty, double price, double amount) const
    {
        Sql::run(db.server(),
                 QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE, DISCONT, "
                                "SELLAMT, PACKAMT, DSPT, AMTER, AMTDATE) VALUES (:NO, :D, 1, :S, 2, 1, 0, 1, :AMT, 0, NULL, 2, :D)"),
                 {{"NO", no}, {"D", Dialect::bindDate(QDateTime::currentDateTime())}, {"S", state}, {"AMT", amount}});
        Sql::run(db.server(),
                 QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE, "
                                "SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) VALUES (:NO, 1, 2, 10, 'A1', 'S1', :Q, :P, 0, :Q, '箱', :P, 3)"),
                 {{"NO", no}, {"Q", qty}, {"P", price}});
    }

    // An order with one line (two boxes of product 2) in the given database.
    void order(const QSqlDatabase &d, const QString &no, int state, double deposit) const
    {
        Sql::run(d,
                 QStringLiteral("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, STOREID, ORDERATM, "
                                "DSPT, AMTER, AMTDATE) VALUES (:NO, :D, 1, :S, 2, 1, 2, :DEP, NULL, 2, :D)"),
                 {{"NO", no}, {"D", Dialect::bindDate(QDateTime::currentDateTime())}, {"S", state}, {"DEP", deposit}});
        Sql::run(d,
                 QStringLiteral("INSERT INTO BILLORDERC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, "
                                "SHOWUNIT, SHOWPRICE, P2B) VALUES (:NO, 1, 1, 20, 'A1', 'S1', 2, 12, 12, '片', 2, 6)"),
                 {{"NO", no}});
    }
};
