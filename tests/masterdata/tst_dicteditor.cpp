// The dictionary editor as every dictionary window inherits it: search, states, row
// writing, refusals. Driven through real windows on both engines.
#include "DBNavigator.h"
#include "Dictionaries.h"
#include "Fixture.h"
#include "PagedRows.h"
#include "TestStaff.h"
#include "WindowDriver.h"
#include "frmPrtBscTbl.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

// Qt Test runs these private slots in the order declared, and each slot ending in _data fills the
// rows that the slot of the same name then runs once per row, each run building its own Fixture
// and window.
class TestDictEditor : public QObject
{
    Q_OBJECT
private slots:
    void filterOnThirdField_data();
    void filterOnThirdField();
    void exactSearchOnSecondField_data();
    void exactSearchOnSecondField();
    void swappedSearchFields_data();
    void swappedSearchFields();
    void f2SwitchesBetweenStates();
    void insertedRowsNumberFromOne();
    void collidingInsertTakesNextFreeId();
    void refusedInsertStaysForCorrection();
    void requiredColumnLeftEmptyIsRefusedInWords_data();
    void requiredColumnLeftEmptyIsRefusedInWords();
    void typedTextIsCheckedByColumn_data();
    void typedTextIsCheckedByColumn();
    void duplicateCodeRefused_data();
    void duplicateCodeRefused();
    void pastedTextIsCutWithMessage();
    void cancelGivesUpCurrentRowOnly_data();
    void cancelGivesUpCurrentRowOnly();
    void pendingRowIsWrittenBeforeLeaving_data();
    void pendingRowIsWrittenBeforeLeaving();
    void deleteAsksFirst();
    void windowResult_data();
    void windowResult();
    void longTableReadAsItScrolls();
};

namespace {

// Seeds four customers with IDs 1 to 4 in list order, splitting each entry at the first bar into
// NUMCODE and the rest into NAME.
void addCustomers(const Fixture &f)
{
    // The third code is stored with two trailing blanks, the third name holds a percent sign and
    // the fourth a single quote: the cases the search tests below depend on.
    const QStringList rows = {QStringLiteral("C001|华美建材"), QStringLiteral("C002|华美陶瓷"),
                              QStringLiteral("C003  |鑫源%商行"), QStringLiteral("C004|O'Brien")};
    int id = 0;
    for (const QString &r : rows)
        f.run(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (:ID, :NO, :NAME)"),
              {{"ID", ++id}, {"NO", r.section(u'|', 0, 0)}, {"NAME", r.section(u'|', 1)}});
}

// Finds the window's DBNavigator named nav and asks it for the button of the given name, such as
// nbPost, nbCancel or nbRefresh.
QToolButton *navButton(QWidget *w, const char *name) { return child<DBNavigator>(w, "nav")->button(QString::fromLatin1(name)); }

} // namespace

// Filter search matches anywhere in NAME only. Of the four seeded names, 华美 hits two, the percent
// sign hits only 鑫源%商行 and the quote only O'Brien, where a percent taken as a LIKE wildcard would
// match all 4. The injection text, lowercase o'brien and the code C001 each find none.
void TestDictEditor::filterOnThirdField_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("count");
    QTest::newRow("empty keyword shows all") << QString() << 4;
    QTest::newRow("substring") << QStringLiteral("华美") << 2;
    QTest::newRow("no match") << QStringLiteral("不存在") << 0;
    QTest::newRow("percent is plain text") << QStringLiteral("%") << 1;
    QTest::newRow("quote is plain text") << QStringLiteral("'") << 1;
    QTest::newRow("sql is plain text") << QStringLiteral("' OR '1'='1") << 0;
    QTest::newRow("case matters") << QStringLiteral("o'brien") << 0;
    QTest::newRow("code is not searched") << QStringLiteral("C001") << 0;
}

