// The trial demo company, made once per engine through the bill stores, checked against
// the rules every company must keep, and read back through the query and print code.
#include "AppOpeners.h"
#include "BillQryModel.h"
#include "DataModule.h"
#include "DemoCompany.h"
#include "DemoError.h"
#include "DemoMasterData.h"
#include "FooterGrid.h"
#include "MsgBoxSpy.h"
#include "Passwords.h"
#include "PrintedBill.h"
#include "Sql.h"
#include "StaffLogin.h"
#include "StockQuery.h"
#include "StockQueryData.h"
#include "TestDatabase.h"
#include "HouseStyle.h"
#include "Screenshot.h"
#include "frmBillQrySell.h"
#include "frmBillSell.h"
#include "frmMain.h"
#include "qrpBillSell.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Seed for the companies made in this test; sameSeedSameCompany relies on it giving the same
// company each time.
constexpr quint64 kSeed = 7;

// A fresh pair of databases with the trial company in them.
struct DemoFixture {
    // Declared before dm, so the databases are built first and destroyed last, C++ destroying
    // members in reverse order.
    TestDatabase db;
    TDM dm;
    DemoFixture()
    {
        // The data module needs both connections before the company is made through it.
        dm.setConnections(db.server(), db.local());
        // make() fills the databases through the bill stores; a second call on a filled one
        // throws, as refusesAFilledDatabase checks.
        DemoCompany(dm, DemoScale::trial(), kSeed).make();
    }
    // Every rule query below returns one count, read here as an int from the server.
    int count(const QString &sql) const { return Sql::scalar(db.server(), sql).toInt(); }
};

// Every bill header table whose numbers must be unique.
const QStringList kHeaders = {"BILLSELLP", "BILLORDERP", "BILLPRODOUTP", "TBILLINP", "BILLPAY", "TBILLPAYOUT", "BILLSTRINP", "BILLSTROUTP"};
// The tables that carry month-end stamps; their MONDATE values together make the list of closes.
const QStringList kStamped = {"BILLSELLP", "BILLORDERP", "BILLPRODOUTP", "TBILLINP"};

// Voided originals without exactly one copy under the given remark prefix whose amount
// and every line's quantities cancel them, plus copies without a voided original.
QString voidCopySql(const QString &stem, int voidState, const QString &amount, const QString &prefix)
{
    // A copy is found by its remark: the prefix followed by the original's trimmed number.
    const QString copyOf = QStringLiteral("C.DSPT = '%1' || TRIM(O.BILLNO)").arg(prefix);
    // Counts voided originals whose remark does not start with the prefix that fail any of:
    // exactly one copy; that copy voided with an amount summing to zero within 0.005; each
    // original line matched by a copy line with the same SNO and INVID and negated QTY and
    // SHOWQTY; equal line counts.
    const QString originals = QStringLiteral(
               "SELECT COUNT(*) FROM %1P O WHERE O.BILLSTATE = %2 AND COALESCE(O.DSPT, '') NOT LIKE '%4%' AND ("
               " (SELECT COUNT(*) FROM %1P C WHERE %5) <> 1"
               " OR NOT EXISTS (SELECT 1 FROM %1P C WHERE %5 AND C.BILLSTATE = %2 AND abs(C.%3 + O.%3) < 0.005)"
               " OR EXISTS (SELECT 1 FROM %1C OL WHERE OL.BILLNO = O.BILLNO AND NOT EXISTS ("
               "   SELECT 1 FROM %1C CL JOIN %1P C ON C.BILLNO = CL.BILLNO WHERE %5 AND CL.SNO = OL.SNO"
               "   AND CL.INVID = OL.INVID AND abs(CL.QTY + OL.QTY) < 1e-6 AND abs(CL.SHOWQTY + OL.SHOWQTY) < 1e-6))"
               " OR (SELECT COUNT(*) FROM %1C CL JOIN %1P C ON C.BILLNO = CL.BILLNO WHERE %5)"
               "    <> (SELECT COUNT(*) FROM %1C WHERE BILLNO = O.BILLNO))")
               .arg(stem).arg(voidState).arg(amount, prefix, copyOf);
    // Counts copies under the prefix with no voided original of the number in their remark.
    const QString orphans = QStringLiteral("SELECT COUNT(*) FROM %1P C WHERE C.DSPT LIKE '%3%' AND NOT EXISTS ("
                                           " SELECT 1 FROM %1P O WHERE %4 AND O.BILLSTATE = %2)")
                                .arg(stem).arg(voidState).arg(prefix, copyOf);
    // Both counts added, so zero means every void is cancelled by exactly one copy and no copy
    // stands alone.
    return QStringLiteral("SELECT (%1) + (%2)").arg(originals, orphans);
}

