/*
 * Turns one worker's tab-separated log into operations. Only lines whose last column is "." are
 * read. A "B" line opens an operation with its sequence number, kind and intent. An "E" line fills
 * in the status, facts and text of the operation opened under the same sequence number. An
 * operation that never got its "E" line keeps an empty status. parseLines reads "prod:qty:price"
 * triples joined by commas.
 */
#include "OpLog.h"

#include <QFile>
#include <QHash>

namespace {

// Splits "a=1;b=2" into a map. A part with no '=', or with '=' as its first character, is dropped.
// A repeated key keeps its last value.
QMap<QString, QString> keyValues(const QString &text)
{
    QMap<QString, QString> out;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

} // namespace

QList<Op> readOpLog(const QString &file, int worker)
{
    QList<Op> ops;
    // Maps each sequence number to the index of its operation in ops, so an "E" line can update it
    // in place.
    QHash<int, qsizetype> open;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return ops;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        QStringList cols = QString::fromUtf8(raw).split(u'\t');
        // A line torn by a failed write has no final "." column and is skipped whole.
        if (cols.size() < 2 || cols.last() != QLatin1String("."))
            continue;
        cols.removeLast();
        if (cols.size() >= 4 && cols[0] == QLatin1String("B")) {
            Op op;
            op.worker = worker;
            op.seq = cols[1].toInt();
            op.kind = cols[2];
            op.intent = keyValues(cols[3]);
            open.insert(op.seq, ops.size());
            ops << op;
        } else if (cols.size() >= 6 && cols[0] == QLatin1String("E")) {
            const auto it = open.constFind(cols[1].toInt());
            // An "E" line with no earlier "B" of the same sequence number is ignored.
            if (it == open.constEnd())
                continue;
            Op &op = ops[*it];
            op.status = cols[3];
            op.facts = keyValues(cols[4]);
            op.text = cols[5];
        }
    }
    return ops;
}

QList<ProductQty> parseLines(const QString &text)
{
    QList<ProductQty> out;
    for (const QString &l : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(u':');
        // An entry that does not have exactly three fields is dropped; a field that is not a
        // number becomes 0.
        if (p.size() == 3)
            out << ProductQty{p[0].toInt(), p[1].toInt(), p[2].toInt()};
    }
    return out;
}
