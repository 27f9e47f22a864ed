#pragma once

#include "ReportCatalogue.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Small pieces the sales, receipt and supplier reports share.
namespace ReportColumns {

// The grade headings, in the order of grades 10, 20 and 30.
inline const QString kGrades[3] = {QStringLiteral("优等品"), QStringLiteral("正品"), QStringLiteral("合格品")};

// "SUM(CASE WHEN <grade> = g THEN <value> ELSE 0 END) <alias>g" for the three grades,
// each followed by a comma: the per-grade columns of a grouped statement.
QString gradeSums(const QString &grade, const QString &value, const QString &alias);

// :DFROM and :DTO of the run, through the dialect.
QVariantMap periodBinds(const ReportRequest &request);

// A text column as the engines return it: CHAR columns come padded from PostgreSQL.
QString text(const QVariant &v);
// A number column; NULL reads as 0.
double number(const QVariant &v);

// Quantities "added as whole numbers": each rounded to whole boxes first.
double wholeSum(double a, double b, double c);

} // namespace ReportColumns