// Sums confirmed receipt lines (BILLSTATE >= 10) less outbound lines per product, store, colour
// and size, PRODCLS 10, 20 and 30 going to the three quantity columns; the full outer join catches
// a key present in only one of the movements and PRODSTOCK, and COALESCE turns missing keys into 0
// or empty text so they still join.
const char *kStockSql =
    "SELECT COUNT(*) FROM ("
    " SELECT PRODID, STOREID, COLORNO, SIZENO, SUM(CASE WHEN CLS = 10 THEN QTY ELSE 0 END) AS Q1,"
    "  SUM(CASE WHEN CLS = 20 THEN QTY ELSE 0 END) AS Q2, SUM(CASE WHEN CLS = 30 THEN QTY ELSE 0 END) AS Q3"
    " FROM (SELECT L.INVID AS PRODID, COALESCE(H.STOREID, 0) AS STOREID, COALESCE(L.COLORNO, '') AS COLORNO,"
    "        COALESCE(L.SIZENO, '') AS SIZENO, L.PRODCLS AS CLS, L.QTY AS QTY"
    "       FROM TBILLINC L JOIN TBILLINP H ON H.BILLNO = L.BILLNO WHERE H.BILLSTATE >= 10"
    "       UNION ALL"
    "       SELECT L.INVID, COALESCE(H.STOREID, 0), COALESCE(L.COLORNO, ''), COALESCE(L.SIZENO, ''), L.PRODCLS, -L.QTY"
    "       FROM BILLPRODOUTC L JOIN BILLPRODOUTP H ON H.BILLNO = L.BILLNO) M"
    " GROUP BY PRODID, STOREID, COLORNO, SIZENO) R"
    " FULL OUTER JOIN PRODSTOCK S ON S.PRODID = R.PRODID AND S.STOREID = R.STOREID AND S.COLORNO = R.COLORNO"
    "  AND S.SIZENO = R.SIZENO"
    " WHERE abs(COALESCE(R.Q1, 0) - COALESCE(S.FIRSTQTY, 0)) > 1e-6 OR abs(COALESCE(R.Q2, 0) - COALESCE(S.SECONDQTY, 0)) > 1e-6"
    "  OR abs(COALESCE(R.Q3, 0) - COALESCE(S.THIRDQTY, 0)) > 1e-6";

// Per sale and line: what went out net of undos equals the line when shipped, nothing
// otherwise; and every outbound line belongs to a line of its sale.
const char *kShippedSql =
    "SELECT COUNT(*) FROM BILLSELLP S JOIN BILLSELLC L ON L.BILLNO = S.BILLNO WHERE abs("
    " (CASE WHEN S.BILLSTATE = 30 THEN L.QTY ELSE 0 END) - COALESCE((SELECT SUM(OC.QTY) FROM BILLPRODOUTC OC"
    "  JOIN BILLPRODOUTP OP ON OP.BILLNO = OC.BILLNO WHERE OP.BILLSELLNO = S.BILLNO AND OC.SNO = L.SNO), 0)) > 1e-6";
