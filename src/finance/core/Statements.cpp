#include "Statements.h"

#include "Dialect.h"
#include "ReceiptState.h"
#include "SellBillState.h"
#include "Sql.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// The states from which a bill counts in a statement.
const QString kSaleCounts = BillStates::fromSql(QStringLiteral("BILLSTATE"), SellBillState::NotShipped);
const QString kReceiptCounts = BillStates::fromSql(QStringLiteral("BILLSTATE"), ReceiptState::FinanceConfirmed);

// Customer: receipts count on their own date, sales from state 10 once entered in the
// accounts (both the date and the person set).
const QString kCustomerOpening = QStringLiteral(
    "SELECT SUM(BALAMT) FROM ("
    " SELECT AMT BALAMT FROM BILLPAY WHERE CUSID = :CUSID AND BILLDATE < :DFROM"
    " UNION ALL"
    " SELECT -(COALESCE(SELLAMT, 0) + COALESCE(PACKAMT, 0)) BALAMT FROM BILLSELLP WHERE CUSID = :CUSID"
    " AND %1 AND INACNTDATE IS NOT NULL AND INACNTER IS NOT NULL AND BILLDATE < :DFROM) A").arg(kSaleCounts);

// Dates are read as text (see readDate below); ISO text sorts as the dates do.
const QString kCustomerRows = QStringLiteral(
    "SELECT CAST(BILLDATE AS VARCHAR(19)) AS INACNTDATE, BILLER AS INACNTER, CAST(BILLDATE AS VARCHAR(19)) BILLDATE, BILLNO, BILLKD, AMT INAMT, 0.0 SELLAMT, BILLER, DSPT"
    " FROM BILLPAY WHERE CUSID = :CUSID AND BILLDATE >= :DFROM AND BILLDATE < :DTO"
    " UNION ALL"
    " SELECT CAST(INACNTDATE AS VARCHAR(19)), INACNTER, CAST(BILLDATE AS VARCHAR(19)), BILLNO, -1 BILLKD, 0.0 INAMT,"
    " COALESCE(SELLAMT, 0) + COALESCE(PACKAMT, 0) SELLAMT, BILLER, DSPT"
    " FROM BILLSELLP WHERE CUSID = :CUSID AND %1 AND INACNTDATE IS NOT NULL AND INACNTER IS NOT NULL"
    " AND BILLDATE >= :DFROM AND BILLDATE < :DTO"
    " ORDER BY 3, 4").arg(kSaleCounts);

// Supplier: warehouse receipts from state 20 once accepted (person and date set).
// Payments name the supplier SUPID, warehouse receipts SUPPID.
const QString kSupplierOpening = QStringLiteral(
    "SELECT SUM(BALAMT) FROM ("
    " SELECT -AMT BALAMT FROM TBILLPAYOUT WHERE SUPID = :SUPID AND BILLDATE < :DFROM"
    " UNION ALL"
    " SELECT COALESCE(SELLAMT, 0) + COALESCE(PACKAMT, 0) BALAMT FROM TBILLINP WHERE SUPPID = :SUPID"
    " AND %1 AND APPSTF IS NOT NULL AND APPDATE IS NOT NULL AND BILLDATE < :DFROM) A").arg(kReceiptCounts);

const QString kSupplierRows = QStringLiteral(
    "SELECT CAST(APPDATE AS VARCHAR(19)) APPDATE, APPSTF, CAST(BILLDATE AS VARCHAR(19)) BILLDATE, BILLNO, -1 BILLKD, COALESCE(SELLAMT, 0) + COALESCE(PACKAMT, 0) YINAMT,"
    " 0.0 YIAMT, BILLER, DSPT"
    " FROM TBILLINP WHERE SUPPID = :SUPID AND %1 AND APPSTF IS NOT NULL AND APPDATE IS NOT NULL"
    " AND BILLDATE >= :DFROM AND BILLDATE < :DTO"
    " UNION ALL"
    " SELECT CAST(BILLDATE AS VARCHAR(19)), BILLER AS APPSTF, CAST(BILLDATE AS VARCHAR(19)), BILLNO, BILLKD, 0.0 YINAMT, AMT YIAMT, BILLER, DSPT"
    " FROM TBILLPAYOUT WHERE SUPID = :SUPID AND BILLDATE >= :DFROM AND BILLDATE < :DTO"
    " ORDER BY 3, 4").arg(kReceiptCounts);

// A year's statement reads thousands of dates and shows only their days. Both engines
// give a date as "yyyy-MM-dd HH:mm:ss" text when asked to (PostgreSQL in its default
// ISO date style), and the day is taken from it by position: the general parsers, the
// driver's own conversion of a timestamp and local date-times cost many times more
// than the query itself.
QDate readDay(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        auto num = [&s](int from, int len) {
            int n = 0;
            for (int i = from; i < from + len; ++i) {
                const int d = s.at(i).unicode() - '0';
                if (d < 0 || d > 9)
                    return -1;
                n = n * 10 + d;
            }
            return n;
        };
        if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-') {
            const QDate d(num(0, 4), num(5, 2), num(8, 2));
            if (d.isValid())
                return d;
        }
    }
    return Dialect::readDate(v).date();
}

QHash<int, QString> staffNames(const QSqlDatabase &db)
{
    QHash<int, QString> names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ID, NAME FROM STAFF"));
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return names;
}

