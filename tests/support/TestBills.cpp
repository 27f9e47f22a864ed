/*
 * Writes bills and their lines straight into the tables, so tests can start from saved bills
 * without going through a window. Most writers use run on the object's own connection; storeBill
 * and order take a connection, so the same rows can go to the server or the local file. Dates go
 * through Dialect::bindDate, built from now, from at() or from a caller's QDateTime. Absent ids
 * and texts are bound as typed null variants rather than left out. stock and saleState read
 * results back through scalar.
 */
#include "TestBills.h"

#include "Dialect.h"

namespace {
// A null QVariant carrying the int type, bound wherever a staff or kind id must be NULL.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}
} // namespace

// A kind of 0 stores a NULL PRODKINDID. Every product gets the same sizes and prices (6 pieces a
// box, 50/40/30), and its name is 釉面砖 followed by the code, e.g. 釉面砖P7.
void TestBills::product(int id, const QString &code, int kind) const
{
    run(QStringLiteral("INSERT INTO PRODUCT (ID, NUMCODE, NAME, SPEC, SELLUNIT, UNIT, PRODKINDID, PIECE2BOX, "
                       "M2PIECE, KG2PIECE, FIRSTPRICE, SECONDPRICE, THIRDPRICE) "
                       "VALUES (:ID, :CODE, :NAME, '600x600', '箱', '件', :KIND, 6, 0.36, 25, 50, 40, 30)"),
        {{":ID", id}, {":CODE", code}, {":NAME", QStringLiteral("釉面砖") + code}, {":KIND", kind ? QVariant(kind) : nullInt()}});
}

// The header table name is spliced in with arg rather than bound, so it must name a table with
// these columns; the bill is dated now and billed by staff 1.
void TestBills::bill(const QString &header, const QString &no, int state, int storeId) const
{
    run(QStringLiteral("INSERT INTO %1 (BILLNO, BILLDATE, BILLER, BILLSTATE, STOREID) VALUES (:NO, :D, 1, :S, :K)").arg(header),
        {{":NO", no}, {":D", Dialect::bindDate(QDateTime::currentDateTime())}, {":S", state}, {":K", storeId}});
}

// color is a QVariant so a test can bind a NULL COLORNO; the lines table name goes in by arg, as
// the header does in bill.
void TestBills::line(const QString &lines, const QString &no, int sno, int prod, int grade, const QVariant &color,
                     const QString &size, double qty, double price) const
{
    run(QStringLiteral("INSERT INTO %1 (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                       "VALUES (:NO, :SNO, :P, :G, :C, :Z, :Q, :PR)").arg(lines),
        {{":NO", no}, {":SNO", sno}, {":P", prod}, {":G", grade}, {":C", color}, {":Z", size}, {":Q", qty}, {":PR", price}});
}

// Updates every row of that header carrying the number; an unknown number updates nothing.
void TestBills::setState(const QString &header, const QString &no, int state) const
{
    run(QStringLiteral("UPDATE %1 SET BILLSTATE = :S WHERE BILLNO = :NO").arg(header), {{":S", state}, {":NO", no}});
}

void TestBills::storeBill(const QSqlDatabase &d, const QString &no, const QDateTime &date, int state, int lineCount) const
{
    Sql::run(d, QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID) VALUES (:N, :D, 1, :S, 1)"),
             {{QStringLiteral("N"), no}, {QStringLiteral("D"), Dialect::bindDate(date)}, {QStringLiteral("S"), state}});
    for (int i = 1; i <= lineCount; ++i)
        Sql::run(d, QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, QTY, PRICE) VALUES (:N, :I, 1, 10, 1, 10)"),
                 {{QStringLiteral("N"), no}, {QStringLiteral("I"), i}});
}

// Header for customer 1 in warehouse 1 with PAYSTATE 0, billed by staff 1 on the given date.
void TestBills::storeSale(const QString &no, int state, const QDateTime &date) const
{
    run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE) "
                       "VALUES (:N, :D, 1, :S, 1, 1, 0)"),
        {{QStringLiteral("N"), no}, {QStringLiteral("D"), Dialect::bindDate(date)}, {QStringLiteral("S"), state}});
    run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                       "VALUES (:N, 1, 1, 10, 'A1', 'S1', 10, 40, 10, '箱', 40, 4)"),
        {{QStringLiteral("N"), no}});
    // The second line stores 5 boxes at 40 but shows 20 pieces at 10; with P2B 4, 20 pieces are 5
    // boxes, and 20 × 10 = 200 = 5 × 40.
    run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) "
                       "VALUES (:N, 2, 1, 10, 'A1', 'S1', 5, 40, 20, '片', 10, 4)"),
        {{QStringLiteral("N"), no}});
}