// Each run starts from the full list of 4 and filters it. The label and the model must then agree
// on the count, and no message may have been shown.
void TestDictEditor::filterOnThirdField()
{
    QFETCH(QString, keyword);
    QFETCH(int, count);
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：4"));
    search(w.get(), keyword, false);
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：%1").arg(count));
    QCOMPARE(gridOf(w.get())->dictModel()->rowCount(), count);
    QVERIFY(f.spy->messages.isEmpty());
    // When rows remain, the cursor must sit on column 1; Reset must then bring back all 4.
    if (count > 0)
        QCOMPARE(gridOf(w.get())->currentIndex().column(), 1);

    QTest::mouseClick(child<QPushButton>(w.get(), "btnReset"), Qt::LeftButton);
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：4"));
}

// Exact search by NUMCODE moves the cursor rather than filtering. Trailing blanks are ignored on
// both sides: C002 typed with two blanks finds ID 2, and C003 finds the row stored as "C003  ". A
// miss, a lowercase code or a name leaves the cursor where it was.
void TestDictEditor::exactSearchOnSecondField_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("id");
    QTest::newRow("code") << QStringLiteral("C002") << 2;
    QTest::newRow("typed with trailing blanks") << QStringLiteral("C002  ") << 2;
    QTest::newRow("stored with trailing blanks") << QStringLiteral("C003") << 3;
    QTest::newRow("no match stays") << QStringLiteral("C999") << 4;
    QTest::newRow("case matters") << QStringLiteral("c002") << 4;
    QTest::newRow("name is not searched") << QStringLiteral("华美陶瓷") << 4;
}

void TestDictEditor::exactSearchOnSecondField()
{
    QFETCH(QString, keyword);
    QFETCH(int, id);
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    // Places the cursor on row 3, which the no-match rows expect to hold ID 4, so a failed search
    // is seen to leave it there.
    gridOf(w.get())->goToRow(3);
    search(w.get(), keyword, true);
    // Whether found or not, the window reports the ID under the cursor, and the grid must hold
    // focus afterwards.
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), id);
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：4")); // the filter is left alone
    QVERIFY(gridOf(w.get())->hasFocus());
}

// For departments and banks the two search modes use swapped fields: exact search looks in NAME
// and the filter in NUMCODE. The same three rows are seeded into each table.
void TestDictEditor::swappedSearchFields_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::newRow("departments") << QStringLiteral("nDept") << QStringLiteral("DEPT");
    QTest::newRow("banks") << QStringLiteral("nBanks") << QStringLiteral("BANKS");
}

void TestDictEditor::swappedSearchFields()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    Fixture f;
    // Row 3 gets 财务部 as its code, so an exact search on codes would land on ID 3 instead of ID 2.
    const QStringList rows = {QStringLiteral("01|销售部"), QStringLiteral("02|财务部"), QStringLiteral("财务部|仓库")};
    int id = 0;
    for (const QString &r : rows)
        f.run(QStringLiteral("INSERT INTO %1 (ID, NUMCODE, NAME) VALUES (:ID, :NO, :NAME)").arg(table),
              {{"ID", ++id}, {"NO", r.section(u'|', 0, 0)}, {"NAME", r.section(u'|', 1)}});
    auto w = shown(CreateDictionary(item));
    search(w.get(), QStringLiteral("财务部"), true); // the name, not the code "财务部" of row 3
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 2);
    // Codes 01 and 02 contain 0 and code 财务部 does not, and no name contains 0. The count is
    // therefore 2 only if codes are filtered.
    search(w.get(), QStringLiteral("0"), false); // codes containing "0"
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：2"));
}

