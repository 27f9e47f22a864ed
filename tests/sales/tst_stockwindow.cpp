// The stock query window as the operator uses it: loading a product into the six
// grids, searching by code, the unit converter, and adding and editing products.
#include "Dialect.h"
#include "Fixture.h"
#include "FooterGrid.h"
#include "LookupCombo.h"
#include "Screenshot.h"
#include "StockQuery.h"
#include "WindowDriver.h"
#include "frmProdDtl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {


// One string per model row, the display text of its cells joined by spaces, so an empty cell shows
// as an extra space.
QStringList rows(QWidget *w, const QString &grid)
{
    auto *g = child<FooterGrid>(w, grid);
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            cells << g->model()->index(r, c).data().toString();
        out << cells.join(u' ');
    }
    return out;
}

// Footer texts of columns 2 to 4 joined by spaces. A grid whose footers are empty yields two
// spaces.
QString footer(QWidget *w, const QString &grid)
{
    auto *g = child<FooterGrid>(w, grid);
    return QStringList({g->footerText(2), g->footerText(3), g->footerText(4)}).join(u' ');
}

} // namespace

class TestStockWindow : public QObject
{
    Q_OBJECT
private slots:
    void sixGridsAndFooters();
    void searchByCode();
    void converter_data();
    void converter();
    void newProductSavedWithMisc();
    void editProductAndRefusals();
    void withoutKeeperRoleNothingChanges();
    void cancelWhileEditing();
    void showStockQueryNeedsRole();
};

void TestStockWindow::sixGridsAndFooters()
{
    Fixture f(DataSet::Stock);
    // The fixture is used through its TestBills side to seed bills.
    const TestBills &b = f;
    b.bill("TBILLINP", "1001", 10, 1);
    b.line("TBILLINC", "1001", 1, 7, 10, "A1", "S1", 100);
    b.line("TBILLINC", "1001", 2, 7, 20, "B2", "S1", 40);
    b.bill("TBILLINP", "1002", 20, 2);
    b.line("TBILLINC", "1002", 1, 7, 10, "A1", "S2", 25);
    b.bill("TBILLINP", "1003", 20, 3);
    b.line("TBILLINC", "1003", 1, 7, 30, "C3", "S1", 12);
    b.bill("BILLSELLP", "2001", 10, 1);
    b.line("BILLSELLC", "2001", 1, 7, 20, "B2", "S1", 1.4);
    b.bill("BILLSELLP", "2002", 10, 3);
    b.line("BILLSELLC", "2002", 1, 7, 30, "C3", "S1", 0.4);
    b.bill("BILLSELLP", "2003", 10, 1);
    b.line("BILLSELLC", "2003", 1, 7, 10, "A1", "S1", 30);
    // The lots of warehouse 1 came in 12 days ago: the sellable grid shows the day and the age.
    f.run("UPDATE TBILLINP SET BILLDATE = :D WHERE BILLNO = '1001'", {{":D", Dialect::bindDate(QDateTime::currentDateTime().addDays(-12))}});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString received = QDate::currentDate().addDays(-12).toString(Qt::ISODate);

    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(child<QLineEdit>(&w, "edProdNo")->text(), QStringLiteral("P7"));
    QCOMPARE(child<QLineEdit>(&w, "edName")->text(), QStringLiteral("釉面砖P7"));
    // Warehouse 1 holds A1 100 in grade 10 and B2 40 in grade 20. The first grid's footer sums all
    // warehouses: 100 + 25, 40 and 12.
    QCOMPARE(rows(&w, "dbgStock"), QStringList({"A1 S1 100 0 0", "B2 S1 0 40 0"}));
    QCOMPARE(rows(&w, "dbgStock2"), QStringList({"A1 S2 25 0 0"}));
    QCOMPARE(rows(&w, "dbgStock3"), QStringList({"C3 S1 0 0 12"}));
    QCOMPARE(footer(&w, "dbgStock"), QStringLiteral("125 40 12")); // every warehouse
    QCOMPARE(footer(&w, "dbgStock2"), QStringLiteral("  "));
    // Sellable stock for warehouse 1 is A1 100 - 30 = 70 and B2 40 - 1.4 = 38.6, both received 12
    // days ago. The footer shows 38.6 as 39. In warehouse 3, 12 - 0.4 = 11.6 shows as 12, received
    // today with an age of 0.
    QCOMPARE(rows(&w, "dbgSellStock"), QStringList({"A1 S1 70 0 0 " + received + " 12", "B2 S1 0 38.6 0 " + received + " 12"}));
    QCOMPARE(footer(&w, "dbgSellStock"), QStringLiteral("70 39 0"));
    QCOMPARE(rows(&w, "dbgSellStock3"), QStringList({"C3 S1 0 0 11.6 " + today + " 0"}));
    QCOMPARE(footer(&w, "dbgSellStock3"), QStringLiteral("0 0 12"));
    QCOMPARE(child<QLabel>(&w, "lbTitle")->text(), QStringLiteral("产品库存查询"));
    // Beyond the grid titles there must be a label naming warehouse 3's sellable grid.
    QVERIFY(w.findChildren<QLabel *>().size() > 6);
    bool labelled = false;
    for (QLabel *l : w.findChildren<QLabel *>())
        labelled |= l->text() == QStringLiteral("销售库存(箱)——厂提");
    QVERIFY(labelled);

    // Moving in a stock grid moves the sellable grid of that warehouse to the same goods.
    auto *stock = child<FooterGrid>(&w, "dbgStock");
    auto *sell = child<FooterGrid>(&w, "dbgSellStock");
    // Selecting row 1 in the stock grid moves the sellable grid to row 1, and back again for row
    // 0.
    stock->setCurrentIndex(stock->model()->index(1, 0));
    QCOMPARE(sell->currentIndex().row(), 1);
    stock->setCurrentIndex(stock->model()->index(0, 0));
    QCOMPARE(sell->currentIndex().row(), 0);
    QVERIFY(f.spy->messages.isEmpty());
    // One screenshot per engine, then one at 1366x768.
    SaveScreenshot(&w, QStringLiteral("stockquery-%1").arg(TestDatabase::engineName()));
    w.resize(1366, 768);
    QCoreApplication::processEvents();
    SaveScreenshot(&w, QStringLiteral("stockquery-1366"));
}

