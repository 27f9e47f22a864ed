#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One operation as a worker recorded it. status is empty when the worker was killed
// between "begin" and "end": the outcome is unknown, as it is after a lost connection.
struct Op {
    int worker = 0;
    int seq = 0;
    QString kind;
    QMap<QString, QString> intent;
    QString status;
    QMap<QString, QString> facts;
    QString text;

    bool ok() const { return status == QLatin1String("ok"); }
    bool unknown() const { return status.isEmpty() || status == QLatin1String("lost"); }
    QString tag() const { return intent.value(QStringLiteral("tag")); }
    QString billNo() const { return intent.value(QStringLiteral("no")); }
};

struct ProductQty {
    int prod;
    int qty;
    int price;
};

// Reads a worker log into its operations (lines torn by a failed write are skipped).
QList<Op> readOpLog(const QString &file, int worker);

// "1:3:40,2:1:35" → the lines of a bill.
QList<ProductQty> parseLines(const QString &text);
