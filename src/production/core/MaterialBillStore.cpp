/*
 * Keeps material receipt and issue bills on the framework's document store, with stemOf choosing
 * the table stem by kind. createEmpty writes a state-0 header booked to the clerk's department,
 * plus a journal entry, under a drawn number. priorBill and nextBill step through one store's
 * bills by the numeric value of their numbers. prepareLine normalizes a line's quantity, price and
 * remark through checkNumber and numberTitle before the line is stored.
 */
#include "MaterialBillStore.h"

#include "BillNumbers.h"
#include "CellChecks.h"
#include "Dialect.h"
#include "Journal.h"
#include "RowWriter.h"
#include "Sql.h"

namespace {

// Above every number a bill can hold (ten digits).
constexpr qlonglong kPastLastNumber = 99999999999LL;

} // namespace

MaterialBillStore::MaterialBillStore(const LoginContext &context, MaterialBill kind)
    : BillDocumentStore(context, context.server, stemOf(kind)), m_kind(kind)
{
}

QString MaterialBillStore::stemOf(MaterialBill kind)
{
    return kind == MaterialBill::Receipt ? QStringLiteral("BILLSTRIN") : QStringLiteral("BILLSTROUT");
}

Outcome MaterialBillStore::createEmpty(const QDateTime &billDate)
{
    // A DepID of zero or below is stored as a null STOREID, while the journal text still records
    // the raw value, e.g. "STOREID=0".
    const int storeId = m_ctx.Operator.DepID;
    const QString no = BillNumbers::InsertNumberedBill(m_db, headerTable(), [&](const QString &billNo) {
        RowWriter::insert(m_db, headerTable(),
                          {{QStringLiteral("BILLNO"), billNo},
                           {QStringLiteral("BILLDATE"), billDate},
                           {QStringLiteral("BILLER"), m_ctx.Operator.StfID},
                           {QStringLiteral("BILLSTATE"), 0},
                           {QStringLiteral("STOREID"), storeId > 0 ? QVariant(storeId) : QVariant()}});
        Journal::append(m_db, m_ctx, m_stem, billNo, JournalAction::Created,
                        QStringLiteral("STOREID=%1").arg(storeId));
    });
    return Outcome::done(no);
}

QString MaterialBillStore::priorBill(const QString &current, int storeId) const
{
    const QString v = Dialect::billNoValueExpr(m_db);
    const QString cur = current.trimmed();
    // With no current number the bound is kPastLastNumber, so MAX covers every bill of the store.
    // Only values at or above zero are taken, and a current number that is not digits converts to
    // 0. Example: store 3 holds 999, 1000 and 1001; priorBill("1000", 3) finds 999 and returns
    // "999".
    const QVariant found = Sql::scalar(
        m_db, QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 < :BILLNO AND %1 >= 0 AND STOREID = :STOREID").arg(v, headerTable()),
        {{QStringLiteral("BILLNO"), cur.isEmpty() ? kPastLastNumber : cur.toLongLong()}, {QStringLiteral("STOREID"), storeId}});
    // The answer is the decimal text of the value, not the stored text. A null MAX means no
    // earlier bill and is returned as empty.
    return found.isNull() ? QString() : QString::number(found.toLongLong());
}

QString MaterialBillStore::nextBill(const QString &current, int storeId) const
{
    const QString v = Dialect::billNoValueExpr(m_db);
    const QString cur = current.trimmed();
    // With no current number the search starts above -1, so nextBill("", 3) on the example store
    // gives "999".
    const QVariant found = Sql::scalar(
        m_db, QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1 > :BILLNO AND STOREID = :STOREID").arg(v, headerTable()),
        {{QStringLiteral("BILLNO"), cur.isEmpty() ? -1LL : cur.toLongLong()}, {QStringLiteral("STOREID"), storeId}});
    return found.isNull() ? QString() : QString::number(found.toLongLong());
}

// QTY and PRICE are matched ignoring case; any other column is returned as given.
QString MaterialBillStore::numberTitle(const QString &column)
{
    const QString c = column.toUpper();
    if (c == QLatin1String("QTY"))
        return QStringLiteral("数量");
    if (c == QLatin1String("PRICE"))
        return QStringLiteral("单价");
    return column;
}

QString MaterialBillStore::checkNumber(const QString &column, QVariant &value)
{
    QString refusal = CellChecks::number(value, numberTitle(column), false);
    if (refusal.isEmpty())
        value = value.toString().trimmed().toDouble();
    return refusal;
}

Outcome MaterialBillStore::prepareLine(const QString &billNo, QVariantMap &values) const
{
    // The framework's product and quantity checks do not apply to material lines; only
    // the numbers must be sound. A number left empty is none.
    for (const QString &column : {QStringLiteral("QTY"), QStringLiteral("PRICE")}) {
        // A column not sent is left untouched. The first bad number returns a refusal naming that
        // column.
        if (!values.contains(column))
            continue;
        QVariant v = values.value(column);
        if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) {
            values.insert(column, 0.0);
            continue;
        }
        if (const QString refusal = checkNumber(column, v); !refusal.isEmpty())
            return Outcome::refused(refusal, column);
        values.insert(column, v);
    }
    // The issue grid edits the glaze use up to ten characters; the column holds sixty.
    if (const QString d = values.value(QStringLiteral("DSPT")).toString(); d.size() > 60)
        values.insert(QStringLiteral("DSPT"), d.left(60));
    return Outcome::done(billNo);
}