// The same :D fills BILLDATE and AMTDATE, so both are now. amount goes into SELLAMT as given and
// is not worked out from qty × price. The one line, of product 2, shows the same qty and price in
// boxes, 3 pieces a box.
void TestBills::serverSellBill(const QString &no, int state, double qty, double price, double amount) const
{
    run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, STOREID, PAYSTATE, DISCONT, "
                       "SELLAMT, PACKAMT, DSPT, AMTER, AMTDATE) VALUES (:NO, :D, 1, :S, 2, 1, 0, 1, :AMT, 0, NULL, 2, :D)"),
        {{"NO", no}, {"D", Dialect::bindDate(QDateTime::currentDateTime())}, {"S", state}, {"AMT", amount}});
    run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, PACKFEE, "
                       "SHOWQTY, SHOWUNIT, SHOWPRICE, P2B) VALUES (:NO, 1, 2, 10, 'A1', 'S1', :Q, :P, 0, :Q, '箱', :P, 3)"),
        {{"NO", no}, {"Q", qty}, {"P", price}});
}

void TestBills::order(const QSqlDatabase &d, const QString &no, int state, double deposit) const
{
    // The deposit goes into ORDERATM; the order is for customer 2, warehouse 2 and seller 1, and
    // AMTDATE reuses BILLDATE.
    Sql::run(d,
             QStringLiteral("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, STOREID, ORDERATM, "
                            "DSPT, AMTER, AMTDATE) VALUES (:NO, :D, 1, :S, 2, 1, 2, :DEP, NULL, 2, :D)"),
             {{"NO", no}, {"D", Dialect::bindDate(QDateTime::currentDateTime())}, {"S", state}, {"DEP", deposit}});
    // One line of 2 at 12, shown as 12 pieces at 2: with P2B 6, 12 / 6 = 2 boxes and 12 × 2 = 24 =
    // 2 × 12.
    Sql::run(d,
             QStringLiteral("INSERT INTO BILLORDERC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE, SHOWQTY, "
                            "SHOWUNIT, SHOWPRICE, P2B) VALUES (:NO, 1, 1, 20, 'A1', 'S1', 2, 12, 12, '片', 2, 6)"),
             {{"NO", no}});
}

void TestBills::addSell(const Bill &b) const
{
    // Dated daysAgo days before the member now; for example, daysAgo 3 gives now minus three days.
    const QDateTime date = now.addDays(-b.daysAgo);
    // A null dspt binds a typed null QString. inAccounts sets INACNTER to 1 and INACNTDATE to the
    // bill date, and monthClosed sets MONSTF to 1 and MONDATE likewise; otherwise those ids are
    // NULL and bindDate gets an invalid QDateTime.
    run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLER, PAYSTATE, DISCONT, "
                       "SELLAMT, PACKAMT, STOREID, DSPT, AMTER, INACNTER, INACNTDATE, MONDATE, MONSTF) VALUES "
                       "(:NO, :D, :BILLER, :S, :CUS, 2, :PAY, :DISC, :AMT, 0, :STORE, :DSPT, :AMTER, :IA, :IAD, :MD, :MS)"),
        {{"NO", b.no}, {"D", Dialect::bindDate(date)}, {"BILLER", b.biller}, {"S", b.state}, {"CUS", b.cusId},
         {"PAY", b.payState}, {"DISC", b.discount}, {"AMT", b.sellAmt}, {"STORE", b.storeId},
         {"DSPT", b.dspt.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(b.dspt)},
         {"AMTER", b.amter},
         {"IA", b.inAccounts ? QVariant(1) : nullInt()},
         {"IAD", b.inAccounts ? Dialect::bindDate(date) : Dialect::bindDate(QDateTime())},
         {"MD", b.monthClosed ? Dialect::bindDate(date) : Dialect::bindDate(QDateTime())},
         {"MS", b.monthClosed ? QVariant(1) : nullInt()}});
    int sno = 0;
    for (const auto &[qty, price] : b.lines)
        run(QStringLiteral("INSERT INTO BILLSELLC (BILLNO, SNO, INVID, PRODCLS, COLORNO, SIZENO, QTY, PRICE) "
                           "VALUES (:NO, :SNO, :INV, 10, 'A1', 'S1', :Q, :P)"),
            {{"NO", b.no}, {"SNO", ++sno}, {"INV", sno == 1 ? 1 : 2}, {"Q", qty}, {"P", price}});
}

