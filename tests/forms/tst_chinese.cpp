// Qt's own texts in Chinese: the message box the program shows, the file dialog and the
// calendar of a date field, on an offscreen desktop whose language is English.
#include "ChineseLocale.h"
#include "DatePicker.h"
#include "MessageBoxPresenter.h"
#include "MsgBox.h"
#include "Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestChinese : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The default locale is set to US English first. The two comparisons after install
        // therefore show that install itself switched the default to Chinese, China.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(ChineseLocale::install(*qApp), "Qt's Chinese translations are not installed");
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
    }

    void messageBoxButtons()
    {
        // The single-shot lambda runs once the message box's modal loop is turning. It reads the
        // button texts without their '&' mnemonic marks, saves a screenshot and clicks Cancel, so
        // MsgBox returns mrCancel.
        MessageBoxPresenter::install();
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                texts << b->text().remove(u'&');
            SaveScreenshot(box, QStringLiteral("chinese-messagebox"));
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(MsgBox(mbOkCancel, QStringLiteral("是否保存？")), mrCancel);
        // The texts are sorted so that the check does not depend on the order in which the style
        // places the buttons.
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
        // The presenter installed at the start is cleared again.
        SetMsgBoxPresenter(nullptr);
    }

    void fileDialogLabels()
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // Only Qt's own dialog has the child labels that are looked up by object name below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(800, 500);
        dialog.show();
        const auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        const auto *fileName = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(lookIn && fileName);
        // Chinese characters, no English left over.
        for (const QLabel *label : {lookIn, fileName}) {
            // Each label must hold at least one Han character and no run of two or more Latin
            // letters, which would point to untranslated text.
            QVERIFY2(label->text().contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(label->text()));
            QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(label->text()));
        }
        SaveScreenshot(&dialog, QStringLiteral("chinese-filedialog"));
    }

    void calendarMonthAndWeekdays()
    {
        DatePicker picker;
        picker.setDate(QDate(2026, 2, 10));
        QCalendarWidget *calendar = picker.calendarWidget();
        QVERIFY(calendar);
        calendar->setSelectedDate(QDate(2026, 2, 10));
        calendar->show();
        const auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        // February's month button must read "二月" in Chinese.
        QCOMPARE(month->text(), QStringLiteral("二月"));
        const auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        // The header row names the weekdays in Chinese.
        QString header;
        // Row 0 of the calendar view's model is the weekday header. Its cells are joined with
        // spaces, then searched for the names of Monday and Sunday.
        for (int c = 0; c < days->model()->columnCount(); ++c)
            header += days->model()->index(0, c).data().toString() + u' ';
        QVERIFY2(header.contains(QStringLiteral("周一")) && header.contains(QStringLiteral("周日")), qPrintable(header));
        SaveScreenshot(calendar, QStringLiteral("chinese-calendar"));
    }
};

QTEST_MAIN(TestChinese)
#include "tst_chinese.moc"
