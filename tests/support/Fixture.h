#pragma once

#include "DataModule.h"
#include "MsgBoxSpy.h"
#include "TestBills.h"
#include "TestDatabase.h"

#include <QString>
#include <QTest>
#include <memory>

// The named data sets a test starts from. Each has the operator, staff 1, holding the
// role letters the test asks for (or the set's usual ones); what else it holds is listed
// at its loader in Fixture.cpp.
enum class DataSet {
    Empty,          // the operator "操作员" only
    Bills,          // two products and a customer on the server and in the local file
    Sales,          // products, customers, warehouses and counters of the sales and order bills; clerk and cashier
    Outbound,       // two products, a customer, 100 boxes of product 1 received in warehouse 1
    Finance,        // customers, suppliers and banks; a second clerk "会计"
    Receipts,       // a product kind, products, suppliers and a fleet for the receipt bill
    ReceiptList,    // receipts 1001-1004 in states 0, 10, 20 and 30
    SalesList,      // customers, products and three staff for the sales lists
    BillList,       // sales bills 1001 and 1002 of two customers for the bill-list framework
    Stock,          // two product kinds with a product each
    Company,        // a little of everything every window picks from
};

// A fresh server database and local file (TestDatabase), the data module on them, a
// message spy, a named data set, and the operator logged in in network mode. It also
// writes saved bills straight into the tables (TestBills).
struct FixtureDatabase {
    TestDatabase db;
};

struct Fixture : FixtureDatabase, TestBills {
    TDM dm;
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    TStaff clerk;
    TStaff cashier;

    // Without a role text (a null QString) the operator holds the set's usual roles; an
    // empty text gives no role at all.
    explicit Fixture(DataSet set = DataSet::Empty, const QString &roles = {});

    // Role letters a set's operator holds unless a test says otherwise.
    static QString usualRoles(DataSet set);

    using TestBills::run;
    using TestBills::scalar;
    QVariant server(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(db.server(), sql, binds); }
    QVariant local(const QString &sql, Sql::Bindings binds = {}) const { return Sql::scalar(db.local(), sql, binds); }
};
