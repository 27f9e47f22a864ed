// The bill-entry framework driven through a minimal derived window, on both engines.
#include "BillFixture.h"
#include "HouseStyle.h"
#include "Screenshot.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include "Rows.h"
#include "frmF1Book.h"

// Each slot builds its own BillFixture, so every case starts from the seeded databases and a fresh
// window.
class TestBillInp : public QObject
{
    Q_OBJECT

private slots:
    // Applied once to the application before any slot runs.
    void initTestCase() { HouseStyle::apply(*qApp); }

    void newBillIsStoredAtOnceAndSavedWithLines()
    {
        BillFixture f;
        f.click("btnInsert");
        QVERIFY(!f.w->Browsing);
        const QString no = f.shownNo();
        // The first number the fresh server gives out; the header is already stored in state 0
        // before any line exists.
        QCOMPARE(no, QStringLiteral("1001"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 0);

        // Lines are written as they are posted; price follows the grade.
        f.addLine(QStringLiteral("P600"), QStringLiteral("1"));
        f.addLine(QStringLiteral("P800"), QStringLiteral("1"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 2);
        // 10.4 is the first price of P600, so a new line starts at that price.
        QCOMPARE(f.lines()->value(0, QStringLiteral("PRICE")).toDouble(), 10.4);
        f.click("btnOK");
        QVERIFY(f.w->Browsing);
        // Saving a bill with lines confirms it, moving the header from state 0 to 10.
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 10);
        QCOMPARE(f.child<QLabel>("dbtState")->text(), QStringLiteral("状态：浏览态"));
        // 10.4 + 20.3 = 30.7 -> 31 whole yuan; weight 8 × 4 + 12 × 3.
        QCOMPARE(f.w->BillTotals.Amount, 31.0);
        QCOMPARE(f.w->BillTotals.Weight, 68.0);
        // The name column's footer counts the lines, and the amount footer shows the rounded total
        // with two decimals.
        QCOMPARE(f.grid()->footerText(f.grid()->columnOf(QStringLiteral("InvName"))), QStringLiteral("记录数：2"));
        QCOMPARE(f.grid()->footerText(f.grid()->columnOf(QStringLiteral("Amt"))), QStringLiteral("31.00"));
        QVERIFY(f.spy->messages.isEmpty());
    }

    // With no lines, OK returns to browsing, but the header stays in state 0 and the label says
    // edit state.
    void billWithoutLinesStaysInEditState()
    {
        BillFixture f;
        f.click("btnInsert");
        const QString no = f.shownNo();
        f.click("btnOK");
        QVERIFY(f.w->Browsing);
        QCOMPARE(f.shownNo(), no);
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 0);
        QCOMPARE(f.child<QLabel>("dbtState")->text(), QStringLiteral("状态：编辑态"));
    }

    void openingAnotherBillWhileEditingIsRefused()
    {
        BillFixture f;
        f.storeBill(f.db.server(), QStringLiteral("500"), QDateTime::currentDateTime(), 10);
        f.click("btnInsert");
        const QString editing = f.shownNo();
        f.w->OpenBill(QStringLiteral("500"));
        // The refusal leaves the unsaved bill on screen and still in edit mode.
        QCOMPARE(f.spy->lastText(), QStringLiteral("当前有单据正在编辑状态,不能打开别的单."));
        QCOMPARE(f.shownNo(), editing);
        QVERIFY(!f.w->Browsing);
    }