// Orders here are billed by staff 3 into warehouse 1, with the deposit in ORDERATM.
void TestBills::addOrder(const QString &no, int daysAgo, int state, double deposit, int cusId) const
{
    run(QStringLiteral("INSERT INTO BILLORDERP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, ORDERATM, STOREID) "
                       "VALUES (:NO, :D, 3, :S, :CUS, :AMT, 1)"),
        {{"NO", no}, {"D", Dialect::bindDate(now.addDays(-daysAgo))}, {"S", state}, {"CUS", cusId}, {"AMT", deposit}});
}

// date is text that at() turns into the bill date; kind goes to BILLKD and amt to AMT.
void TestBills::receipt(const char *no, const char *date, int cus, double amt, int kind) const
{
    run(QStringLiteral("INSERT INTO BILLPAY (BILLNO, BILLDATE, BILLER, CUSID, BILLKD, AMT) VALUES (:N, :D, 1, :C, :K, :A)"),
        {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"C", cus}, {"K", kind}, {"A", amt}});
}

// entered records staff 2 as INACNTER and the bill date as INACNTDATE; otherwise INACNTER is a
// typed NULL.
void TestBills::sale(const char *no, const char *date, int cus, double amt, int state, bool entered, double pack) const
{
    run(QStringLiteral("INSERT INTO BILLSELLP (BILLNO, BILLDATE, BILLER, BILLSTATE, CUSID, SELLAMT, PACKAMT, INACNTDATE, INACNTER) "
                       "VALUES (:N, :D, 1, :S, :C, :A, :P, :ID, :IS)"),
        {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", state}, {"C", cus}, {"A", amt}, {"P", pack},
         {"ID", entered ? Dialect::bindDate(at(date)) : Dialect::bindDate(QDateTime())},
         {"IS", entered ? QVariant(2) : nullInt()}});
}

// Supplier payments go to TBILLPAYOUT, keyed by SUPID rather than a customer.
void TestBills::payment(const char *no, const char *date, int sup, double amt, int kind) const
{
    run(QStringLiteral("INSERT INTO TBILLPAYOUT (BILLNO, BILLDATE, BILLER, SUPID, BILLKD, AMT) VALUES (:N, :D, 1, :S, :K, :A)"),
        {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", sup}, {"K", kind}, {"A", amt}});
}

// accepted records staff 2 as APPSTF and the bill date as APPDATE; otherwise APPSTF is a typed
// NULL.
void TestBills::intake(const char *no, const char *date, int sup, double amt, int state, bool accepted) const
{
    run(QStringLiteral("INSERT INTO TBILLINP (BILLNO, BILLDATE, BILLER, BILLSTATE, SUPPID, SELLAMT, PACKAMT, APPSTF, APPDATE) "
                       "VALUES (:N, :D, 1, :S, :P, :A, 0, :AS, :AD)"),
        {{"N", QString::fromLatin1(no)}, {"D", Dialect::bindDate(at(date))}, {"S", state}, {"P", sup}, {"A", amt},
         {"AS", accepted ? QVariant(2) : nullInt()},
         {"AD", accepted ? Dialect::bindDate(at(date)) : Dialect::bindDate(QDateTime())}});
}

// Sums the opening quantities of product 1 in warehouse 1; COALESCE turns the NULL sum of no rows
// into 0.
double TestBills::stock() const
{
    return scalar(QStringLiteral("SELECT COALESCE(SUM(FIRSTQTY), 0) FROM PRODSTOCK WHERE PRODID = 1 AND STOREID = 1")).toDouble();
}

int TestBills::saleState(const QString &no) const
{
    // toInt gives 0 for a null result, the same value a bill in state 0 returns.
    return scalar(QStringLiteral("SELECT BILLSTATE FROM BILLSELLP WHERE BILLNO = :N"), {{QStringLiteral("N"), no}}).toInt();
}
