// The press readings dialog as the press operator uses it: a new reading, the refusals
// at "保存", the strokes shown while typing, the day's list and the close question.
#include "DataModule.h"
#include "Fixture.h"
#include "LookupCombo.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "frmBillPrsCnt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemDelegate>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <memory>

// Qt Test runs each private slot as one test; closeQuestion runs once for each row that
// closeQuestion_data adds.
class TestPressCountWindow : public QObject
{
    Q_OBJECT
private slots:
    void readingEntered();
    void closeQuestion_data();
    void closeQuestion();
};

namespace {

// Adds product kind 2 and two presses of the same work group: Y1 belongs to kind 2 and Y2 to kind
// 1. This lets readingEntered see the kind follow the chosen press.
struct Presses : Fixture {
    Presses() : Fixture(DataSet::Company, QStringLiteral("E"))
    {
        run("INSERT INTO PRODKIND (ID, NUMCODE, NAME) VALUES (2, '02', '仿古砖')");
        run("INSERT INTO PRSNO (PRSNO, WORKSHOP, PRODKINDID) VALUES ('Y1', '1车间', 2), ('Y2', '1车间', 1)");
        // Runs after the inserts so the data module's base data includes the new kind and presses.
        // The product-kind check after picking Y1 depends on this.
        dm.RefreshBaseData();
    }
};

// Replaces the whole text, because selectAll runs before the keystrokes, then presses Return.
// Processing events afterwards lets whatever reacts to the edit finish before the caller checks,
// such as a refusal or the recomputed shift count.
void typeField(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

void TestPressCountWindow::readingEntered()
{
    Presses f;
    auto w = shown(std::make_unique<TfrmBillPrsCnt>(), 1000, 620);
    // The entry panel stays disabled until Insert starts a reading.
    QVERIFY(!w->pnlEntry->isEnabled());
    click(w.get(), "btnInsert");
    QVERIFY(w->pnlEntry->isEnabled());
    pick(w->lcPrsNo, QStringLiteral("Y1"));
    QCOMPARE(w->lcProdKind->keyValue().toInt(), 2); // the press's product kind
    // A start count of 5000 with an end count of 4800 is refused, because the end must be above
    // the start.
    typeField(w->edLastCnt, "5000");
    typeField(w->edEndCnt, "4800");
    QCOMPARE(f.spy->lastText(), QStringLiteral("下班压机次数不能<=接班压机次数!"));
    // With an end of 5300, the strokes shown are 5300 - 5000 = 300.
    typeField(w->edEndCnt, "5300");
    QCOMPARE(w->edShiftCnt->text(), QStringLiteral("300"));
    // Lowering the start to 4800 recomputes the strokes as 5300 - 4800 = 500, so the count follows
    // edits to either field.
    typeField(w->edLastCnt, "4800");
    QCOMPARE(w->edShiftCnt->text(), QStringLiteral("500"));
    typeField(w->edLastBrick, "10");
    typeField(w->edEndBrick, "12");
    // Saving without a shift is refused, and the table stays empty.
    click(w.get(), "btnSave");
    QCOMPARE(f.spy->lastText(), QStringLiteral("记录班次未录入！"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 0);
    pick(w->lcShift, QStringLiteral("1车间2班"));
    click(w.get(), "btnSave");
    // The stored shift count is the 500 shown, and the recording staff is the logged-in operator.
    QCOMPARE(f.scalar("SELECT SHIFTCNT FROM BILLPRSCNT").toInt(), 500);
    QCOMPARE(f.scalar("SELECT CNTSTF FROM BILLPRSCNT").toInt(), f.dm.Operator.StfID);
    QCOMPARE(w->list()->rowCount(), 1);
    const int day = w->list()->record().indexOf("CNTDATE");
    // The day is read through the column's delegate. The comparison is therefore on the text the
    // grid shows, in yyyy-MM-dd form, against the server clock's date.
    QCOMPARE(static_cast<QStyledItemDelegate *>(w->dbgPrsCnt->itemDelegateForColumn(day))->displayText(w->list()->index(0, day).data(), QLocale()),
             f.dm.context().ServerNow().date().toString("yyyy-MM-dd"));
    // Saving leaves a fresh reading to fill.
    QCOMPARE(w->mode(), TfrmBillPrsCnt::Mode::Insert);
    QVERIFY(w->edLastCnt->text().isEmpty());
    SaveScreenshot(w.get(), QStringLiteral("press-counts-%1").arg(TestDatabase::engineName()));

    // A second reading of the day, work group and press is refused.
    pick(w->lcPrsNo, QStringLiteral("Y1"));
    pick(w->lcShift, QStringLiteral("1车间2班"));
    // The fields are set without typing: an end of 9000 and 100 for the rest. This keeps every
    // count valid, so only the duplicate rule can refuse the save.
    for (QLineEdit *e : {w->edLastCnt, w->edEndCnt, w->edLastBrick, w->edEndBrick})
        e->setText(e == w->edEndCnt ? "9000" : "100");
    click(w.get(), "btnSave");
    QCOMPARE(f.spy->lastText(), QStringLiteral("该日期、班次和压机已有读数记录！"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 1);
}

void TestPressCountWindow::closeQuestion_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("closed");
    // The answers go into the data table as ints and are handed to the spy below.
    QTest::newRow("cancel keeps the dialog") << int(mrCancel) << false;
    QTest::newRow("ok discards the reading") << int(mrOk) << true;
}

void TestPressCountWindow::closeQuestion()
{
    QFETCH(int, reply);
    QFETCH(bool, closed);
    Presses f;
    auto w = shown(std::make_unique<TfrmBillPrsCnt>(), 1000, 620);
    click(w.get(), "btnInsert");
    typeField(w->edLastCnt, "100");
    // The spy holds this answer for the next question, so it has to be set before Close is
    // clicked.
    f.spy->answer(reply);
    click(w.get(), "btnClose");
    QCOMPARE(f.spy->lastText(), QStringLiteral("取消当前的输入吗？"));
    QCOMPARE(w->isVisible(), !closed);
    // Neither answer saves the half-typed reading.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM BILLPRSCNT").toInt(), 0);
}

QTEST_MAIN(TestPressCountWindow)
#include "tst_presscountwindow.moc"
