// The dictionary windows: who may edit what, the staff, customer, bank and product
// windows' own rules, the drop-down columns and the product picker.
#include "Dictionaries.h"
#include "Fixture.h"
#include "Passwords.h"
#include "TestStaff.h"
#include "WindowDriver.h"
#include "frmProduct.h"
#include "frmPrtBscTbl.h"

#include <QDir>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

// Qt Test case whose private slots each become one test function, with every `_data` slot filling
// the table its partner reads through QFETCH. Every test builds its own Fixture: a database with
// an operator logged in under a role string, plus a spy that records message boxes and can preload
// their answers. The test then opens a dictionary window by its menu item name through
// CreateDictionary. It drives the window with the WindowDriver helpers (pressModify, typeCell,
// chooseCell, gridOf, key and mouse clicks) and checks the outcome in the database through
// `f.scalar` and in the spy's recorded messages. The only state outliving a test is the static
// stock opener of TfrmProduct, which the one test that sets it also clears.
class TestDictWindows : public QObject
{
    Q_OBJECT
private slots:
    void everyMenuItemOpensItsWindow_data();
    void everyMenuItemOpensItsWindow();
    void editSwitchByRole_data();
    void editSwitchByRole();
    void administratorSettings_data();
    void administratorSettings();
    void newStaffMember();
    void staffRoleOnlyByAdministrator_data();
    void staffRoleOnlyByAdministrator();
    void staffIsNeverDeleted();
    void pinyinFollowsName_data();
    void pinyinFollowsName();
    void dropDownColumns_data();
    void dropDownColumns();
    void newRowDefaultsAndOrder();
    void bankAccountsFollowTheBank();
    void productListOpensStockWindow();
    void pickerMovesBillLineCursor_data();
    void pickerMovesBillLineCursor();
    void screenshots();
};

// Each row pairs a menu item name with the window title it must produce; the row tag is the item
// name itself, and the parameters window is expected to carry "frmSysParam" as its title.
void TestDictWindows::everyMenuItemOpensItsWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    const char *rows[][2] = {{"nProduct", "库存物料编码表"}, {"N7", "产品分类表"},   {"nStore", "成品仓库编码表"},
                             {"N6", "仓位表"},             {"N4", "压机编号表"},     {"nInventory", "原料编码表"},
                             {"nDept", "科室部门表"},      {"nStaff", "员工编码表"}, {"nWorkKind", "工种类别表"},
                             {"nSupplier", "供应商编码表"}, {"nCustomer", "客户编码表"}, {"nBanks", "银行编码表"},
                             {"nTranSport", "运输车队表"}, {"nPlace", "地区表"},     {"nSysParam", "frmSysParam"}};
    // The literals are UTF-8 source text, so they are converted with fromUtf8 to keep the Chinese
    // captions intact.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
}

// Opening a window must show no message box at all; the two negative checks at the end do not
// depend on the data row and so run once per row.
void TestDictWindows::everyMenuItemOpensItsWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    Fixture f;
    auto w = shown(CreateDictionary(item));
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(f.spy->messages.isEmpty());
    // CreateDictionary yields nothing for nRefreshData, and OpenDictionary yields a false result
    // for a name with no window.
    QVERIFY(!CreateDictionary(QStringLiteral("nRefreshData")));
    QVERIFY(!OpenDictionary(QStringLiteral("nNoSuchItem")));
}