// Outbound lines tied to a sale whose SNO has no line in that sale; adjustments with a null
// BILLSELLNO are left out.
const char *kStrayOutboundSql =
    "SELECT COUNT(*) FROM BILLPRODOUTC OC JOIN BILLPRODOUTP OP ON OP.BILLNO = OC.BILLNO WHERE OP.BILLSELLNO IS NOT NULL"
    " AND NOT EXISTS (SELECT 1 FROM BILLSELLC L WHERE L.BILLNO = OP.BILLSELLNO AND L.SNO = OC.SNO)";
// Stock rows below zero: the demo sells, reserves and adjusts only what lies in stock.
const char *kNegativeStockSql =
    "SELECT COUNT(*) FROM PRODSTOCK WHERE FIRSTQTY < -1e-3 OR SECONDQTY < -1e-3 OR THIRDQTY < -1e-3";
// Lots sold beyond what was free: confirmed receipts less outbound bills less saved sales.
const char *kOversoldSql =
    "SELECT COUNT(*) FROM (SELECT STOREID, INVID, PRODCLS, COLORNO, SIZENO, SUM(QTY) AS FREE FROM ("
    " SELECT P.STOREID, C.INVID, C.PRODCLS, COALESCE(C.COLORNO, '') AS COLORNO, COALESCE(C.SIZENO, '') AS SIZENO, C.QTY"
    "  FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE >= 10"
    " UNION ALL SELECT P.STOREID, C.INVID, C.PRODCLS, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, ''), -C.QTY"
    "  FROM BILLPRODOUTC C JOIN BILLPRODOUTP P ON P.BILLNO = C.BILLNO"
    " UNION ALL SELECT P.STOREID, C.INVID, C.PRODCLS, COALESCE(C.COLORNO, ''), COALESCE(C.SIZENO, ''), -C.QTY"
    "  FROM BILLSELLC C JOIN BILLSELLP P ON P.BILLNO = C.BILLNO WHERE P.BILLSTATE = 10) M"
    " GROUP BY STOREID, INVID, PRODCLS, COLORNO, SIZENO) F WHERE FREE < -1e-3";

// One undo bill per confirmation taken back: a shipped sale has one confirmation more.
const char *kUndoSql =
    "SELECT COUNT(*) FROM BILLSELLP S WHERE"
    " (SELECT COUNT(*) FROM BILLPRODOUTP O WHERE O.BILLSELLNO = S.BILLNO AND O.DSPT LIKE '正常出库-取消确认%')"
    " <> (SELECT COUNT(*) FROM BILLPRODOUTP O WHERE O.BILLSELLNO = S.BILLNO AND O.DSPT LIKE '正常出库%'"
    "     AND O.DSPT NOT LIKE '正常出库-取消确认%') - CASE WHEN S.BILLSTATE = 30 THEN 1 ELSE 0 END";

// A bill dated before a close is stamped, by the first close after its date; none dated
// on or after its stamp.
QString stampSql(const QString &table)
{
    // A stamp date in any stamped table counts as a close for all of them.
    QStringList closes;
    for (const QString &t : kStamped)
        closes << QStringLiteral("SELECT MONDATE AS D FROM %1 WHERE MONDATE IS NOT NULL").arg(t);
    // Counts bills that are unstamped yet dated before some close, or stamped yet dated on or
    // after the stamp, or with another close between their date and stamp; with closes on Jan 31
    // and Feb 28, a bill of Feb 10 must carry Feb 28.
    return QStringLiteral("SELECT COUNT(*) FROM %1 B WHERE"
                          " (B.MONDATE IS NULL AND EXISTS (SELECT 1 FROM (%2) C WHERE B.BILLDATE < C.D))"
                          " OR (B.MONDATE IS NOT NULL AND (B.BILLDATE >= B.MONDATE"
                          "     OR EXISTS (SELECT 1 FROM (%2) C WHERE B.BILLDATE < C.D AND C.D < B.MONDATE)))")
        .arg(table, closes.join(QStringLiteral(" UNION ")));
}

