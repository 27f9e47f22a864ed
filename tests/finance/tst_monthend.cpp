// The month-end close and its reopen, through the dialog and the menu's reopen, and the
// checks the bill windows make against it.
#include "DbError.h"
#include "Fixture.h"
#include "MonthEndRules.h"
#include "MonthEndStore.h"
#include "frmMonEnd.h"
#include "Screenshot.h"

#include "DatePicker.h"
#include "HouseStyle.h"

#include <QPushButton>
#include <QtTest>

namespace {

// One bill on each stamped table, all dated the given day.
void billsOn(const Fixture &f, const QString &no, const QDateTime &date)
{
    // Inserts one row per stamped table, all with the same number, date and state, so stamps() can
    // read the same bill number back from each table.
    for (const QString &t : MonthEndStore::stampedTables())
        f.run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLSTATE) VALUES (:N, :D, 10)").arg(t),
              {{"N", no}, {"D", Dialect::bindDate(date)}});
}

// MONDATE of a bill on every stamped table, as "yyyy-MM-dd" or "-" for open.
QStringList stamps(const Fixture &f, const QString &no)
{
    // Reads MONDATE from each stamped table in the same order. A NULL date reads as invalid and
    // becomes "-".
    QStringList out;
    for (const QString &t : MonthEndStore::stampedTables()) {
        const QDateTime d = Dialect::readDate(f.scalar(QStringLiteral("SELECT MONDATE FROM %1 WHERE BILLNO = :N").arg(t), {{"N", no}}));
        out << (d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"));
    }
    return out;
}

// The fixture's login with another staff member at the keyboard.
LoginContext as(const Fixture &f, int staffId)
{
    // Copies the fixture's login and changes only the operator's staff id, so MONSTF shows which
    // operator's close stamped a row.
    LoginContext c = f.dm.context();
    c.Operator.StfID = staffId;
    return c;
}

// Four equal entries, one per stamped table, as the stamps() comparisons expect.
QStringList all(const char *v) { return QStringList(4, QString::fromLatin1(v)); }

// Closes at that day through the dialog, answering its question with OK.
void closeAt(Fixture &f, TfrmMonEnd &dlg, const QDate &day)
{
    // The answer is set before the click, because the dialog asks its question before closing
    // anything.
    f.spy->answer(mrOk);
    dlg.dtpMonDate->setDate(day);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
}

} // namespace

class TestMonthEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { HouseStyle::apply(*qApp); }
    void closeWithTodayFreezesOnlyEarlierBills();
    void sameCloseTwiceStampsNothingMore();
    void earlierCloseAfterLaterKeepsLastCloseDate();
    void reopensPeelClosesOffOneByOne();
    void closeThatStampedNoSalesBillIsTheLatest();
    void reopenWithNoClose();
    void withoutRoleBNothingHappens();
    void failedCloseIsReportedAndRolledBack();
    void dialogIsShownOnce();
    void billWindowChecks_data();
    void billWindowChecks();
    void stampedBills();
};

// Only bills dated strictly before the start of the close day are stamped. Bill 1 at 23:59:59
// yesterday is stamped, while bill 2 at exactly midnight and bill 3 later today stay open.
void TestMonthEnd::closeWithTodayFreezesOnlyEarlierBills()
{
    Fixture f(DataSet::Finance);
    const QDate today = QDate::currentDate();
    billsOn(f, QStringLiteral("1"), today.addDays(-1).startOfDay().addSecs(86399));
    billsOn(f, QStringLiteral("2"), today.startOfDay());
    billsOn(f, QStringLiteral("3"), today.startOfDay().addSecs(3600));
    TfrmMonEnd dlg;
    QCOMPARE(dlg.dtpMonDate->date(), today);
    dlg.show();
    SaveScreenshot(&dlg, QStringLiteral("finance-month-end"));
    // Cancelled: nothing stamped.
    f.spy->answer(mrCancel);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->lastText(), QStringLiteral("确实要月结到 %1 吗？%1 以前的单据月结后不能再修改。")
                                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("-"));
    f.spy->answer(mrOk);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    // Three messages in all: the declined question, the accepted question and the success report.
    // The dialog stays open afterwards.
    QCOMPARE(f.spy->messages.size(), 3);
    QCOMPARE(f.spy->lastText(), QStringLiteral("月结成功！本次月结：入仓单 1 张，销售单 1 张，出库及调整单 1 张，订货单 1 张。"));
    QCOMPARE(f.spy->messages.last().kind, int(mbInformation));
    QVERIFY(dlg.isVisible());
    QCOMPARE(stamps(f, QStringLiteral("1")), all(qPrintable(today.toString(QStringLiteral("yyyy-MM-dd")))));
    QCOMPARE(stamps(f, QStringLiteral("2")), all("-"));
    QCOMPARE(stamps(f, QStringLiteral("3")), all("-"));
    // MONSTF is the operator who ran the close, staff 1 in the fixture.
    QCOMPARE(f.scalar(QStringLiteral("SELECT MONSTF FROM BILLORDERP WHERE BILLNO = '1'")).toInt(), 1);
    // The fixture's last close date moves to the start of the close day.
    QCOMPARE(f.dm.LastCloseDate, today.startOfDay());
}