// The role column is the operator's set of role letters. A row is refused when none of the letters
// is the one that window requires, so multi-letter roles such as "ABDE" show that no other letter
// stands in for it. An empty refusal means editing is allowed, and an empty role shows a window
// open to anybody.
void TestDictWindows::editSwitchByRole_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("refusal"); // empty: editing is allowed
    const QString noRight = QStringLiteral("你没有权限修改！");
    QTest::newRow("classes C") << "N7" << "C" << QString();
    QTest::newRow("classes without C") << "N7" << "ABDE" << QStringLiteral("你没有权限修改产品分类编码表！");
    QTest::newRow("warehouses C") << "nStore" << "C" << QString();
    QTest::newRow("warehouses without C") << "nStore" << "ABDE" << noRight;
    QTest::newRow("positions C") << "N6" << "C" << QString();
    QTest::newRow("positions without C") << "N6" << "D" << noRight;
    QTest::newRow("presses E") << "N4" << "E" << QString();
    QTest::newRow("presses without E") << "N4" << "ABCD" << noRight;
    QTest::newRow("materials D") << "nInventory" << "D" << QString();
    QTest::newRow("materials without D") << "nInventory" << "C" << noRight;
    // "XD" shows that the required letter is found anywhere in the role string, not only at its
    // start.
    QTest::newRow("departments D") << "nDept" << "XD" << QString();
    QTest::newRow("departments without D") << "nDept" << "E" << noRight;
    QTest::newRow("staff A") << "nStaff" << "A" << QString();
    QTest::newRow("staff E") << "nStaff" << "E" << QString();
    QTest::newRow("staff without A or E") << "nStaff" << "BCD" << noRight;
    QTest::newRow("work kinds E") << "nWorkKind" << "E" << QString();
    QTest::newRow("work kinds without E") << "nWorkKind" << "A" << noRight;
    QTest::newRow("suppliers D") << "nSupplier" << "D" << QString();
    QTest::newRow("suppliers without D") << "nSupplier" << "B" << noRight;
    QTest::newRow("customers B") << "nCustomer" << "B" << QString();
    QTest::newRow("customers without B") << "nCustomer" << "ACDE" << noRight;
    QTest::newRow("banks B") << "nBanks" << "B" << QString();
    // The bank window refuses with its own shorter text rather than the common one.
    QTest::newRow("banks without B") << "nBanks" << "ACDE" << QStringLiteral("你没有权限！");
    QTest::newRow("hauliers anybody") << "nTranSport" << "" << QString();
    QTest::newRow("places A") << "nPlace" << "A" << QString();
    QTest::newRow("places without A") << "nPlace" << "E" << noRight;
    QTest::newRow("parameters anybody") << "nSysParam" << "" << QString();
}

// An allowed switch leaves the window editing, the modify button checked and the OK button hidden.
// A refused one leaves all three the other way and shows exactly one error box with the row's
// text.
void TestDictWindows::editSwitchByRole()
{
    QFETCH(QString, item);
    QFETCH(QString, role);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Empty, role);
    auto w = shown(CreateDictionary(item));
    pressModify(w.get());
    const bool allowed = refusal.isEmpty();
    QCOMPARE(w->isEditing(), allowed);
    QCOMPARE(child<QPushButton>(w.get(), "btnModify")->isChecked(), allowed);
    QCOMPARE(child<QPushButton>(w.get(), "btnOK")->isHidden(), allowed);
    // Only a window with a second grid named dbgAccount, the bank window, has it checked; for the
    // others gridOf gives null and the check is skipped.
    if (DictGrid *accounts = gridOf(w.get(), "dbgAccount"))
        QCOMPARE(accounts->isEditing(), allowed);
    if (allowed) {
        QVERIFY(f.spy->messages.isEmpty());
    } else {
        QCOMPARE(f.spy->messages.size(), 1);
        QCOMPARE(f.spy->messages.first().kind, int(mbError));
        QCOMPARE(f.spy->lastText(), refusal);
    }
}

