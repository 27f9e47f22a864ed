// The receipt window as the warehouse keeper and finance use it: a new receipt, its
// lines and loading fees, the two confirmations and the refusals around them.
#include "BillGrid.h"
#include "Capitals.h"
#include "BillLines.h"
#include "BillRecord.h"
#include "DataModule.h"
#include "Dialect.h"
#include "LookupCombo.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "Sheet.h"
#include "frmF1Book.h"
#include "frmTBillIn.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Builds a fresh database with one product kind that carries a loading fee and two products, one
// of them without a kind. It adds two suppliers, a transport and two staff, logs staff 1 in with
// the given role, and shows the receipt window. Each test makes its own Fixture, so no state
// carries over between tests.
struct Fixture {
    TestDatabase db;
    TDM dm;
    // The spy is a member created before the window, so any message box raised during construction
    // or later steps can be read through lastText() and messages.
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    std::unique_ptr<TfrmTBillIn> w;

    // The role goes only to staff 1, the one logged in; staff 2 is always added with role "B".
    explicit Fixture(const QString &role = QStringLiteral("BC"))
    {
        dm.setConnections(db.server(), db.local());
        run("INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35)");
        run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, PRODKINDID, PIECE2BOX, KG2PIECE) "
            "VALUES (1, 'P1', '抛光砖800', '800x800', '箱', 1, 3, 13.5), (2, 'P2', '无分类砖', '600x600', '箱', NULL, 4, 2)");
        run("INSERT INTO SUPPLIER (ID, NUMCODE, NAME) VALUES (1, 'S1', '佛山一厂'), (2, 'S2', '佛山二厂')");
        run("INSERT INTO TRANSPORT (ID, NUMCODE, NAME, PYCODE) VALUES (1, 'T1', '顺达车队', 'SDCD')");
        const TStaff s = TestStaff::add(db.server(), 1, QStringLiteral("001"), QStringLiteral("王仓管"), role);
        TestStaff::add(db.server(), 2, QStringLiteral("002"), QStringLiteral("李财务"), QStringLiteral("B"));
        TestStaff::login(dm, s, s);
        // The last month-close lies 40 days back, so a receipt dated now passes the close-date
        // check; keeperConfirmRefusals moves it past now to trigger the refusal.
        dm.LastCloseDate = QDateTime::currentDateTime().addDays(-40);
        w = std::make_unique<TfrmTBillIn>();
        w->resize(1200, 560);
        w->show();
        // A window that is not exposed only produces a warning; the tests still run.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
    }
    void run(const QString &sql, Sql::Bindings binds = {}) const { Sql::run(db.server(), sql, binds); }
    QVariant scalar(const QString &sql) const { return Sql::scalar(db.server(), sql); }
    template <typename T>
    T *child(const char *name) const
    {
        // qFatal stops the whole run when a named widget is absent, so a renamed object name fails
        // at once rather than through a null pointer later.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    void click(const char *button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // A line as the operator leaves it: product, grade, quantity and price, then posted.
    bool addLine(int prod, double qty, double price, const QString &color = QStringLiteral("A1")) const
    {
        BillGrid *g = w->dbgBill();
        if (!g->addLine())
            return false;
        BillLines *l = w->qryChild();
        const int row = l->editRow();
        l->setValue(row, "INVID", prod);
        l->setValue(row, "COLORNO", color);
        l->setValue(row, "SIZENO", "S1");
        l->setValue(row, "QTY", qty);
        l->setValue(row, "PRICE", price);
        return g->postLine();
    }
    QString state() const { return child<QLabel>("dbtState")->text(); }
};

} // namespace

class TestReceiptWindow : public QObject
{
    Q_OBJECT
private slots:
    void newReceiptLinesAndConfirmations();
    void noFeeBoxRepostsLines();
    void keeperConfirmRefusals();
    void financeAndModifyRefusals();
    void printedReceipt();
};