// F2 toggles between browsing and editing. While browsing, column 2 is read-only and the navigator
// is hidden. In editing, the Modify button is checked, the navigator shows, OK and Cancel hide,
// and cells open for editing except column 0. Header 1 turns purple while editing; a second F2
// reverses each of these and the header goes back to black.
void TestDictEditor::f2SwitchesBetweenStates()
{
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    QVERIFY(!g->dictModel()->flags(g->dictModel()->index(0, 2)).testFlag(Qt::ItemIsEditable));
    QVERIFY(child<QWidget>(w.get(), "nav")->isHidden());

    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(w->isEditing());
    QVERIFY(child<QPushButton>(w.get(), "btnModify")->isChecked());
    QVERIFY(!child<QWidget>(w.get(), "nav")->isHidden());
    QVERIFY(child<QPushButton>(w.get(), "btnOK")->isHidden());
    QVERIFY(child<QPushButton>(w.get(), "btnCancel")->isHidden());
    QVERIFY(g->dictModel()->flags(g->dictModel()->index(0, 2)).testFlag(Qt::ItemIsEditable));
    QVERIFY(!g->dictModel()->flags(g->dictModel()->index(0, 0)).testFlag(Qt::ItemIsEditable)); // the ID is given
    QCOMPARE(g->dictModel()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0, 0x80));

    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(!w->isEditing());
    QVERIFY(child<QWidget>(w.get(), "nav")->isHidden());
    QVERIFY(!child<QPushButton>(w.get(), "btnOK")->isHidden());
    QCOMPARE(g->dictModel()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

// Inserting into the empty department table proposes ID 1, then ID 2 once the first row is
// written. Both routes to writing are used: the navigator's post button and moving off the row.
void TestDictEditor::insertedRowsNumberFromOne()
{
    Fixture f;
    auto w = shown(CreateDictionary(QStringLiteral("nDept")));
    DictGrid *g = gridOf(w.get());
    // The tester checks the model's structure and signals on every change made while it lives,
    // failing the test through Qt Test on any breach.
    QAbstractItemModelTester tester(g->dictModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTest::keyClick(g, Qt::Key_F2);
    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 1);
    typeCell(g, 0, QStringLiteral("NAME"), QStringLiteral("销售部"));
    typeCell(g, 0, QStringLiteral("NUMCODE"), QStringLiteral("D01"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton); // confirmed on the navigator
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM DEPT WHERE ID = 1")).toString(), QStringLiteral("销售部"));

    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 2);
    // The second new row is typed on row 0 as well, so the test expects the inserted row to appear
    // at the cursor's row, which is row 0 after the first post.
    typeCell(g, 0, QStringLiteral("NAME"), QStringLiteral("财务部"));
    QTest::keyClick(g, Qt::Key_Down); // leaving the row writes it
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM DEPT WHERE ID = 2")).toString(), QStringLiteral("财务部"));
    QVERIFY(f.spy->messages.isEmpty());

    // What was written reads back the same in a window opened afresh.
    auto again = shown(CreateDictionary(QStringLiteral("nDept")));
    DictModel *m = gridOf(again.get())->dictModel();
    QAbstractItemModelTester reread(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList rows;
    // Codes and names are trimmed, as stored text can come back padded. The list is sorted so the
    // check does not depend on row order; the second department got no code, hence "/财务部".
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, m->columnOf(QStringLiteral("NUMCODE"))).data().toString().trimmed() + u'/'
                    + m->index(r, m->columnOf(QStringLiteral("NAME"))).data().toString().trimmed();
    rows.sort();
    QCOMPARE(rows, (QStringList{QStringLiteral("/财务部"), QStringLiteral("D01/销售部")}));
}

// With customers 1 to 4 the new row is offered ID 5. A second connection then stores its own ID 5
// before the post. The post must quietly move to ID 6, leave the other row untouched, show 6 on
// screen and clear the row's dirty mark.
void TestDictEditor::collidingInsertTakesNextFreeId()
{
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 5);
    // Another workstation saves its customer 5 first.
    QSqlDatabase other = f.db.openServerConnection(QStringLiteral("other-workstation"));
    Sql::run(other, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (5, 'C005', '别处录入')"));
    typeCell(g, g->currentRowIndex(), QStringLiteral("NAME"), QStringLiteral("新客户"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);

    QVERIFY(f.spy->messages.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT ID FROM CUSTOMER WHERE NAME = '新客户'")).toInt(), 6);
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 5")).toString(), QStringLiteral("别处录入"));
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 6);
    QVERIFY(!g->dictModel()->isDirty(g->currentRowIndex()));
}

// Presses P1 and P3 are seeded. A row inserted after row 1 is given the existing key P1, so
// writing it must fail.
void TestDictEditor::refusedInsertStaysForCorrection()
{
    Fixture f;
    f.run(QStringLiteral("INSERT INTO PRSNO (PRSNO, WORKSHOP) VALUES ('P1', 'W1'), ('P3', 'W3')"));
    auto w = shown(CreateDictionary(QStringLiteral("N4")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    g->goToRow(1);
    QTest::keyClick(g, Qt::Key_Insert);
    const int row = g->currentRowIndex();
    typeCell(g, row, QStringLiteral("PRSNO"), QStringLiteral("P1"));
    typeCell(g, row, QStringLiteral("WORKSHOP"), QStringLiteral("二车间"));

    // Leaving the row must be refused with exactly one error message with non-empty text. The
    // cursor and the typed WORKSHOP stay on the dirty row, and the table keeps its 2 rows.
    QTest::keyClick(g, Qt::Key_Up); // leaving the row tries to write it
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbError));
    QVERIFY(!f.spy->lastText().isEmpty());
    QCOMPARE(g->currentRowIndex(), row);
    QVERIFY(g->dictModel()->isDirty(row));
    QCOMPARE(g->dictModel()->value(row, QStringLiteral("WORKSHOP")).toString(), QStringLiteral("二车间"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PRSNO")).toInt(), 2);

    // Once the key is changed to the free P2, the post succeeds with no further message. P1 keeps
    // its original workshop W1, so the failed attempt overwrote nothing.
    typeCell(g, row, QStringLiteral("PRSNO"), QStringLiteral("P2"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WORKSHOP FROM PRSNO WHERE PRSNO = 'P2'")).toString(), QStringLiteral("二车间"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT WORKSHOP FROM PRSNO WHERE PRSNO = 'P1'")).toString(), QStringLiteral("W1"));
}

// Two ways to leave the press number empty: a row with nothing typed, and a row with only WORKSHOP
// filled.
void TestDictEditor::requiredColumnLeftEmptyIsRefusedInWords_data()
{
    QTest::addColumn<QString>("workshop"); // the only column typed; empty: a blank row
    QTest::newRow("blank new row") << QString();
    QTest::newRow("key left empty") << QStringLiteral("二车间");
}

// The press number is required: leaving it empty is refused by the window's check,
// not by the engine (whose text would otherwise reach the operator).
void TestDictEditor::requiredColumnLeftEmptyIsRefusedInWords()
{
    QFETCH(QString, workshop);
    Fixture f;
    auto w = shown(CreateDictionary(QStringLiteral("N4")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QTest::keyClick(g, Qt::Key_Insert);
    const int row = g->currentRowIndex();
    // For the blank row nothing is typed at all, so the post meets the new row exactly as Insert
    // left it.
    if (!workshop.isEmpty())
        typeCell(g, row, QStringLiteral("WORKSHOP"), workshop);
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    // The message text is compared in full. The row must stay dirty and PRSNO must stay empty.
    QCOMPARE(f.spy->lastText(), QStringLiteral("压机号不能为空！"));
    QVERIFY(g->dictModel()->isDirty(row));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PRSNO")).toInt(), 0);
}

// Each row names a window, its table, the column typed, the text, what the column must hold
// afterwards and the expected error text, empty for none. The seeded column starts at 7, so a
// refused entry must leave 7.
void TestDictEditor::typedTextIsCheckedByColumn_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("refusal");
    // 22 characters, two over the 20 the NAME column keeps. The 14-digit code is likewise expected
    // cut to its first 10.
    const QString tooLong = QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出");
    QTest::newRow("name cut at its width") << "nCustomer" << "CUSTOMER" << "NAME" << tooLong
                                            << QVariant(tooLong.left(20)) << QString();
    QTest::newRow("code cut at its width") << "nDept" << "DEPT" << "NUMCODE" << "12345678901234"
                                            << QVariant("1234567890") << QString();
    QTest::newRow("factor") << "nWorkKind" << "WORKKIND" << "WORKPNT" << "1.5" << QVariant(1.5) << QString();
    // abc, 1,5 and --1 must each be refused as a number, the comma included. 70000 lies outside a
    // 16-bit integer's range. Each refusal carries the column's own message.
    QTest::newRow("factor not a number") << "nWorkKind" << "WORKKIND" << "WORKPNT" << "abc" << QVariant(7.0)
                                          << QStringLiteral("工分值必须是数字！");
    QTest::newRow("price not a number") << "nInventory" << "INVENTORY" << "PRICE" << "1,5" << QVariant(7.0)
                                         << QStringLiteral("单价必须是数字！");
    QTest::newRow("fee not a number") << "N7" << "PRODKIND" << "PACKFEE" << "--1" << QVariant(7.0)
                                       << QStringLiteral("装车费/箱必须是数字！");
    QTest::newRow("class code beyond a small integer") << "nInventory" << "INVENTORY" << "KINDID" << "70000"
                                                       << QVariant(7) << QStringLiteral("分类数值太大！");
}

void TestDictEditor::typedTextIsCheckedByColumn()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, refusal);
    Fixture f;
    // Seeds row 1 with code X and 7 in the tested column. When that column is NUMCODE, the 7 goes
    // into NAME instead, since NUMCODE is already given.
    f.run(QStringLiteral("INSERT INTO %1 (ID, NUMCODE, %2) VALUES (1, 'X', 7)").arg(table, field == "NUMCODE" ? "NAME" : field));
    auto w = shown(CreateDictionary(item));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    // The seeded row is the only one, so it sits at row 0.
    typeCell(g, 0, field, typed);
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    if (refusal.isEmpty()) {
        QVERIFY(f.spy->messages.isEmpty());
    } else {
        QCOMPARE(f.spy->messages.size(), 1);
        QCOMPARE(f.spy->messages.first().kind, int(mbError));
        QCOMPARE(f.spy->lastText(), refusal);
    }
    // The stored value is compared by the type of the expected value: double for factors and
    // prices, int for the class code, text otherwise. A numeric column thus compares as a number
    // whatever type the driver reports.
    const QVariant v = f.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = 1").arg(field, table));
    if (stored.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), stored.toDouble());
    else if (stored.typeId() == QMetaType::Int)
        QCOMPARE(v.toInt(), stored.toInt());
    else
        QCOMPARE(v.toString(), stored.toString());
}

// Three windows share the duplicate-code check. Each table starts with codes C01 and C02 on IDs 1
// and 2.
void TestDictEditor::duplicateCodeRefused_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::newRow("customers") << "nCustomer" << "CUSTOMER";
    QTest::newRow("suppliers") << "nSupplier" << "SUPPLIER";
    QTest::newRow("departments") << "nDept" << "DEPT";
}

