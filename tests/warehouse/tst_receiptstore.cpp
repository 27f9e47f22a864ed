// The warehouse receipt as a document: loading fees, the keeper's and finance's
// confirmations with their refusals, and the receipt query's approval and its undo.
#include "DbError.h"
#include "Dialect.h"
#include "ReceiptStore.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestStaff.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <memory>

// Tests ReceiptStore against a fresh database for each test. init seeds kinds and products, the
// helpers write receipts and lines straight into TBILLINP and TBILLINC, and each test reads the
// columns back after calling the store.
class TestReceiptStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { db.reset(); }

    void lineFee_data();
    void lineFee();
    void feeBoxFollowsStoredPackAmt_data();
    void feeBoxFollowsStoredPackAmt();
    void keeperConfirmRefusals_data();
    void keeperConfirmRefusals();
    void receiptWithoutLinesStaysEdited();
    void repostLineFeesOnlyWhileEdited();
    void financeConfirm();
    void approveAndUndo();
    void stampArrivingMeanwhile_data();
    void stampArrivingMeanwhile();
    void linePriceAndModifyRules();
    void lineRule_data();
    void lineRule();
    void modifyAndDelete();

private:
    void run(const QString &sql, Sql::Bindings binds = {}) { Sql::run(db->server(), sql, binds); }
    // Reads one column of a receipt header, 1001 unless another number is given; modifyAndDelete
    // relies on a missing receipt reading as null.
    QVariant value(const QString &col, const QString &no = QStringLiteral("1001"))
    {
        return Sql::scalar(db->server(), QStringLiteral("SELECT %1 FROM TBILLINP WHERE BILLNO = :NO").arg(col),
                           {{":NO", no}});
    }
    void receipt(const QString &no, int state, const QDateTime &date = QDateTime::currentDateTime())
    {
        // Every receipt has store 1, supplier 1 and biller 1. PACKAMT starts at 0.0001, which
        // noPackFee reads as not ticked, and receiptWithoutLinesStaysEdited checks that it is left
        // as it is.
        run("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID, SUPPID, PACKAMT) "
            "VALUES (:NO, :D, 1, :S, 1, 1, 0.0001)",
            {{":NO", no}, {":D", Dialect::bindDate(date)}, {":S", state}});
    }
    void line(const QString &no, int sno, int prod, double qty, double price, double fee)
    {
        // Lines are always grade 10, and the fee is stored as given rather than worked out.
        run("INSERT INTO TBILLINC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE, PACKFEE) VALUES (:NO, :SNO, :P, 10, :Q, :PR, :F)",
            {{":NO", no}, {":SNO", sno}, {":P", prod}, {":Q", qty}, {":PR", price}, {":F", fee}});
    }
    ReceiptStore store() const
    {
        // Only the server is set; the operator keeps its default value except in modifyAndDelete.
        LoginContext c;
        c.server = db->server();
        return ReceiptStore(c);
    }
    std::unique_ptr<TestDatabase> db;
};

void TestReceiptStore::init()
{
    db = std::make_unique<TestDatabase>();
    // Kind 1 charges 0.35 a box and kind 2 has no fee. Product 3 has no kind, and product 4 points
    // at kind 9, which has no row, so lineFee meets each way a fee can be absent.
    run("INSERT INTO PRODKIND (ID, NUMCODE, NAME, PACKFEE) VALUES (1, '01', '抛光砖', 0.35), (2, '02', '散货', NULL)");
    run("INSERT INTO PRODUCT (ID, NUMCODE, NAME, PRODKINDID) VALUES (1, 'P1', '抛光砖', 1), (2, 'P2', '散货', 2), "
        "(3, 'P3', '无分类', NULL), (4, 'P4', '分类已删', 9)");
}

void TestReceiptStore::lineFee_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("qty");
    QTest::addColumn<bool>("noFee");
    QTest::addColumn<double>("fee");
    // 12 boxes × 0.35 = 4.20.
    QTest::newRow("12 boxes at 0.35") << 1 << 12.0 << false << 4.20;
    // 0.7 × 0.35 = 0.245, which is expected as 0.25.
    QTest::newRow("rounded to the cent") << 1 << 0.7 << false << 0.25;
    QTest::newRow("no loading fee ticked") << 1 << 12.0 << true << 0.0;
    QTest::newRow("kind without fee") << 2 << 12.0 << false << 0.0;
    QTest::newRow("product without kind") << 3 << 12.0 << false << 0.0;
    QTest::newRow("kind not in the table") << 4 << 12.0 << false << 0.0;
}

