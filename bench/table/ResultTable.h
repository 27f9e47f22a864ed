#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The figures as one table for a terminal: aligned columns, two decimals, met/MISSED.
namespace ResultTable {

// A figure (as a benchmark reported it) with what the table adds: the client's time
// (or another way of doing the work), their ratio and the verdict.
QJsonObject complete(QJsonObject figure, double clientMs, const QString &clientError);

QString render(const QList<QJsonObject> &figures);

} // namespace ResultTable