// Each row names the parameter row by its code, the field typed into and the text typed; an empty
// field means the row is deleted instead, and allowed says whether the change must reach the
// database.
void TestDictWindows::administratorSettings_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("code");  // the parameter row worked on
    QTest::addColumn<QString>("field"); // empty: the row is deleted
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("production setting by administrator") << "A" << "ProdFunc" << "VALUE1" << "1" << true;
    QTest::newRow("production setting by others") << "BCDE" << "ProdFunc" << "VALUE1" << "1" << false;
    QTest::newRow("its name by others") << "E" << "ProdFunc" << "NAME" << "x" << false;
    // Renaming another row's code to the protected one is refused too, so the guard cannot be
    // passed by changing codes.
    QTest::newRow("another row renamed to it") << "E" << "ComName" << "PRMCODE" << "ProdFunc" << false;
    QTest::newRow("its row deleted by others") << "E" << "ProdFunc" << "" << "" << false;
    QTest::newRow("other parameters by anybody") << "E" << "ComName" << "VALUE1" << "新公司" << true;
}

// The parameters window stays open to everybody, but the company settings that change
// every workstation's menu are the administrator's.
void TestDictWindows::administratorSettings()
{
    QFETCH(QString, role);
    QFETCH(QString, code);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, allowed);
    Fixture f(DataSet::Empty, role);
    // For a deletion the row's code is read back, so a refused delete must leave the original code
    // in place.
    const QString column = field.isEmpty() ? QStringLiteral("PRMCODE") : field;
    // COALESCE turns a NULL column into an empty string, so a NULL "before" compares equal to an
    // empty "after".
    const QString read = QStringLiteral("SELECT COALESCE(%1, '') FROM SYSPARAM WHERE ID = :ID").arg(column);
    // The row is found by code in the fixture's data; id > 0 makes sure the fixture holds it
    // before the window is opened.
    const int id = f.scalar(QStringLiteral("SELECT ID FROM SYSPARAM WHERE PRMCODE = :C"), {{":C", code}}).toInt();
    QVERIFY(id > 0);
    const QString before = f.scalar(read, {{":ID", id}}).toString();
    auto w = shown(CreateDictionary(QStringLiteral("nSysParam")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QVERIFY(f.spy->messages.isEmpty());
    // Linear search of the grid's model for the row with that ID; the model's row order need not
    // match the IDs.
    int row = 0;
    while (row < g->dictModel()->rowCount() && g->dictModel()->value(row, QStringLiteral("ID")).toInt() != id)
        ++row;
    if (field.isEmpty()) {
        // The answer is preloaded before Ctrl+Delete because the delete asks for confirmation in a
        // modal box the spy must answer.
        g->goToRow(row, 1);
        f.spy->answer(mrOk);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    } else {
        typeCell(g, row, field, text);
    }
    pressModify(w.get()); // leaving the edit state writes what is pending

    const QVariant after = f.scalar(read, {{":ID", id}});
    // Allowed changes store exactly the typed text; refused ones leave the stored value as it was
    // read before the window opened.
    QCOMPARE(after.toString(), allowed ? text : before);
    if (allowed) {
        QVERIFY(f.spy->messages.isEmpty());
    } else {
        QCOMPARE(f.spy->messages.size(), 1);
        QCOMPARE(f.spy->messages.first().kind, int(mbError));
        QCOMPARE(f.spy->lastText(), QStringLiteral("你没有权限修改！"));
    }
}

// A cashier ("E") adds a staff member. The new row gets ID 2 because the fixture's operator is
// staff 1. After the row is written, the staff member is active, PYCODE holds the name's initials,
// and the password column shows "****" but stores a hash that verifies against "0". That column
// stays read-only in the grid.
void TestDictWindows::newStaffMember()
{
    Fixture f(DataSet::Empty, QStringLiteral("E"));
    auto w = shown(CreateDictionary(QStringLiteral("nStaff")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QTest::keyClick(g, Qt::Key_Insert);
    const int row = g->currentRowIndex();
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 2);
    typeCell(g, row, QStringLiteral("NUMCODE"), QStringLiteral("002"));
    typeCell(g, row, QStringLiteral("NAME"), QStringLiteral("李四"));
    QCOMPARE(g->model()->index(row, g->dictModel()->columnOf(QStringLiteral("PSW"))).data().toString(), QStringLiteral("****"));
    QTest::keyClick(g, Qt::Key_F2); // back to browsing writes the row

    QVERIFY(f.spy->messages.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT ISACTIVE FROM STAFF WHERE ID = 2")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT PYCODE FROM STAFF WHERE ID = 2")).toString(), QStringLiteral("ls"));
    const QString stored = f.scalar(QStringLiteral("SELECT PSW FROM STAFF WHERE ID = 2")).toString();
    QVERIFY(Passwords::isHash(stored));
    QVERIFY(Passwords::verify(stored, QStringLiteral("0")));
    QVERIFY(!g->dictModel()->flags(g->model()->index(row, g->dictModel()->columnOf(QStringLiteral("PSW")))).testFlag(Qt::ItemIsEditable));
}