void TestReceiptWindow::newReceiptLinesAndConfirmations()
{
    Fixture f;
    // An empty bill number is opened first, so the insert starts from a window with no receipt
    // loaded.
    f.w->OpenBill(QString());
    f.click("btnInsert");
    QVERIFY(!f.w->Browsing);
    const QString no = f.w->billNo();
    // The first receipt in an empty database is numbered 1001, and its department and supplier are
    // filled from defaults.
    QCOMPARE(no, QStringLiteral("1001"));
    QCOMPARE(f.child<LookupCombo>("lcDep")->keyValue().toInt(), 1);
    QCOMPARE(f.child<LookupCombo>("lcSupp")->currentText(), QStringLiteral("佛山一厂"));
    QVERIFY(!f.child<QCheckBox>("chkNoPackAmt")->isChecked());
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP").toInt(), 0);
    QCOMPARE(f.scalar("SELECT PACKAMT FROM TBILLINP").toDouble(), 0.0001);
    QVERIFY(!f.child<QPushButton>("btnOK")->isVisible());
    QCOMPARE(f.state(), QStringLiteral("状态：编辑态"));

    // A new line: grade 10, one box.
    QVERIFY(f.w->dbgBill()->addLine());
    BillLines *l = f.w->qryChild();
    // A fresh line starts at grade 10 and quantity 1, so only product, quantity and price need to
    // be set.
    QCOMPARE(l->value(0, "PRODCLS").toInt(), 10);
    QCOMPARE(l->value(0, "QTY").toDouble(), 1.0);
    l->setValue(0, "INVID", 1);
    l->setValue(0, "QTY", 12);
    // Posting with the default price of 0 is refused, and the spy records the refusal text.
    QVERIFY(!f.w->dbgBill()->postLine()); // price 0
    QCOMPARE(f.spy->lastText(), QStringLiteral("单价字段要大于0！"));
    l->setValue(0, "PRICE", 25.5);
    QVERIFY(f.w->dbgBill()->postLine());
    // The loading fee is the quantity times the kind's PACKFEE: 12 × 0.35 = 4.2.
    QCOMPARE(f.scalar("SELECT PACKFEE FROM TBILLINC").toDouble(), 4.2);
    // The shown weight is boxes × pieces per box × kg per piece: 12 × 3 × 13.5 = 486.
    QCOMPARE(l->value(0, "ShowWeight").toDouble(), 486.0);
    // Product 2 has no kind, so there is no PACKFEE to apply and its line fee is 0.
    QVERIFY(f.addLine(2, 5, 10)); // no kind: no fee
    QCOMPARE(f.scalar("SELECT PACKFEE FROM TBILLINC WHERE SNO = 2").toDouble(), 0.0);
    QCOMPARE(f.w->totals().Amount, 356.0);
    QCOMPARE(f.w->totals().PackFee, 4.2);

    // Supplier and description are changed before the keeper confirmation, so the header row
    // checked afterwards shows they are saved with it.
    f.child<LookupCombo>("lcSupp")->setKeyValue(2);
    f.child<QLineEdit>("edDspt")->setText("夜班到货");
    // The keeper confirmation sets BILLSTATE to 10, writes the totals into the header and returns
    // the window to browsing.
    f.click("btnBiller");
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.state(), QStringLiteral("状态：仓管确认"));
    QCOMPARE(f.scalar("SELECT BILLSTATE || '/' || SUPPID || '/' || DSPT FROM TBILLINP").toString(),
             QStringLiteral("10/2/夜班到货"));
    QCOMPARE(f.scalar("SELECT SELLAMT FROM TBILLINP").toDouble(), 356.0);
    QCOMPARE(f.scalar("SELECT PACKAMT FROM TBILLINP").toDouble(), 4.2);
    QVERIFY(!f.child<QCheckBox>("chkNoPackAmt")->isChecked());
    SaveScreenshot(f.w.get(), QStringLiteral("receipt-%1").arg(TestDatabase::engineName()));

    // The finance confirmation records the logged-in staff as APPSTF, fills APPDATE and moves the
    // bill to state 20.
    f.click("btnApp");
    QCOMPARE(f.state(), QStringLiteral("状态：财务确认"));
    QCOMPARE(f.child<QLineEdit>("edtApp")->text(), QStringLiteral("王仓管"));
    QCOMPARE(f.scalar("SELECT APPSTF FROM TBILLINP").toInt(), 1);
    QVERIFY(!f.scalar("SELECT APPDATE FROM TBILLINP").isNull());

    // Once finance has confirmed, modify is refused and the state stays 20; the two messages are
    // the zero-price refusal and this one.
    f.click("btnModify");
    QCOMPARE(f.spy->lastText(), QStringLiteral("单据已进行入帐确认，不能再进行修改！"));
    QVERIFY(f.w->Browsing);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP").toInt(), 20);
    QCOMPARE(f.spy->messages.size(), 2);
}