// A few figures that tell two companies apart.
QStringList fingerprint(const QSqlDatabase &db)
{
    QStringList out;
    // Eleven figures across sales, receipts, stock, outbound numbers, payments, customers,
    // material, press counts and pay; sums are rounded so they compare as whole numbers.
    for (const char *sql : {"SELECT COUNT(*) FROM BILLSELLC", "SELECT ROUND(SUM(SELLAMT)) FROM BILLSELLP",
                            "SELECT ROUND(SUM(QTY)) FROM TBILLINC", "SELECT ROUND(SUM(FIRSTQTY + SECONDQTY + THIRDQTY)) FROM PRODSTOCK",
                            "SELECT MAX(CAST(BILLNO AS INTEGER)) FROM BILLPRODOUTP", "SELECT ROUND(SUM(AMT)) FROM BILLPAY",
                            "SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 30", "SELECT MIN(NAME) FROM CUSTOMER WHERE ID > 1",
                            "SELECT ROUND(SUM(QTY * PRICE)) FROM BILLSTRINC", "SELECT SUM(SHIFTCNT) FROM BILLPRSCNT",
                            "SELECT ROUND(SUM(SALARYAMT)) FROM BILLSALARY"})
        out << Sql::scalar(db, QString::fromLatin1(sql)).toString();
    // Compared as text, a null result being an empty string.
    return out;
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void invariants_data();
    void invariants();
    void everyState_data();
    void everyState();
    void loginsWork();
    void dutiesPassTheirGates_data();
    void dutiesPassTheirGates();
    void queriesShowTheCompany();
    void sameSeedSameCompany();
    void refusesAFilledDatabase();
    void lookOfTheCompany();
    void dataFolderContract();
    void cleanupTestCase();

private:
    // The company the tests share, made once in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<DemoFixture> m_f;
    // The fingerprint of a first company made from the same seed.
    QStringList m_firstPrint;
};

void TestDemo::initTestCase()
{
    HouseStyle::apply(*qApp); // the pictures show what the operator sees
    // Set before any company is made and any login checked, so every password here uses the
    // minimal cost.
    Passwords::setCost(Passwords::Cost::Minimal);
    // A test database takes every test connection with it when it goes, so the company
    // compared for the seed is made and read before the one the tests keep.
    m_firstPrint = fingerprint(DemoFixture().db.server());
    m_f = std::make_unique<DemoFixture>();
}

void TestDemo::cleanupTestCase()
{
    // Drops the shared company and its connections before the application ends.
    m_f.reset();
}

void TestDemo::invariants_data()
{
    // Each row is a query counting breaks of one rule; invariants expects 0 from each.
    QTest::addColumn<QString>("violations");
    QTest::newRow("stock equals the bills' movements") << QString::fromUtf8(kStockSql);
    QTest::newRow("no stock row below zero") << QString::fromUtf8(kNegativeStockSql);
    QTest::newRow("nothing sold beyond the sellable stock") << QString::fromUtf8(kOversoldSql);
    // 60 is the state the sale rows of everyState call voided, and SELLAMT the amount the copy
    // must cancel.
    QTest::newRow("voided sales cancelled by one copy")
        << voidCopySql(QStringLiteral("BILLSELL"), 60, QStringLiteral("SELLAMT"), QStringLiteral("此作废单对应销售单："));
    QTest::newRow("voided orders cancelled by one copy")
        << voidCopySql(QStringLiteral("BILLORDER"), 50, QStringLiteral("ORDERATM"), QStringLiteral("此作废单对应原订货单单号："));
    // Numbers are trimmed before grouping, so padded forms of one number count as duplicates.
    for (const QString &t : kHeaders)
        QTest::newRow(qPrintable(t + QStringLiteral(" numbers unique")))
            << QStringLiteral("SELECT COUNT(*) FROM (SELECT TRIM(BILLNO) AS N FROM %1 GROUP BY TRIM(BILLNO) HAVING COUNT(*) > 1) X").arg(t);
    // Line tables are the stem plus C, headers the stem plus P.
    for (const QString &stem : {QStringLiteral("BILLSELL"), QStringLiteral("BILLORDER"), QStringLiteral("BILLPRODOUT"), QStringLiteral("TBILLIN")})
        QTest::newRow(qPrintable(stem + QStringLiteral(" lines have headers")))
            << QStringLiteral("SELECT COUNT(*) FROM %1C L WHERE NOT EXISTS (SELECT 1 FROM %1P H WHERE H.BILLNO = L.BILLNO)").arg(stem);
    QTest::newRow("shipped sales went out, others did not") << QString::fromUtf8(kShippedSql);
    QTest::newRow("outbound lines belong to their sale") << QString::fromUtf8(kStrayOutboundSql);
    QTest::newRow("every undone confirmation has its negated bill") << QString::fromUtf8(kUndoSql);
    for (const QString &t : kStamped)
        QTest::newRow(qPrintable(t + QStringLiteral(" month-end stamps"))) << stampSql(t);
}