void TestStockWindow::searchByCode()
{
    Fixture f(DataSet::Stock);
    f.bill("TBILLINP", "1001", 10, 2);
    f.line("TBILLINC", "1001", 1, 9, 10, "A1", "S1", 5);
    TfrmProdDtl w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *code = child<QLineEdit>(&w, "edProdNo");
    // Return runs the search. Focus stays on the code field with its text selected, ready for the
    // next code.
    typeInto(code, "P9");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(w.productId(), 9);
    QCOMPARE(rows(&w, "dbgStock2"), QStringList({"A1 S1 5 0 0"}));
    QCOMPARE(QApplication::focusWidget(), code);
    QCOMPARE(code->selectedText(), QStringLiteral("P9"));

    // An unknown code leaves product 0 and empties every grid and footer without a message.
    typeInto(code, "NOSUCH");
    click(&w, "btnQry");
    QCOMPARE(w.productId(), 0);
    QVERIFY(rows(&w, "dbgStock2").isEmpty());
    QVERIFY(rows(&w, "dbgSellStock2").isEmpty());
    QCOMPARE(footer(&w, "dbgStock"), QStringLiteral("  "));
    QVERIFY(f.spy->messages.isEmpty());
}

void TestStockWindow::converter_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("shown"); // boxes, pieces, ㎡, kg
    // 6 pieces per box, 0.36 ㎡ per piece, 25 kg per piece: weight goes through pieces.
    QTest::newRow("boxes") << "edBox" << "2" << QStringList({"2", "12", "4.3", "300"});
    QTest::newRow("pieces") << "edPiece" << "15" << QStringList({"2.5", "15", "5.4", "375"});
    QTest::newRow("square metres") << "edM2" << "4.32" << QStringList({"2", "12", "4.32", "300"});
    QTest::newRow("kilograms") << "edKg" << "150" << QStringList({"1", "6", "2.2", "150"});
    QTest::newRow("thousands grouped") << "edBox" << "60" << QStringList({"60", "360", "129.6", "9,000"});
}

