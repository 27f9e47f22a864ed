/*
 * Builds each test's starting database. The constructor first picks the role letters and gives the
 * data module both connections. It then seeds the chosen DataSet's rows on the server, the local
 * file or both, and creates the staff. It logs the operator in last, after every row is written.
 * Rows go in as raw SQL through runOn, the Sql helpers or the inherited TestBills writers, so the
 * ids used in one statement (product 1, customer 2, staff 1) are the ones later statements and the
 * tests refer to.
 */
#include "Fixture.h"

#include "Dialect.h"
#include "Sql.h"
#include "TestStaff.h"

namespace {

// Converts the literal from UTF-8 so the Chinese names in the seed statements reach the database
// intact; nothing is bound.
void runOn(const QSqlDatabase &d, const char *sql)
{
    Sql::run(d, QString::fromUtf8(sql));
}

// Server first, local second: a loop over it writes the same rows into both, and where the loop
// assigns a field, the value from the local pass is the one that stays.
QList<QSqlDatabase> both(const TestDatabase &db)
{
    return {db.server(), db.local()};
}

} // namespace

// Empty and Sales break out of the switch and take the fallback ABCDE; Company holds the most
// letters, while BillList, Stock and ReceiptList hold only C.
QString Fixture::usualRoles(DataSet set)
{
    switch (set) {
    case DataSet::Bills:
        return QStringLiteral("ABCDEF");
    case DataSet::Outbound:
        return QStringLiteral("CD");
    case DataSet::Finance:
        return QStringLiteral("AB");
    case DataSet::Receipts:
        return QStringLiteral("BC");
    case DataSet::SalesList:
        return QStringLiteral("CE");
    case DataSet::BillList:
    case DataSet::Stock:
    case DataSet::ReceiptList:
        return QStringLiteral("C");
    case DataSet::Company:
        return QStringLiteral("ABCDEFGH");
    case DataSet::Empty:
    case DataSet::Sales:
        break;
    }
    return QStringLiteral("ABCDE");
}

