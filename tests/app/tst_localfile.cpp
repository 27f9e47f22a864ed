// The workstation's local file: uploading local bills, the bill counters and their
// dialog, the base-data download and its window, the login follow-up.
#include "DataModule.h"
#include "DbError.h"
#include "Dialect.h"
#include "LocalTransfer.h"
#include "LoginFollowUp.h"
#include "MsgBoxSpy.h"
#include "Screenshot.h"
#include "SellBillStore.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "frmProgress.h"
#include "frmSetLocalBN.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Every local bill is given this fixed time, so the upload test can compare the server header's
// date with it exactly after Dialect conversion.
const QDateTime kBillDate(QDate(2026, 3, 2), QTime(9, 15));

// A null string becomes a typed null QVariant, so the column gets SQL NULL. An empty but non-null
// string is still stored as empty text.
QVariant nullable(const QString &s)
{
    return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

void addLocalBill(const QSqlDatabase &local, const QString &kind, const QString &no, int lines,
                  const QString &dspt = {}, const QString &localId = {})
{
    Sql::run(local, QStringLiteral("INSERT INTO %1P (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, DSPT, LOCALID)"
                                   " VALUES (:NO, :D, 3, 10, 7, :DSPT, :ID)").arg(kind),
             {{"NO", no}, {"D", Dialect::bindDate(kBillDate)}, {"DSPT", nullable(dspt)}, {"ID", nullable(localId)}});
    for (int s = 1; s <= lines; ++s)
        Sql::run(local, QStringLiteral("INSERT INTO %1C (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE)"
                                       " VALUES (:NO, :S, :INV, 10, :Q, 25.5)").arg(kind),
                 {{"NO", no}, {"S", s}, {"INV", 100 + s}, {"Q", s * 2.5}});
}

int count(const QSqlDatabase &db, const QString &sql)
{
    return Sql::scalar(db, sql).toInt();
}

QString text(const QSqlDatabase &db, const QString &sql)
{
    return Sql::scalar(db, sql).toString();
}

// Runs fn on the next modal dialog of type T once it is up, for as long as scope lives.
// A dialog that fn leaves open is rejected after a while, so a fault fails the test
// instead of hanging it.
template <typename T>
void whenModal(QObject *scope, std::function<void(T *)> fn)
{
    // The timer is parented to scope, so polling every 10 ms stops when scope is destroyed. It
    // stops at the first match, so fn runs once per call. The five-second reject is tied to the
    // dialog object.
    auto *timer = new QTimer(scope);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            fn(w);
            QTimer::singleShot(5000, w, [w] { w->reject(); });
        }
    });
    timer->start(10);
}

// Old text is cleared and the new value typed through key events, so the dialog receives the same
// edits a user's keys would make.
void typeInto(QLineEdit *edit, const QString &value)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, value);
}

} // namespace

// Each test gets a fresh TestDatabase with a server and a local connection, and a spy that records
// message boxes.
class TestLocalFile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        spy = MsgBoxSpy::install();
    }
    void cleanup()
    {
        spy.reset();
        db.reset();
    }

    void uploadBill_data();
    void uploadBill();
    void uploadAll();
    void repeatedUploadAfterServerCommit();
    void failedUploadLeavesBillLocal_data();
    void failedUploadLeavesBillLocal();
    void uploadRefusesClosedMonth();

    void setNumbersDialog();
    void setNumbersRefusesWhatIsNoNumber_data();
    void setNumbersRefusesWhatIsNoNumber();
    void loginFollowUp();

    void downloadReplacesLocalCopy();
    void failedDownloadKeepsOldCopy_data();
    void failedDownloadKeepsOldCopy();
    void progressWindowClosesWithoutFlag();
    void downloadBringsCompanyAndLastClose();

private:
    std::unique_ptr<TestDatabase> db;
    std::shared_ptr<MsgBoxSpy> spy;
};