// Each row gives the operator's role and whether that operator's change to another member's role
// must be stored.
void TestDictWindows::staffRoleOnlyByAdministrator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("mayChangeRole");
    QTest::newRow("cashier") << QStringLiteral("E") << false;
    QTest::newRow("administrator") << QStringLiteral("A") << true;
}

// The added member starts with role "D". Both the phone number and the role are typed into grid
// row 1, then Key_Up leaves the row, which writes it. The phone number is always stored, but the
// role only for the administrator; anyone else gets one error box and the role stays "D".
void TestDictWindows::staffRoleOnlyByAdministrator()
{
    QFETCH(QString, role);
    QFETCH(bool, mayChangeRole);
    Fixture f(DataSet::Empty, role);
    TestStaff::add(f.db.server(), 2, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("D"));
    auto w = shown(CreateDictionary(QStringLiteral("nStaff")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    typeCell(g, 1, QStringLiteral("TEL"), QStringLiteral("13800000000"));
    typeCell(g, 1, QStringLiteral("ROLE"), QStringLiteral("ABCDE"));
    QTest::keyClick(g, Qt::Key_Up);

    QCOMPARE(f.scalar(QStringLiteral("SELECT TEL FROM STAFF WHERE ID = 2")).toString(), QStringLiteral("13800000000"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT ROLE FROM STAFF WHERE ID = 2")).toString(),
             mayChangeRole ? QStringLiteral("ABCDE") : QStringLiteral("D"));
    if (mayChangeRole) {
        QVERIFY(f.spy->messages.isEmpty());
    } else {
        QCOMPARE(f.spy->messages.size(), 1);
        QCOMPARE(f.spy->messages.first().kind, int(mbError));
        QCOMPARE(f.spy->lastText(), QStringLiteral("只有系统管理员才能修改员工权限！"));
    }
}

// Even the administrator cannot delete a staff row. Ctrl+Delete shows one information box instead
// of a confirmation, and both the table and the grid keep their single row.
void TestDictWindows::staffIsNeverDeleted()
{
    Fixture f(DataSet::Empty, QStringLiteral("A"));
    auto w = shown(CreateDictionary(QStringLiteral("nStaff")));
    pressModify(w.get());
    QTest::keyClick(gridOf(w.get()), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbInformation));
    QCOMPARE(f.spy->lastText(), QStringLiteral("为了数据安全性，暂时先不允许删除数据。如果录入错了，请把员工设置为不在职。"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM STAFF")).toInt(), 1);
    QCOMPARE(gridOf(w.get())->dictModel()->rowCount(), 1);
}

// Each row sets a name and the initials expected in PYCODE. The last one has a twelve-character
// name whose initials are cut to ten letters, the column's width.
void TestDictWindows::pinyinFollowsName_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pinyin");
    QTest::newRow("customer") << "nCustomer" << "CUSTOMER" << "华美陶瓷" << "hmtc";
    QTest::newRow("supplier") << "nSupplier" << "SUPPLIER" << "华美陶瓷" << "hmtc";
    QTest::newRow("staff") << "nStaff" << "STAFF" << "张三" << "zs";
    QTest::newRow("long name cut to the column") << "nCustomer" << "CUSTOMER" << "一二三四五六七八九十一二"
                                                  << "yesswlqbjs";
}

// Row 1 of STAFF already exists as the operator; for the other tables a row 1 with an old name and
// code is inserted first, so the test always edits ID 1 and postCurrent writes the derived
// initials.
void TestDictWindows::pinyinFollowsName()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, pinyin);
    Fixture f;
    if (table != QLatin1String("STAFF")) // staff 1 is the operator
        f.run(QStringLiteral("INSERT INTO %1 (ID, NAME, PYCODE) VALUES (1, '旧名', 'jm')").arg(table));
    auto w = shown(CreateDictionary(item));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    const int row = g->dictModel()->findRow(QStringLiteral("ID"), 1);
    typeCell(g, row, QStringLiteral("NAME"), name);
    QVERIFY(g->postCurrent());
    QCOMPARE(f.scalar(QStringLiteral("SELECT PYCODE FROM %1 WHERE ID = 1").arg(table)).toString(), pinyin);
}

// Each row names a foreign-key column whose cell is chosen from a drop-down over the lookup table;
// a class's parent looks up its own table.
void TestDictWindows::dropDownColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("lookupTable");
    QTest::newRow("customer region") << "nCustomer" << "CUSTOMER" << "PLACEID" << "PLACE";
    QTest::newRow("class parent") << "N7" << "PRODKIND" << "PARENT" << "PRODKIND";
    QTest::newRow("position warehouse") << "N6" << "STOREPOS" << "STOREID" << "STORE";
    QTest::newRow("press class") << "N4" << "PRSNO" << "PRODKINDID" << "PRODKIND";
    QTest::newRow("staff department") << "nStaff" << "STAFF" << "DEPID" << "DEPT";
    QTest::newRow("staff work kind") << "nStaff" << "STAFF" << "WORKKINDID" << "WORKKIND";
}