void TestStockWindow::converter()
{
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QStringList, shown);
    Fixture f(DataSet::Stock);
    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *src = child<QLineEdit>(&w, source);
    typeInto(src, input);
    QTest::keyClick(src, Qt::Key_Return);
    QStringList got;
    for (const char *n : {"edBox", "edPiece", "edM2", "edKg"})
        got << child<QLineEdit>(&w, QString::fromLatin1(n))->text();
    QCOMPARE(got, shown);
    QVERIFY(f.spy->messages.isEmpty());
    // The factor's unit says what the converter does with it.
    QStringList units;
    // Exactly one factor label starts with Kg/, and its unit is the piece.
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("Kg/")))
            units << l->text();
    QCOMPARE(units, QStringList{QStringLiteral("Kg/片")});

    // Not a number: a message, the fields stay as they are.
    typeInto(src, "abc");
    click(&w, "btnConvert");
    QCOMPARE(f.spy->messages.size(), 1);
    // The refused conversion leaves edKg as it was: the typed abc when edKg is the source, else
    // the value from the previous conversion.
    QCOMPARE(child<QLineEdit>(&w, "edKg")->text(), source == u"edKg" ? QStringLiteral("abc") : shown[3]);
}

void TestStockWindow::newProductSavedWithMisc()
{
    Fixture f(DataSet::Stock);
    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // In browsing state the fields are read-only.
    QVERIFY(child<QLineEdit>(&w, "edName")->isReadOnly());
    // F2 starts a new product. The next ID is 10, the units default to 件 and 箱, the prices to 0,
    // the code is blank, the grids are empty and the converter is disabled.
    QTest::keyClick(&w, Qt::Key_F2);
    QVERIFY(!w.browsing());
    QCOMPARE(child<QLineEdit>(&w, "edId")->text(), QStringLiteral("10"));
    QCOMPARE(child<QLineEdit>(&w, "edUnit")->text(), QStringLiteral("件"));
    QCOMPARE(child<QLineEdit>(&w, "edSellUnit")->text(), QStringLiteral("箱"));
    for (const char *n : {"edFirstPrice", "edSecondPrice", "edThirdPrice"})
        QCOMPARE(child<QLineEdit>(&w, QString::fromLatin1(n))->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(&w, "edProdNo")->text(), QString());
    QVERIFY(rows(&w, "dbgStock").isEmpty());
    QVERIFY(!child<QPushButton>(&w, "btnConvert")->isEnabled());

    // Checks in order, each focusing its field.
    click(&w, "btnSave");
    QCOMPARE(f.spy->lastText(), QStringLiteral("产品编码未录入！"));
    typeInto(child<QLineEdit>(&w, "edProdNo"), "N10");
    typeInto(child<QLineEdit>(&w, "edName"), "Name");
    typeInto(child<QLineEdit>(&w, "edSpec"), "800x800");
    // Clearing the third price makes its own check the one that stops the next save.
    child<QLineEdit>(&w, "edThirdPrice")->clear();
    click(&w, "btnSave");
    QCOMPARE(f.spy->lastText(), QStringLiteral("合格品单价未录入！"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "edThirdPrice"));
    typeInto(child<QLineEdit>(&w, "edThirdPrice"), "30");
    click(&w, "btnSave");
    QCOMPARE(f.spy->lastText(), QStringLiteral("产品分类未录入！"));
    // The refusals added nothing; the table still holds its two products.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODUCT").toInt(), 2);

    auto *kind = child<LookupCombo>(&w, "lcProdKind");
    kind->setKeyValue(2);
    // F3 saves once the product kind is set. The misc row is created with it, and only the three
    // refusal messages were ever shown.
    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(w.browsing());
    // The columns are joined with || into one string so a single scalar checks them all.
    QCOMPARE(f.scalar("SELECT NAME || '/' || NUMCODE || '/' || UNIT || '/' || SELLUNIT || '/' || PRODKINDID "
                      "|| '/' || CAST(THIRDPRICE AS INTEGER) FROM PRODUCT WHERE ID = 10").toString(),
             QStringLiteral("Name/N10/件/箱/2/30"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODMISC WHERE PRODID = 10").toInt(), 1);
    QCOMPARE(f.spy->messages.size(), 3);
}

void TestStockWindow::editProductAndRefusals()
{
    Fixture f(DataSet::Stock);
    f.run("INSERT INTO PRODMISC (PRODID) VALUES (7)");
    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Delete is refused with an information message, and product 7 stays.
    click(&w, "btnDelete");
    QCOMPARE(f.spy->messages.last().kind, int(mbInformation));
    QCOMPARE(f.spy->lastText(), QStringLiteral("为了保证数据的正确性和避免误操作，暂时不允许删除代码表的记录！"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODUCT WHERE ID = 7").toInt(), 1);

    click(&w, "btnModify");
    QVERIFY(!w.browsing());
    QVERIFY(!child<QLineEdit>(&w, "edName")->isReadOnly());
    typeInto(child<QLineEdit>(&w, "edName"), "Renamed");
    typeInto(child<QLineEdit>(&w, "edId"), "17"); // the ID is the keeper's to change; its misc row follows
    click(&w, "btnSave");
    QVERIFY(w.browsing());
    QCOMPARE(f.scalar("SELECT NAME FROM PRODUCT WHERE ID = 17").toString(), QStringLiteral("Renamed"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODUCT").toInt(), 2);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODMISC").toInt(), 1);
    QCOMPARE(f.scalar("SELECT PRODID FROM PRODMISC").toInt(), 17);

    // A duplicate ID is refused by the database and the dialog stays in edit state.
    click(&w, "btnModify");
    typeInto(child<QLineEdit>(&w, "edId"), "9");
    click(&w, "btnSave");
    QVERIFY(!w.browsing());
    QCOMPARE(f.spy->messages.last().kind, int(mbError));
    // Both product 9 and product 17 are still there after the refused change.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODUCT WHERE ID IN (9, 17)").toInt(), 2);
}

void TestStockWindow::withoutKeeperRoleNothingChanges()
{
    Fixture f(DataSet::Stock, QStringLiteral("AB"));
    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const char *b : {"btnInsert", "btnModify", "btnDelete"}) {
        // The spy is cleared before each button, so lastText is that button's own refusal.
        f.spy->clear();
        click(&w, b);
        QCOMPARE(f.spy->lastText(), QStringLiteral("你没有权限修改产品编码表！"));
        QVERIFY(w.browsing());
    }
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM PRODUCT").toInt(), 2);
}

void TestStockWindow::cancelWhileEditing()
{
    Fixture f(DataSet::Stock);
    TfrmProdDtl w;
    w.LoadProduct(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(&w, "btnModify");
    typeInto(child<QLineEdit>(&w, "edName"), "Unsaved");
    // Answering Cancel to the question keeps the window open and in edit state.
    f.spy->answer(mrCancel);
    click(&w, "btnCancel");
    QCOMPARE(f.spy->lastText(), QStringLiteral("真的要取消当前记录的录入吗？"));
    QVERIFY(w.isVisible());
    QVERIFY(!w.browsing());
    f.spy->answer(mrOk);
    // Escape with an OK answer closes the window, and the unsaved name never reaches the database.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(f.scalar("SELECT NAME FROM PRODUCT WHERE ID = 7").toString(), QStringLiteral("釉面砖P7"));
}

void TestStockWindow::showStockQueryNeedsRole()
{
    {
        // The first fixture is scoped so it ends before the second begins. The role DE may not
        // view stock.
        Fixture f(DataSet::Stock, QStringLiteral("DE"));
        ShowStockQuery(7);
        QCOMPARE(f.spy->lastText(), QStringLiteral("你没有权限查看产品库存！"));
    }
    Fixture f(DataSet::Stock, QStringLiteral("B"));
    QString shown;
    // ShowStockQuery shows the window modally. A zero-delay timer runs inside its event loop,
    // reads the code and closes the window, which lets the call return.
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<TfrmProdDtl *>(QApplication::activeModalWidget())) {
            shown = d->findChild<QLineEdit *>(QStringLiteral("edProdNo"))->text();
            d->close();
        }
    });
    ShowStockQuery(9);
    QCOMPARE(shown, QStringLiteral("P9"));
    QVERIFY(f.spy->messages.isEmpty());
}

QTEST_MAIN(TestStockWindow)
#include "tst_stockwindow.moc"