// The exact search by code must find one row: a code already used is refused, for a new
// row and for a row given another's code; a row keeping its own code saves as before.
void TestDictEditor::duplicateCodeRefused()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    Fixture f;
    f.run(QStringLiteral("INSERT INTO %1 (ID, NUMCODE, NAME) VALUES (1, 'C01', '甲'), (2, 'C02', '乙')").arg(table));
    auto count = [&] { return f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); };
    auto w = shown(CreateDictionary(item));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    // A new row given C01 must be refused with one error that quotes the code. The table stays at
    // 2 rows and the row stays dirty for correction.
    QTest::keyClick(g, Qt::Key_Insert);
    const int row = g->currentRowIndex();
    typeCell(g, row, QStringLiteral("NUMCODE"), QStringLiteral("C01"));
    typeCell(g, row, QStringLiteral("NAME"), QStringLiteral("丙"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbError));
    QVERIFY2(f.spy->lastText().contains(QStringLiteral("“C01”已经存在")), qPrintable(f.spy->lastText()));
    QCOMPARE(count(), 2);
    QVERIFY(g->dictModel()->isDirty(row));

    // Changed to C03, the row posts without a message, giving 3 rows.
    typeCell(g, row, QStringLiteral("NUMCODE"), QStringLiteral("C03"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(count(), 3);

    // findRow locates ID 2 by value, since its row position after the insert is not fixed.
    const int second = g->dictModel()->findRow(QStringLiteral("ID"), 2);
    QVERIFY(second >= 0);
    // Renaming while keeping C02 must save without complaint, so the check does not count a row's
    // own code against it.
    typeCell(g, second, QStringLiteral("NAME"), QStringLiteral("乙二"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM %1 WHERE ID = 2").arg(table)).toString(), QStringLiteral("乙二"));
    // Giving ID 2 the code C01 must bring the second message and leave C02 stored.
    typeCell(g, second, QStringLiteral("NUMCODE"), QStringLiteral("C01"));
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT NUMCODE FROM %1 WHERE ID = 2").arg(table)).toString().trimmed(),
             QStringLiteral("C02"));
}

// Pastes 24 characters into the NAME editor of customer 1. The editor must keep the first 20 at
// once and show one information message mentioning 20. Confirming and posting then raise no other
// message, and those 20 are stored.
void TestDictEditor::pastedTextIsCutWithMessage()
{
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    const int row = g->dictModel()->findRow(QStringLiteral("ID"), 1);
    auto *ed = qobject_cast<QLineEdit *>(openEditor(g, row, g->dictModel()->columnOf(QStringLiteral("NAME"))));
    QVERIFY(ed);
    const QString pasted = QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出的字");
    ed->selectAll();
    ed->insert(pasted);
    QCOMPARE(ed->text(), pasted.left(20));
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.first().kind, int(mbInformation));
    QVERIFY2(f.spy->lastText().contains(QStringLiteral("20")), qPrintable(f.spy->lastText()));
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::mouseClick(navButton(w.get(), "nbPost"), Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 1")).toString(), pasted.left(20));
}

// Cancel can come from the navigator or from Escape in the grid; both runs check the same outcome.
void TestDictEditor::cancelGivesUpCurrentRowOnly_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("navigator") << false;
    QTest::newRow("escape") << true;
}

void TestDictEditor::cancelGivesUpCurrentRowOnly()
{
    QFETCH(bool, byEscape);
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    typeCell(g, 0, QStringLiteral("CONTACT"), QStringLiteral("王经理"));
    // The contact on row 0 is written when the cursor moves down, before row 1 is changed.
    QTest::keyClick(g, Qt::Key_Down);
    typeCell(g, 1, QStringLiteral("CONTACT"), QStringLiteral("李经理"));
    typeCell(g, 1, QStringLiteral("NAME"), QStringLiteral("改名"));
    // Both changes on row 1, contact and name, must be given up together while the window stays
    // open.
    if (byEscape)
        QTest::keyClick(g, Qt::Key_Escape);
    else
        QTest::mouseClick(navButton(w.get(), "nbCancel"), Qt::LeftButton);
    QVERIFY(w->isVisible());
    // Row 1 must return to its stored name, a null contact and an empty PYCODE. After moving up,
    // the database keeps ID 2 as seeded, while ID 1 has the contact written earlier.
    QCOMPARE(g->dictModel()->value(1, QStringLiteral("NAME")).toString(), QStringLiteral("华美陶瓷"));
    QVERIFY(g->dictModel()->value(1, QStringLiteral("CONTACT")).isNull());
    QCOMPARE(g->dictModel()->value(1, QStringLiteral("PYCODE")), QVariant());
    QTest::keyClick(g, Qt::Key_Up);
    QCOMPARE(f.scalar(QStringLiteral("SELECT CONTACT FROM CUSTOMER WHERE ID = 1")).toString(), QStringLiteral("王经理"));
    QVERIFY(f.scalar(QStringLiteral("SELECT CONTACT FROM CUSTOMER WHERE ID = 2")).isNull());
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 2")).toString(), QStringLiteral("华美陶瓷"));
}

// A pending new row must be written whichever way the operator leaves editing: pressing Modify
// again, closing the window or searching.
void TestDictEditor::pendingRowIsWrittenBeforeLeaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back to browsing") << QStringLiteral("modify");
    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("search") << QStringLiteral("search");
}