void TestLocalFile::uploadBill_data()
{
    // Rows cover a remark, a null remark, and 60 full-width characters. The 60-character remark
    // must still fit once the original local number is appended, while the 75 characters in
    // failedUploadLeavesBillLocal must not.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("dspt");
    QTest::addColumn<QString>("counter");
    QTest::newRow("sales bill") << "BILLSELL" << "急单" << "LOCALBILLNO_SELL";
    QTest::newRow("order bill without remark") << "BILLORDER" << QString() << "LOCALBILLNO_ORDER";
    QTest::newRow("full-width remark") << "BILLSELL" << QString(60, u'备') << "LOCALBILLNO_SELL";
}

void TestLocalFile::uploadBill()
{
    QFETCH(QString, kind);
    QFETCH(QString, dspt);
    QFETCH(QString, counter);
    const QSqlDatabase server = db->server(), local = db->local();
    // The local counter for this kind starts at 9.
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (1, :C, '9', 0)"), {{"C", counter}});
    // The server already holds 1001 and 1007. The uploaded bill must take 1008, one above the
    // highest number, not the gap at 1002.
    db->exec(QStringLiteral("INSERT INTO %1P (BILLNO) VALUES ('1001')").arg(kind));
    db->exec(QStringLiteral("INSERT INTO %1P (BILLNO) VALUES ('1007')").arg(kind));
    addLocalBill(local, kind, QStringLiteral("5"), 3, dspt);
    addLocalBill(local, kind, QStringLiteral("6"), 1); // stays behind

    // Bill 5 has three lines; bill 6 is left behind and must keep its single line.
    QCOMPARE(UploadLocalBill(server, local, kind, QStringLiteral("5")), QStringLiteral("1008"));

    QSqlQuery h = Sql::exec(server, QStringLiteral("SELECT BILLDATE, BILLER, BILLSTATE, CUSID, DSPT, LOCALID FROM %1P WHERE BILLNO = '1008'").arg(kind));
    QVERIFY(h.next());
    QCOMPARE(Dialect::readDate(h.value(0)), kBillDate);
    QCOMPARE(h.value(1).toInt(), 3);
    QCOMPARE(h.value(2).toInt(), 10);
    QCOMPARE(h.value(3).toInt(), 7);
    // The remark gets the original local number appended; with a null remark only the appended
    // part remains.
    QCOMPARE(h.value(4).toString(), dspt + QStringLiteral(" 原单机版单号：5"));
    // The bill had no LOCALID and receives one 36 characters long, the length of the id given in
    // uploadAll.
    QCOMPARE(h.value(5).toString().size(), 36);

    QSqlQuery l = Sql::exec(server, QStringLiteral("SELECT SNO, INVID, QTY, PRICE FROM %1C WHERE BILLNO = '1008' ORDER BY SNO").arg(kind));
    for (int s = 1; s <= 3; ++s) {
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toInt(), s);
        QCOMPARE(l.value(1).toInt(), 100 + s);
        QCOMPARE(l.value(2).toDouble(), s * 2.5);
        QCOMPARE(l.value(3).toDouble(), 25.5);
    }
    QVERIFY(!l.next());
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM %1C").arg(kind)), 3);

    // Once uploaded, bill 5's header and lines are gone from the local file. The counter that read
    // 9 now reads 5, the uploaded local number.
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM %1P WHERE BILLNO = '5'").arg(kind)), 0);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM %1C WHERE BILLNO = '5'").arg(kind)), 0);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM %1C WHERE BILLNO = '6'").arg(kind)), 1);
    QCOMPARE(text(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = '%1'").arg(counter)), QStringLiteral("5"));

    // Uploading the same number again returns an empty string, because the bill is no longer
    // local.
    QCOMPARE(UploadLocalBill(server, local, kind, QStringLiteral("5")), QString()); // gone
}

void TestLocalFile::uploadAll()
{
    const QSqlDatabase server = db->server(), local = db->local();
    // With no local bills, uploading all still reports success.
    QVERIFY(UploadAllLocalBills(server, local)); // nothing to upload

    addLocalBill(local, QStringLiteral("BILLSELL"), QStringLiteral("12"), 2);
    addLocalBill(local, QStringLiteral("BILLSELL"), QStringLiteral("3"), 1, {}, QStringLiteral("0b5c6c1e-8a8e-4f43-9d1e-3f1b2c4d5e6f"));
    addLocalBill(local, QStringLiteral("BILLORDER"), QStringLiteral("4"), 5);
    QVERIFY(UploadAllLocalBills(server, local));

    // Numeric order of the local numbers; every bill keeps or gets its own id.
    QSqlQuery q = Sql::exec(server, QStringLiteral("SELECT BILLNO, DSPT, LOCALID FROM BILLSELLP ORDER BY BILLNO"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral(" 原单机版单号：3"));
    // An id already present on the local bill is carried over unchanged.
    QCOMPARE(q.value(2).toString(), QStringLiteral("0b5c6c1e-8a8e-4f43-9d1e-3f1b2c4d5e6f"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1002"));
    QCOMPARE(q.value(1).toString(), QStringLiteral(" 原单机版单号：12"));
    QCOMPARE(q.value(2).toString().size(), 36);
    QVERIFY(!q.next());
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLORDERC WHERE BILLNO = '1001'")), 5);
    for (const char *t : {"BILLSELLP", "BILLSELLC", "BILLORDERP", "BILLORDERC"})
        QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);

    // Only the two kinds of local bill go into SQL text.
    QVERIFY_THROWS_EXCEPTION(DbError, UploadLocalBill(server, local, QStringLiteral("STAFF"), QStringLiteral("1")));
}

void TestLocalFile::repeatedUploadAfterServerCommit()
{
    const QSqlDatabase server = db->server(), local = db->local();
    addLocalBill(local, QStringLiteral("BILLSELL"), QStringLiteral("5"), 5);
    // The workstation goes down after the server's commit, before the local deletion.
    Sql::runScript(local, QStringLiteral("CREATE TRIGGER CRASH BEFORE DELETE ON BILLSELLC BEGIN SELECT RAISE(ABORT, 'crash'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, UploadLocalBill(server, local, QStringLiteral("BILLSELL"), QStringLiteral("5")));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 1);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = '5'")), 5);

    Sql::runScript(local, QStringLiteral("DROP TRIGGER CRASH"));
    // The repeated upload returns the number the first attempt committed. No second copy appears:
    // the server keeps one header and 5 lines, and the local bill is removed.
    QCOMPARE(UploadLocalBill(server, local, QStringLiteral("BILLSELL"), QStringLiteral("5")), QStringLiteral("1001"));
    // After that, uploading all finds nothing left to send.
    QVERIFY(UploadAllLocalBills(server, local));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 1);
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")), 5);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 0);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")), 0);
}