void TestDemo::invariants()
{
    QFETCH(QString, violations);
    // A nonzero count fails the row whose tag names the rule.
    QCOMPARE(m_f->count(violations), 0);
}

// The company shows every state and kind of work, so the invariants above are not
// satisfied by leaving something out.
void TestDemo::everyState_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("atLeast");
    // Each entry is a tag, a count query and the least count the company must reach.
    const QList<std::tuple<const char *, const char *, int>> rows = {
        {"sale being corrected", "SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 0", 1},
        {"sale saved, not shipped", "SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 10", 1},
        {"sale shipped on account", "SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 30 AND PAYSTATE = 1", 1},
        {"sale entered into the accounts", "SELECT COUNT(*) FROM BILLSELLP WHERE INACNTER IS NOT NULL", 1},
        {"sale voided", "SELECT COUNT(*) FROM BILLSELLP WHERE BILLSTATE = 60", 2},
        {"sale discounted", "SELECT COUNT(*) FROM BILLSELLP WHERE DISCONT < 1 AND DISCONT > 0", 1},
        {"sale from an order", "SELECT COUNT(*) FROM BILLSELLP WHERE BILLORDNO IS NOT NULL", 1},
        {"received amount corrected", "SELECT COUNT(*) FROM BILLSELLP WHERE DSPT LIKE '%此单修改了实收金额%'", 1},
        {"shipment undone", "SELECT COUNT(*) FROM BILLPRODOUTP WHERE DSPT LIKE '正常出库-取消确认%'", 1},
        {"order open", "SELECT COUNT(*) FROM BILLORDERP WHERE BILLSTATE = 10", 1},
        {"order converted", "SELECT COUNT(*) FROM BILLORDERP WHERE BILLSTATE = 20", 1},
        {"order voided", "SELECT COUNT(*) FROM BILLORDERP WHERE BILLSTATE = 50", 2},
        {"receipt being edited", "SELECT COUNT(*) FROM TBILLINP WHERE BILLSTATE = 0", 1},
        {"receipt confirmed by the keeper", "SELECT COUNT(*) FROM TBILLINP WHERE BILLSTATE = 10", 1},
        {"receipt confirmed by finance", "SELECT COUNT(*) FROM TBILLINP WHERE BILLSTATE = 20", 1},
        {"adjustment reasons", "SELECT COUNT(DISTINCT DSPT) FROM BILLPRODOUTP WHERE BILLSELLNO IS NULL", 8},
        {"customer receipt for a sale", "SELECT COUNT(*) FROM BILLPAY WHERE BILLSELLNO IS NOT NULL", 1},
        {"customer allowance", "SELECT COUNT(*) FROM BILLPAY WHERE BILLKD = 10", 1},
        {"supplier payment", "SELECT COUNT(*) FROM TBILLPAYOUT", 1},
        {"month-end closes", "SELECT COUNT(DISTINCT MONDATE) FROM BILLSELLP", 2},
        {"material received", "SELECT COUNT(*) FROM BILLSTRINP H WHERE EXISTS (SELECT 1 FROM BILLSTRINC L WHERE L.BILLNO = H.BILLNO)", 3},
        {"material issued to the press shop", "SELECT COUNT(*) FROM BILLSTROUTP H JOIN DEPT D ON D.ID = H.DEPID", 3},
        {"press readings of both shifts", "SELECT COUNT(DISTINCT SHIFT) FROM BILLPRSCNT WHERE SHIFTCNT > 0", 2},
        {"pay sheet worked out", "SELECT COUNT(*) FROM BILLSALARY WHERE SALARYAMT > 0 AND DDDEPOSIT > 0", 4},
        {"pay sheet of this month generated", "SELECT COUNT(DISTINCT SALARYMONTH) FROM BILLSALARY", 2},
        {"stock on hand", "SELECT COUNT(*) FROM PRODSTOCK", 100},
        {"stock in the local copy", "SELECT COUNT(*) FROM PRODSTOCK", 100},
    };
    for (const auto &[name, sql, atLeast] : rows)
        QTest::newRow(name) << QString::fromUtf8(sql) << atLeast;
}