// Lookup row 7 is inserted with a known name, and the edited table gets its own row with key 1.
// For the presses that key is the text column PRSNO; STAFF needs none, since its operator row is
// ID 1. Choosing 7 must store the ID yet show the lookup's name in the cell.
void TestDictWindows::dropDownColumns()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, lookupTable);
    Fixture f;
    f.run(QStringLiteral("INSERT INTO %1 (ID, NUMCODE, NAME) VALUES (7, 'L7', '查找项')").arg(lookupTable));
    const QString keyField = table == QLatin1String("PRSNO") ? QStringLiteral("PRSNO") : QStringLiteral("ID");
    if (table == QLatin1String("PRSNO"))
        f.run(QStringLiteral("INSERT INTO PRSNO (PRSNO) VALUES ('1')"));
    else if (table != QLatin1String("STAFF"))
        f.run(QStringLiteral("INSERT INTO %1 (ID) VALUES (1)").arg(table));
    auto w = shown(CreateDictionary(item));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    // The key is passed as a string for the presses and as an integer elsewhere, matching the type
    // each model holds.
    const int row = g->dictModel()->findRow(keyField, table == QLatin1String("PRSNO") ? QVariant(QStringLiteral("1")) : QVariant(1));
    chooseCell(g, row, field, 7);
    QVERIFY(g->postCurrent());
    QCOMPARE(f.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '1'").arg(field, table, keyField)).toInt(), 7);
    QCOMPARE(g->model()->index(row, g->dictModel()->columnOf(field)).data().toString(), QStringLiteral("查找项"));
    QVERIFY(f.spy->messages.isEmpty());
}