    void thirtyDayRules_data()
    {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("allowed");
        // The boundary: 30 days back is still allowed, 31 days back is refused.
        QTest::newRow("30 days") << 30 << true;
        QTest::newRow("31 days") << 31 << false;
    }
    void thirtyDayRules()
    {
        QFETCH(int, daysBack);
        QFETCH(bool, allowed);
        BillFixture f;
        // Dates count from the server's clock, as the rules do, not from the test machine's clock.
        const QDateTime date = f.dm.ServerNow().addDays(-daysBack);
        f.storeBill(f.db.server(), QStringLiteral("700"), date, 10);
        f.storeBill(f.db.server(), QStringLiteral("701"), date, 0);

        f.w->OpenBill(QStringLiteral("701"));
        // Cancelling the confirmation keeps bill 701. Only the question or the refusal text
        // matters here.
        f.spy->answer(mrCancel);
        f.click("btnDelete");
        QCOMPARE(f.spy->lastText(), allowed ? QStringLiteral("删除当前单据吗?") : QStringLiteral("30天前的单据不允许删除，只能冲单。"));

        // Cleared so that lastText can only come from the modify step.
        f.spy->clear();
        f.w->OpenBill(QStringLiteral("700"));
        f.click("btnModify");
        QCOMPARE(f.w->Browsing, !allowed);
        // A refused modify leaves the window browsing, and a new bill dated 31 days back is
        // refused at save and stays in edit mode.
        if (!allowed) {
            QCOMPARE(f.spy->lastText(), QStringLiteral("30天前的单据不允许修改，只能冲单。"));
            // A new bill cannot be back-dated that far either.
            f.click("btnInsert");
            f.child<DatePicker>("dtpBillDate")->setDate(date.date());
            f.click("btnOK");
            QCOMPARE(f.spy->lastText(), QStringLiteral("为了不影响以往的报表和统计数据，不能录入30天前的单据。"));
            QVERIFY(!f.w->Browsing);
            return;
        }
        // Modifying puts the confirmed bill back into state 0 until it is saved again.
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '700'")).toInt(), 0);
        f.click("btnOK");
        QVERIFY(f.spy->messages.isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = '700'")).toInt(), 10);
    }

    void modifyNeedsRoleC()
    {
        // Role D alone lacks C, so confirmed bills cannot be modified.
        BillFixture f(QStringLiteral("D"));
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 10);
        f.w->OpenBill(QStringLiteral("700"));
        f.click("btnModify");
        QCOMPARE(f.spy->lastText(), QStringLiteral("你没有权限修改已确认的单据！"));
        QVERIFY(f.w->Browsing);
    }