void TestDemo::everyState()
{
    QFETCH(QString, sql);
    QFETCH(int, atLeast);
    // The connection is chosen by the row's tag: the local database for a tag containing "local",
    // the server otherwise.
    const QSqlDatabase db = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("local")) ? m_f->db.local() : m_f->db.server();
    // Fails with the SQL printed when the count is below atLeast.
    QVERIFY2(Sql::scalar(db, sql).toInt() >= atLeast, qPrintable(sql));
}

// Each documented login reaches its person with the documented roles.
void TestDemo::loginsWork()
{
    // Each login from the master data must be found with its password and carry exactly its roles
    // once trimmed.
    for (const DemoLogin &l : DemoMasterData::logins()) {
        const StaffLogin::Lookup found = StaffLogin::find(m_f->db.server(), l.number, l.password);
        QCOMPARE(found.status, StaffLogin::Lookup::Found);
        QCOMPARE(found.staff.Role.trimmed(), l.roles);
    }
    // The admin account must be found as well, with admin as its password.
    QCOMPARE(StaffLogin::find(m_f->db.server(), QStringLiteral("admin"), QStringLiteral("admin")).status, StaffLogin::Lookup::Found);
}

void TestDemo::dutiesPassTheirGates_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("items");   // menu items the duty opens
    QTest::addColumn<bool>("seesStock");
    QTest::addColumn<bool>("entersAccounts");
    // Clerk and supervisor open the same sales items.
    const QStringList sales = {"nBillSell", "nBillOrder", "nBillQrySell", "nBillQrySell2", "nBillQryOrder", "nProdDtl"};
    QTest::newRow("clerk") << "1001" << sales << true << false;
    QTest::newRow("supervisor") << "1002" << sales << true << false;
    // The cashier does not see stock but may enter accounts.
    QTest::newRow("cashier") << "2001" << QStringList{"nBillQrySell", "nBillQrySell2", "nBillPay", "nBillQryPay"} << false << true;
    QTest::newRow("keeper") << "3001" << QStringList{"nSellCfm", "nBillProdOut", "NBillIn", "nBillQryTBillIn", "nBillQryProdOut", "nProdDtl"}
                            << true << false;
    QTest::newRow("finance") << "4001" << QStringList{"nBillPay", "nBillQryPay", "N15", "N16", "nBillQrySell", "nBillQryTBillIn"}
                             << true << true;
}

