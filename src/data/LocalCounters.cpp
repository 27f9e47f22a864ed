/*
 * Keeps the local bill-number counters as text in SYSPARAM.VALUE2, one row per PRMCODE. Every
 * function resolves its row code through LocalCounterCode, so only the sales and order header
 * tables have counters. NextLocalCounter reads and advances a counter inside one transaction.
 * SetLocalCounter overwrites it, WriteLocalCounters recreates the rows, and ReadLocalCounter
 * returns the stored text.
 */
#include "LocalCounters.h"

#include "DbError.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

QString LocalCounterCode(const QString &headerTable)
{
    // The name is trimmed and upper-cased first, so " billsellp" also maps to LOCALBILLNO_SELL.
    const QString t = headerTable.trimmed().toUpper();
    if (t == QLatin1String("BILLSELLP"))
        return QStringLiteral("LOCALBILLNO_SELL");
    if (t == QLatin1String("BILLORDERP"))
        return QStringLiteral("LOCALBILLNO_ORDER");
    return {};
}

QString NextLocalCounter(const QSqlDatabase &local, const QString &headerTable)
{
    const QString code = LocalCounterCode(headerTable);
    if (code.isEmpty())
        throw DbError(QStringLiteral("“%1”没有本地单号计数器").arg(headerTable));
    QString result;
    // Read and advance in one write transaction: two windows drawing at once get two numbers.
    RunInTransaction(local, [&] {
        // Reset at the start of the body, so that a missing row makes the function return an empty
        // string.
        result.clear();
        QSqlQuery q = Sql::exec(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = :CODE"),
                                {{QStringLiteral("CODE"), code}});
        if (!q.next())
            return;
        const QString text = q.value(0).toString().trimmed();
        // Releases the SELECT before the UPDATE runs on the same connection.
        q.finish();
        bool ok = false;
        // An empty stored value counts as 0, so the first number handed out is "1". A stored "41"
        // gives "42".
        const qlonglong last = text.isEmpty() ? 0 : text.toLongLong(&ok);
        if (!text.isEmpty() && !ok)
            throw DbError(QStringLiteral("本地单号计数器 %1 的值“%2”不是数字").arg(code, text));
        result = QString::number(last + 1);
        Sql::run(local, QStringLiteral("UPDATE SYSPARAM SET VALUE2 = :V WHERE PRMCODE = :CODE"),
                 {{QStringLiteral("V"), result}, {QStringLiteral("CODE"), code}});
    });
    return result;
}

bool SetLocalCounter(const QSqlDatabase &local, const QString &number, const QString &headerTable)
{
    const QString code = LocalCounterCode(headerTable);
    bool ok = false;
    // " 0007 " parses to 7 and is stored as "7". Text such as "A12" makes the function return
    // false without touching the database.
    const qlonglong value = number.trimmed().toLongLong(&ok);
    if (code.isEmpty() || !ok)
        return false;
    try {
        Sql::run(local, QStringLiteral("UPDATE SYSPARAM SET VALUE2 = :V WHERE PRMCODE = :CODE"),
                 {{QStringLiteral("V"), QString::number(value)}, {QStringLiteral("CODE"), code}});
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void WriteLocalCounters(const QSqlDatabase &local, const QList<std::pair<QString, QString>> &values)
{
    // Every table is checked before the transaction opens, so one unknown table throws with
    // nothing written.
    for (const auto &[headerTable, value] : values)
        if (LocalCounterCode(headerTable).isEmpty())
            throw DbError(QStringLiteral("“%1”没有本地单号计数器").arg(headerTable));
    RunInTransaction(local, [&] {
        for (const auto &[headerTable, value] : values) {
            const QString code = LocalCounterCode(headerTable);
            // Removing and then inserting creates the row whether or not it existed. The new ID is
            // one above the highest ID among rows with ISWAS = 0, or 1 when there are none.
            RowWriter::remove(local, QStringLiteral("SYSPARAM"), {{QStringLiteral("PRMCODE"), code}});
            const qlonglong id =
                Sql::scalar(local, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SYSPARAM WHERE ISWAS = 0")).toLongLong();
            RowWriter::insert(local, QStringLiteral("SYSPARAM"),
                              {{QStringLiteral("ID"), id}, {QStringLiteral("PRMCODE"), code}, {QStringLiteral("VALUE2"), value},
                               {QStringLiteral("ISWAS"), 0}});
        }
    });
}

QString ReadLocalCounter(const QSqlDatabase &local, const QString &headerTable)
{
    return Sql::scalar(local, QStringLiteral("SELECT VALUE2 FROM SYSPARAM WHERE PRMCODE = :CODE"),
                       {{QStringLiteral("CODE"), LocalCounterCode(headerTable)}})
        .toString()
        .trimmed();
}
