/*
 * Sets up a finance test database and offers helpers that write bills straight into it. The
 * constructor points the data module at the test server and local connections, seeds staff,
 * parties and banks, and then logs staff 1 in. The bill helpers write single rows into the server
 * tables through Sql::run, always with biller 1. Each bill date is parsed by at(), so date text in
 * any other layout becomes an invalid QDateTime. Tests build their own rows after construction and
 * read the results back through the same server connection.
 */
#pragma once

#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "MsgBoxSpy.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"

#include <QDateTime>
#include <QTest>
#include <memory>

// A fresh database with the data module on it, a message spy, an operator (staff 1,
// "出纳") with the given role letters, two customers, two suppliers and two banks.
struct FinFixture {
    TestDatabase db;
    TDM dm;
    // Declared after db and dm, so the spy is created after them and destroyed before them, and it
    // stays installed for the fixture's whole life.
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();

    explicit FinFixture(const QString &role = QStringLiteral("AB"))
    {
        // The data module gets its connections before any staff row exists or anyone logs in.
        dm.setConnections(db.server(), db.local());
        // Only staff 1 is kept for the login; staff 2 is referenced later as INACNTER by sale()
        // and as APPSTF by intake().
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("出纳"), role);
        TestStaff::add(db.server(), 2, QStringLiteral("002"), QStringLiteral("会计"), QStringLiteral("B"));
        run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C01', '华美建材'), (2, 'C02', '永安陶瓷')"));
        run(QStringLiteral("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S01', '南山窑'), (2, 'S02', '北岭窑')"));
        run(QStringLiteral("INSERT INTO BANKS (ID, NUMCODE, NAME) VALUES (1, 'B1', '工商银行'), (2, 'B2', '农业银行')"));
        // Runs last, so the seeded staff, parties and banks are already in the server tables when
        // staff 1 logs in.
        TestStaff::login(dm, s, s);
    }

    // Always goes to the server connection, never to the local one; binds default to none.
    int run(const QString &sql, Sql::Bindings binds = {}) const { return Sql::run(db.server(), sql, binds); }
    QVariant scalar(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(db.server(), sql, binds); }

    // Text such as "2026-11-05 09:30:00" parses; any other layout gives an invalid QDateTime,
    // which the helpers would then bind as the bill date.
    static QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    void receipt(const char *no, const char *date, int cus, double amt, int kind = 0) const
    {
        run(QStringLiteral("INSERT INTO BILLPAY (BILLNO, BILLDATE, BILLER, CUSID, BILLKD, AMT) VALUES (:N, :D, 1, :C, :K, :A)"),
            {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"C", cus}, {"K", kind}, {"A", amt}});
    }
    // A sales bill; entered = finance has entered it in the accounts.
    void sale(const char *no, const char *date, int cus, double amt, int state = 10, bool entered = true, double pack = 0) const
    {
        // When the bill is not entered, INACNTDATE is bound from a null QDateTime and INACNTER
        // from a typed null int, so both columns stay null. When it is entered, staff 2 is the
        // entry clerk and the entry date equals the bill date.
        run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT, PACKAMT, INACNTDATE, INACNTER) "
                           "VALUES (:N, :D, 1, :S, :C, :A, :P, :ID, :IS)"),
            {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", state}, {"C", cus}, {"A", amt}, {"P", pack},
             {"ID", entered ? Dialect::bindDate(at(date)) : Dialect::bindDate(QDateTime())},
             {"IS", entered ? QVariant(2) : QVariant(QMetaType::fromType<int>())}});
    }
    void payment(const char *no, const char *date, int sup, double amt, int kind = 0) const
    {
        run(QStringLiteral("INSERT INTO TBILLPAYOUT (BILLNO, BILLDATE, BILLER, SUPID, BILLKD, AMT) VALUES (:N, :D, 1, :S, :K, :A)"),
            {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", sup}, {"K", kind}, {"A", amt}});
    }
    // A warehouse receipt; accepted = approved by finance (APPSTF and APPDATE set).
    void intake(const char *no, const char *date, int sup, double amt, int state = 20, bool accepted = true) const
    {
        // PACKAMT is always 0 here, and the supplier goes into SUPPID, while payment() fills
        // SUPID. Acceptance sets APPSTF to staff 2 and APPDATE to the bill date; otherwise both
        // are bound as nulls.
        run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, SUPPID, SELLAMT, PACKAMT, APPSTF, APPDATE) "
                           "VALUES (:N, :D, 1, :S, :P, :A, 0, :AS, :AD)"),
            {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", state}, {"P", sup}, {"A", amt},
             {"AS", accepted ? QVariant(2) : QVariant(QMetaType::fromType<int>())},
             {"AD", accepted ? Dialect::bindDate(at(date)) : Dialect::bindDate(QDateTime())}});
    }
};
