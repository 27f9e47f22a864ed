// The intake bill, the grading window and the two movement queries as the warehouse
// keeper uses them: real windows, keys and clicks, the database checked afterwards.
#include "BillGrid.h"
#include "BillLines.h"
#include "DatePicker.h"
#include "Dialect.h"
#include "Fixture.h"
#include "FooterGrid.h"
#include "GradingLines.h"
#include "LookupCombo.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "frmBillProdCls.h"
#include "frmBillProdIn.h"
#include "frmBillQryProdIn.h"
#include "frmBillQryProdOut.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTest>
#include <memory>

namespace {

// The Company data set is logged in as "C". The helpers below write bills directly, skipping the
// windows.
struct Production : Fixture {
    Production() : Fixture(DataSet::Company, QStringLiteral("C")) {}

    // Writes a confirmed intake bill with one line for product prod. The second and third counts
    // are fixed at 1.
    void intake(const QString &no, const QDateTime &at, int prod, double first, double fourth = 0)
    {
        run("INSERT INTO BILLPRODINP (BILLNO, BILLDATE, BILLER, BILLSTATE, WORKGRP) VALUES (:NO, :D, 1, 10, '1车间2班')",
            {{":NO", no}, {":D", Dialect::bindDate(at)}});
        run("INSERT INTO BILLPRODINC (BILLNO, SNO, INVID, FIRSTQTY, SECONDQTY, THIRDQTY, FOURTHQTY) "
            "VALUES (:NO, 1, :P, :F, 1, 1, :R)",
            {{":NO", no}, {":P", prod}, {":F", first}, {":R", fourth}});
    }
    // Writes a confirmed outbound bill whose DSPT is dspt, with one line of qty boxes of product
    // 2. QTY and SHOWQTY are equal.
    void outbound(const QString &no, const QDateTime &at, const QString &dspt, double qty)
    {
        run("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, DSPT) "
            "VALUES (:NO, :D, 1, 10, 2, 1, :R)",
            {{":NO", no}, {":D", Dialect::bindDate(at)}, {":R", dspt}});
        run("INSERT INTO BILLPRODOUTC (BILLNO, SNO, INVID, PRODCLS, QTY, SHOWQTY, SHOWUNIT, PRICE) "
            "VALUES (:NO, 1, 2, 10, :Q, :Q2, '箱', 0)", {{":NO", no}, {":Q", qty}, {":Q2", qty}});
    }
    // "Today" comes from the server clock, as the windows use it, not from the local date.
    QDate today() const { return dm.context().ServerNow().date(); }
};

// Types into a cell of the grading grid through its editor, as the keeper does.
void typeGradingCell(TfrmBillProdCls *w, int row, const QString &field, const QString &text)
{
    // The cell's column is found by its position in GradingLines::fields().
    FooterGrid *g = w->dbgProdCls;
    const QModelIndex at = w->qryProdCls()->index(row, int(GradingLines::fields().indexOf(field)));
    g->setCurrentIndex(at);
    g->edit(at);
    // The editor is taken from the focus widget, or else searched for in the viewport.
    auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!ed)
        ed = g->viewport()->findChild<QLineEdit *>();
    QVERIFY2(ed, qPrintable(field));
    ed->selectAll();
    typeText(ed, text);
    // commitData and closeEditor are emitted directly, so the typed value reaches the model as
    // when the keeper leaves the cell.
    emit g->itemDelegate()->commitData(ed);
    emit g->itemDelegate()->closeEditor(ed);
}

// Collects the non-empty footer texts in column order.
QStringList footers(const FooterGrid *g)
{
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->footerText(c).isEmpty())
            out << g->footerText(c);
    return out;
}

} // namespace

class TestProductionWindows : public QObject
{
    Q_OBJECT
private slots:
    void intakeBill();
    void gradingDay();
    void gradingEditRule_data();
    void gradingEditRule();
    void intakeQuery();
    void outboundQuery();
};