void TestMonthEnd::sameCloseTwiceStampsNothingMore()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-10-15 10:00:00"));
    // The direct store close stamps four rows, one per table. The dialog close at the same day
    // still reports success, and a third close by staff 2 changes 0 rows, so stamped rows are
    // never restamped and MONSTF stays 1.
    QCOMPARE(MonthEndStore(f.dm.context()).close(QDateTime(QDate(2026, 11, 1), QTime(0, 0))).rows, 4);
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 11, 1));
    QVERIFY(f.spy->lastText().startsWith(QStringLiteral("月结成功！")));
    QCOMPARE(MonthEndStore(as(f, 2)).close(QDateTime(QDate(2026, 11, 1), QTime(0, 0))).rows, 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT MONSTF FROM BILLSELLP WHERE BILLNO = '1'")).toInt(), 1);
}

void TestMonthEnd::earlierCloseAfterLaterKeepsLastCloseDate()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-09-15 10:00:00"));
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 11, 1));
    // An outbound bill dated back after the close (that kind has no date rule).
    f.run(QStringLiteral("INSERT INTO BILLPRODOUTP (BILLNO, BILLDATE, BILLSTATE) VALUES ('2', :D, 10)"),
          {{"D", Dialect::bindDate(TestBills::at("2026-09-20 10:00:00"))}});
    // The later-dated close at 10-01 stamps only the back-dated bill 2. Bill 1 keeps 2026-11-01,
    // and the last close date stays the later one.
    closeAt(f, dlg, QDate(2026, 10, 1));
    QVERIFY(f.spy->lastText().startsWith(QStringLiteral("月结成功！")));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("2026-11-01"));
    QCOMPARE(Dialect::readDate(f.scalar(QStringLiteral("SELECT MONDATE FROM BILLPRODOUTP WHERE BILLNO = '2'"))).date(), QDate(2026, 10, 1));
    QCOMPARE(f.dm.LastCloseDate, QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
}

void TestMonthEnd::reopensPeelClosesOffOneByOne()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-09-15 10:00:00"));
    billsOn(f, QStringLiteral("2"), TestBills::at("2026-10-15 10:00:00"));
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 10, 1));
    closeAt(f, dlg, QDate(2026, 11, 1));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("2026-10-01"));
    QCOMPARE(stamps(f, QStringLiteral("2")), all("2026-11-01"));

    f.spy->clear();
    f.spy->answer(mrOk);
    // The reopen asks about the latest close, 2026-11-01, and clears only the stamps of that date,
    // so bill 1 keeps 10-01 and the last close date falls back to 10-01.
    CancelMonthEnd();
    QCOMPARE(f.spy->messages.size(), 2);
    QCOMPARE(f.spy->messages.at(0).text, QStringLiteral("确实要取消最后月结日期为：2026-11-01的月结记录吗？"));
    QCOMPARE(f.spy->messages.at(1).text, QStringLiteral("取消月结成功！"));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("2026-10-01"));
    QCOMPARE(stamps(f, QStringLiteral("2")), all("-"));
    QCOMPARE(f.dm.LastCloseDate, QDateTime(QDate(2026, 10, 1), QTime(0, 0)));

    // Declining the question changes nothing.
    f.spy->clear();
    f.spy->answer(mrCancel);
    CancelMonthEnd();
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(stamps(f, QStringLiteral("1")), all("2026-10-01"));

    f.spy->answer(mrOk);
    CancelMonthEnd();
    QCOMPARE(stamps(f, QStringLiteral("1")), all("-"));
    // Once the last close is reopened, the last close date falls to a date more than 9999 days in
    // the past.
    QVERIFY(f.dm.LastCloseDate < QDateTime::currentDateTime().addDays(-9999));
}