void TestReceiptStore::lineFee()
{
    QFETCH(int, product);
    QFETCH(double, qty);
    QFETCH(bool, noFee);
    QFETCH(double, fee);
    // QCOMPARE on doubles compares fuzzily, so a computed fee off in the last digits still
    // matches.
    QCOMPARE(store().lineFee(product, qty, noFee), fee);
}

void TestReceiptStore::feeBoxFollowsStoredPackAmt_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<double>("fee");     // loading fee of the only line
    QTest::addColumn<double>("packAmt"); // stored by the keeper's confirmation
    QTest::newRow("ticked") << true << 4.2 << 0.0;
    QTest::newRow("clear with fees") << false << 4.2 << 4.2;
    QTest::newRow("clear without fees") << false << 0.0 << 0.0;
}

void TestReceiptStore::feeBoxFollowsStoredPackAmt()
{
    QFETCH(bool, ticked);
    QFETCH(double, fee);
    QFETCH(double, packAmt);
    receipt("1001", 0);
    QVERIFY(!ReceiptStore::noPackFee(value("PACKAMT").toDouble())); // a new receipt starts clear
    line("1001", 1, 1, 12, 25.5, fee);
    // The close date is 40 days back, so the receipt, dated now, passes the date rule.
    const auto out = store().keeperConfirm("1001", ticked, QDateTime::currentDateTime().addDays(-40));
    QVERIFY2(out.ok, qPrintable(out.refusal));
    QVERIFY(out.changed);
    QCOMPARE(value("BILLSTATE").toInt(), 10);
    // SELLAMT is 12 × 25.5 = 306.
    QCOMPARE(value("SELLAMT").toDouble(), 306.0);
    // Ticked stores 0 whatever the line fees are. Clear stores their sum, 4.2, or 0 when there are
    // no fees, and that 0 then reads as ticked.
    QCOMPARE(value("PACKAMT").toDouble(), packAmt);
    QCOMPARE(ReceiptStore::noPackFee(value("PACKAMT").toDouble()), packAmt == 0);
}

void TestReceiptStore::keeperConfirmRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");
    // Each row breaks one field of an otherwise valid receipt. focus names the control the refusal
    // points to, empty where there is none.
    QTest::newRow("no store") << "UPDATE TBILLINP SET STOREID = NULL" << "未录入存放地点！"
                              << "lcDep";
    QTest::newRow("no supplier") << "UPDATE TBILLINP SET SUPPID = NULL" << "未录入供应商！"
                                 << "lcSupp";
    QTest::newRow("already confirmed") << "UPDATE TBILLINP SET BILLSTATE = 10"
                                       << "单据不是编辑状态不能进行仓管确认！" << QString();
    // A receipt dated on the close date itself is refused, so the date must fall after it; the
    // valid receipt is dated one day later.
    QTest::newRow("dated on the close date") << "UPDATE TBILLINP SET BILLDATE = :D"
                                             << "单据日期不能在上次月结日期2026-11-30 00:00:00之前."
                                             << QString();
}

void TestReceiptStore::keeperConfirmRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    const QDateTime close(QDate(2026, 11, 30), QTime(0, 0));
    receipt("1001", 0, close.addDays(1));
    line("1001", 1, 1, 12, 25.5, 4.2);
    // Only the date row carries a binding.
    if (change.contains(":D"))
        run(change, {{":D", Dialect::bindDate(close)}});
    else
        run(change);
    const QVariant stateBefore = value("BILLSTATE");
    const auto out = store().keeperConfirm("1001", false, close);
    QCOMPARE(out.refusal, refusal);
    QCOMPARE(out.focus, focus);
    // A refusal changes neither the state nor SELLAMT, which stays null as receipt() left it.
    QCOMPARE(value("BILLSTATE"), stateBefore);
    QVERIFY(value("SELLAMT").isNull());
}

void TestReceiptStore::receiptWithoutLinesStaysEdited()
{
    receipt("1001", 0);
    // With no lines, the confirmation succeeds without changing anything: the state stays 0 and
    // PACKAMT keeps its first value.
    const auto keeper = store().keeperConfirm("1001", false, {});
    QVERIFY(keeper.ok);
    QVERIFY(!keeper.changed);
    QCOMPARE(value("BILLSTATE").toInt(), 0);
    QCOMPARE(value("PACKAMT").toDouble(), 0.0001);
}

