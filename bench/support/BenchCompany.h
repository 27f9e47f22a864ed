#pragma once

#include "Connections.h"
#include "Sql.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The benchmark company scripts/bench prepared, when there is one: KB_BENCH_COMPANY_SQLITE
// names its server file, KB_BENCH_COMPANY_PG its database on the cluster. A benchmark
// whose target is stated on a company of that size measures there instead of on a data
// set of its own.
namespace Bench {

inline std::optional<QSqlDatabase> openCompany(bool postgres, const QString &connection)
{
    if (!postgres) {
        const QString file = qEnvironmentVariable("KB_BENCH_COMPANY_SQLITE");
        if (file.isEmpty())
            return std::nullopt;
        return Connections::openSqlite(file, connection, true);
    }
    const QString name = qEnvironmentVariable("KB_BENCH_COMPANY_PG");
    if (name.isEmpty())
        return std::nullopt;
    ServerSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = qEnvironmentVariable("KB_PG_HOST");
    s.port = qEnvironmentVariable("KB_PG_PORT").toInt();
    s.user = qEnvironmentVariable("KB_PG_USER");
    s.database = name;
    return Connections::openServer(s, connection);
}

// The sizes the figures were measured at, for their notes.
inline QString companySizes(const QSqlDatabase &db)
{
    auto count = [&](const char *table) { return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong(); };
    return QStringLiteral("company: %1 products, %2 customers, %3 sales bills / %4 lines, %5 outbound lines, %6 receipt lines")
        .arg(count("PRODUCT")).arg(count("CUSTOMER")).arg(count("BILLSELLP")).arg(count("BILLSELLC"))
        .arg(count("BILLPRODOUTC")).arg(count("TBILLINC"));
}

// Up to n IDs of products that have stock, spread over the whole list.
inline QList<int> stockedProducts(const QSqlDatabase &db, int n)
{
    QList<int> all;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT DISTINCT PRODID FROM PRODSTOCK ORDER BY PRODID"));
    while (q.next())
        all << q.value(0).toInt();
    QList<int> picked;
    for (int i = 0; i < n && !all.isEmpty(); ++i)
        picked << all.at(int((qint64(i) * 7919) % all.size()));
    return picked;
}

} // namespace Bench
