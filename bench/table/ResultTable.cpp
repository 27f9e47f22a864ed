#include "ResultTable.h"

#include "ClientTiming.h"

#include <QStringList>
#include <algorithm>

namespace ResultTable {

namespace {

QString num(double v, const QString &unit)
{
    return QString::number(v, 'f', 2) + u' ' + unit;
}

QString targetText(double target, double maxRatio, const QString &unit)
{
    QStringList parts;
    if (target > 0)
        parts << QStringLiteral("<= ") + num(target, unit);
    if (maxRatio > 0)
        parts << QStringLiteral("<= %1x client").arg(maxRatio);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

} // namespace

QJsonObject complete(QJsonObject f, double clientMs, const QString &clientError)
{
    const double value = f.value(QStringLiteral("value")).toDouble();
    double beside = -1;
    if (clientMs >= 0) {
        f.insert(QStringLiteral("client"), ClientTiming::clientName(f.value(QStringLiteral("engine")).toString()));
        f.insert(QStringLiteral("clientValue"), clientMs);
        beside = clientMs;
    } else if (!clientError.isEmpty()) {
        f.insert(QStringLiteral("clientError"), clientError);
    } else if (f.contains(QStringLiteral("reference"))) {
        beside = f.value(QStringLiteral("reference")).toDouble();
    }
    // Ours over theirs: below 1 we are faster.
    if (beside > 0)
        f.insert(QStringLiteral("ratio"), value / beside);
    const double target = f.value(QStringLiteral("target")).toDouble();
    // A figure held to the engine's client is met only within that many times its time.
    const double maxRatio = f.value(QStringLiteral("maxRatio")).toDouble();
    bool met = target <= 0 || value <= target;
    if (maxRatio > 0 && f.contains(QStringLiteral("ratio")))
        met = met && f.value(QStringLiteral("ratio")).toDouble() <= maxRatio;
    if (target > 0 || (maxRatio > 0 && f.contains(QStringLiteral("ratio"))))
        f.insert(QStringLiteral("met"), met);
    return f;
}

QString render(const QList<QJsonObject> &figures)
{
    const QStringList head{QStringLiteral("operation"), QStringLiteral("engine"), QStringLiteral("ours"), QStringLiteral("engine's client / other way"),
                           QStringLiteral("ratio"), QStringLiteral("target"), QStringLiteral("result")};
    QList<QStringList> rows;
    for (const QJsonObject &f : figures) {
        const QString unit = f.value(QStringLiteral("unit")).toString();
        QString beside = QStringLiteral("-");
        if (f.contains(QStringLiteral("clientValue")))
            beside = num(f.value(QStringLiteral("clientValue")).toDouble(), QStringLiteral("ms")) + QStringLiteral(" (")
                + f.value(QStringLiteral("client")).toString() + u')';
        else if (f.contains(QStringLiteral("clientError")))
            beside = QStringLiteral("client failed");
        else if (f.contains(QStringLiteral("reference")))
            beside = num(f.value(QStringLiteral("reference")).toDouble(), unit) + QStringLiteral(" (")
                + f.value(QStringLiteral("referenceName")).toString() + u')';
        // Far below 1 (a slow old way beside us) reads better as 1:n.
        const double r = f.value(QStringLiteral("ratio")).toDouble();
        const QString ratio = !f.contains(QStringLiteral("ratio")) ? QStringLiteral("-")
            : r < 0.1                                           ? QStringLiteral("1:%1").arg(qRound64(1 / r))
                                                                : QString::number(r, 'f', 2);
        const double target = f.value(QStringLiteral("target")).toDouble();
        const QString verdict = !f.contains(QStringLiteral("met")) ? QString()
            : f.value(QStringLiteral("met")).toBool()             ? QStringLiteral("met")
                                                                  : QStringLiteral("MISSED");
        rows << QStringList{f.value(QStringLiteral("bench")).toString().remove(QStringLiteral("bench_")) + QStringLiteral(": ")
                                + f.value(QStringLiteral("op")).toString(),
                            f.value(QStringLiteral("engine")).toString().isEmpty() ? QStringLiteral("-") : f.value(QStringLiteral("engine")).toString(),
                            num(f.value(QStringLiteral("value")).toDouble(), unit), beside, ratio,
                            targetText(target, f.value(QStringLiteral("maxRatio")).toDouble(), unit), verdict};
    }
    QList<qsizetype> width;
    for (const QString &h : head)
        width << h.size();
    for (const QStringList &r : rows)
        for (int c = 0; c < r.size(); ++c)
            width[c] = std::max(width[c], r[c].size());
    auto line = [&](const QStringList &cells) {
        QString s;
        for (int c = 0; c < cells.size(); ++c) {
            // Text left, figures right.
            const bool right = c >= 2 && c <= 5;
            s += (right ? cells[c].rightJustified(width[c]) : cells[c].leftJustified(width[c])) + QStringLiteral("  ");
        }
        return s.trimmed() + u'\n';
    };
    QString out = line(head);
    QStringList rule;
    for (qsizetype w : width)
        rule << QString(w, u'-');
    out += line(rule);
    for (const QStringList &r : rows)
        out += line(r);
    return out;
}

} // namespace ResultTable