void TestReceiptStore::repostLineFeesOnlyWhileEdited()
{
    receipt("1001", 0);
    line("1001", 1, 1, 12, 10, 0);
    line("1001", 2, 3, 5, 10, 0);
    // Returns the number of lines written: product 1 gets 12 × 0.35 = 4.2, and product 3, which
    // has no kind, gets 0.
    QCOMPARE(store().repostLineFees("1001", false), 2);
    auto fees = [this] {
        return Sql::scalar(db->server(), "SELECT SUM(PACKFEE) FROM TBILLINC WHERE BILLNO = '1001'").toDouble();
    };
    QCOMPARE(fees(), 4.2);
    // With the box ticked, both lines are written with 0.
    QCOMPARE(store().repostLineFees("1001", true), 2);
    QCOMPARE(fees(), 0.0);

    store().repostLineFees("1001", false);
    // Once the keeper has confirmed, reposting writes no line and the 4.2 stays.
    QVERIFY(store().keeperConfirm("1001", false, {}).changed);
    QCOMPARE(store().repostLineFees("1001", true), 0); // confirmed: nothing stored changes
    QCOMPARE(fees(), 4.2);
}

void TestReceiptStore::financeConfirm()
{
    receipt("1001", 0);
    line("1001", 1, 1, 10, 20, 3.5);
    // Finance is refused before the keeper's confirmation.
    QCOMPARE(store().financeConfirm("1001", 5).refusal,
             QStringLiteral("未进行仓管确认不能进行财务确认，请先进行仓管确认！"));
    // The box is ticked at the keeper's confirmation, so PACKAMT is stored as 0 and no finance
    // clerk is set yet.
    QVERIFY(store().keeperConfirm("1001", true, {}).changed); // stored PACKAMT 0
    QVERIFY(value("APPSTF").isNull());

    // Finance takes the lines' fees whatever the box showed.
    QVERIFY(store().financeConfirm("1001", 5).changed);
    QCOMPARE(value("BILLSTATE").toInt(), 20);
    QCOMPARE(value("APPSTF").toInt(), 5);
    QVERIFY(Dialect::readDate(value("APPDATE")).isValid());
    // 10 × 20 = 200.
    QCOMPARE(value("SELLAMT").toDouble(), 200.0);
    // 3.5 is the line's fee, replacing the keeper's stored 0.
    QCOMPARE(value("PACKAMT").toDouble(), 3.5);

    // A month-end stamp freezes a keeper-confirmed receipt in the entry window too.
    receipt("1002", 10);
    run("UPDATE TBILLINP SET MONDATE = :D WHERE BILLNO = '1002'", {{":D", Dialect::bindDate(QDate(2026, 11, 30))}});
    line("1002", 1, 1, 1, 1, 0);
    // The stamp refuses finance at state 10, and the state is left as it was.
    QCOMPARE(store().financeConfirm("1002", 5).refusal, QStringLiteral("已经月结的单据不允许修改."));
    QCOMPARE(value("BILLSTATE", "1002").toInt(), 10);
}

void TestReceiptStore::approveAndUndo()
{
    receipt("1001", 0);
    // At state 0, approval and its undo are both refused on the state.
    QCOMPARE(store().approve("1001", 5).refusal, QStringLiteral("单据不是仓管确认状态,不能进行入帐确认！"));
    QCOMPARE(store().unapprove("1001").refusal, QStringLiteral("单据不是入帐确认状态,不能进行取消入帐！"));
    QCOMPARE(value("BILLSTATE").toInt(), 0);

    run("UPDATE TBILLINP SET BILLSTATE = 10");
    // Approval moves 10 to 20 and stamps APPSTF and APPDATE; the undo returns to 10 and clears
    // both.
    QVERIFY(store().approve("1001", 5).changed);
    QCOMPARE(value("BILLSTATE").toInt(), 20);
    QCOMPARE(value("APPSTF").toInt(), 5);
    QVERIFY(!value("APPDATE").isNull());
    QVERIFY(store().unapprove("1001").changed);
    QCOMPARE(value("BILLSTATE").toInt(), 10);
    QVERIFY(value("APPSTF").isNull());
    QVERIFY(value("APPDATE").isNull());

    run("UPDATE TBILLINP SET MONDATE = :D", {{":D", Dialect::bindDate(QDate(2026, 11, 30))}});
    // With MONDATE set, both are refused on the stamp, the undo even at state 20, and the state
    // stays.
    QCOMPARE(store().approve("1001", 5).refusal, QStringLiteral("已经月结的单据不允许修改."));
    run("UPDATE TBILLINP SET BILLSTATE = 20");
    QCOMPARE(store().unapprove("1001").refusal, QStringLiteral("已经月结的单据不允许修改."));
    QCOMPARE(value("BILLSTATE").toInt(), 20);
}