void TestProductionWindows::intakeBill()
{
    Production f;
    auto w = shown(std::make_unique<TfrmBillProdIn>(), 1366, 700);
    // An empty bill number opens the window with no bill.
    w->OpenBill(QString());
    click(w.get(), "btnInsert");
    // The first new bill is numbered 1001.
    QCOMPARE(w->billNo(), QStringLiteral("1001"));
    auto *team = child<LookupCombo>(w.get(), "lcDep");
    pick(team, QStringLiteral("2车间1班"));

    BillGrid *g = w->dbgBill();
    QVERIFY(g->addLine());
    BillLines *l = w->qryChild();
    QCOMPARE(l->value(0, "FIRSTQTY").toDouble(), 0.0);
    l->setValue(0, "INVID", 2);
    // Refused at the cell, named by the column.
    for (const auto &[text, refusal] : {std::pair{"abc", "优等品数必须是数字！"}, std::pair{"-3", "优等品数不能是负数！"},
                                        std::pair{"1e30", "优等品数数值太大！"}, std::pair{"nan", "优等品数必须是数字！"}}) {
        typeCell(g, 0, "FIRSTQTY", QString::fromLatin1(text));
        QCOMPARE(f.spy->lastText(), QString::fromUtf8(refusal));
    }
    // With the third count left at 0, the line total is 40 + 8.5 + 0 + 1.5 = 50.
    typeCell(g, 0, "FIRSTQTY", "40");
    typeCell(g, 0, "SECONDQTY", "8.5");
    typeCell(g, 0, "FOURTHQTY", "1.5");
    QVERIFY(g->postLine());
    QCOMPARE(l->value(0, "TtlQty").toDouble(), 50.0);
    // The name and sell unit are filled in from product 2.
    QCOMPARE(l->value(0, "InvName").toString(), QStringLiteral("抛光砖"));
    QCOMPARE(l->value(0, "SellUnit").toString(), QStringLiteral("箱"));
    click(w.get(), "btnOK");
    QVERIFY(w->Browsing);
    QCOMPARE(f.scalar("SELECT BILLSTATE FROM BILLPRODINP WHERE BILLNO = '1001'").toInt(), 10);
    QCOMPARE(f.scalar("SELECT WORKGRP FROM BILLPRODINP WHERE BILLNO = '1001'").toString().trimmed(), QStringLiteral("2车间1班"));
    QCOMPARE(f.scalar("SELECT FIRSTQTY + SECONDQTY + THIRDQTY + FOURTHQTY FROM BILLPRODINC").toDouble(), 50.0);
    SaveScreenshot(w.get(), QStringLiteral("intake-bill-%1").arg(TestDatabase::engineName()));

    // A saved bill is deleted after it is taken back into editing, with the question.
    click(w.get(), "btnDelete");
    QCOMPARE(f.spy->lastText(), QStringLiteral("该单据已确认，不能删除！"));
    click(w.get(), "btnModify");
    QVERIFY(!w->Browsing);
    f.spy->answer(mrOk);
    click(w.get(), "btnDelete");
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODINP").toInt() + f.scalar("SELECT COUNT(*) FROM BILLPRODINC").toInt(), 0);
}