void TestMonthEnd::closeThatStampedNoSalesBillIsTheLatest()
{
    Fixture f(DataSet::Finance);
    f.run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLSTATE) VALUES ('1', :D, 10)"),
          {{"D", Dialect::bindDate(TestBills::at("2026-09-15 10:00:00"))}});
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 10, 1));
    // Only a warehouse receipt is open when November is closed.
    f.run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLSTATE) VALUES ('2', :D, 20)"),
          {{"D", Dialect::bindDate(TestBills::at("2026-10-15 10:00:00"))}});
    // The November close stamps only the warehouse receipt, yet the reopen still finds 11-01 as
    // the latest close and clears only that stamp.
    closeAt(f, dlg, QDate(2026, 11, 1));
    QCOMPARE(f.dm.LastCloseDate, QDateTime(QDate(2026, 11, 1), QTime(0, 0)));

    f.spy->clear();
    f.spy->answer(mrOk);
    CancelMonthEnd();
    QVERIFY(f.spy->messages.at(0).text.contains(QStringLiteral("2026-11-01")));
    QVERIFY(f.scalar(QStringLiteral("SELECT MONDATE FROM TBILLINP WHERE BILLNO = '2'")).isNull());
    QVERIFY(!f.scalar(QStringLiteral("SELECT MONDATE FROM BILLSELLP WHERE BILLNO = '1'")).isNull());
    QCOMPARE(f.dm.LastCloseDate, QDateTime(QDate(2026, 10, 1), QTime(0, 0)));
}

void TestMonthEnd::reopenWithNoClose()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-09-15 10:00:00"));
    f.spy->answer(mrOk);
    CancelMonthEnd();
    QCOMPARE(f.spy->messages.size(), 2);
    // With no close on record, the question names the date 10000 days before today, and the reopen
    // still reports success without stamping anything.
    const QString expected = QDate::currentDate().addDays(-10000).toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY2(f.spy->messages.at(0).text.contains(expected), qPrintable(f.spy->messages.at(0).text));
    QCOMPARE(f.spy->messages.at(1).text, QStringLiteral("取消月结成功！"));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("-"));
}

void TestMonthEnd::withoutRoleBNothingHappens()
{
    // A fixture built with "CD" gets the 'B' permission error from the dialog. No question is
    // asked first and nothing is stamped.
    Fixture f(DataSet::Finance, QStringLiteral("CD"));
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-09-15 10:00:00"));
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 10, 1));
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->messages.at(0).kind, int(mbError));
    QCOMPARE(f.spy->messages.at(0).text, QStringLiteral("你没有权限'B'！"));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("-"));

    // This close runs directly through the store as staff 2, without the dialog's permission
    // check, so the reopen below has stamps to refuse.
    MonthEndStore(as(f, 2)).close(QDateTime(QDate(2026, 10, 1), QTime(0, 0)));
    f.spy->clear();
    CancelMonthEnd();
    QCOMPARE(f.spy->messages.size(), 1);
    QCOMPARE(f.spy->lastText(), QStringLiteral("你没有权限'B'！"));
    QCOMPARE(stamps(f, QStringLiteral("1")), all("2026-10-01"));
}

void TestMonthEnd::failedCloseIsReportedAndRolledBack()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-09-15 10:00:00"));
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 9, 1));
    const QDateTime before = f.dm.LastCloseDate;
    // The last of the four tables cannot be written: the first three must not keep stamps.
    Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLORDERP RENAME COLUMN MONSTF TO MONSTF_AWAY"));
    f.spy->clear();
    closeAt(f, dlg, QDate(2026, 10, 1));
    QCOMPARE(f.spy->messages.size(), 2); // the question, then the failure
    QCOMPARE(f.spy->messages.at(1).kind, int(mbError));
    QVERIFY(f.spy->messages.at(1).text.contains(QStringLiteral("monstf"), Qt::CaseInsensitive));
    QVERIFY(f.scalar(QStringLiteral("SELECT MONDATE FROM TBILLINP WHERE BILLNO = '1'")).isNull());
    QVERIFY(f.scalar(QStringLiteral("SELECT MONDATE FROM BILLSELLP WHERE BILLNO = '1'")).isNull());
    QCOMPARE(f.dm.LastCloseDate, before);

    // The same for a reopen.
    Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLORDERP RENAME COLUMN MONSTF_AWAY TO MONSTF"));
    closeAt(f, dlg, QDate(2026, 10, 1));
    Sql::runScript(f.db.server(), QStringLiteral("ALTER TABLE BILLORDERP RENAME COLUMN MONSTF TO MONSTF_AWAY"));
    f.spy->clear();
    f.spy->answer(mrOk);
    // The reopen fails on the same table. Its question is followed by an error, TBILLINP keeps its
    // stamp and the last close date stays 10-01.
    CancelMonthEnd();
    QCOMPARE(f.spy->messages.size(), 2);
    QCOMPARE(f.spy->messages.at(1).kind, int(mbError));
    QVERIFY(!f.scalar(QStringLiteral("SELECT MONDATE FROM TBILLINP WHERE BILLNO = '1'")).isNull());
    QCOMPARE(f.dm.LastCloseDate, QDateTime(QDate(2026, 10, 1), QTime(0, 0)));
}

