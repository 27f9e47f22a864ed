// The pay sheet dialog as the clerk uses it: generating the month's workers, typing
// values that are saved with their amounts, the deposit rate, deleting, and the print.
#include "Fixture.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "Sheet.h"
#include "WindowDriver.h"
#include "frmBillSalary.h"
#include "prnBillSalary.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

class TestSalaryWindow : public QObject
{
    Q_OBJECT
private slots:
    void sheetOfAMonth();
};

namespace {

struct Workers : Fixture {
    Workers() : Fixture(DataSet::Company, QStringLiteral("E"))
    {
        run("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (3, '03', '压制车间')");
        run("INSERT INTO WORKKIND (ID, NUMCODE, NAME, WORKPNT) VALUES (1, '01', '压机工', 1.2)");
        run("INSERT INTO STAFF (ID, NUMCODE, NAME, DEPID, WORKKINDID, ISACTIVE) VALUES "
            "(11, '011', '甲', 3, 1, 1), (12, '012', '乙', 3, 1, 1)");
    }
};

// Types a value into a cell as an edit of the grid does.
void typeSalary(TfrmBillSalary *w, int row, const QString &field, const QString &text)
{
    w->sheet()->item(row, int(TfrmBillSalary::sheetFields().indexOf(field)) + 1)->setText(text);
    QCoreApplication::processEvents();
}

QString cell(TfrmBillSalary *w, int row, const QString &field)
{
    return w->sheet()->item(row, int(TfrmBillSalary::sheetFields().indexOf(field)) + 1)->text();
}

} // namespace

void TestSalaryWindow::sheetOfAMonth()
{
    Workers f;
    auto w = shown(std::make_unique<TfrmBillSalary>(), 1366, 700);
    // The department list opens on its first row: 压制车间 comes after the set's own.
    for (int r = 0; r < w->dbgDept->model()->rowCount(); ++r)
        if (w->dbgDept->model()->index(r, 2).data().toString().trimmed() == QStringLiteral("压制车间"))
            w->dbgDept->selectRow(r);
    QCOMPARE(w->depId(), 3);
    QCOMPARE(w->month().day(), 1);
    click(w.get(), "btnGenerate");
    QCOMPARE(w->sheet()->rowCount(), 2);
    QCOMPARE(w->lbStfCnt->text(), QStringLiteral("本月发工资人数：2"));
    click(w.get(), "btnGenerate");
    QCOMPARE(w->sheet()->rowCount(), 2);
    QCOMPARE(f.spy->lastText(), QStringLiteral("没有需要加入本月工资表的员工。"));

    typeSalary(w.get(), 0, "JOBQTY200", "5");
    typeSalary(w.get(), 0, "JOBPRICE200", "0.5");
    QCOMPARE(cell(w.get(), 0, "JOBAMT200"), QStringLiteral("2"));
    typeSalary(w.get(), 0, "BSCDAYS", "20");
    typeSalary(w.get(), 0, "BSCPRICE", "5"); // 20 x 1.2 x 5 = 120; deposit 10% of 122
    QCOMPARE(cell(w.get(), 0, "DDDEPOSIT"), QStringLiteral("12"));
    QCOMPARE(cell(w.get(), 0, "SALARYAMT"), QStringLiteral("110"));
    typeSalary(w.get(), 0, "DDMEAL", "abc");
    QCOMPARE(f.spy->lastText(), QStringLiteral("伙食必须是数字！"));
    QVERIFY(cell(w.get(), 0, "DDMEAL").isEmpty());
    // A rate changed to 0 counts for the rows saved after it.
    w->speDpsPct->setValue(0);
    typeSalary(w.get(), 1, "BSCDAYS", "10");
    // The prices typed in the first row carried into the second's empty cells.
    QCOMPARE(cell(w.get(), 1, "JOBPRICE200"), QStringLiteral("0.5"));
    QCOMPARE(cell(w.get(), 1, "BSCPRICE"), QStringLiteral("5"));
    QCOMPARE(cell(w.get(), 1, "BSCAMT"), QStringLiteral("60"));
    QCOMPARE(cell(w.get(), 1, "DDDEPOSIT"), QStringLiteral("0"));
    QCOMPARE(cell(w.get(), 0, "DDDEPOSIT"), QStringLiteral("12"));
    SaveScreenshot(w.get(), QStringLiteral("salary-%1").arg(TestDatabase::engineName()));

    // The print, on the points tab.
    w->pcSalary->setCurrentIndex(1);
    TprnBillSalary *book = nullptr;
    QString title;
    QTimer::singleShot(600, [&] {
        book = w->findChild<TprnBillSalary *>();
        if (!book)
            return;
        title = book->sheet()->text(1, 2) + u'|' + book->sheet()->text(2, 2);
        SaveScreenshot(book, QStringLiteral("salary-print-%1").arg(TestDatabase::engineName()));
        book->close();
    });
    click(w.get(), "btnPrint");
    QVERIFY(book);
    QVERIFY2(title.contains(QStringLiteral("工人工资结算凭证--计分工资项目|科室班组:压制车间    工资月份:")), qPrintable(title));

    // Ctrl-Del asks; Cancel keeps the row.
    QTableView *g = w->grids.at(2);
    g->setFocus();
    g->setCurrentIndex(w->sheet()->index(0, 1));
    f.spy->answer(mrCancel);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.spy->lastText(), QStringLiteral("删除当前记录吗？"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLSALARY").toInt(), 2);
    f.spy->answer(mrOk);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLSALARY").toInt(), 1);
    f.spy->answer(mrOk);
    click(w.get(), "btnDeleteAll");
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLSALARY").toInt(), 0);
    QCOMPARE(w->lbStfCnt->text(), QStringLiteral("本月发工资人数：0"));
}

QTEST_MAIN(TestSalaryWindow)
#include "tst_salarywindow.moc"
