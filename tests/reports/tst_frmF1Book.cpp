/*
 * Exercises the print-preview viewer TfrmF1Book and its salary variant TprnBillSalary against
 * in-memory Rows: the delayed fill after showing, modal use, the question before a very long fill,
 * per-title settings in F1Book.ini, saving to files, sorting and printing to PDF. Each test points
 * the data folder at its own temporary directory and installs a MsgBoxSpy, which records every
 * message box and gives the canned answer set beforehand, so nothing blocks on a dialog. Viewers
 * are created through viewer() and remembered in m_open. Cleanup closes whichever of them are
 * still alive, and they free themselves.
 */
#include "Connections.h"
#include "MsgBoxSpy.h"
#include "PdfText.h"
#include "SampleRows.h"
#include "SheetPainter.h"
#include "SheetView.h"
#include "frmF1Book.h"
#include "prnBillSalary.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// A result set far too large to fill: only its size is ever asked.
class HugeRows : public Rows
{
public:
    // One numeric column is all the fill estimate needs besides the row count.
    HugeRows() { m_fields.append(RowField{"N", "数量", 10, Qt::AlignRight, {}, true, 0, true}); }
    // The row count alone drives the estimate, which the test expects to come out as the 31-second
    // question.
    int rowCount() const override { return 31'000'000; }
    // Every cell reads 1.0, but no cell is read, because the fill is declined before any row is
    // written.
    QVariant value(int, int) const override { return 1.0; }
};

class TestFrmF1Book : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts with no F1Book.ini in the data folder and a fresh spy, so settings saved
    // by one test never reach the next.
    void init();
    void cleanup();
    void fillsHalfASecondAfterShowing();
    void modalFillsAndFreesItself();
    void asksBeforeAVeryLongFill();
    void settingsRoundTripPerTitle();
    void damagedSettingsAreIgnored();
    void saveReportsOutcomeAndKeepsViewerOpen();
    void sortsWholeTableAfterAsking();
    void printsPdf();
    void salaryVariant();

private:
    TfrmF1Book *viewer(const QString &title, const Rows *rows);
    // Serves both as the data folder for F1Book.ini and as the target of saved files. It is
    // removed along with the test object.
    QTemporaryDir m_dir;
    std::shared_ptr<MsgBoxSpy> m_spy;
    // These are guarded pointers, because a closed viewer deletes itself and the list must not
    // touch it after that.
    QList<QPointer<QWidget>> m_open;
};

void TestFrmF1Book::init()
{
    DataFolder::setPath(m_dir.path());
    QFile::remove(m_dir.filePath("F1Book.ini"));
    m_spy = MsgBoxSpy::install();
}

void TestFrmF1Book::cleanup()
{
    // Closing is enough to free each viewer, since every viewer carries WA_DeleteOnClose, as the
    // first test asserts.
    for (const auto &w : m_open)
        if (w)
            w->close();
    m_open.clear();
    m_spy.reset();
}

TfrmF1Book *TestFrmF1Book::viewer(const QString &title, const Rows *rows)
{
    // The viewer has no parent; it is freed only through its own close.
    auto *v = new TfrmF1Book;
    v->SheetTitle = title;
    v->SubTitle = "条件：全部";
    v->Rows = rows;
    m_open.append(v);
    return v;
}