// FixtureDatabase is declared as the first base, so its db is already constructed when it is
// handed to TestBills here.
Fixture::Fixture(DataSet set, const QString &roles) : TestBills(FixtureDatabase::db)
{
    // Only a null QString falls back to the set's usual roles; an empty but non-null text passes
    // through unchanged, leaving the operator with no role.
    const QString role = roles.isNull() ? usualRoles(set) : roles;
    const QSqlDatabase server = db.server();
    dm.setConnections(db.server(), db.local());
    // Always writes the staff row on the server and, with local set, the same row into the local
    // file; the TStaff returned is the one built from the server row.
    auto staff = [&](int id, const char *no, const char *name, const QString &r, bool local = false) {
        const TStaff s = TestStaff::add(server, id, QString::fromLatin1(no), QString::fromUtf8(name), r);
        if (local)
            TestStaff::add(db.local(), id, QString::fromLatin1(no), QString::fromUtf8(name), r);
        return s;
    };

    switch (set) {
    case DataSet::Empty:
        clerk = staff(1, "001", "操作员", role);
        break;

    case DataSet::Bills:
        // Prices by grade per box; P600 four pieces a box, P800 three.
        for (const QSqlDatabase &d : both(db)) {
            // Identical rows go into both connections, so product ids 1 and 2 and customer 1 match
            // whichever connection a test reads.
            runOn(d, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, PIECE2BOX, M2PIECE, "
                     "KG2PIECE) VALUES (1, 'P600', '抛光砖', '600×600', '箱', 10.4, 9, 8, 4, 0.36, 8), "
                     "(2, 'P800', '仿古砖', '800×800', '箱', 20.3, 18, 15, 3, 0.64, 12)");
            runOn(d, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C01', '佛山陶瓷店', 'FSTCD')");
        }
        clerk = staff(1, "001", "张三", role, true);
        break;

    case DataSet::Sales:
        // 1 P001 仿古砖 sold by the piece, 6 a box, 15/12/10 a box; 2 P002 抛光砖 by the box,
        // 3 a box, 10/8/6; 3 P003 without pieces per box; 4 P004 with 0 pieces per box.
        // Customers 1 散客 and 2 陶然建材 (with a phone); warehouses 1 成品一仓, 2 成品二仓
        // in the local file; both local counters.
        clerk = staff(1, "001", "张三", role, true);
        // The cashier holds role E alone, whatever roles the test asked for; it becomes the second
        // staff passed to login below.
        cashier = staff(2, "002", "李四", QStringLiteral("E"), true);
        for (const QSqlDatabase &d : both(db)) {
            // Product 3 has a NULL PIECE2BOX and product 4 a zero one, the two ways a box size can
            // be missing.
            runOn(d, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PIECE2BOX, FIRSTPRICE, SECONDPRICE, THIRDPRICE, KG2PIECE) "
                     "VALUES (1, 'P001', '仿古砖', '600x600', '片', 6, 15, 12, 10, 2), "
                     "(2, 'P002', '抛光砖', '800x800', '箱', 3, 10, 8, 6, 3), "
                     "(3, 'P003', '腰线', '80x300', '支', NULL, 5, 4, 3, 1), "
                     "(4, 'P004', '花片', '300x300', '片', 0, 5, 4, 3, 1)");
            runOn(d, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, TEL) VALUES "
                     "(1, 'C001', '散客', 'SK', NULL), (2, 'C002', '陶然建材', 'TRJC', '0757-8888')");
        }
        // Warehouses and the two bill-number counters, both starting at '0', exist in the local
        // file only.
        runOn(db.local(), "INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓'), (2, '02', '成品二仓')");
        runOn(db.local(), "INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                          "(1, 'LOCALBILLNO_SELL', '0', 0), (2, 'LOCALBILLNO_ORDER', '0', 0)");
        // UPDATE only changes SYSPARAM rows already present on the server; it inserts none, so a
        // code missing there is left unset.
        for (const auto &[code, value] : {std::pair{"ComName", "佛山陶然陶瓷"}, {"ComAddr", "佛山市南庄镇"}, {"ComTel", "0757-1234"}})
            Sql::run(server, QStringLiteral("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = :C"),
                     {{"V", QString::fromUtf8(value)}, {"C", QString::fromUtf8(code)}});
        break;

    case DataSet::Outbound:
        // Outbound seeds the server only; nothing here reaches the local file.
        runOn(server, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE, PIECE2BOX, "
                      "M2PIECE, KG2PIECE) VALUES (1, 'P600', '抛光砖', '600×600', '箱', 40, 36, 30, 4, 0.36, 8), "
                      "(2, 'P800', '仿古砖', '800×800', '箱', 60, 50, 45, 3, 0.64, 12)");
        runOn(server, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C01', '佛山陶瓷店', 'FSTCD')");
        // Receipt '1' is dated two days back, in state 20 for warehouse 1, and the line below
        // joins it by BILLNO '1'.
        Sql::run(server, QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES ('1', :D, 1, 20, 1)"),
                 {{QStringLiteral("D"), Dialect::bindDate(QDateTime::currentDateTime().addDays(-2))}});
        runOn(server, "INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                      "VALUES ('1', 1, 1, 10, 'A1', 'S1', 100, 30)");
        clerk = staff(1, "001", "李仓管", role);
        break;

    case DataSet::Finance:
        clerk = staff(1, "001", "出纳", role);
        // The second staff is written to the server but not kept in a field.
        staff(2, "002", "会计", QStringLiteral("B"));
        runOn(server, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C01', '华美建材'), (2, 'C02', '永安陶瓷')");
        runOn(server, "INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S01', '南山窑'), (2, 'S02', '北岭窑')");
        runOn(server, "INSERT INTO BANKS (ID, NUMCODE, NAME) VALUES (1, 'B1', '工商银行'), (2, 'B2', '农业银行')");
        break;

    case DataSet::Receipts:
        runOn(server, "INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35)");
        runOn(server, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, PIECE2BOX, KG2PIECE) "
                      "VALUES (1, 'P1', '抛光砖800', '800x800', '箱', 1, 3, 13.5), (2, 'P2', '无分类砖', '600x600', '箱', NULL, 4, 2)");
        runOn(server, "INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂'), (2, 'S2', '佛山二厂')");
        runOn(server, "INSERT INTO TRANSPORT (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'T1', '顺达车队', 'SDCD')");
        clerk = staff(1, "001", "王仓管", role);
        staff(2, "002", "李财务", QStringLiteral("B"));
        break;

    case DataSet::ReceiptList: {
        runOn(server, "INSERT INTO PRODUCT (ID, NUMCODE, NAME) VALUES (1, 'P1', '抛光砖')");
        runOn(server, "INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')");
        // Ten minutes before now, so every receipt is dated just before the fixture was built.
        const QDateTime day = QDateTime::currentDateTime().addSecs(-600);
        for (const auto &[no, state] : {std::pair{"1001", 0}, {"1002", 10}, {"1003", 20}, {"1004", 30}}) {
            // APPSTF is 1 for states 20 and 30 and a typed NULL int for 0 and 10; for example,
            // 1002 in state 10 binds NULL. Each receipt also gets one line of 5 at 20.
            run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, SELLAMT, PACKAMT, APPSTF) "
                               "VALUES (:NO, :D, 1, :S, 1, 1, 100, 4.2, :A)"),
                {{":NO", no}, {":D", Dialect::bindDate(day)}, {":S", state},
                 {":A", state >= 20 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))}});
            run(QStringLiteral("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:NO, 1, 1, 10, 5, 20)"),
                {{":NO", no}});
        }
        clerk = staff(1, "001", "李财务", role);
        break;
    }

    case DataSet::SalesList:
        // Stores 1 and 2 come with every new database.
        clerk = staff(1, "001", "张会计", role);
        staff(2, "002", "李开单", QStringLiteral("D"));
        staff(3, "003", "王收款", QStringLiteral("E"));
        runOn(server, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C01', '华美建材'), (2, 'C02', '金辉陶瓷')");
        runOn(server, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) VALUES "
                      "(1, 'P01', '抛光砖', '800x800', '箱'), (2, 'P02', '仿古砖', '600x600', '箱')");
        break;

    case DataSet::BillList: {
        clerk = staff(1, "001", "张三", role);
        runOn(server, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT) VALUES "
                      "(1, 'P01', '抛光砖', '800x800', '箱'), (2, 'P02', '仿古砖', '600x600', '箱')");
        runOn(server, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C01', '华美建材'), (2, 'C02', '金辉陶瓷')");
        // 1001 for customer 2 with products 1 and 2, two days ago; 1002 for customer 1 with
        // product 2, yesterday; each 120.5, lines of 2 at 10.
        const QDateTime nine(QDate::currentDate(), QTime(9, 0));
        // Each entry gives the bill number, customer id, days before today and the product of each
        // line.
        const struct { const char *no; int cus; int days; QList<int> products; } bills[] = {
            {"1001", 2, 2, {1, 2}}, {"1002", 1, 1, {2}}};
        for (const auto &b : bills) {
            run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT) "
                               "VALUES (:NO, :D, 1, 10, :CUS, 120.5)"),
                {{"NO", QString::fromLatin1(b.no)}, {"D", Dialect::bindDate(nine.addDays(-b.days))}, {"CUS", b.cus}});
            int sno = 0;
            for (int inv : b.products)
                run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, QTY, PRICE) VALUES (:NO, :S, :I, 2, 10)"),
                    {{"NO", QString::fromLatin1(b.no)}, {"S", ++sno}, {"I", inv}});
        }
        break;
    }

    case DataSet::Stock:
        runOn(server, "INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35), (2, '02', '仿古砖', 0.3)");
        // The TestBills writer gives each product the same sizes and prices; the third argument
        // links it to the PRODKIND row just inserted.
        product(7, QStringLiteral("P7"), 1);
        product(9, QStringLiteral("P9"), 2);
        clerk = staff(1, "001", "仓管员", role);
        break;

    case DataSet::Company:
        // Staff are added to each connection directly rather than through the staff lambda; clerk
        // and cashier are reassigned on each pass, so they end holding the local file's rows.
        for (const QSqlDatabase &d : both(db)) {
            const TStaff op = TestStaff::add(d, 1, QStringLiteral("001"), QStringLiteral("张三"), role, QStringLiteral("1"), 1);
            const TStaff second = TestStaff::add(d, 2, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("BE"), QStringLiteral("2"), 1);
            clerk = op;
            cashier = second;
            runOn(d, "INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, PIECE2BOX, FIRSTPRICE, SECONDPRICE, "
                     "THIRDPRICE, KG2PIECE) VALUES (1, 'P001', '仿古砖', '600x600', '片', 1, 6, 15, 12, 10, 2), "
                     "(2, 'P002', '抛光砖', '800x800', '箱', 1, 3, 10, 8, 6, 3)");
            runOn(d, "INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'C001', '散客', 'SK'), (2, 'C002', '陶然建材', 'TRJC')");
        }
        // Product kind, supplier and fleet go to the server only; warehouses and counters go to
        // the local file only.
        runOn(server, "INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35)");
        runOn(db.local(), "INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (1, '01', '成品一仓'), (2, '02', '成品二仓')");
        runOn(server, "INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂')");
        runOn(server, "INSERT INTO TRANSPORT (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'T1', '顺达车队', 'SDCD')");
        runOn(db.local(), "INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES "
                          "(1, 'LOCALBILLNO_SELL', '0', 0), (2, 'LOCALBILLNO_ORDER', '0', 0)");
        break;
    }
    // The Company set works under the operator alone, as its windows are opened from the menu.
    TestStaff::login(dm, clerk, set == DataSet::Sales ? cashier : clerk);
    // The last close date is set 40 days back for these two sets only; every other set leaves the
    // data module's value as it was.
    if (set == DataSet::Receipts || set == DataSet::Company)
        dm.LastCloseDate = QDateTime::currentDateTime().addDays(-40);
}