// Each demo login opens, under the gates, what its duty needs.
void TestDemo::dutiesPassTheirGates()
{
    QFETCH(QString, number);
    QFETCH(QStringList, items);
    QFETCH(bool, seesStock);
    QFETCH(bool, entersAccounts);
    const auto spy = MsgBoxSpy::install();
    // The operator is saved here and restored at the end, so the shared data module keeps its own.
    const TStaff before = m_f->dm.Operator;
    // Demo staff are looked up with their number as the password.
    m_f->dm.Operator = StaffLogin::find(m_f->db.server(), number, number).staff;
    TfrmMain main;
    QStringList opened;
    for (const QString &item : std::as_const(items))
        main.setOpener(item, [&opened, item] { opened << item; });
    // applyLogin runs after the openers are set and before any trigger, so the gates follow the
    // operator just set.
    main.applyLogin();
    for (const QString &item : std::as_const(items))
        main.action(item)->trigger();
    // Every item opened, in order, so no gate stopped one.
    QCOMPARE(opened, items);
    QVERIFY2(spy->messages.isEmpty(), qPrintable(spy->lastText()));
    // The checks the windows make themselves.
    if (seesStock) {
        // Queued before ShowStockQuery so it fires inside the modal window's event loop and closes
        // it, letting the test go on.
        QTimer::singleShot(0, &main, [] {
            if (QWidget *dlg = QApplication::activeModalWidget())
                dlg->close();
        });
        ShowStockQuery(0, &main);
        QVERIFY2(spy->messages.isEmpty(), qPrintable(spy->lastText()));
    }
    // mayEnterAccounts takes no arguments and is asked while the duty's staff is still the
    // operator.
    if (entersAccounts)
        QVERIFY(TfrmBillQrySell::mayEnterAccounts());
    m_f->dm.Operator = before;
}

void TestDemo::queriesShowTheCompany()
{
    const QSqlDatabase server = m_f->db.server();
    // The stock query of the best-selling product.
    const int prod = Sql::scalar(server, QStringLiteral("SELECT INVID FROM BILLSELLC GROUP BY INVID ORDER BY COUNT(*) DESC, INVID")).toInt();
    const StockQuery::Snapshot s = StockQuery::Load(server, prod);
    int rows = 0;
    // actual is summed over all stores, so at least one row anywhere passes.
    for (const auto &store : s.actual)
        rows += int(store.size());
    QVERIFY(rows > 0);

    // A shipped sales bill as it is printed.
    const QString no = Sql::scalar(server, QStringLiteral("SELECT MAX(BILLNO) FROM BILLSELLP WHERE BILLSTATE = 30")).toString();
    const std::unique_ptr<PrintedBill> bill = PrintedBill::read(server, m_f->db.local(), QStringLiteral("BILLSELL"), no);
    // Both numbers are trimmed, so padding in either one does not fail the check.
    QCOMPARE(bill->billNo.trimmed(), no.trimmed());
    QVERIFY(!bill->customer.isEmpty());
    QVERIFY(bill->lines.rowCount() > 0);
    QVERIFY(bill->totals.amount > 0);

    // The sales query window at its first click.
    const auto spy = MsgBoxSpy::install();
    // The query window below runs as the cashier.
    m_f->dm.Operator = m_f->dm.Cashier;
    TfrmBillQrySell w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.btnQuery, Qt::LeftButton);
    // fetchAll pulls every remaining row, so the count is the whole result.
    w.qryBill->fetchAll();
    QVERIFY(w.dbgBill->model()->rowCount() > 10);
    QVERIFY(spy->messages.isEmpty());
}

void TestDemo::sameSeedSameCompany()
{
    // A separately made database from the same seed must give the same figures.
    QCOMPARE(fingerprint(m_f->db.server()), m_firstPrint);
}

void TestDemo::refusesAFilledDatabase()
{
    // The figures before the attempt, compared after it.
    const QStringList before = fingerprint(m_f->db.server());
    try {
        DemoCompany(m_f->dm, DemoScale::trial(), kSeed).make();
        QFAIL("a second company was made over the first");
    } catch (const DemoError &e) {
        // The refusal must be the Refused kind, not another failure.
        QCOMPARE(e.kind(), DemoError::Kind::Refused);
    }
    // Unchanged figures show the refusal wrote nothing.
    QCOMPARE(fingerprint(m_f->db.server()), before);
}