void TestLocalFile::failedUploadLeavesBillLocal_data()
{
    // "lines" hides the server's line table, so the header can be written but its lines cannot.
    // "remark" gives 75 characters, which with the appended local number no longer fit.
    QTest::addColumn<QString>("fault");
    QTest::newRow("server fails after the header") << "lines";
    QTest::newRow("remark too long for the note") << "remark";
}

void TestLocalFile::failedUploadLeavesBillLocal()
{
    QFETCH(QString, fault);
    const QSqlDatabase server = db->server(), local = db->local();
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (1, 'LOCALBILLNO_SELL', '9', 0)"));
    addLocalBill(local, QStringLiteral("BILLSELL"), QStringLiteral("5"), 3,
                 fault == QLatin1String("remark") ? QString(75, u'x') : QStringLiteral("急单"));
    if (fault == QLatin1String("lines"))
        Sql::runScript(server, QStringLiteral("ALTER TABLE BILLSELLC RENAME TO BILLSELLC_AWAY"));

    // The upload is all or nothing. The server keeps no header, the local bill keeps its header
    // and 3 lines, and the counter stays at 9, unlike the successful case where it became 5.
    QVERIFY_THROWS_EXCEPTION(DbError, UploadLocalBill(server, local, QStringLiteral("BILLSELL"), QStringLiteral("5")));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 0);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP WHERE BILLNO = '5'")), 1);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = '5'")), 3);
    QCOMPARE(text(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_SELL'")), QStringLiteral("9"));

    if (fault == QLatin1String("lines")) { // the server is back: the bill goes up whole
        Sql::runScript(server, QStringLiteral("ALTER TABLE BILLSELLC_AWAY RENAME TO BILLSELLC"));
        // With the table back, the same local bill goes up whole as 1001, with all 3 lines.
        QCOMPARE(UploadLocalBill(server, local, QStringLiteral("BILLSELL"), QStringLiteral("5")), QStringLiteral("1001"));
        QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO = '1001'")), 3);
    }
}

void TestLocalFile::uploadRefusesClosedMonth()
{
    const QSqlDatabase server = db->server(), local = db->local();
    const QDateTime close(QDate(2026, 3, 31), QTime(17, 0));
    // A state-20 receipt on the server carries the month-close time in MONDATE.
    db->exec(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE) VALUES ('1', '2026-03-01 08:00:00', 1, 20)"));
    Sql::run(server, QStringLiteral("UPDATE TBILLINP SET MONDATE = :D, MONSTF = 1"), {{"D", Dialect::bindDate(close)}});
    for (const char *no : {"4", "5", "6"})
        addLocalBill(local, QStringLiteral("BILLSELL"), QString::fromLatin1(no), 2);
    auto setDate = [&](const char *no, const QDateTime &d) {
        Sql::run(local, QStringLiteral("UPDATE BILLSELLP SET BILLDATE = :D WHERE BILLNO = :NO"),
                 {{"D", Dialect::bindDate(d)}, {"NO", QString::fromLatin1(no)}});
    };
    // Bill 4 lies one second after the close, bill 5 exactly on it and bill 6 two days after.
    // Uploading in order, 4 goes up, 5 is refused and 6 is not attempted.
    setDate("4", close.addSecs(1));
    setDate("5", close); // on the close itself: closed
    setDate("6", close.addDays(2));

    const QString why = QStringLiteral("单据日期不能在上次月结日期2026-03-31 17:00:00之前.");
    QString said;
    // Uploading all throws DbError here rather than returning false. Its text names local bill 5
    // and carries the close message.
    try {
        UploadAllLocalBills(server, local);
    } catch (const DbError &e) {
        said = e.text();
    }
    // The bills before it went up; it and those after it stay whole.
    QVERIFY2(said.contains(QStringLiteral("本地单据 5 ")) && said.contains(why), qPrintable(said));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 1);
    QCOMPARE(text(server, QStringLiteral("SELECT DSPT FROM BILLSELLP")), QStringLiteral(" 原单机版单号：4"));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC WHERE BILLNO IN ('5', '6')")), 4);
    // Uploading bill 5 on its own is refused in the same way, and the server still holds only bill
    // 4.
    QVERIFY_THROWS_EXCEPTION(DbError, UploadLocalBill(server, local, QStringLiteral("BILLSELL"), QStringLiteral("5")));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 1);

    // The clerk moves it past the close and uploads again.
    setDate("5", close.addDays(1));
    // With bill 5 moved past the close, bills 5 and 6 follow bill 4. The server then has 3 bills ×
    // 2 lines = 6 lines, and the local file is empty.
    QVERIFY(UploadAllLocalBills(server, local));
    QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM BILLSELLC")), 6);
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM BILLSELLP")), 0);
}