void TestMonthEnd::dialogIsShownOnce()
{
    Fixture f(DataSet::Finance);
    // A second call returns the same non-modal dialog. After Cancel hides it, the next call shows
    // it again.
    TfrmMonEnd *a = TfrmMonEnd::ShowMonEnd();
    TfrmMonEnd *b = TfrmMonEnd::ShowMonEnd();
    QCOMPARE(a, b);
    QVERIFY(!a->isModal());
    QCOMPARE(a->windowTitle(), QStringLiteral("月结"));
    QTest::mouseClick(a->btnCancel, Qt::LeftButton);
    QTRY_VERIFY(!TfrmMonEnd::ShowMonEnd()->isHidden());
    TfrmMonEnd::ShowMonEnd()->close();
    // The close triggers a deferred deletion, which is flushed before the fixture is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMonthEnd::billWindowChecks_data()
{
    QTest::addColumn<QDateTime>("billDate");
    QTest::addColumn<QString>("refusal");
    // The close is at 2026-11-01 00:00:00. Dates at or before it are refused, and one second later
    // is accepted.
    const QString text = QStringLiteral("单据日期不能在上次月结日期2026-11-01 00:00:00之前.");
    QTest::newRow("day before") << TestBills::at("2026-10-31 23:59:59") << text;
    QTest::newRow("exactly at close") << TestBills::at("2026-11-01 00:00:00") << text;
    QTest::newRow("a second later") << TestBills::at("2026-11-01 00:00:01") << QString();
    QTest::newRow("much later") << TestBills::at("2026-12-24 12:00:00") << QString();
}

void TestMonthEnd::billWindowChecks()
{
    QFETCH(QDateTime, billDate);
    QFETCH(QString, refusal);
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-10-15 10:00:00"));
    TfrmMonEnd dlg;
    closeAt(f, dlg, QDate(2026, 11, 1));
    // The one-argument form gives the same answer as passing the fixture's last close date, which
    // the dialog's close has set.
    QCOMPARE(MonthEnd::DateRefusal(billDate), refusal);
    QCOMPARE(MonthEnd::DateRefusal(billDate, f.dm.LastCloseDate), refusal);
}

void TestMonthEnd::stampedBills()
{
    Fixture f(DataSet::Finance);
    billsOn(f, QStringLiteral("1"), TestBills::at("2026-10-15 10:00:00"));
    billsOn(f, QStringLiteral("2"), TestBills::at("2026-11-15 10:00:00"));
    MonthEndStore(f.dm.context()).close(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    for (const QString &t : MonthEndStore::stampedTables()) {
        // Bill 1 is before the close and stamped, while bill 2 is after it and not. A bill number
        // with no row reads as not stamped, and a lower-case table name is accepted.
        QVERIFY(MonthEnd::IsStamped(f.db.server(), t, QStringLiteral("1")));
        QVERIFY(!MonthEnd::IsStamped(f.db.server(), t.toLower(), QStringLiteral("2")));
        QVERIFY(!MonthEnd::IsStamped(f.db.server(), t, QStringLiteral("404")));
    }
    // BILLPAY is not a stamped table, and asking about it throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, MonthEnd::IsStamped(f.db.server(), QStringLiteral("BILLPAY"), QStringLiteral("1")));
    QCOMPARE(QString::fromUtf8(MonthEnd::StampedModifyText), QStringLiteral("已经月结的单据不允许修改."));
}

QTEST_MAIN(TestMonthEnd)
#include "tst_monthend.moc"
