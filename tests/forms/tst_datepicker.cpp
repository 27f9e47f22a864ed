// Dates typed into a date field: digit by digit, over the whole date or a selected part;
// a date that does not exist is refused with a message naming the field and the previous
// date stays; the calendar button stays.
#include "DatePicker.h"
#include "MsgBoxSpy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestDatePicker : public QObject
{
    Q_OBJECT
private slots:
    // Each row starts from 2026-02-10 and types digits over the whole text or over a selected
    // range. It leaves the field by Enter or by Tab and gives the date expected after leaving.
    void typedDates_data()
    {
        QTest::addColumn<int>("selFrom");   // selected before typing; -1: everything
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("leaveBy");   // Qt::Key_Return or Qt::Key_Tab
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("whole date, Enter") << -1 << 0 << "20240229" << int(Qt::Key_Return) << QDate(2024, 2, 29) << false;
        QTest::newRow("whole date, Tab") << -1 << 0 << "20231231" << int(Qt::Key_Tab) << QDate(2023, 12, 31) << false;
        // Characters 0 to 3 of "2026-02-10" are the year; typing 2025 over them changes only the
        // year.
        QTest::newRow("over the selected year") << 0 << 4 << "2025" << int(Qt::Key_Return) << QDate(2025, 2, 10) << false;
        // Characters 8 and 9 are the day. Typing 31 there forms 2026-02-31, which the last row
        // expects to be refused.
        QTest::newRow("over the selected day") << 8 << 2 << "28" << int(Qt::Key_Return) << QDate(2026, 2, 28) << false;
        // A refused row expects the date from before typing, 2026-02-10, both in the value and in
        // the shown text.
        QTest::newRow("30 February, Enter") << -1 << 0 << "20240230" << int(Qt::Key_Return) << QDate(2026, 2, 10) << true;
        QTest::newRow("29 February of a common year, Tab") << -1 << 0 << "20250229" << int(Qt::Key_Tab) << QDate(2026, 2, 10) << true;
        QTest::newRow("month 13") << -1 << 0 << "20241301" << int(Qt::Key_Return) << QDate(2026, 2, 10) << true;
        QTest::newRow("day 31 typed into February") << 8 << 2 << "31" << int(Qt::Key_Return) << QDate(2026, 2, 10) << true;
    }
    void typedDates()
    {
        QFETCH(int, selFrom);
        QFETCH(int, selLength);
        QFETCH(QString, keys);
        QFETCH(int, leaveBy);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        auto spy = MsgBoxSpy::install();
        QWidget form;
        auto *layout = new QHBoxLayout(&form);
        // The label comes before the picker, and a refusal message must begin with this label's
        // text, 单据日期.
        layout->addWidget(new QLabel(QStringLiteral("单据日期：")));
        auto *picker = new DatePicker;
        layout->addWidget(picker);
        auto *next = new QLineEdit;
        layout->addWidget(next);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        picker->setDate(QDate(2026, 2, 10));
        auto *edit = picker->findChild<QLineEdit *>();
        picker->setFocus();
        if (selFrom < 0)
            edit->selectAll();
        else
            edit->setSelection(selFrom, selLength);
        QTest::keyClicks(picker, keys);
        // Tab is simulated by moving the focus to the next field with TabFocusReason, so the date
        // is checked when the field loses the focus.
        if (leaveBy == Qt::Key_Tab)
            next->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(picker, Qt::Key(leaveBy));
        QCOMPARE(picker->date(), expected);
        QCOMPARE(edit->text(), expected.toString("yyyy-MM-dd"));
        if (refused) {
            QCOMPARE(spy->messages.size(), 1);
            QCOMPARE(spy->messages.first().kind, int(mbError));
            QVERIFY2(spy->messages.first().text.startsWith(QStringLiteral("单据日期")), qPrintable(spy->lastText()));
            // Besides the caption, the message must contain the date that is kept.
            QVERIFY2(spy->messages.first().text.contains(QStringLiteral("2026-02-10")), qPrintable(spy->lastText()));
        } else {
            QVERIFY2(spy->messages.isEmpty(), qPrintable(spy->lastText()));
        }
        // Typing and refusal leave the calendar button and its calendar in place.
        QVERIFY(picker->calendarPopup());
        QVERIFY(picker->calendarWidget());
    }

    // The caption comes from the buddy label's text, with the '&' and the trailing colon removed:
    // "到(&T):" becomes "到(T)". setCaption overrides it, and a picker with no buddy label falls
    // back to "日期".
    void captionGivenOrFromTheBuddyLabel()
    {
        QWidget form;
        auto *layout = new QHBoxLayout(&form);
        auto *label = new QLabel(QStringLiteral("到(&T):"));
        auto *other = new DatePicker;
        layout->addWidget(other);
        layout->addWidget(label);
        auto *picker = new DatePicker;
        layout->addWidget(picker);
        label->setBuddy(picker);
        QCOMPARE(picker->caption(), QStringLiteral("到(T)"));
        picker->setCaption(QStringLiteral("截止日期"));
        QCOMPARE(picker->caption(), QStringLiteral("截止日期"));
        QCOMPARE(other->caption(), QStringLiteral("日期"));
    }
};

QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