void TestDictEditor::pendingRowIsWrittenBeforeLeaving()
{
    QFETCH(QString, how);
    Fixture f;
    auto w = shown(CreateDictionary(QStringLiteral("nTranSport")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    QTest::keyClick(g, Qt::Key_Insert);
    typeCell(g, 0, QStringLiteral("NAME"), QStringLiteral("顺达车队"));
    if (how == QLatin1String("modify"))
        pressModify(w.get());
    else if (how == QLatin1String("close"))
        w->close();
    else
        search(w.get(), QStringLiteral("顺达"), false);
    // The empty TRANSPORT table gives the inserted row ID 1, which is what the query looks up.
    QCOMPARE(f.scalar(QStringLiteral("SELECT NAME FROM TRANSPORT WHERE ID = 1")).toString(), QStringLiteral("顺达车队"));
    QVERIFY(f.spy->messages.isEmpty());
}

// Deleting needs Ctrl+Delete and a confirmation, whose answer the spy is given before each key
// press. With Cancel the question is shown and all 4 rows remain, and a plain Delete shows
// nothing. With OK, row 1, holding ID 2, is removed from both the database and the model.
void TestDictEditor::deleteAsksFirst()
{
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    pressModify(w.get());
    g->goToRow(1);
    f.spy->answer(mrCancel);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.spy->lastText(), QStringLiteral("删除当前行的记录吗？"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 4);
    QTest::keyClick(g, Qt::Key_Delete); // without Ctrl nothing happens
    QCOMPARE(f.spy->messages.size(), 1);
    f.spy->answer(mrOk);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), 3);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE ID = 2")).toInt(), 0);
    QCOMPARE(g->dictModel()->rowCount(), 3);
}