// Pictures to look at: the main window with a trial sales bill open, and that bill as
// printed.
void TestDemo::lookOfTheCompany()
{
    const auto spy = MsgBoxSpy::install();
    // A full bill: the shipped one with the most lines.
    const QString no = Sql::scalar(m_f->db.server(), QStringLiteral("SELECT BILLNO FROM BILLSELLP P WHERE BILLSTATE = 30 ORDER BY "
                                                                   "(SELECT COUNT(*) FROM BILLSELLC C WHERE C.BILLNO = P.BILLNO) DESC, "
                                                                   "CAST(BILLNO AS INTEGER) DESC LIMIT 1")).toString().trimmed();
    // The admin login, so the main window opens with the admin's menus.
    m_f->dm.Operator = StaffLogin::find(m_f->db.server(), QStringLiteral("admin"), QStringLiteral("admin")).staff;
    TfrmMain main;
    // WireOpeners installs the real openers, so the bill below opens as a window.
    WireOpeners(main);
    main.applyLogin();
    // A fixed size, so the picture has the same frame on every run.
    main.resize(1280, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmBillSell *bill = ShowSellBill(no);
    QVERIFY(bill);
    // The bill is the only sub-window of the main window's MDI area.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    // A short wait lets the window finish showing before its number is read and the picture taken.
    QTest::qWait(50);
    QVERIFY(bill->findChild<QLineEdit *>(QStringLiteral("edBillNo"))->text().trimmed() == no);
    // SaveScreenshot returns the picture's path; its folder also takes the printed bill.
    const QString shot = SaveScreenshot(&main, QStringLiteral("demo-main"));
    main.mdiArea()->closeAllSubWindows();

    // The base data is loaded again so Company is filled before the bill is printed with it.
    m_f->dm.RefreshBaseData();
    const TqrpBillSell printed(m_f->db.server(), m_f->db.local(), no, m_f->dm.Company);
    QTemporaryDir dir;
    QString error;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    // savePdf fills error when it fails, and the text is printed.
    QVERIFY2(printed.savePdf(pdf, &error), qPrintable(error));
    const QString png = QFileInfo(shot).absolutePath() + QStringLiteral("/demo-sellbill");
    // Renders the PDF at 110 dpi into a single PNG beside the screenshot; exit code 0 requires the
    // pdftoppm tool to be installed.
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                                            QStringLiteral("-singlefile"), pdf, png}), 0);
    QVERIFY(spy->messages.isEmpty());
}

// What kilnbook-demo and the launcher run on a data folder: exit 0 and the last line other
// scripts read, then exit 2 with the reason for a folder that already holds the company.
// Runs last: it brings a data module of its own.
void TestDemo::dataFolderContract()
{
    QTemporaryDir dir;
    QStringList lines;
    auto collect = [&](const QString &line) { lines << line; };
    // Seed 3 and a new folder; collect gathers every line the run reports, and 0 means success.
    QCOMPARE(MakeDemoCompany(dir.path(), DemoScale::trial(), 3, collect), 0);
    // The last line must read "demo: done trial in" followed by the seconds with one decimal.
    QVERIFY2(QRegularExpression(QStringLiteral("^demo: done trial in \\d+\\.\\d s$")).match(lines.last()).hasMatch(),
             qPrintable(lines.last()));
    QVERIFY(lines.size() > 5);
    // The run leaves its database file in the folder.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("kilnbook.db"))));
    lines.clear();
    // A second run on the filled folder returns 2 and reports a single line, the reason.
    QCOMPARE(MakeDemoCompany(dir.path(), DemoScale::trial(), 3, collect), 2);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.last().contains(QStringLiteral("已经有单据")));
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