    // A confirmed bill is refused outright. Once modified it is in state 0, and an OK answer
    // removes the header and all 3 lines and clears the shown number.
    void deleteOnlyInStateZero()
    {
        BillFixture f;
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 10, 3);
        f.w->OpenBill(QStringLiteral("700"));
        f.click("btnDelete");
        QCOMPARE(f.spy->lastText(), QStringLiteral("该单据已确认，不能删除！"));
        // After a modification it is in state 0 and goes, lines and header together.
        f.click("btnModify");
        f.spy->answer(mrOk);
        f.click("btnDelete");
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLSELLP WHERE BILLNO = '700'")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = '700'")).toInt(), 0);
        QVERIFY(f.w->Browsing);
        QVERIFY(f.shownNo().isEmpty());
    }

    void twentyLinesAtMost()
    {
        BillFixture f;
        // Stored in state 0 with 20 lines, so it can be modified straight away.
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 0, 20);
        f.w->OpenBill(QStringLiteral("700"));
        f.click("btnModify");
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        // The limit shows as an information box, and no 21st row is added.
        QCOMPARE(f.spy->lastText(), QStringLiteral("一张单不能超过20项物品."));
        QCOMPARE(f.spy->messages.last().kind, int(mbInformation));
        QCOMPARE(f.lines()->rowCount(), 20);
    }

    void newLineAfterMiddleDeleteTakesNextNumber()
    {
        BillFixture f;
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 0, 3);
        f.w->OpenBill(QStringLiteral("700"));
        f.click("btnModify");
        f.grid()->goTo(1, QStringLiteral("SNO"));
        f.spy->answer(mrOk);
        // Ctrl+Delete asks first; the OK answer set above removes line SNO 2 and leaves 1 and 3.
        QTest::keyClick(f.grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.spy->lastText(), QStringLiteral("删除当前记录吗？"));
        f.addLine(QStringLiteral("P800"), QStringLiteral("2"));
        QSqlQuery q = Sql::exec(f.db.server(), QStringLiteral("SELECT SNO, INVID FROM BILLSELLC WHERE BILLNO = '700' ORDER BY SNO"));
        QList<int> snos;
        while (q.next())
            snos << q.value(0).toInt();
        // The new line takes the highest SNO plus one, 3 + 1 = 4; counting rows (2 + 1 = 3) would
        // collide with the existing 3.
        QCOMPARE(snos, (QList<int>{1, 3, 4}));
        // The cursor is back on the posted line.
        QCOMPARE(f.lines()->value(f.grid()->currentIndex().row(), QStringLiteral("SNO")).toInt(), 4);
    }

    // Each row is one faulty entry, the refusal it should raise first, and the field the cursor
    // must return to.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focusField");
        QTest::newRow("no code") << QString() << QStringLiteral("1") << QStringLiteral("物料代码未填写!") << QStringLiteral("InvNo");
        QTest::newRow("unknown code") << QStringLiteral("NOPE") << QStringLiteral("1") << QStringLiteral("物料代码填写错误!")
                                      << QStringLiteral("InvNo");
        QTest::newRow("no quantity") << QStringLiteral("P600") << QString() << QStringLiteral("数量未填写!") << QStringLiteral("QTY");
        QTest::newRow("text quantity") << QStringLiteral("P600") << QStringLiteral("abc") << QStringLiteral("数量必须是数字！")
                                       << QStringLiteral("QTY");
        // 1e12 parses as a number but is over the allowed size.
        QTest::newRow("huge quantity") << QStringLiteral("P600") << QStringLiteral("1e12") << QStringLiteral("数量数值太大！")
                                       << QStringLiteral("QTY");
    }
    void lineChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, qty);
        QFETCH(QString, message);
        QFETCH(QString, focusField);
        BillFixture f;
        f.click("btnInsert");
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        // An empty value is never typed, so that cell stays null.
        if (!code.isEmpty())
            f.type(0, QStringLiteral("InvNo"), code);
        if (!qty.isEmpty())
            f.type(0, QStringLiteral("QTY"), qty);
        // Enter in the last cell posts the line.
        f.type(0, QStringLiteral("DSPT"), QStringLiteral("x"));
        // The first refusal is the one of the faulty entry (at the cell or at the post).
        QTRY_VERIFY(!f.spy->messages.isEmpty());
        QCOMPARE(f.spy->messages.first().text, message);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")).toInt(), 0);
        // The line stays for correction, the cursor on the refused field.
        QCOMPARE(f.lines()->rowCount(), 1);
        // The refused field is found by mapping the current column back to its field name.
        QTRY_COMPARE(f.lines()->fieldName(f.grid()->currentIndex().column()), focusField);
        // Saving does not lose it silently either.
        f.click("btnOK");
        QVERIFY(!f.w->Browsing);
    }

    // Stored as 999, 1000 and 30; on the server they order as numbers. Prior with no bill shown
    // opens the highest, 1000, then 999, then 30. The fourth click hits a disabled button at the
    // lowest and does nothing.
    void priorAndNextOnServerCompareAsNumbers()
    {
        BillFixture f;
        for (const char *no : {"999", "1000", "30"})
            f.storeBill(f.db.server(), QString::fromLatin1(no), QDateTime::currentDateTime(), 10);
        f.click("btnPrior");
        QCOMPARE(f.shownNo(), QStringLiteral("1000"));
        f.click("btnPrior");
        QCOMPARE(f.shownNo(), QStringLiteral("999"));
        f.click("btnPrior");
        f.click("btnPrior");
        QCOMPARE(f.shownNo(), QStringLiteral("30"));
        QVERIFY(!f.child<QPushButton>("btnPrior")->isEnabled());
        QVERIFY(f.child<QPushButton>("btnNext")->isEnabled());
        // With no bill shown, next opens the lowest.
        f.w->OpenBill(QString());
        f.click("btnNext");
        QCOMPARE(f.shownNo(), QStringLiteral("30"));
        f.click("btnNext");
        QCOMPARE(f.shownNo(), QStringLiteral("999"));
    }

    void priorAndNextLocallyCompareAsText()
    {
        BillFixture f;
        // Set before any navigation, so the window works on the local file.
        f.dm.LocalMode = true;
        for (const char *no : {"9", "10"})
            f.storeBill(f.db.local(), QString::fromLatin1(no), QDateTime::currentDateTime(), 10);
        // As text, 9 sorts after 10, so Prior opens 9 first and Next from nothing opens 10.
        f.click("btnPrior");
        QCOMPARE(f.shownNo(), QStringLiteral("9"));
        QVERIFY(f.w->boundToLocal());
        f.click("btnPrior");
        QCOMPARE(f.shownNo(), QStringLiteral("10"));
        f.w->OpenBill(QString());
        f.click("btnNext");
        QCOMPARE(f.shownNo(), QStringLiteral("10"));
    }

    void gradeSetsListPriceExceptUnknownGrades()
    {
        BillFixture f;
        f.click("btnInsert");
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        // P800 starts at its first price, 20.3.
        f.type(0, QStringLiteral("InvNo"), QStringLiteral("P800"));
        QCOMPARE(f.lines()->value(0, QStringLiteral("PRICE")).toDouble(), 20.3);
        f.type(0, QStringLiteral("ProdClsNm"), QStringLiteral("合格品"));
        // Choosing 合格品 stores grade 30 and switches the price to P800's third price, 15.
        QCOMPARE(f.lines()->value(0, QStringLiteral("PRODCLS")).toInt(), 30);
        QCOMPARE(f.lines()->value(0, QStringLiteral("PRICE")).toDouble(), 15.0);
        f.type(0, QStringLiteral("PRICE"), QStringLiteral("16.5"));
        // Grade 40 has no price of its own, so the hand-typed 16.5 is kept.
        f.lines()->setValue(0, QStringLiteral("PRODCLS"), 40);
        QCOMPARE(f.lines()->value(0, QStringLiteral("PRICE")).toDouble(), 16.5);
    }

    void recentPricesOfTheCustomer()
    {
        BillFixture f;
        const QDateTime now = f.dm.ServerNow();
        // Every stored line is product 1 at price 10. The update below gives 801 and 803 a price
        // of 9.5.
        f.storeBill(f.db.server(), QStringLiteral("801"), now.addDays(-40), 10);
        f.storeBill(f.db.server(), QStringLiteral("802"), now.addDays(-5), 10);
        f.storeBill(f.db.server(), QStringLiteral("803"), now.addDays(-2), 10);
        f.storeBill(f.db.server(), QStringLiteral("804"), now.addDays(-1), 10);
        f.run(QStringLiteral("UPDATE BILLSELLC SET PRICE = 9.5 WHERE BILLNO IN ('801', '803')"));
        f.click("btnInsert");
        // Key 1 is the seeded customer, whose stored bills all carry CUSID 1.
        f.child<LookupCombo>("lcDep")->setKeyValue(1);
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        f.type(0, QStringLiteral("InvNo"), QStringLiteral("P600"));
        f.grid()->goTo(0, QStringLiteral("PRICE"));
        auto *lc = qobject_cast<LookupCombo *>(f.grid()->openEditor());
        QVERIFY(lc);
        QCOMPARE(lc->objectName(), QStringLiteral("lcPrice"));
        // 10 last paid a day ago, 9.5 two days ago; the 40-day-old sale is too old.
        QCOMPARE(lc->count(), 2);
        QCOMPARE(lc->model()->index(0, 0).data().toDouble(), 10.0);
        QCOMPARE(lc->model()->index(1, 0).data().toDouble(), 9.5);
    }

    void colourAndSizeChoicesComeFromLocalStock()
    {
        BillFixture f;
        // The stock rows go into the local file only. A1 appears twice, so the colour list holds
        // A1 and B7.
        for (const auto &[color, size] : {std::pair{"A1", "S2"}, {"A1", "S1"}, {"B7", "S1"}})
            Sql::run(f.db.local(), QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY) "
                                                  "VALUES (1, 1, :C, :S, 5)"),
                     {{QStringLiteral("C"), QString::fromLatin1(color)}, {QStringLiteral("S"), QString::fromLatin1(size)}});
        f.click("btnInsert");
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        f.type(0, QStringLiteral("InvNo"), QStringLiteral("P600"));
        f.grid()->goTo(0, QStringLiteral("COLORNO"));
        auto *colors = qobject_cast<LookupCombo *>(f.grid()->openEditor());
        // A fixed list, so type chooses the item with findText instead of typing it.
        QVERIFY(colors && !colors->isEditable());
        QCOMPARE(colors->count(), 2);
        QCOMPARE(colors->itemText(1), QStringLiteral("B7"));
        f.type(0, QStringLiteral("COLORNO"), QStringLiteral("B7"));
        f.type(0, QStringLiteral("SIZENO"), QStringLiteral("S2"));
        QCOMPARE(f.lines()->value(0, QStringLiteral("COLORNO")).toString(), QStringLiteral("B7"));
        QCOMPARE(f.lines()->value(0, QStringLiteral("SIZENO")).toString(), QStringLiteral("S2"));
    }

    void totalsRoundOnlyTheBill_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("total");
        // 10.4 + 20.3 = 30.7 rounds to 31; 0.5 rounds up to 1, while 0.49 rounds down to 0.
        QTest::newRow("10.4 + 20.3") << QList<double>{10.4, 20.3} << 31.0;
        QTest::newRow("0.5") << QList<double>{0.5} << 1.0;
        QTest::newRow("0.49") << QList<double>{0.49} << 0.0;
    }
    void totalsRoundOnlyTheBill()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(double, total);
        double sum = 0;
        for (double a : amounts)
            sum += a;
        // A static call, so no window or database is needed.
        QCOMPARE(TfrmPrtBillCus::roundTotal(sum), total);
    }

    void footerFollowsItsColumn()
    {
        BillFixture f;
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 10, 2);
        f.w->OpenBill(QStringLiteral("700"));
        BillGrid *g = f.grid();
        const int amt = g->columnOf(QStringLiteral("Amt"));
        const int before = g->footerCellRect(amt).left();
        // Widening the name column by 50 pixels should move the amount footer by exactly the same
        // amount.
        g->setColumnWidth(g->columnOf(QStringLiteral("InvName")), g->columnWidth(g->columnOf(QStringLiteral("InvName"))) + 50);
        QCOMPARE(g->footerCellRect(amt).left(), before + 50);
        // The footer's left edge must equal the column's viewport position mapped into grid
        // coordinates, so it stays aligned after scrolling or resizing.
        QCOMPARE(g->footerCellRect(amt).left(), g->viewport()->mapTo(g, QPoint(g->columnViewportPosition(amt), 0)).x());
    }

    void enterWalksTheHeaderIntoTheGrid()
    {
        BillFixture f;
        f.click("btnInsert");
        QWidget *chain[] = {f.child<QWidget>("edBillNo"), f.child<QWidget>("dtpBillDate"), f.child<QWidget>("lcDep"),
                            f.child<QWidget>("lcSeller"), f.grid()};
        // Four Enter presses for five widgets; each must move the focus to the next one, ending in
        // the grid.
        for (int i = 0; i + 1 < 5; ++i) {
            chain[i]->setFocus();
            QTest::keyClick(chain[i], Qt::Key_Return);
            QVERIFY2(chain[i + 1]->hasFocus(), qPrintable(chain[i + 1]->objectName()));
        }
    }

    void locateF3AndPrint()
    {
        BillFixture f;
        f.storeBill(f.db.server(), QStringLiteral("700"), QDateTime::currentDateTime(), 10, 1);
        f.run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES ('700', 2, 2, 20, 3, 18)"));
        f.w->OpenBill(QStringLiteral("700"));
        // The picker stub answers P800, so F2 lands on row 1, the line with product 2.
        TfrmPrtBillInp::setProductPicker([](QWidget *) { return QStringLiteral("P800"); });
        QTest::keyClick(f.grid(), Qt::Key_F2);
        QCOMPARE(f.grid()->currentIndex().row(), 1);
        int opened = 0;
        // F3 hands the current line's product id to the opener, here 2.
        TfrmPrtBillCus::setStockQueryOpener([&opened](int prodId) { opened = prodId; });
        QTest::keyClick(f.grid(), Qt::Key_F3);
        QCOMPARE(opened, 2);
        // The hooks are static, so they are reset so that later slots get the defaults.
        TfrmPrtBillInp::setProductPicker({});
        TfrmPrtBillCus::setStockQueryOpener({});

        // The print shows the lines in the viewer under the bill's own title lines.
        f.dm.Company.ReportName = QStringLiteral("佛山瓷业");
        QString title, sub, bottom;
        int rows = -1;
        // A zero-delay timer fires inside the modal viewer's event loop that the print click
        // opens. It reads the viewer and rejects it, so the click returns.
        QTimer::singleShot(0, [&] {
            auto *book = qobject_cast<TfrmF1Book *>(QApplication::activeModalWidget());
            QVERIFY(book);
            title = book->SheetTitle;
            sub = book->SubTitle;
            bottom = book->BottomLine;
            rows = book->Rows->rowCount();
            book->reject();
        });
        f.click("btnPrint");
        QCOMPARE(title, QStringLiteral("佛山瓷业--测试单"));
        QVERIFY2(sub.startsWith(QStringLiteral("单据号：700　　单据日期：")), qPrintable(sub));
        QVERIFY(sub.endsWith(QStringLiteral("　　客户：佛山陶瓷店")));
        QCOMPARE(bottom, QStringLiteral("开单员：张三"));
        // One row per bill line: the stored line and the inserted P800 line.
        QCOMPARE(rows, 2);
    }

    void databaseErrorWhilePostingKeepsTheLine()
    {
        BillFixture f;
        f.click("btnInsert");
        const QString no = f.shownNo();
        f.addLine(QStringLiteral("P600"), QStringLiteral("1"));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        f.type(1, QStringLiteral("InvNo"), QStringLiteral("P800"));
        f.type(1, QStringLiteral("QTY"), QStringLiteral("2"));
        // Another session takes the line table away under the window.
        Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLSELLC RENAME TO BILLSELLC_GONE"));
        f.spy->clear();
        // Moving up off the unposted second line posts it, which fails against the missing table.
        QTest::keyClick(f.grid(), Qt::Key_Up);
        QTRY_VERIFY(!f.spy->messages.isEmpty());
        QCOMPARE(f.spy->messages.first().kind, int(mbError));
        QVERIFY2(f.spy->messages.first().text.contains(QStringLiteral("billsellc"), Qt::CaseInsensitive),
                 qPrintable(f.spy->messages.first().text));
        QCOMPARE(f.lines()->rowCount(), 2);
        // The failed line is kept as typed, still being edited, so nothing is lost.
        QVERIFY(f.lines()->isEditingLine());
        Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLSELLC_GONE RENAME TO BILLSELLC"));
        // Once the table is restored, the same line posts, and the bill has both lines.
        QVERIFY(f.grid()->postLine());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt(), 2);
    }

    void screenshotInEditState()
    {
        BillFixture f;
        f.click("btnInsert");
        f.child<LookupCombo>("lcDep")->setKeyValue(1);
        f.addLine(QStringLiteral("P600"), QStringLiteral("12"));
        f.addLine(QStringLiteral("P800"), QStringLiteral("3.5"));
        // Totals are computed before the capture, so the footer shows them.
        f.w->btnSumClick();
        SaveScreenshot(f.w.get(), QStringLiteral("billinp-edit"));
    }
};

// Creates the application and runs every slot in order.
QTEST_MAIN(TestBillInp)
#include "tst_billinp.moc"