void TestProductionWindows::gradingDay()
{
    Production f;
    const QDate day = f.today();
    // Two intakes fall in the day, and the one at the next midnight is left out.
    f.intake("1001", QDateTime(day, QTime(8, 0)), 1, 10, 1);
    f.intake("1002", QDateTime(day, QTime(23, 59, 30)), 1, 20, 2);
    f.intake("1003", QDateTime(day.addDays(1), QTime(0, 0)), 1, 40, 4);
    auto w = shown(std::make_unique<TfrmBillProdCls>(), 1366, 700);
    QCOMPARE(w->dtpBillDate->date(), day);
    pick(w->lcInv1, 1);
    QVERIFY(w->isEditable());
    // An editable day shows the label in purple.
    QCOMPARE(w->lbProdCls->styleSheet(), QStringLiteral("color: purple;"));
    // List and sums over the same whole day.
    QCOMPARE(w->dbgBill->model()->rowCount(), 2);
    // Footer 4 sums the first counts, 10 + 20 = 30, and footer 7 the fourth counts, 1 + 2 = 3.
    QCOMPARE(w->dbgBill->footerText(4), QStringLiteral("30"));
    QCOMPARE(w->dbgBill->footerText(7), QStringLiteral("3"));

    // Ins adds a line; an empty size is refused and the line stays for correction.
    QTest::keyClick(w->dbgProdCls, Qt::Key_Insert);
    GradingLines *lines = w->qryProdCls();
    QCOMPARE(lines->rowCount(), 1);
    typeGradingCell(w.get(), 0, "COLORNO", " A1 ");
    typeGradingCell(w.get(), 0, "FIRSTQTY", "abc");
    QCOMPARE(f.spy->lastText(), QStringLiteral("优等品数必须是数字！"));
    typeGradingCell(w.get(), 0, "FIRSTQTY", "12");
    // Saving with an empty size is refused and moves the cursor to SIZENO. Nothing is stored.
    click(w.get(), "btnOK1");
    QCOMPARE(f.spy->lastText(), QStringLiteral("尺码不能为空！"));
    QCOMPARE(w->dbgProdCls->currentIndex().column(), int(GradingLines::fields().indexOf("SIZENO")));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt(), 0);
    // Colour and size are cut at the column's width as typed.
    typeGradingCell(w.get(), 0, "SIZENO", "S1234567890XYZ");
    QCOMPARE(lines->value(0, "SIZENO").toString(), QStringLiteral("S123456789"));
    click(w.get(), "btnOK1");
    QCOMPARE(f.scalar("SELECT COLORNO FROM BILLPRODCLSC").toString().trimmed(), QStringLiteral("A1"));
    // The day's header is numbered with the yyMMdd of the shown day.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSP WHERE BILLNO = :C", {{":C", day.toString("yyMMdd")}}).toInt(), 1);
    QCOMPARE(w->edBiller->text(), QStringLiteral("张三"));
    // Footer 3 sums the first counts of the stored line: 12.
    QCOMPARE(w->dbgProdCls->footerText(3), QStringLiteral("12"));
    SaveScreenshot(w.get(), QStringLiteral("grading-%1").arg(TestDatabase::engineName()));

    // Another product the same day reuses the day's record.
    pick(w->lcInv1, 2);
    // Product 2 has no intake that day, so the list is empty and its footer is blank rather than
    // 0.
    QCOMPARE(w->dbgBill->model()->rowCount(), 0);
    QCOMPARE(w->dbgBill->footerText(4), QString());
    QVERIFY(w->newLine());
    typeGradingCell(w.get(), 0, "COLORNO", "B2");
    typeGradingCell(w.get(), 0, "SIZENO", "S2");
    QVERIFY(w->postLine());
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSP").toInt(), 1);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSC").toInt(), 2);

    // Ctrl+Del asks; Cancel keeps the line, OK deletes it.
    w->dbgProdCls->setCurrentIndex(lines->index(0, 1));
    // The spy's answer is set before each Ctrl+Del. Cancel keeps the stored line, and OK deletes
    // it from both the table and the grid.
    f.spy->answer(mrCancel);
    QTest::keyClick(w->dbgProdCls, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.spy->lastText(), QStringLiteral("真的删除吗？"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE INVID = 2").toInt(), 1);
    f.spy->answer(mrOk);
    QTest::keyClick(w->dbgProdCls, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRODCLSC WHERE INVID = 2").toInt(), 0);
    QCOMPARE(lines->rowCount(), 0);
}

void TestProductionWindows::gradingEditRule_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<bool>("editable");
    // The window applies the same limits as the store: at most 15 days back, and any day ahead.
    QTest::newRow("15 days back") << 15 << true;
    QTest::newRow("16 days back") << 16 << false;
    QTest::newRow("a century back") << 36524 << false;
    QTest::newRow("next year") << -365 << true;
}

void TestProductionWindows::gradingEditRule()
{
    QFETCH(int, daysBack);
    QFETCH(bool, editable);
    Production f;
    auto w = shown(std::make_unique<TfrmBillProdCls>(), 1000, 600);
    pick(w->lcInv1, 1);
    w->dtpBillDate->setDate(f.today().addDays(-daysBack));
    // Return applies the picked date, and shownDay confirms the window moved to it.
    QTest::keyClick(w->dtpBillDate, Qt::Key_Return);
    QCOMPARE(w->shownDay(), f.today().addDays(-daysBack));
    QCOMPARE(w->isEditable(), editable);
    QCOMPARE(w->lbProdCls->styleSheet(), editable ? QStringLiteral("color: purple;") : QStringLiteral("color: black;"));
    // On a day past the limit, a new line is refused silently: no message is shown.
    QCOMPARE(w->newLine(), editable);
    QCOMPARE(f.spy->messages.size(), 0);
}

void TestProductionWindows::intakeQuery()
{
    Production f;
    const QDate day = f.today();
    // The query runs from yesterday to today. It includes yesterday and 00:00:01 today and leaves
    // out tomorrow's midnight.
    f.intake("1001", QDateTime(day, QTime(0, 0, 1)), 2, 5);
    f.intake("1002", QDateTime(day.addDays(-1), QTime(10, 0)), 1, 6);
    f.intake("1003", QDateTime(day.addDays(1), QTime(0, 0)), 1, 7);
    auto w = shown(std::make_unique<TfrmBillQryProdIn>(), 1366, 700);
    w->dtpFrom->setDate(day.addDays(-1));
    w->dtpTo->setDate(day);
    click(w.get(), "btnQuery");
    QCOMPARE(w->qryBill->rowCount(), 2); // yesterday's and today's, not tomorrow's midnight
    // The work-group filter is disabled and the sort by work group is hidden in this query.
    QVERIFY(!w->chkDep->isEnabled());
    QVERIFY(!w->nOrderByDep->isVisible());
    // The product of each row is shown; both sort entries run.
    w->nOrderByInvCode->trigger();
    QCOMPARE(f.spy->messages.size(), 0);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002"));
    w->nOrderByBillDate->trigger();
    QCOMPARE(f.spy->messages.size(), 0);
    QCOMPARE(w->currentBillNo(), QStringLiteral("1002"));
    SaveScreenshot(w.get(), QStringLiteral("intake-query-%1").arg(TestDatabase::engineName()));
}

void TestProductionWindows::outboundQuery()
{
    Production f;
    const QDate day = f.today();
    // The kind filter matches from the start of DSPT. 1001 and 1002 match, 1003 only contains the
    // text, and 1004 is on the next day, so the total is 10 + 5 = 15 boxes.
    f.outbound("1001", QDateTime(day, QTime(9, 0)), QStringLiteral("破损"), 10);
    f.outbound("1002", QDateTime(day, QTime(10, 0)), QStringLiteral("破损 运输"), 5);
    f.outbound("1003", QDateTime(day, QTime(11, 0)), QStringLiteral("补客户破损"), 7);
    f.outbound("1004", QDateTime(day.addDays(1), QTime(0, 0)), QStringLiteral("破损"), 9);
    auto w = shown(std::make_unique<TfrmBillQryProdOut>(), 1366, 700);
    w->dtpFrom->setDate(day);
    w->dtpTo->setDate(day);
    click(w.get(), "chkOutKind");
    pick(w->lcOutKind, QStringLiteral("破损"));
    click(w.get(), "btnQuery");
    QCOMPARE(w->qryBill->rowCount(), 2);
    QVERIFY(footers(w->dbgBill).contains(QStringLiteral("记录：2")));
    QVERIFY(footers(w->dbgBill).contains(QStringLiteral("15箱")));
    // The bound value is the chosen kind followed by %, so the match is a prefix match.
    QCOMPARE(w->lastStatement().binds.value(QStringLiteral("OUTKIND")).toString(), QStringLiteral("破损%"));
    SaveScreenshot(w.get(), QStringLiteral("outbound-query-%1").arg(TestDatabase::engineName()));

    // A sales bill number with no outbound bill: nothing, and totals that say so.
    click(w.get(), "chkBillSellNo");
    // Ticking the sales bill number box puts focus in its field, and Return runs the query.
    QVERIFY(w->edBillSellNo->hasFocus());
    QTest::keyClicks(w->edBillSellNo, "9999");
    QTest::keyClick(w->edBillSellNo, Qt::Key_Return);
    QCOMPARE(w->qryBill->rowCount(), 0);
    // The empty result still has footers: a record count of 0 and 0.00 boxes.
    QVERIFY(footers(w->dbgBill).contains(QStringLiteral("记录数：0")));
    QVERIFY(footers(w->dbgBill).contains(QStringLiteral("0.00箱")));
}

QTEST_MAIN(TestProductionWindows)
#include "tst_productionwindows.moc"