void TestReceiptWindow::noFeeBoxRepostsLines()
{
    Fixture f;
    f.w->OpenBill(QString());
    f.click("btnInsert");
    QVERIFY(f.addLine(1, 12, 20));
    QVERIFY(f.addLine(1, 2, 20, "B2"));
    // Ticking the box zeroes the fee on lines already posted, not only on the totals.
    QTest::mouseClick(f.child<QCheckBox>("chkNoPackAmt"), Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT SUM(PACKFEE) FROM TBILLINC").toDouble(), 0.0);
    QCOMPARE(f.w->totals().PackFee, 0.0);
    QVERIFY(f.addLine(1, 3, 20, "C3")); // a line added while ticked carries no fee either
    QCOMPARE(f.scalar("SELECT SUM(PACKFEE) FROM TBILLINC").toDouble(), 0.0);
    f.click("btnBiller");
    QCOMPARE(f.scalar("SELECT PACKAMT FROM TBILLINP").toDouble(), 0.0);
    // The window is switched away and then reopens 1001, so the ticked box is read back from
    // stored data.
    f.w->OpenBill(QString());
    f.w->OpenBill(QStringLiteral("1001"));
    QVERIFY(f.child<QCheckBox>("chkNoPackAmt")->isChecked());

    // After confirmation the box changes nothing stored.
    QTest::mouseClick(f.child<QCheckBox>("chkNoPackAmt"), Qt::LeftButton);
    QCOMPARE(f.scalar("SELECT SUM(PACKFEE) FROM TBILLINC").toDouble(), 0.0);
    QVERIFY(f.spy->messages.isEmpty());
}

void TestReceiptWindow::keeperConfirmRefusals()
{
    Fixture f;
    f.w->OpenBill(QString());
    f.click("btnInsert");
    // Without lines the receipt stays in the edit state and is opened again.
    f.click("btnBiller");
    QVERIFY(f.spy->messages.isEmpty());
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP").toInt(), 0);
    QCOMPARE(f.w->billNo(), QStringLiteral("1001"));
    QCOMPARE(f.state(), QStringLiteral("状态：编辑态"));

    f.click("btnModify");
    QVERIFY(!f.w->Browsing);
    // A cleared supplier is refused only at confirmation; adding the line still succeeds.
    f.child<LookupCombo>("lcSupp")->setKeyValue(QVariant());
    QVERIFY(f.addLine(1, 1, 10));
    f.click("btnBiller");
    QCOMPARE(f.spy->lastText(), QStringLiteral("未录入供应商！"));
    f.child<LookupCombo>("lcSupp")->setKeyValue(1);

    // Moving the close date an hour past now makes the bill date fall before it; the refusal
    // embeds the date as yyyy-MM-dd HH:mm:ss, and the bill stays open in state 0.
    const QDateTime close = QDateTime::currentDateTime().addSecs(3600);
    f.dm.LastCloseDate = close;
    f.click("btnBiller");
    QCOMPARE(f.spy->lastText(),
             QStringLiteral("单据日期不能在上次月结日期%1之前.").arg(close.toString("yyyy-MM-dd HH:mm:ss")));
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP").toInt(), 0);
}

void TestReceiptWindow::financeAndModifyRefusals()
{
    Fixture f;
    f.w->OpenBill(QString());
    f.click("btnInsert");
    QVERIFY(f.addLine(1, 1, 10));
    // The finance confirmation is refused while the bill is still in state 0.
    f.click("btnApp");
    QCOMPARE(f.spy->lastText(), QStringLiteral("未进行仓管确认不能进行财务确认，请先进行仓管确认！"));
    f.click("btnBiller");
    // The first click confirms; the second is refused because the state is no longer 0.
    f.click("btnBiller");
    QCOMPARE(f.spy->lastText(), QStringLiteral("单据不是编辑状态不能进行仓管确认！"));
    // A keeper-confirmed receipt goes back to editing through the usual modify.
    f.click("btnModify");
    QVERIFY(!f.w->Browsing);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM TBILLINP").toInt(), 0);
    QCOMPARE(f.state(), QStringLiteral("状态：编辑态"));
}

void TestReceiptWindow::printedReceipt()
{
    Fixture f;
    f.dm.Company.ComName = QStringLiteral("华陶建材");
    f.dm.Company.ComAddr = QStringLiteral("佛山");
    f.dm.Company.ComTel = QStringLiteral("0757-1");
    f.w->OpenBill(QString());
    f.click("btnInsert");
    QVERIFY(f.addLine(1, 12, 25)); // 300 + loading fee 4.20
    QVERIFY(f.addLine(1, 3, 10, "B2"));  // 30 + 1.05
    f.click("btnBiller");
    f.click("btnPrint");
    auto *book = f.w->findChild<TfrmF1Book *>();
    QVERIFY(book);
    QVERIFY(book->isFilled());
    // Sheet cells are addressed as (row, column), and rows below the lines are counted from
    // fillResult().totalsRow.
    const Sheet *s = book->sheet();
    QCOMPARE(book->SheetTitle, QStringLiteral("华陶建材----产品入仓单"));
    QCOMPARE(s->text(2, 2), QStringLiteral("地址：佛山         电话：0757-1"));
    QCOMPARE(s->text(2, 12), QStringLiteral("单 据 号：1001"));
    QCOMPARE(s->text(3, 2), QStringLiteral("供应商：佛山一厂"));
    QCOMPARE(s->text(3, 8), QStringLiteral("存放仓库：成品一仓"));
    const int n = book->fillResult().totalsRow;
    QVERIFY(n > 4);
    QCOMPARE(s->text(n + 1, 12), QStringLiteral("金额合计：335.25"));
    QCOMPARE(s->text(n + 1, 2), QStringLiteral("箱数合计：") + AmountInCapitalsYuan(15) + QStringLiteral("箱"));
    QCOMPARE(s->text(n + 2, 12), QStringLiteral("￥") + AmountInCapitals(335.25));
    // The finance name is blank because the receipt was only keeper-confirmed.
    QCOMPARE(s->text(n + 3, 2), QStringLiteral("仓管员：王仓管　　财务："));
    book->close();
}

QTEST_MAIN(TestReceiptWindow)
#include "tst_receiptwindow.moc"