void TestLocalFile::setNumbersDialog()
{
    const QSqlDatabase local = db->local();
    // A sales counter of 57 is stored under ID 4; the order counter does not exist yet, so its box
    // opens empty.
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (4, 'LOCALBILLNO_SELL', '57', 0)"));
    TfrmSetLocalBN dialog(local);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.edtSellNo->text(), QStringLiteral("57"));
    QCOMPARE(dialog.edtOrderNo->text(), QString());
    SaveScreenshot(&dialog, QStringLiteral("frmSetLocalBN"));

    typeInto(dialog.edtSellNo, QStringLiteral("120"));
    // A leading space is accepted here and stored without it, as "80".
    typeInto(dialog.edtOrderNo, QStringLiteral(" 80"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(spy->messages.isEmpty());

    QSqlQuery q = Sql::exec(local, QStringLiteral("SELECT ID, PRMCODE, VALUE2, ISWAS FROM SYSPARAM ORDER BY ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1); // the sales row was removed before the new ID was taken
    QCOMPARE(q.value(1).toString(), QStringLiteral("LOCALBILLNO_SELL"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("120"));
    QCOMPARE(q.value(3).toInt(), 0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toString(), QStringLiteral("LOCALBILLNO_ORDER"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("80"));
    QVERIFY(!q.next());
}

void TestLocalFile::setNumbersRefusesWhatIsNoNumber_data()
{
    // Each row has one bad field, and the message must name its bill kind: letters, an empty box,
    // a negative number, ten digits, or a quote.
    QTest::addColumn<QString>("sell");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("named");
    QTest::newRow("letters") << "12a" << "5" << "销售单";
    QTest::newRow("nothing typed") << "5" << "" << "订货单";
    QTest::newRow("negative") << "-3" << "5" << "销售单";
    QTest::newRow("too long for a bill number") << "5" << "1234567890" << "订货单";
    QTest::newRow("quote") << "5'" << "5" << "销售单";
}

void TestLocalFile::setNumbersRefusesWhatIsNoNumber()
{
    QFETCH(QString, sell);
    QFETCH(QString, order);
    QFETCH(QString, named);
    TfrmSetLocalBN dialog(db->local());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    typeInto(dialog.edtSellNo, sell);
    typeInto(dialog.edtOrderNo, order);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);

    // Exactly one message of kind 2 is shown, the dialog stays open and nothing is written. Cancel
    // then rejects the dialog, still without writing anything.
    QCOMPARE(spy->messages.size(), 1);
    QCOMPARE(spy->messages.first().kind, 2);
    QVERIFY2(spy->lastText().contains(named), qPrintable(spy->lastText()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(count(db->local(), QStringLiteral("SELECT COUNT(*) FROM SYSPARAM")), 0);

    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(count(db->local(), QStringLiteral("SELECT COUNT(*) FROM SYSPARAM")), 0);
}

void TestLocalFile::loginFollowUp()
{
    const QSqlDatabase server = db->server(), local = db->local();
    db->exec(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '顺发建材')"));

    // No counters yet: the numbers dialog comes first, then the download.
    QObject scope;
    QStringList seen;
    whenModal<TfrmSetLocalBN>(&scope, [&](TfrmSetLocalBN *d) {
        seen << QStringLiteral("numbers");
        typeInto(d->edtSellNo, QStringLiteral("100"));
        typeInto(d->edtOrderNo, QStringLiteral("200"));
        // This watcher is registered inside the first one, so it starts polling only after the
        // numbers dialog is up and before OK is clicked. That makes the order in seen meaningful.
        whenModal<TfrmProgress>(&scope, [&](TfrmProgress *) { seen << QStringLiteral("download"); });
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    RunLoginFollowUp(nullptr, server, local, true);
    QCOMPARE(seen, QStringList({QStringLiteral("numbers"), QStringLiteral("download")}));
    // The download has copied the server's customer into the local file.
    QCOMPARE(text(local, QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 1")), QStringLiteral("顺发建材"));

    // With counters each login uses up one number of each kind, and asks nothing.
    whenModal<QDialog>(&scope, [&](QDialog *d) { seen << d->objectName(); });
    RunLoginFollowUp(nullptr, server, local, false);
    RunLoginFollowUp(nullptr, server, local, false);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(text(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_SELL'")), QStringLiteral("102"));
    QCOMPARE(text(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_ORDER'")), QStringLiteral("202"));
    QVERIFY(spy->messages.isEmpty());
}

void TestLocalFile::downloadReplacesLocalCopy()
{
    const QSqlDatabase server = db->server(), local = db->local();
    for (int i = 1; i <= 3; ++i)
        db->exec(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME, PLACEID) VALUES (%1, 'C%1', '客户%1', 2)").arg(i));
    Sql::run(server, QStringLiteral("INSERT INTO STAFF (ID, NUMCODE, NAME, INDATE, ISACTIVE) VALUES (9, '009', '王五', :D, 1)"),
             {{"D", Dialect::bindDate(QDateTime(QDate(2026, 3, 1), QTime(8, 30)))}});
    // Local customer 1 must be replaced by the server's row, and customer 8, which the server
    // lacks, must disappear. The whole table ends up as the server has it.
    Sql::run(local, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'OLD', '旧客户')"));
    Sql::run(local, QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (8, 'GONE', '已删')"));
    Sql::run(local, QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (1, 'P1', '佛山')"));

    QList<QPair<int, int>> calls;
    // The callback receives rows done and the total: (0, 3) first and (3, 3) last.
    QVERIFY(SyncBaseData(server, local, QStringLiteral("Customer"), [&](int done, int total) { calls << qMakePair(done, total); }));
    QCOMPARE(calls.first(), qMakePair(0, 3));
    QCOMPARE(calls.last(), qMakePair(3, 3));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")), 3);
    QCOMPARE(text(local, QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 1")), QStringLiteral("客户1"));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE PLACEID = 2")), 3);

    // An empty server table empties the local copy, which removes the local place.
    QVERIFY(SyncBaseData(server, local, QStringLiteral("Place"))); // empty on the server
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM PLACE")), 0);

    // Dates arrive as the text the local file compares by.
    QVERIFY(SyncBaseData(server, local, QStringLiteral("Staff")));
    QCOMPARE(text(local, QStringLiteral("SELECT INDATE FROM STAFF WHERE ID = 9")), QStringLiteral("2026-03-01 08:30:00"));

    // A bill table is not base data, so the sync returns false.
    QVERIFY(!SyncBaseData(server, local, QStringLiteral("BILLSELLP")));
}

void TestLocalFile::failedDownloadKeepsOldCopy_data()
{
    // Both rows break the server's PLACE table, in two different ways.
    QTest::addColumn<QString>("breakPlace");
    QTest::newRow("table missing on the server")
        << "ALTER TABLE PLACE RENAME TO PLACE_AWAY";
    // Every row twice: the copy fails on the local key halfway through.
    QTest::newRow("copy fails halfway")
        << "ALTER TABLE PLACE RENAME TO PLACE_AWAY\n;;\nCREATE TABLE PLACE AS SELECT * FROM PLACE_AWAY UNION ALL SELECT * FROM PLACE_AWAY";
}

void TestLocalFile::failedDownloadKeepsOldCopy()
{
    QFETCH(QString, breakPlace);
    const QSqlDatabase server = db->server(), local = db->local();
    db->exec(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '新客户')"));
    db->exec(QStringLiteral("INSERT INTO DEPT (ID, NUMCODE, NAME) VALUES (1, 'D1', '销售部')"));
    db->exec(QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (1, 'P1', '新佛山')"));
    db->exec(QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (2, 'P2', '新肇庆')"));
    Sql::runScript(server, breakPlace);
    Sql::run(local, QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (1, 'P1', '佛山')"));
    Sql::run(local, QStringLiteral("INSERT INTO PLACE (ID, NUMCODE, NAME) VALUES (5, 'P5', '清远')"));
    Sql::run(local, QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY) VALUES (1, 1, 'A', 'B', 40)"));

    // The download runs only when DownloadFlag is set; progressWindowClosesWithoutFlag shows the
    // window closing without one.
    TfrmProgress window(server, local);
    window.DownloadFlag = true;
    // Even on failure the window is accepted and clears DownloadFlag, and its label stops at the
    // Place step.
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(!window.DownloadFlag);
    QCOMPARE(window.lbldnload->text(), QStringLiteral("正在同步Place表数据，请稍候......"));

    // Exactly one message of kind 1 reports the failed sync.
    QCOMPARE(spy->messages.size(), 1);
    QCOMPARE(spy->messages.first().kind, 1);
    QCOMPARE(spy->lastText(), QStringLiteral("同步本地基础数据失败"));
    // Customer and Dept, synced before Place, hold the server's values. Place keeps its two old
    // local rows, and PRODSTOCK, which comes later, is untouched. Each table is replaced whole or
    // not at all, and the sync stops at the first failure.
    QCOMPARE(text(local, QStringLiteral("SELECT NAME FROM CUSTOMER WHERE ID = 1")), QStringLiteral("新客户"));
    QCOMPARE(text(local, QStringLiteral("SELECT NAME FROM DEPT WHERE ID = 1")), QStringLiteral("销售部"));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM PLACE")), 2);
    QCOMPARE(text(local, QStringLiteral("SELECT NAME FROM PLACE WHERE ID = 1")), QStringLiteral("佛山"));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM PRODSTOCK")), 1); // later tables untouched
}

void TestLocalFile::progressWindowClosesWithoutFlag()
{
    // Without DownloadFlag the window closes on its own, accepted, having copied nothing and shown
    // no message.
    db->exec(QStringLiteral("INSERT INTO CUSTOMER (ID, NUMCODE, NAME) VALUES (1, 'C1', '新客户')"));
    TfrmProgress window(db->server(), db->local());
    window.lbldnload->setText(QStringLiteral("正在同步Customer表数据，请稍候......"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(&window, QStringLiteral("frmProgress"));
    // QTRY keeps polling until the window has closed by itself.
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(count(db->local(), QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")), 0);
    QVERIFY(spy->messages.isEmpty());
}

void TestLocalFile::downloadBringsCompanyAndLastClose()
{
    const QSqlDatabase server = db->server(), local = db->local();
    // Company name, address and phone are set on the server so the download can bring them down.
    for (const auto &[code, value] : {std::pair{"ComName", "佛山陶然陶瓷"}, {"ComAddr", "佛山市南庄镇"}, {"ComTel", "0757-1234"}})
        Sql::run(server, QStringLiteral("UPDATE SYSPARAM SET VALUE1 = :V WHERE PRMCODE = :C"),
                 {{"V", QString::fromUtf8(value)}, {"C", QString::fromUtf8(code)}});
    const QDateTime close(QDate(2026, 3, 31), QTime(17, 0));
    // A closed sales bill's MONDATE gives the last close on the server.
    db->exec(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE) VALUES ('1', '2026-03-01 08:00:00', 1, 30)"));
    Sql::run(server, QStringLiteral("UPDATE BILLSELLP SET MONDATE = :D, MONSTF = 1"), {{"D", Dialect::bindDate(close)}});
    // The local counters stay as they are.
    Sql::run(local, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, VALUE2, ISWAS) VALUES (1, 'LOCALBILLNO_SELL', '57', 0)"));

    TfrmProgress window(server, local);
    window.DownloadFlag = true;
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(spy->messages.isEmpty());
    QCOMPARE(text(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = 'LOCALBILLNO_SELL'")), QStringLiteral("57"));

    // A workstation working offline prints the company and checks the close.
    TDM dm;
    dm.setConnections(server, local);
    dm.LocalMode = true;
    dm.RefreshBaseData();
    QCOMPARE(dm.Company.ComName, QStringLiteral("佛山陶然陶瓷"));
    QCOMPARE(dm.Company.ComAddr, QStringLiteral("佛山市南庄镇"));
    QCOMPARE(dm.Company.ComTel, QStringLiteral("0757-1234"));
    QCOMPARE(dm.LastCloseDate, close);
    // The sales window's save judges the bill's date by it.
    SellBillStore sales(dm);
    const QString no = sales.newBill();
    SellHeaderInput in;
    in.cusId = 1;
    in.storeId = 1;
    // A bill dated one day before the close is refused by a local save with the same message as
    // the upload.
    in.billDate = close.addDays(-1);
    const Outcome saved = sales.save(BillPlace::Local, no, in);
    QVERIFY(!saved.ok);
    QCOMPARE(saved.refusal, QStringLiteral("单据日期不能在上次月结日期2026-03-31 17:00:00之前."));

    // A later close replaces the copy.
    Sql::run(server, QStringLiteral("UPDATE BILLSELLP SET MONDATE = :D"), {{"D", Dialect::bindDate(close.addMonths(1))}});
    QVERIFY(SyncLocalParams(server, local));
    QCOMPARE(Dialect::readDate(LocalParam(local, QStringLiteral("LastCloseDate"))), close.addMonths(1));
    QCOMPARE(count(local, QStringLiteral("SELECT COUNT(*) FROM SYSPARAM WHERE PRMCODE = 'LastCloseDate'")), 1);
}

QTEST_MAIN(TestLocalFile)
#include "tst_localfile.moc"