// The ways the window closes, each with its result: Escape in the keyword box and Cancel give
// mrCancel, while OK and Enter on the grid while browsing give mrOk.
void TestDictEditor::windowResult_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("escape in keyword") << QStringLiteral("escape") << int(mrCancel);
    QTest::newRow("confirm") << QStringLiteral("ok") << int(mrOk);
    QTest::newRow("cancel") << QStringLiteral("cancel") << int(mrCancel);
    QTest::newRow("enter in grid while browsing") << QStringLiteral("enter") << int(mrOk);
}

void TestDictEditor::windowResult()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    Fixture f;
    addCustomers(f);
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    // The keyword box must hold focus on opening, which the escape case relies on.
    QVERIFY(child<QLineEdit>(w.get(), "edKeyWord")->hasFocus());
    if (action == QLatin1String("escape"))
        QTest::keyClick(child<QLineEdit>(w.get(), "edKeyWord"), Qt::Key_Escape);
    else if (action == QLatin1String("ok"))
        QTest::mouseClick(child<QPushButton>(w.get(), "btnOK"), Qt::LeftButton);
    else if (action == QLatin1String("cancel"))
        QTest::mouseClick(child<QPushButton>(w.get(), "btnCancel"), Qt::LeftButton);
    else
        QTest::keyClick(gridOf(w.get()), Qt::Key_Return);
    // Every action must hide the window and leave the expected result, compared as an int.
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), result);
}

