/*
 * Builds WHERE clauses by appending condition pieces to a QueryStatement and binding each piece's
 * value under the parameter name read from the piece itself. The Bind kind of a QueryCondition
 * picks how the field's value is shaped: as given, trimmed, given a trailing %, escaped for LIKE,
 * or split into two day bounds. A pair of state boxes adds one of three fixed pieces, and over()
 * reuses the conditions and values on another base.
 */
#include "QueryStatement.h"

#include "Dialect.h"

#include <QRegularExpression>

namespace {

// Takes the first ":NAME" in the piece, so "AND P.CUSID=:CUSID " gives CUSID; a piece with no
// parameter gives an empty name.
QString firstParameter(const QString &piece)
{
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch m = name.match(piece);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString BillListConditions::piece(const QString &condition)
{
    return QStringLiteral("AND %1 ").arg(condition);
}

QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each escapable character is preceded by !, so "5%_a!" becomes "5!%!_a!!".
    for (const QChar ch : text) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            out += u'!';
        out += ch;
    }
    return out;
}

QueryStatement &QueryStatement::add(const QueryCondition &c, const QVariant &value)
{
    conditions += c.sql;
    const QString param = firstParameter(c.sql);
    switch (c.bind) {
    case QueryCondition::Bind::Value:
        binds.insert(param, value);
        break;
    case QueryCondition::Bind::Text:
        binds.insert(param, value.toString().trimmed());
        break;
    case QueryCondition::Bind::Prefix:
        // The operator's own % and _ stay wildcards, as they always were in this list.
        binds.insert(param, value.toString().trimmed() + u'%');
        break;
    case QueryCondition::Bind::LiteralPrefix:
        binds.insert(param, likeLiteral(value.toString().trimmed()) + u'%');
        break;
    // A period passed as one QVariant must be a list of exactly two dates; any other size adds
    // neither the piece nor any value.
    case QueryCondition::Bind::Period: {
        const QVariantList dates = value.toList();
        return dates.size() == 2 ? add(c, dates[0].toDate(), dates[1].toDate()) : *this;
    }
    case QueryCondition::Bind::None:
        break;
    }
    return *this;
}

QueryStatement &QueryStatement::add(const QueryCondition &c, const QDate &from, const QDate &to)
{
    // A condition that is not a period takes the start date as its single value.
    if (c.bind != QueryCondition::Bind::Period)
        return add(c, QVariant(from));
    conditions += c.sql;
    // Dates are stored to the second: the day after the last one bounds the whole last day.
    binds.insert(QStringLiteral("DFROM"), Dialect::bindDate(QDateTime(from, QTime(0, 0))));
    binds.insert(QStringLiteral("DTO"), Dialect::bindDate(QDateTime(to.addDays(1), QTime(0, 0))));
    return *this;
}

QueryStatement &QueryStatement::add(const QueryStatePair &p, bool first, bool second)
{
    // With neither box checked nothing is added.
    if (first && !second)
        conditions += p.firstOnly;
    else if (second && !first)
        conditions += p.secondOnly;
    else if (first && second)
        conditions += p.both;
    return *this;
}

QueryStatement QueryStatement::over(const QString &otherBase) const
{
    QueryStatement s = *this;
    s.base = otherBase;
    s.order.clear();
    return s;
}