QVariant nameOf(const QHash<int, QString> &names, const QVariant &id)
{
    if (id.isNull())
        return {};
    return names.value(id.toInt());
}

// Column layout shared by both statements; only names and labels differ.
struct Layout {
    const char *acntDate, *acnter, *in, *out, *bal, *acnterNm;
    const char *inLabel, *outLabel, *balLabel;
};

const Layout kCustomer{"INACNTDATE", "INACNTER", "INAMT", "SELLAMT", "BALAMT", "InacnterNm", "收款金额", "销售金额", "余额"};
const Layout kSupplier{"APPDATE", "APPSTF", "YINAMT", "YIAMT", "YUAMT", "AppStfNm", "应付金额", "已付金额", "未付金额"};

RowList emptyRows(const Layout &l)
{
    RowList r;
    r.addField(QString::fromLatin1(l.acntDate), QStringLiteral("入帐日期"), 10, false, 0, QStringLiteral("yy-mm-dd"));
    r.addField(QString::fromLatin1(l.acnter), QString::fromLatin1(l.acnter), 6, true).visible = false;
    r.addField(QStringLiteral("BILLDATE"), QStringLiteral("单据日期"), 10, false, 0, QStringLiteral("yy-mm-dd"));
    r.addField(QStringLiteral("BILLNO"), QStringLiteral("单据号"), 10);
    r.addField(QStringLiteral("BILLKD"), QStringLiteral("类别"), 8);
    for (const char *n : {l.in, l.out, l.bal})
        r.addField(QString::fromLatin1(n), QString(), 12, true, 0, QStringLiteral("#,##0.00")).alignment = Qt::AlignRight;
    r.field(QString::fromLatin1(l.in)).label = QString::fromUtf8(l.inLabel);
    r.field(QString::fromLatin1(l.out)).label = QString::fromUtf8(l.outLabel);
    r.field(QString::fromLatin1(l.bal)).label = QString::fromUtf8(l.balLabel);
    r.addField(QStringLiteral("BILLER"), QStringLiteral("BILLER"), 6, true).visible = false;
    r.addField(QStringLiteral("DSPT"), QStringLiteral("摘要"), 30);
    r.addField(QStringLiteral("BillerNm"), QStringLiteral("制单人"), 8);
    r.addField(QString::fromLatin1(l.acnterNm), QStringLiteral("入帐人"), 8);
    return r;
}

Statement compute(const QSqlDatabase &db, const Layout &l, const QString &openingSql, const QString &rowsSql,
                  const QString &party, int partyId, const QDate &from, const QDate &to, bool customer)
{
    const QVariant dFrom = Dialect::bindDate(from);
    const QVariant dTo = Dialect::bindDate(Statements::rangeEnd(to));

    Statement s;
    s.opening = Sql::scalar(db, openingSql, {{party, partyId}, {QStringLiteral("DFROM"), dFrom}}).toDouble();
    s.rows = emptyRows(l);
    const QHash<int, QString> names = staffNames(db);

    // The opening row sorts first; the customer's shows the "from" day as its bill
    // date, the supplier's as its entry date.
    const QDate anchor = Statements::openingAnchor();
    s.rows.addRow({customer ? anchor : from, 0, customer ? from : anchor, QString(),
                   QString::fromUtf8(Statements::OpeningKind), 0.0, 0.0, s.opening, 0, QString(), QString(), QString()});

    QSqlQuery q = Sql::exec(db, rowsSql, {{party, partyId}, {QStringLiteral("DFROM"), dFrom}, {QStringLiteral("DTO"), dTo}});
    double balance = s.opening;
    while (q.next()) {
        const int kd = q.value(4).toInt();
        QString kind;
        if (kd == -1)
            kind = customer ? QStringLiteral("销售") : QStringLiteral("入仓");
        else if (kd == 0)
            kind = customer ? QStringLiteral("收款") : QStringLiteral("付款");
        else if (kd == 10)
            kind = QStringLiteral("折让");
        const double in = q.value(5).toDouble();
        const double out = q.value(6).toDouble();
        balance += in - out;
        s.sumIn += in;
        s.sumOut += out;
        const QVariant acnter = q.value(1);
        const QVariant biller = q.value(7);
        s.rows.addRow({readDay(q.value(0)), acnter, readDay(q.value(2)),
                       q.value(3).toString().trimmed(), kind, in, out, balance, biller, q.value(8).toString().trimmed(),
                       nameOf(names, biller), nameOf(names, acnter)});
    }
    return s;
}

} // namespace

namespace Statements {

QDateTime rangeEnd(const QDate &to)
{
    // Half-open, as every query takes its period: the last second of the day counts.
    return to.addDays(1).startOfDay();
}

Statement customer(const QSqlDatabase &db, int cusId, const QDate &from, const QDate &to)
{
    return compute(db, kCustomer, kCustomerOpening, kCustomerRows, QStringLiteral("CUSID"), cusId, from, to, true);
}

Statement supplier(const QSqlDatabase &db, int supId, const QDate &from, const QDate &to)
{
    return compute(db, kSupplier, kSupplierOpening, kSupplierRows, QStringLiteral("SUPID"), supId, from, to, false);
}

} // namespace Statements
