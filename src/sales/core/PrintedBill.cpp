/*
 * Builds the printable form of a sales or order bill. The header is read from the bills
 * connection, and each customer, store, staff and product id becomes a name through the names
 * connection. The line fields are registered on the RowList before any row is added. The same
 * lines feed SellBillRules::totals, so the printed totals come from that shared computation.
 */
#include "PrintedBill.h"

#include "Dialect.h"
#include "SharedLists.h"
#include "Sql.h"

#include <QSqlQuery>

using namespace SellBillRules;

namespace {

// Table names come from this fixed list only.
QString nameOf(const QSqlDatabase &db, const char *table, const QVariant &id)
{
    // An absent or NULL id gives an empty name, with no lookup run.
    if (!id.isValid() || id.isNull())
        return {};
    return Sql::scalar(db, QStringLiteral("SELECT NAME FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(table)), {{"ID", id}})
        .toString()
        .trimmed();
}

} // namespace

std::unique_ptr<PrintedBill> PrintedBill::read(const QSqlDatabase &bills, const QSqlDatabase &names, const QString &stem,
                                               const QString &billNo)
{
    auto b = std::make_unique<PrintedBill>();
    // Any stem other than BILLSELL is read as an order bill.
    const bool sell = stem == QLatin1String("BILLSELL");
    const QString header = sell ? QStringLiteral("SELECT BILLNO, BILLDATE, CUSID, STOREID, BILLER, AMTER, DSPT, DSPT2, DISCONT "
                                                 "FROM BILLSELLP WHERE BILLNO = :BILLNO")
                                : QStringLiteral("SELECT BILLNO, BILLDATE, CUSID, STOREID, BILLER, AMTER, DSPT, EXPECDATE, ORDERATM "
                                                 "FROM BILLORDERP WHERE BILLNO = :BILLNO");
    QSqlQuery h = Sql::exec(bills, header, {{"BILLNO", billNo}});
    // An unknown bill returns the empty bill, and its empty billNo is how a caller tells it apart.
    if (!h.next())
        return b;
    b->billNo = h.value(0).toString().trimmed();
    b->billDate = Dialect::readDate(h.value(1));
    b->customer = nameOf(names, "CUSTOMER", h.value(2));
    b->store = nameOf(names, "STORE", h.value(3));
    b->biller = nameOf(names, "STAFF", h.value(4));
    b->cashier = nameOf(names, "STAFF", h.value(5));
    b->dspt = h.value(6).toString().trimmed();
    if (sell) {
        b->dspt2 = h.value(7).toString().trimmed();
        // A NULL discount counts as no discount (1.0).
        b->discount = h.value(8).isNull() ? 1.0 : h.value(8).toDouble();
    } else {
        // A NULL expected date stays an invalid QDateTime instead of a parsed value.
        b->expecDate = h.value(7).isNull() ? QDateTime() : Dialect::readDate(h.value(7));
        b->deposit = h.value(8).toDouble();
    }
    h.finish();

    RowList &r = b->lines;
    for (const char *f : {"SNO", "INVNO", "INVNAME", "SPEC", "UNIT", "PRODCLSNM", "COLORNO", "SIZENO", "SHOWUNIT",
                          "SHOWQTY", "SHOWPRICE", "QTY", "PRICE", "AMT", "DSPT"})
        r.addField(QString::fromLatin1(f), QString::fromLatin1(f));
    QSqlQuery l = Sql::exec(bills,
                            QStringLiteral("SELECT SNO, INVID, PRODCLS, COLORNO, SIZENO, SHOWUNIT, SHOWQTY, SHOWPRICE, QTY, PRICE, DSPT "
                                           "FROM %1C WHERE BILLNO = :BILLNO ORDER BY SNO")
                                .arg(sell ? QStringLiteral("BILLSELL") : QStringLiteral("BILLORDER")),
                            {{"BILLNO", billNo}});
    QList<TotalLine> totalLines;
    QList<QVariantList> raw;
    // All line rows are copied out and the query finished before any product lookup runs, so only
    // one query is open at a time, even when bills and names are the same connection.
    while (l.next()) {
        QVariantList v;
        for (int i = 0; i < 11; ++i)
            v << l.value(i);
        raw << v;
    }
    l.finish();
    for (const QVariantList &v : raw) {
        QString invNo, invName, spec, unit;
        QSqlQuery p = Sql::exec(names, QStringLiteral("SELECT NUMCODE, NAME, SPEC, SELLUNIT FROM PRODUCT WHERE ID = :ID"), {{"ID", v[1]}});
        // A product id with no PRODUCT row leaves code, name, spec and unit empty, but the line is
        // still printed.
        if (p.next()) {
            invNo = p.value(0).toString().trimmed();
            invName = p.value(1).toString().trimmed();
            spec = p.value(2).toString().trimmed();
            unit = p.value(3).toString().trimmed();
        }
        // AMT is computed here as QTY × PRICE in boxes, not read from the database.
        const double qty = v[8].toDouble(), price = v[9].toDouble();
        r.addRow({v[0].toInt(), invNo, invName, spec, unit, SharedLists::gradeName(v[2].toInt()), v[3].toString().trimmed(),
                  v[4].toString().trimmed(), v[5].toString().trimmed(), v[6].toDouble(), v[7].toDouble(), qty, price,
                  qty * price, v[10].toString().trimmed()});
        totalLines << TotalLine{qty, price, v[6].toDouble(), v[5].toString().trimmed()};
    }
    // Only a sales bill with a discount below 1 is discounted. For example, lines worth 1234.5
    // round to 1235, and at 0.8 that gives 988.
    b->totals = SellBillRules::totals(totalLines, sell && b->discount < 1, b->discount);
    return b;
}
