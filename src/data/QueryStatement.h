#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One condition a query offers: the piece it adds to the WHERE clause ("AND P.CUSID=:CUSID ")
// and how the value typed into its field is bound to the piece's parameter.
struct QueryCondition {
    enum class Bind {
        Value,  // as given (a list's key)
        Text,   // text without surrounding blanks
        Prefix, // text without surrounding blanks, matched as a prefix (LIKE 'x%')
        LiteralPrefix, // the same, its own % and _ matched as themselves: the piece
                       // says "ESCAPE '!'" (see likeLiteral)
        Period, // two dates: :DFROM at the start of the first day, :DTO at the start of the day after the last
        None,   // a piece without parameters
    };
    QString sql;
    Bind bind = Bind::Value;
};

// Two check boxes over the halves of a state ("未发货" / "已发货"): the piece for the first
// alone, for the second alone and for both; an empty piece restricts nothing.
struct QueryStatePair {
    QString firstOnly;
    QString secondOnly;
    QString both;
};

// A SELECT with the condition pieces that apply, their values bound by name. The base
// ends in a WHERE clause the pieces extend; the order stays apart so that totals can run
// over the same conditions.
// Text for LIKE that matches itself only: %, _ and the escape character ! are escaped
// with !, so the piece using it must say "LIKE :X ESCAPE '!'".
QString likeLiteral(const QString &text);

// What the bill lists share (alias P: the header, C: the line): the conditions every
// list offers in the same words, and a state condition written as a piece.
namespace BillListConditions {

inline const QueryCondition BillNo{QStringLiteral("AND P.BILLNO=:BILLNO "), QueryCondition::Bind::Text};
inline const QueryCondition Period{QStringLiteral("AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO "),
                                   QueryCondition::Bind::Period};
inline const QueryCondition Store{QStringLiteral("AND P.STOREID=:STOREID ")};
// The staff member who entered the bill (the keeper of a receipt).
inline const QueryCondition Biller{QStringLiteral("AND P.BILLER=:STF ")};
inline const QueryCondition Product{QStringLiteral("AND C.INVID=:INVID ")};
inline const QueryCondition Grade{QStringLiteral("AND C.PRODCLS=:PRODCLS ")};

// The header's state column.
inline const QString kState = QStringLiteral("P.BILLSTATE");
// "AND <condition> ": a condition generated from the named states, as a piece.
QString piece(const QString &condition);

} // namespace BillListConditions

struct QueryStatement {
    QString base;
    QString conditions;
    QVariantMap binds;
    QString order;

    QString sql() const { return base + conditions; }
    QString full() const { return sql() + u' ' + order; }

    // Adds a condition with the value of its field (the parameter's name comes from the piece).
    QueryStatement &add(const QueryCondition &c, const QVariant &value = {});
    // Adds a period condition.
    QueryStatement &add(const QueryCondition &c, const QDate &from, const QDate &to);
    // Adds the piece a pair of state boxes stands for.
    QueryStatement &add(const QueryStatePair &p, bool first, bool second);

    // The same conditions and values over another base (a leaner statement for totals).
    QueryStatement over(const QString &otherBase) const;
};
