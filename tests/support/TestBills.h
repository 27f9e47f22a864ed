#pragma once

#include "Sql.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Bills written straight into the tables, as the bill windows of another workstation
// leave them, for the tests that start from saved bills. One place for every kind, so
// that a column added to a bill table is added here once.
struct TestBills {
    const TestDatabase &tables; // the databases the bills go into
    // Sales-list bills are dated relative to ten o'clock today.
    QDateTime now = QDateTime(QDate::currentDate(), QTime(10, 0));

    explicit TestBills(const TestDatabase &d) : tables(d) {}

    int run(const QString &sql, Sql::Bindings binds = {}) const { return Sql::run(tables.server(), sql, binds); }
    QVariant scalar(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(tables.server(), sql, binds); }
    static QDateTime at(const char *text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // ---- any stock-moving bill ------------------------------------------------------
    // A product priced 50/40/30, six pieces a box; kind 0 leaves it without a kind.
    void product(int id, const QString &code, int kind = 0) const;
    // Header of the given table (TBILLINP, BILLPRODOUTP, BILLSELLP).
    void bill(const QString &header, const QString &no, int state, int storeId) const;
    void line(const QString &lines, const QString &no, int sno, int prod, int grade, const QVariant &color,
              const QString &size, double qty, double price = 10) const;
    void setState(const QString &header, const QString &no, int state) const;

    // ---- sales and orders -------------------------------------------------------------
    // A sales bill with lineCount lines of one box of product 1 at 10.
    void storeBill(const QSqlDatabase &d, const QString &no, const QDateTime &date, int state, int lineCount = 1) const;
    // A sales bill for the warehouse: two lines of product 1 (10 boxes; 20 pieces = 5
    // boxes), colour A1 size S1, warehouse 1.
    void storeSale(const QString &no, int state, const QDateTime &date = QDateTime::currentDateTime()) const;
    // A sales bill with one line of product 2, cashier 2, customer 2.
    void serverSellBill(const QString &no, int state, double qty, double price, double amount) const;
    // An order with one line (two boxes of product 1) in the given database.
    void order(const QSqlDatabase &d, const QString &no, int state, double deposit) const;

    // A sales bill as the sales lists see it; every field has a plain default.
    struct Bill {
        QString no;
        int daysAgo = 0;
        int state = 10;
        int payState = 0;
        double sellAmt = 100;
        double discount = 1;
        QString dspt = {};
        int cusId = 1;
        int storeId = 1;
        int biller = 2;
        int amter = 3;
        bool inAccounts = false;
        bool monthClosed = false;
        // Lines as (QTY, PRICE): the first of product 1, the others of product 2; none
        // makes a bill without lines.
        QList<QPair<double, double>> lines = {{1, 100}};
    };
    void addSell(const Bill &b) const;
    void addOrder(const QString &no, int daysAgo, int state, double deposit, int cusId = 1) const;

    // ---- money ---------------------------------------------------------------------------
    void receipt(const char *no, const char *date, int cus, double amt, int kind = 0) const;
    // A sales bill; entered = finance has entered it in the accounts.
    void sale(const char *no, const char *date, int cus, double amt, int state = 10, bool entered = true, double pack = 0) const;
    void payment(const char *no, const char *date, int sup, double amt, int kind = 0) const;
    // A warehouse receipt; accepted = approved by finance (APPSTF and APPDATE set).
    void intake(const char *no, const char *date, int sup, double amt, int state = 20, bool accepted = true) const;

    // ---- reading back --------------------------------------------------------------------
    // Boxes of product 1 in warehouse 1 as the database keeps them.
    double stock() const;
    int saleState(const QString &no) const;
};