QTEST_MAIN(TestDictEditor)
#include "tst_dicteditor.moc"

// A table longer than the rows read at once: the count, the filter, the exact search and
// a new row must each see the whole table, and no row may be read twice after a write.
void TestDictEditor::longTableReadAsItScrolls()
{
    // The table holds two pages plus ten rows, PageSize being the number of rows read at once. The
    // count label must report all n while the model still holds fewer.
    Fixture f(DataSet::Empty, QStringLiteral("B"));
    const int n = PagedRows::PageSize * 2 + 10;
    // A recursive query numbers rows 1 to n. Row i gets code C followed by 10000 + i and name 客户
    // followed by i, so ID 510 has code C10510.
    f.run(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                         "INSERT INTO CUSTOMER (ID, NUMCODE, NAME) "
                         "SELECT i, 'C' || CAST(10000 + i AS VARCHAR(10)), '客户' || CAST(i AS VARCHAR(10)) FROM s").arg(n));
    auto w = shown(CreateDictionary(QStringLiteral("nCustomer")));
    DictGrid *g = gridOf(w.get());
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：%1").arg(n));
    QVERIFY(g->dictModel()->rowCount() < n);
    // (The tester reads every page itself, so it joins after the first look.)
    QAbstractItemModelTester tester(g->dictModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    search(w.get(), QStringLiteral("C10510"), true); // beyond the first page
    QCOMPARE(w->currentValue(QStringLiteral("ID")).toInt(), 510);
    search(w.get(), QStringLiteral("客户51"), false); // 51, 510..519: the last ones read
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：11"));
    // Reset must bring the count back to the whole table.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnReset"), Qt::LeftButton);
    QCOMPARE(countText(w.get()), QStringLiteral("记录数：%1").arg(n));

    // A row added after a fresh opening is stored once and counted once; after a refresh
    // the cursor finds it again at the far end.
    auto again = shown(CreateDictionary(QStringLiteral("nCustomer")));
    // A second window on the same table must propose n + 1, though it has read only part of the
    // table, so the next ID comes from the whole table.
    DictGrid *g2 = gridOf(again.get());
    pressModify(again.get());
    QTest::keyClick(g2, Qt::Key_Insert);
    QCOMPARE(again->currentValue(QStringLiteral("ID")).toInt(), n + 1);
    typeCell(g2, g2->currentIndex().row(), QStringLiteral("NUMCODE"), QStringLiteral("C99999"));
    typeCell(g2, g2->currentIndex().row(), QStringLiteral("NAME"), QStringLiteral("新客户"));
    QTest::mouseClick(navButton(again.get(), "nbPost"), Qt::LeftButton);
    QVERIFY2(f.spy->messages.isEmpty(), qPrintable(f.spy->lastText()));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")).toInt(), n + 1);
    // After the post the model must hold n + 1 rows with n + 1 distinct codes, so each row is read
    // once and the new one does not come back a second time.
    DictModel *m2 = g2->dictModel();
    QCOMPARE(m2->rowCount(), n + 1);
    QStringList codes;
    for (int r = 0; r < m2->rowCount(); ++r)
        codes << m2->value(r, QStringLiteral("NUMCODE")).toString().trimmed();
    QCOMPARE(int(QSet<QString>(codes.begin(), codes.end()).size()), n + 1);
    // Refresh reloads the rows, and the cursor must come back to the new row C99999 at the far
    // end.
    QTest::mouseClick(navButton(again.get(), "nbRefresh"), Qt::LeftButton);
    QCOMPARE(again->currentValue(QStringLiteral("NUMCODE")).toString().trimmed(), QStringLiteral("C99999"));
}
