/*
 * Reads stocktaking bills from TBILLBALP together with the biller's and confirmer's staff names,
 * the store's name and a BillStateNm column built from the stocktake state names. head() runs the
 * query for one bill number and copies the row into a Head, while listSql() only returns the
 * period query text for the caller to bind and run.
 */
#include "StocktakeQueries.h"

#include "Dialect.h"
#include "Sql.h"
#include "StocktakeState.h"

#include <QSqlQuery>

namespace StocktakeQueries {

namespace {

// Ends in a space, so the WHERE clauses of head() and listSql() can be appended directly; %1 takes
// the state-name expression.
const QString kNames = QStringLiteral(
    "SELECT A.*, B.NAME AS BILLERNM, C.NAME AS CFMERNM, D.NAME AS STORENM, %1 AS BillStateNm FROM TBILLBALP A "
    "LEFT OUTER JOIN STAFF B ON A.BILLER = B.ID LEFT OUTER JOIN STAFF C ON A.CFMER = C.ID "
    "LEFT OUTER JOIN STORE D ON A.STOREID = D.ID ");

QString named()
{
    return kNames.arg(stocktakeStateSql(QStringLiteral("A.BILLSTATE")));
}

} // namespace

Head head(const QSqlDatabase &db, const QString &billNo)
{
    Head h;
    QSqlQuery q = Sql::exec(db, named() + QStringLiteral("WHERE A.BILLNO = :BILLNO"), {{QStringLiteral("BILLNO"), billNo.trimmed()}});
    // An unknown number returns a Head whose found is false and whose other fields keep their
    // defaults.
    if (!q.next())
        return h;
    // Every text field is trimmed, so padded values compare and display without trailing blanks.
    auto text = [&](const char *f) { return q.value(QString::fromLatin1(f)).toString().trimmed(); };
    h.found = true;
    h.billNo = text("BILLNO");
    h.billDate = Dialect::readDate(q.value(QStringLiteral("BILLDATE")));
    h.billerNm = text("BILLERNM");
    h.state = q.value(QStringLiteral("BILLSTATE")).toInt();
    h.storeId = q.value(QStringLiteral("STOREID"));
    h.storeNm = text("STORENM");
    h.cfmerNm = text("CFMERNM");
    h.cfmDate = Dialect::readDate(q.value(QStringLiteral("CFMDATE")));
    h.billProdNo = text("BILLPRODNO");
    h.dspt = text("DSPT");
    return h;
}

QString listSql()
{
    return named() + QStringLiteral("WHERE A.BILLDATE >= :DFROM AND A.BILLDATE < :DTO ORDER BY A.BILLDATE DESC, A.BILLNO DESC");
}

} // namespace StocktakeQueries