void TestFrmF1Book::fillsHalfASecondAfterShowing()
{
    const RowList rows = SampleRows::goods(200);
    TfrmF1Book *v = viewer("二百行", &rows);
    QCOMPARE(v->windowTitle(), QString("打印预览"));
    QVERIFY(v->testAttribute(Qt::WA_DeleteOnClose));
    QElapsedTimer clock;
    clock.start();
    // ShowAndFill returns at once; the fill runs later from the event loop, about half a second
    // after showing, hence the lower bound of 450 ms.
    v->ShowAndFill();
    QVERIFY(!v->isModal());
    QVERIFY(!v->isFilled());
    QTRY_VERIFY_WITH_TIMEOUT(v->isFilled(), 3000);
    QVERIFY(clock.elapsed() >= 450);
    QCOMPARE(v->sheet()->text(v->fillResult().totalsRow, 1), QString("合计： 200项"));
    auto *message = v->findChild<QLabel *>("lbMessage");
    QVERIFY(message->isVisible());
    // The message reports the fill time, which here is under one second.
    QCOMPARE(message->text(), QString("打印用时:0分0秒"));
    QVERIFY(!v->findChild<QWidget *>("pbProgress")->isVisible());
    QVERIFY(m_spy->messages.isEmpty());

    v->resize(1000, 700);
    // When KB_SCREENSHOTS names a folder, two grabs are saved there: one at 100 % and one at 150 %
    // scrolled near the end.
    const QString shots = qEnvironmentVariable("KB_SCREENSHOTS");
    const QPixmap shot = v->grab();
    QVERIFY(!shot.isNull());
    if (!shots.isEmpty()) {
        shot.save(shots + "/viewer_200_rows.png");
        v->findChild<QSpinBox *>("speScale")->setValue(150);
        v->view()->verticalScrollBar()->setValue(v->view()->verticalScrollBar()->maximum() - 150);
        v->grab().save(shots + "/viewer_200_rows_150_end.png");
    }

    QPointer<TfrmF1Book> alive(v);
    v->findChild<QPushButton *>("btnClose")->click();
    // Deletion on close is deferred, so the pointer only clears once events are processed; QTRY
    // keeps polling until it does.
    QTRY_VERIFY(alive.isNull()); // frees itself
}

void TestFrmF1Book::modalFillsAndFreesItself()
{
    const RowList rows = SampleRows::goods(2);
    TfrmF1Book *v = viewer("模态", &rows);
    v->BottomLine = "打印人：王五";
    QPointer<TfrmF1Book> alive(v);
    QString total;
    int bottomFont = 0;
    // exec() blocks, so this timer reads the filled sheet from inside the dialog's loop. The
    // values are copied into locals because the viewer is gone once exec returns.
    QTimer::singleShot(900, v, [&] {
        const Sheet *s = v->sheet();
        total = s->text(v->fillResult().totalsRow, 1);
        bottomFont = s->style(s->cellStyle(v->fillResult().bottomRow, 1)).fontSize;
        v->close();
    });
    v->exec();
    QCOMPARE(total, QString("合计： 2项"));
    QCOMPARE(bottomFont, 14); // the modal way shows the bottom line 2 points larger
    QTRY_VERIFY(alive.isNull());
}

void TestFrmF1Book::asksBeforeAVeryLongFill()
{
    const HugeRows rows;
    TfrmF1Book *v = viewer("大表", &rows);
    // Cancel makes FillSheet return false. The sheet then holds only the interruption notice in
    // row 5, column 2, while row 4 stays empty.
    m_spy->answer(mrCancel);
    QVERIFY(!v->FillSheet());
    QCOMPARE(m_spy->messages.size(), 1);
    QCOMPARE(m_spy->messages[0].kind, int(mbOkCancel));
    QCOMPARE(m_spy->messages[0].text, QString("打印表格最少需时约31秒，继续吗？"));
    QCOMPARE(v->sheet()->text(5, 2), QString("用户已经中断打印，请关闭退出。"));
    QCOMPARE(v->sheet()->text(4, 2), QString()); // nothing else was written

    // 20 000 rows of 15 columns fill in well under a second: no question.
    QCOMPARE(SheetFill::estimateSeconds(20000, 15), 0);
}

