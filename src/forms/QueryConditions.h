#pragma once

#include "QueryStatement.h"

#include <QList>

class QAbstractButton;
class QWidget;
class DatePicker;

// The conditions of a query window, declared as data: the box that switches a condition
// on, the field its value is read from and the condition it stands for. The window does
// not read its boxes itself: it asks for the statement, which carries every ticked
// condition in the order of declaration with its value bound.
class QueryConditions
{
public:
    // A box with its field: a list's key, an edit's text, a date picker's date.
    void add(QAbstractButton *check, QWidget *field, const QueryCondition &condition);
    // A period read from two date pickers; without a box it always applies.
    void addPeriod(QAbstractButton *check, DatePicker *from, DatePicker *to, const QueryCondition &condition);
    // Two boxes over the halves of a state (also a pair of radio buttons).
    void addPair(QAbstractButton *first, QAbstractButton *second, const QueryStatePair &pair);

    // The base with the conditions that are ticked now.
    QueryStatement apply(QueryStatement base) const;
    // Whether a box takes part in a declared condition.
    bool declares(const QAbstractButton *check) const;

    // The value a field holds as a condition binds it.
    static QVariant fieldValue(const QWidget *field);

private:
    struct Entry {
        enum class Kind { Single, Period, Pair } kind;
        QAbstractButton *check;
        QAbstractButton *second;
        QWidget *field;
        DatePicker *to;
        QueryCondition condition;
        QueryStatePair pair;
    };
    QList<Entry> m_entries;
};