// A month-end stamp committed by another workstation while a confirmation waits for the
// row: the confirmation sees the stamp and refuses, instead of reporting success for an
// update that changed nothing.
void TestReceiptStore::stampArrivingMeanwhile_data()
{
    // The data tag picks the call made in the clerk's thread, and the state is the one that call
    // needs, so the refusal can only come from the stamp.
    QTest::addColumn<int>("state");
    QTest::newRow("finance confirmation") << 10;
    QTest::newRow("approval") << 10;
    QTest::newRow("approval undone") << 20;
}

void TestReceiptStore::stampArrivingMeanwhile()
{
    QFETCH(int, state);
    // The tag text is compared directly, so renaming a row changes which call runs.
    const QByteArray step = QTest::currentDataTag();
    receipt("1001", state);
    line("1001", 1, 1, 10, 20, 3.5);

    // A second connection holds the stamp in an open, uncommitted transaction while the clerk's
    // call starts.
    QSqlDatabase closer = db->openServerConnection(QStringLiteral("closer"));
    auto close = std::make_unique<Transaction>(closer);
    Sql::run(closer, "UPDATE TBILLINP SET MONDATE = :D WHERE BILLNO = '1001'", {{":D", Dialect::bindDate(QDate(2026, 11, 30))}});

    Outcome out;
    QString error;
    // Qt lets a connection be used only in the thread that made it, so the clerk opens its own.
    // The inner block ends `own` before removeDatabase, which would otherwise find the connection
    // still in use. DbError is caught because an exception leaving the thread would end the
    // program; its text fails the test below.
    QThread *clerk = QThread::create([&] {
        {
            QSqlDatabase own = db->openServerConnection(QStringLiteral("clerk"));
            try {
                LoginContext c;
                c.server = own;
                const ReceiptStore s(c);
                out = step == "approval" ? s.approve("1001", 5) : step == "approval undone" ? s.unapprove("1001")
                                                                                            : s.financeConfirm("1001", 5);
            } catch (const DbError &e) {
                error = e.text();
            }
            own.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-clerk"));
    });
    clerk->start();
    // The clerk's transaction is held up by the close's: on PostgreSQL until it waits for
    // the row lock, on SQLite for the file's write lock.
    QElapsedTimer waited;
    waited.start();
    // SQLite gets a fixed 300 ms. On PostgreSQL, pg_stat_activity is polled every 5 ms, for at
    // most 10 s, until a session of this database waits on a lock, so the clerk is known to be
    // blocked before the commit.
    if (Dialect::isSqlite(db->server()))
        QThread::msleep(300);
    else
        while (Sql::scalar(db->server(), "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                         "AND datname = current_database()").toInt() == 0 && waited.elapsed() < 10000)
            QThread::msleep(5);
    // Committing lets the clerk go on and read the stamp. The transaction is released before the
    // thread is joined, and the closer handle is dropped before its connection is removed.
    close->commit();
    close.reset();
    clerk->wait();
    delete clerk;
    closer.close();
    closer = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test-closer"));

    // No database error, the stamp refusal and an unchanged state together show that the call did
    // not report success.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(out.refusal, QStringLiteral("已经月结的单据不允许修改."));
    QCOMPARE(value("BILLSTATE").toInt(), state);
}

void TestReceiptStore::linePriceAndModifyRules()
{
    // Zero, null and negative prices are refused alike; the smallest price accepted here is 0.01.
    QCOMPARE(ReceiptStore::checkLinePrice(0.0), QStringLiteral("单价字段要大于0！"));
    QCOMPARE(ReceiptStore::checkLinePrice(QVariant()), QStringLiteral("单价字段要大于0！"));
    QCOMPARE(ReceiptStore::checkLinePrice(-3.0), QStringLiteral("单价字段要大于0！"));
    QCOMPARE(ReceiptStore::checkLinePrice(0.01), QString());
    QCOMPARE(ReceiptStore::stateText(20), QStringLiteral("财务确认"));
    // A state without a text gives an empty string.
    QCOMPARE(ReceiptStore::stateText(30), QString());
}

// The receipt's line rule in the order the keeper meets it: what the window asks before
// it posts a line is what the write refuses, and a refused line writes nothing.
void TestReceiptStore::lineRule_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");
    // The write sees the stored fields only, not the code as typed.
    QTest::addColumn<QString>("writeRefusal");
    // good is a valid line. with() copies it and overrides or adds fields, with a null QVariant
    // standing for an empty field.
    const QVariantMap good{{"INVID", 1}, {"PRODCLS", 10}, {"QTY", 12.0}, {"PRICE", 8.0}};
    auto with = [&good](std::initializer_list<std::pair<QString, QVariant>> changes) {
        QVariantMap v = good;
        for (const auto &[k, val] : changes)
            v.insert(k, val);
        return v;
    };
    const QString noCode = QStringLiteral("物料代码未填写!");
    // With all three fields missing, the product is reported first, so the checks run product,
    // then quantity, then price.
    QTest::newRow("no product, nothing typed") << with({{"INVID", QVariant()}, {"QTY", QVariant()}, {"PRICE", 0}})
                                                << noCode << "INVNO" << noCode;
    // Only checkLine reads the typed InvNo and names the wrong code; the write, which lacks it,
    // reports a missing code.
    QTest::newRow("typed code naming nothing") << with({{"INVID", QVariant()}, {"InvNo", "NOPE"}, {"QTY", QVariant()}})
                                                << "物料代码填写错误!" << "INVNO" << noCode;
    // An INVID with no product behind it counts as no code, even with a code typed.
    QTest::newRow("id naming nothing") << with({{"INVID", 99}, {"InvNo", "NOPE"}}) << noCode << "INVNO" << noCode;
    // With the quantity missing and the price zero, the quantity is reported first.
    QTest::newRow("no quantity before the price") << with({{"QTY", QVariant()}, {"PRICE", 0}}) << "数量未填写!" << "QTY"
                                                  << "数量未填写!";
    QTest::newRow("price") << with({{"PRICE", 0}}) << "单价字段要大于0！" << "PRICE" << "单价字段要大于0！";
    QTest::newRow("good") << good << QString() << QString() << QString();
}

void TestReceiptStore::lineRule()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    QFETCH(QString, writeRefusal);
    receipt("1001", 0);
    ReceiptStore s = store();
    // checkLine gives the refusal and focus the window shows; insertLine then gets the same fields
    // without InvNo.
    const Outcome asked = s.checkLine("1001", values);
    QCOMPARE(asked.refusal, refusal);
    QCOMPARE(asked.focus, focus);
    values.remove("InvNo"); // the edit buffer hands on the stored fields only
    const Outcome written = s.insertLine("1001", values);
    QCOMPARE(written.refusal, writeRefusal);
    // A row is written only for the good line; each refusal leaves TBILLINC empty.
    QCOMPARE(Sql::scalar(db->server(), "SELECT COUNT(*) FROM TBILLINC").toInt(), writeRefusal.isEmpty() ? 1 : 0);
}

// Reopening and deleting go through the store, each in one transaction: a receipt entered
// into the accounts stays as it is, a confirmed one is reopened, not deleted.
void TestReceiptStore::modifyAndDelete()
{
    LoginContext c;
    c.server = db->server();
    // The operator comes from TestStaff, so modify and remove run with a known clerk.
    c.Operator = TestStaff::add(db->server(), 1, QStringLiteral("001"), QStringLiteral("李仓管"), QStringLiteral("C"));
    ReceiptStore s(c);
    receipt("1001", 20);
    receipt("1002", 10);
    line("1002", 1, 1, 12, 25.5, 4.2);

    // 1001, at state 20, cannot be reopened and stays at 20.
    QCOMPARE(s.modify("1001").refusal, QStringLiteral("单据已进行入帐确认，不能再进行修改！"));
    QCOMPARE(value("BILLSTATE").toInt(), 20);
    // 1002, at state 10, cannot be deleted but can be reopened to 0, after which it is deleted
    // with its lines.
    QCOMPARE(s.remove("1002").refusal, QStringLiteral("该单据已确认，不能删除！"));
    QVERIFY(s.modify("1002").ok);
    QCOMPARE(value("BILLSTATE", "1002").toInt(), 0);
    QVERIFY(s.remove("1002").ok);
    QVERIFY(value("BILLSTATE", "1002").isNull());
    QCOMPARE(Sql::scalar(db->server(), QStringLiteral("SELECT COUNT(*) FROM TBILLINC WHERE BILLNO = '1002'")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