void TestFrmF1Book::settingsRoundTripPerTitle()
{
    const RowList rows = SampleRows::goods(3);
    // A title made of a slash, brackets and a backslash must still act as its own key in the
    // settings file.
    const QString title = "库存/日报 [A]\\B";
    TfrmF1Book *a = viewer(title, &rows);
    QVERIFY(a->FillSheet());
    a->sheet()->setColumnWidth(3, 4321);
    // Width 0 hides the column, and that state is saved and restored like any other width.
    a->sheet()->setColumnWidth(4, 0);
    a->findChild<QSpinBox *>("speScale")->setValue(150);
    QCOMPARE(a->sheet()->pageSetup().scale, 150);
    m_spy->answer(mrOk);
    // Saving asks first (OK here) and then confirms, which makes two messages.
    a->btnSaveSetClick();
    QCOMPARE(m_spy->messages.size(), 2);
    QCOMPARE(m_spy->messages[0].text, QString("系统将保存本表格的打印比例、要显示的列和列宽、\n"
                                              "排序顺序等属性，供下次打印时调用。\n继续吗？"));
    QCOMPARE(m_spy->messages[1].kind, int(mbInformation));
    QCOMPARE(m_spy->messages[1].text, QString("设置保存完毕。"));

    TfrmF1Book *b = viewer(title, &rows);
    QVERIFY(b->FillSheet());
    QCOMPARE(b->sheet()->columnWidth(3), 4321);
    QCOMPARE(b->sheet()->columnWidth(4), 0);
    QCOMPARE(b->sheet()->viewScale, 150);
    QCOMPARE(b->sheet()->pageSetup().scale, 150);

    TfrmF1Book *other = viewer("库存", &rows);
    QVERIFY(other->FillSheet());
    // A different title finds no saved entry, so it keeps its default width and the default 100 %
    // scale.
    QCOMPARE(other->sheet()->columnWidth(3), 6 * 16 * 21);
    QCOMPARE(other->sheet()->viewScale, 100);

    // Cancel writes nothing.
    m_spy->clear();
    m_spy->answer(mrCancel);
    // The file still holds the earlier save; after Cancel it must not contain the new scale of 60.
    other->findChild<QSpinBox *>("speScale")->setValue(60);
    other->btnSaveSetClick();
    QCOMPARE(m_spy->messages.size(), 1);
    QFile ini(m_dir.filePath("F1Book.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("=60"));
    ini.close();

    // A settings file that cannot be written is reported, not announced as saved.
    QVERIFY(QFile::remove(ini.fileName()));
    // A directory takes the file's place, so the next save cannot write the file.
    QVERIFY(QDir().mkpath(ini.fileName()));
    m_spy->clear();
    m_spy->answer(mrOk);
    other->btnSaveSetClick();
    QCOMPARE(m_spy->messages.last().kind, int(mbError));
    QVERIFY(m_spy->messages.last().text.contains("F1Book.ini"));
    // The directory is removed so the temporary folder can be cleaned up.
    QVERIFY(QDir().rmdir(ini.fileName()));
}

void TestFrmF1Book::damagedSettingsAreIgnored()
{
    QFile ini(m_dir.filePath("F1Book.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Only the first 40 bytes of this literal are written. They contain a NUL, broken section
    // headers, a non-numeric width and a negative scale.
    ini.write("[\xff\xfe\x00garbage\n=\n[x\nWidthOfCol2=abc\nPrintScale=-5\n\x01\x02", 40);
    ini.close();
    const RowList rows = SampleRows::goods(2);
    TfrmF1Book *v = viewer("x", &rows);
    QVERIFY(v->FillSheet());
    // All of that is ignored without any message: the default width and a scale of 100 apply.
    QCOMPARE(v->sheet()->columnWidth(2), 8 * 16 * 21);
    QCOMPARE(v->sheet()->viewScale, 100);
    QVERIFY(m_spy->messages.isEmpty());
}

void TestFrmF1Book::saveReportsOutcomeAndKeepsViewerOpen()
{
    // The save dialog opens in the documents folder, then where the last file went.
    QStandardPaths::setTestModeEnabled(true);
    // Test mode points the standard locations away from the user's own folders. Removing the
    // remembered folder brings back the first-use default.
    QSettings().remove("F1Book/LastSaveFolder");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(TfrmF1Book::saveFolder(), documents.isEmpty() ? QDir::homePath() : documents);
    const RowList rows = SampleRows::goods(3);
    TfrmF1Book *v = viewer("月报:12/2026", &rows);
    v->show();
    QVERIFY(v->FillSheet());
    // The colon and the slash, which cannot appear in a file name, become underscores, and .xlsx
    // is added.
    QCOMPARE(v->proposedFileName(), QString("月报_12_2026.xlsx"));

    const QString folder = m_dir.filePath("blocked.xlsx");
    // A non-empty directory named like the target file cannot be replaced, so the save fails with
    // an error that names the file, and the viewer stays open.
    QVERIFY(QDir().mkpath(folder + "/x"));
    QVERIFY(!v->saveToFile(folder));
    QCOMPARE(m_spy->messages.size(), 1);
    QCOMPARE(m_spy->messages[0].kind, int(mbError));
    QVERIFY(m_spy->messages[0].text.contains("blocked.xlsx"));
    QVERIFY(v->isVisible());

    m_spy->clear();
    // The format follows the extension, and every successful save is announced.
    for (const QString name : {"ok.xlsx", "ok.pdf"}) {
        QVERIFY(v->saveToFile(m_dir.filePath(name)));
        QCOMPARE(m_spy->lastText(), QString("文件已成功保存。"));
        QVERIFY(QFileInfo(m_dir.filePath(name)).size() > 0);
    }
    // After a successful save, the folder of the last file becomes the next starting folder.
    QCOMPARE(TfrmF1Book::saveFolder(), QFileInfo(m_dir.filePath("ok.pdf")).absolutePath());
}

void TestFrmF1Book::sortsWholeTableAfterAsking()
{
    RowList rows;
    rows.addField("NAME", "名称", 6);
    rows.addField("QTY", "数量", 6, true, TagSum);
    for (int q : {2, 9, 5})
        rows.addRow({QStringLiteral("品%1").arg(q), q});
    TfrmF1Book *v = viewer("排序", &rows);
    v->show();
    QVERIFY(v->FillSheet());
    // Only A1 is selected, which counts as no range, so sorting first asks about the whole table.
    QCOMPARE(v->sheet()->selectionText(), QString("A1"));
    // The sort dialog: by quantity, descending.
    QTimer::singleShot(0, this, [] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        auto *key = dlg->findChild<QComboBox *>("cbKey1");
        key->setCurrentIndex(key->findData(3));
        dlg->findChild<QComboBox *>("cbOrder1")->setCurrentIndex(1);
        dlg->accept();
    });
    m_spy->answer(mrOk);
    v->btnSortClick();
    QCOMPARE(m_spy->messages[0].text, QString("你没有选择要排序的范围，要对整张表排序吗？"));
    const Sheet *s = v->sheet();
    QCOMPARE(s->text(5, 2) + s->text(6, 2) + s->text(7, 2), QString("品9品5品2"));
    // The totals row is 2 + 9 + 5 = 16 and stays fixed below the sorted rows.
    QCOMPARE(s->number(8, 3), 16.0);           // the totals stay below
    QCOMPARE(s->text(4, 3), QString("数量"));  // and the headings above

    // A range picked with the mouse is sorted without asking: press on B5, shift-press on C6.
    auto centre = [&](int row, int col) {
        // This converts a cell to viewport pixels: the widths and heights in points of the columns
        // and rows before the cell, plus half of the cell itself, times the zoom and dpi/72.
        const double z = s->viewScale / 100.0 * v->view()->logicalDpiX() / 72.0;
        double x = 0, y = 0;
        for (int c = 1; c < col; ++c) x += SheetPainter::columnWidthPt(s->columnWidth(c));
        for (int r = 1; r < row; ++r) y += SheetPainter::rowHeightPt(s->rowHeight(r));
        return QPoint(int((x + SheetPainter::columnWidthPt(s->columnWidth(col)) / 2) * z),
                      int((y + SheetPainter::rowHeightPt(s->rowHeight(row)) / 2) * z));
    };
    QTest::mousePress(v->view()->viewport(), Qt::LeftButton, {}, centre(5, 2));
    QTest::mousePress(v->view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(6, 3));
    QCOMPARE(s->selectionText(), QString("B5:C6"));
    QTimer::singleShot(0, this, [] { // by name, ascending
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->accept();
    });
    m_spy->clear();
    v->btnSortClick();
    QVERIFY(m_spy->messages.isEmpty());
    // Only rows 5–6 are sorted (品9, 品5 become 品5, 品9), and row 7 keeps 品2.
    QCOMPARE(s->text(5, 2) + s->text(6, 2) + s->text(7, 2), QString("品5品9品2"));

    // Declining leaves the order alone.
    m_spy->clear();
    m_spy->answer(mrCancel);
    // Going back to A1 brings the whole-table question back, and Cancel leaves the order alone.
    v->sheet()->selectCell(1, 1);
    v->btnSortClick();
    QCOMPARE(s->text(5, 2), QString("品5"));
}

void TestFrmF1Book::printsPdf()
{
    const RowList rows = SampleRows::goods(200);
    TfrmF1Book *v = viewer("打印测试", &rows);
    v->BottomLine = "打印人：李四";
    QVERIFY(v->FillSheet());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath("viewer.pdf");
    printer.setOutputFileName(path);
    const int pages = v->printTo(&printer);
    // 200 rows need more than one page. Only the last page is read back, where the totals, the
    // bottom line and the page-N-of-N footer must appear.
    QVERIFY(pages > 1);
    QCOMPARE(PdfText::pages(path), pages);
    const QString text = PdfText::text(path, pages, pages);
    QVERIFY(text.contains("合计： 200项"));
    QVERIFY(text.contains("打印人：李四"));
    QVERIFY(text.contains(QStringLiteral("第%1页/共%1页").arg(pages)));
}

void TestFrmF1Book::salaryVariant()
{
    // The salary window's columns: amounts (names with AMT, the deductions) are summed.
    const QStringList names{"SNO", "StfNm", "WorkKindNm", "JOBQTY200", "JOBPRICE200", "JOBAMT200", "JOBQTY300",
                            "JOBPRICE300", "JOBAMT300", "JOBAMT", "BSCDAYS", "BSCWRKPNT", "BSCPRICE", "BSCAMT",
                            "OTDAYS", "OTWRKPNT", "OTPRICE", "OTAMT", "INOVER", "INRETURN", "INOTHER1", "INOTHER2",
                            "INOTHER3", "INTTLAMT", "DDMEAL", "DDELECT", "DDCERT", "DDENSU", "DDDEPOSIT", "DDAMERCE",
                            "DDOTHER1", "DDOTHER2", "DDOTHER3", "DDTTLAMT", "SALARYAMT", "Sign"};
    RowList rows;
    for (const QString &n : names) {
        const bool text = n == "StfNm" || n == "WorkKindNm" || n == "Sign";
        // Quantities, prices, days and points are left unsummed; for example, JOBQTY200 has no sum
        // formula below.
        const bool summed = n.contains("AMT") || n.startsWith("IN") || (n.startsWith("DD"));
        rows.addField(n, n, 6, !text, summed ? TagSum : 0);
    }
    // The two data rows hold 10 and 20 in every numeric column, so each sum comes to 30.
    for (int i = 0; i < 2; ++i) {
        QVariantList v;
        for (const QString &n : names)
            v.append(n == "StfNm" ? QVariant("工人") : n == "Sign" ? QVariant("") : QVariant(10.0 * (i + 1)));
        rows.addRow(v);
    }
    auto *v = new TprnBillSalary;
    m_open.append(v);
    v->Rows = &rows;
    QCOMPARE(v->windowTitle(), QString("工资单打印预览"));
    v->show(); // headings drawn on show; the caller then writes its title lines
    v->sheet()->setText(1, 2, "公司工人工资结算凭证--全部项目");
    v->sheet()->setText(2, 2, "科室班组:一车间    工资月份:2026-12");
    v->SheetTitle = v->sheet()->text(1, 2);
    QVERIFY(v->FillSheet());
    const Sheet *s = v->sheet();
    QCOMPARE(s->kind(3, 1), Cell::Kind::Empty); // no sub-title cells
    QCOMPARE(s->text(3, 5), QString("收入项目"));
    QCOMPARE(s->text(3, 26), QString("扣除项目"));
    QCOMPARE(s->text(4, 12), QString("基本工资"));
    QCOMPARE(s->text(5, 36), QString("实发工资"));
    QCOMPARE(s->text(6, 3), QString("工人"));   // data from row 6, no heading row
    QCOMPARE(s->rowHeight(6), 525);
    QCOMPARE(v->fillResult().totalsRow, 8);
    // Each name sits one column to the right of its place in the list. SALARYAMT, the 35th name,
    // is therefore column 36, AJ, and the data occupies rows 6–7.
    QCOMPARE(s->formula(8, 36), QString("SUM(AJ6:AJ7)")); // SALARYAMT, past Z
    QCOMPARE(s->formula(8, 26), QString("SUM(Z6:Z7)"));
    QCOMPARE(s->number(8, 36), 30.0);
    QCOMPARE(s->formula(8, 5), QString());              // a quantity: no sum
    QCOMPARE(s->text(8, 1), QString("合计： 2项"));
    QCOMPARE(s->text(1, 2), QString("公司工人工资结算凭证--全部项目"));

    // Hiding a range sets the width of columns 12–19 to 0 and leaves column 20 visible.
    v->hideColumns(TprnBillSalary::PointsFirst, TprnBillSalary::PointsLast);
    QCOMPARE(s->columnWidth(12), 0);
    QCOMPARE(s->columnWidth(19), 0);
    QVERIFY(s->columnWidth(20) > 0);
}

QTEST_MAIN(TestFrmF1Book)
#include "tst_frmF1Book.moc"