// Three parameters are inserted with IDs out of order and with codes and names sorted the other
// way round. The window must list them by ascending ID, and ISWAS appears as a check box, 0
// unchecked and 1 checked. The second half checks that a new work kind gets ID 1 with its points
// and price set to zero.
void TestDictWindows::newRowDefaultsAndOrder()
{
    Fixture f;
    f.run(QStringLiteral("DELETE FROM SYSPARAM"));
    f.run(QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, NAME, ISWAS) VALUES (3, 'A', 'c', 1), (1, 'C', 'a', 0), (2, 'B', 'b', 1)"));
    auto params = shown(CreateDictionary(QStringLiteral("nSysParam")));
    DictModel *pm = gridOf(params.get())->dictModel();
    QCOMPARE(pm->value(0, QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(pm->value(2, QStringLiteral("ID")).toInt(), 3);
    QCOMPARE(pm->index(0, pm->columnOf(QStringLiteral("ISWAS"))).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(pm->index(1, pm->columnOf(QStringLiteral("ISWAS"))).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    params->close();

    auto w = shown(CreateDictionary(QStringLiteral("nWorkKind")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QTest::keyClick(g, Qt::Key_Insert);
    // The work kind table starts empty, so the inserted row is row 0.
    typeCell(g, 0, QStringLiteral("NAME"), QStringLiteral("压机工"));
    QVERIFY(g->postCurrent());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM WORKKIND WHERE ID = 1 AND WORKPNT = 0 AND WORKPRICE = 0")).toInt(), 1);
}

// Bank 1 has one account and bank 2 has two with no customer, so the account grid shows 1 then 2
// rows as the bank cursor moves. Accounts edit together with the bank window. A new account is
// written under the current bank with a NULL customer. Ctrl+Delete honours the confirmation
// answer, keeping 4 rows on Cancel and removing the new one on OK.
void TestDictWindows::bankAccountsFollowTheBank()
{
    Fixture f(DataSet::Empty, QStringLiteral("B"));
    f.run(QStringLiteral("INSERT INTO BANKS (ID, NUMCODE, NAME) VALUES (1, 'B1', '工商银行'), (2, 'B2', '农业银行')"));
    f.run(QStringLiteral("INSERT INTO CUSACC (CUSID, BANKID, ACCNO) VALUES (5, 1, '1001'), (NULL, 2, '2002'), (NULL, 2, '2009')"));
    auto w = shown(CreateDictionary(QStringLiteral("nBanks")));
    DictGrid *banks = gridOf(w.get());
    DictGrid *accounts = gridOf(w.get(), "dbgAccount");
    QCOMPARE(accounts->dictModel()->rowCount(), 1);
    banks->goToRow(1);
    QCOMPARE(accounts->dictModel()->rowCount(), 2);

    pressModify(w.get());
    QVERIFY(accounts->isEditing());
    accounts->setFocus();
    QTest::keyClick(accounts, Qt::Key_Insert);
    // The account number is typed into column 0 of the new row.
    typeCell(accounts, accounts->currentRowIndex(), 0, QStringLiteral("2005"));
    QVERIFY(accounts->postCurrent());
    // QTRY_COMPARE waits because the grid is read again after the post. In account order 2002,
    // 2005, 2009 the new number lands at index 1, and the cursor follows it there.
    QTRY_COMPARE(accounts->dictModel()->value(1, QStringLiteral("ACCNO")).toString(), QStringLiteral("2005"));
    QCOMPARE(accounts->currentRowIndex(), 1); // read again in account order, on the new account
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSACC WHERE BANKID = 2 AND ACCNO = '2005' AND CUSID IS NULL")).toInt(), 1);

    f.spy->answer(mrCancel);
    QTest::keyClick(accounts, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.spy->lastText(), QStringLiteral("删除当前行的记录吗？"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSACC")).toInt(), 4);
    f.spy->answer(mrOk);
    QTest::keyClick(accounts, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSACC WHERE ACCNO = '2005'")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSACC")).toInt(), 3);

    pressModify(w.get());
    QVERIFY(!accounts->isEditing());
}

// The product list is browse-only: the modify button is disabled, F2 does not enter editing, and
// the status label hints that Return or a double click opens the product. Without a stock opener,
// Return does nothing and the window stays.
void TestDictWindows::productListOpensStockWindow()
{
    Fixture f;
    f.run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME) VALUES (1, 'P1', '抛光砖'), (2, 'P2', '仿古砖')"));
    auto w = shown(CreateDictionary(QStringLiteral("nProduct")));
    DictGrid *g = gridOf(w.get());
    QVERIFY(!child<QPushButton>(w.get(), "btnModify")->isEnabled());
    QCOMPARE(child<QLabel>(w.get(), "lbStatus")->text(), QStringLiteral("回车/鼠标双击：进入编辑界面"));
    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(!w->isEditing());
    QTest::keyClick(g, Qt::Key_Return); // no stock window yet: nothing happens
    QVERIFY(w->isVisible());

    QList<int> opened;
    // The opener records each product ID it is given and renames that product in the database, so
    // the window's re-read after the double click can be seen in its current values.
    TfrmProduct::setStockOpener([&](int id, QWidget *) {
        opened << id;
        f.run(QStringLiteral("UPDATE PRODUCT SET NAME = '改过的' WHERE ID = :ID"), {{"ID", id}});
    });
    g->goToRow(1);
    QTest::keyClick(g, Qt::Key_Return);
    const QRect cell = g->visualRect(g->model()->index(1, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    // Cleared because the lambda captures the test's locals by reference and the opener is static.
    TfrmProduct::setStockOpener({});
    // Return on row 1 and the click sequence together open the stock window exactly twice, both
    // times for product 2, and the list window stays open.
    QCOMPARE(opened, (QList<int>{2, 2}));
    QVERIFY(w->isVisible());
    // After the double click the list is read again, on the same product.
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(w->currentValue(QStringLiteral("NAME")).toString(), QStringLiteral("改过的"));
}

void TestDictWindows::pickerMovesBillLineCursor_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Product 2 is stored with trailing spaces in code, name and spec. A picked product must come back
// trimmed, otherwise its code would not match the bill line "P002" and the cursor could not move.
// Lines use codes P001, P001, P002, P002, so the first match of P002 is row 2.
void TestDictWindows::pickerMovesBillLineCursor()
{
    QFETCH(bool, confirm);
    Fixture f;
    f.run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, PYCODE, UNIT) VALUES "
                         "(1, 'P001', '抛光砖', '800x800', 'pgz', '件'), (2, 'P002    ', '仿古砖  ', '600x600 ', 'fgz', '件')"));
    // A bill's lines, as the bill windows keep them: the product code of each line.
    QStandardItemModel lines;
    for (const char *code : {"P001", "P001", "P002", "P002"})
        lines.appendRow(new QStandardItem(QString::fromLatin1(code)));
    int lineCursor = 0;

    // The zero-delay timer runs once the picker's modal loop is spinning and clicks OK or Cancel
    // for it. A failing QVERIFY here only leaves the lambda, though the failure is still recorded.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TfrmProduct *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        // The keyword matches a single product, so the picker opens already filtered to one row.
        QCOMPARE(gridOf(picker)->dictModel()->rowCount(), 1); // the keyword filtered the list
        QTest::mouseClick(child<QPushButton>(picker, confirm ? "btnOK" : "btnCancel"), Qt::LeftButton);
    });
    TInventory inv;
    // Preset so that a cancelled pick is seen to clear the code rather than leave it untouched.
    inv.InvNo = QStringLiteral("left over");
    const bool picked = PickProduct(inv, QStringLiteral("仿古"));
    if (picked) {
        // Exact, single-hit search from the top, as a bill window would find the first line of the
        // picked product.
        const auto found = lines.match(lines.index(0, 0), Qt::DisplayRole, inv.InvNo, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            lineCursor = found.first().row();
    }
    QCOMPARE(picked, confirm);
    if (confirm) {
        QCOMPARE(inv.InvID, 2);
        QCOMPARE(inv.InvNo, QStringLiteral("P002"));
        QCOMPARE(inv.InvName, QStringLiteral("仿古砖"));
        QCOMPARE(inv.InvStd, QStringLiteral("600x600"));
        QCOMPARE(inv.PYCode, QStringLiteral("fgz"));
        QCOMPARE(inv.Unit, QStringLiteral("件"));
        QCOMPARE(lineCursor, 2);
    } else {
        QCOMPARE(inv.InvID, 0);
        QVERIFY(inv.InvNo.isEmpty());
        QCOMPARE(lineCursor, 0);
    }
}

// Fills each window with realistic rows and saves a picture of it, named after the window's
// objectName, into a screenshots folder two levels above the test binary.
void TestDictWindows::screenshots()
{
    // The pictures do not depend on the database engine, so only the SQLite run takes them.
    if (TestDatabase::engineUnderTest() != Engine::SQLite)
        QSKIP("one set of pictures is enough");
    Fixture f(DataSet::Empty, QStringLiteral("AB"));
    f.run(QStringLiteral("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (1, '01', '销售部'), (2, '02', '财务部')"));
    f.run(QStringLiteral("INSERT INTO WORKKIND (ID, NUMCODE, NAME) VALUES (1, '01', '收款')"));
    f.run(QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (1, '0757', '佛山'), (2, '020', '广州')"));
    f.run(QStringLiteral("UPDATE STAFF SET NAME = '张三', PYCODE = 'zs', DEPID = 1, WORKKINDID = 1, "
                         "IDCARD = '440600199001010011', TEL = '13800000000', ADDR = '佛山市禅城区' WHERE ID = 1"));
    TestStaff::add(f.db.server(), 2, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("E"), QStringLiteral("0"), 2);
    // Twelve customers coded C001 to C012 by zero-padding i to three digits; 1 + i % 2 alternates
    // their region between 2 and 1.
    for (int i = 1; i <= 12; ++i)
        f.run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PYCODE, PLACEID, ABBRNAME, TEL, CONTACT, ADDR) "
                             "VALUES (:ID, :NO, :NAME, 'hmjc', :PLACE, '华美', '0757-8000000', '王经理', '佛山市南海区')"),
              {{"ID", i}, {"NO", QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0'))}, {"NAME", QStringLiteral("华美建材%1店").arg(i)},
               {"PLACE", 1 + i % 2}});
    f.run(QStringLiteral("INSERT INTO BANKS (ID, NUMCODE, NAME, PYCODE) VALUES (1, '01', '中国工商银行佛山分行', 'zggs'), (2, '02', '农业银行', 'nyyh')"));
    f.run(QStringLiteral("INSERT INTO CUSACC (BANKID, ACCNO) VALUES (1, '6222020200112233'), (1, '6222020200998877')"));
    // Twelve products coded P0001 to P0012 by padding to four digits.
    for (int i = 1; i <= 12; ++i)
        f.run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                             "VALUES (:ID, :NO, :NAME, '800x800', '箱', '件', 96.5, 88, 70)"),
              {{"ID", i}, {"NO", QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0'))}, {"NAME", QStringLiteral("抛光砖%1号").arg(i)}});

    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QVERIFY(QDir().mkpath(dir));
    for (const char *item : {"nStaff", "nCustomer", "nBanks", "nProduct"}) {
        auto w = shown(CreateDictionary(QString::fromLatin1(item)));
        // The product list cannot enter editing (its modify button is disabled), so only the other
        // windows are pictured in the edit state.
        if (QLatin1String(item) != QLatin1String("nProduct"))
            pressModify(w.get());
        // Pending events are processed so that layout and painting are done before the window is
        // grabbed.
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QStringLiteral("/%1.png").arg(w->objectName())));
    }
}

QTEST_MAIN(TestDictWindows)
#include "tst_dictwindows.moc"
