/*
 * Collects query conditions as entries, each tagged as a single box with its field, a date period,
 * or a pair of boxes, and turns them into a statement when asked. The add methods only append.
 * apply walks the entries in declaration order and adds whatever each contributes to its own copy
 * of the base statement, so the declaration order becomes the condition order.
 */
#include "QueryConditions.h"

#include "DatePicker.h"
#include "LookupCombo.h"

#include <QAbstractButton>
#include <QLineEdit>

void QueryConditions::add(QAbstractButton *check, QWidget *field, const QueryCondition &condition)
{
    // Aggregate order is kind, check, second, field, to, condition, pair; the unused slots stay
    // null or default.
    m_entries.append({Entry::Kind::Single, check, nullptr, field, nullptr, condition, {}});
}

void QueryConditions::addPeriod(QAbstractButton *check, DatePicker *from, DatePicker *to, const QueryCondition &condition)
{
    // The from picker goes in the generic field slot and is cast back to DatePicker in apply.
    m_entries.append({Entry::Kind::Period, check, nullptr, from, to, condition, {}});
}

void QueryConditions::addPair(QAbstractButton *first, QAbstractButton *second, const QueryStatePair &pair)
{
    m_entries.append({Entry::Kind::Pair, first, second, nullptr, nullptr, {}, pair});
}

QVariant QueryConditions::fieldValue(const QWidget *field)
{
    // Tries LookupCombo first, then QLineEdit, then DatePicker; any other widget yields an invalid
    // QVariant.
    if (auto *combo = qobject_cast<const LookupCombo *>(field))
        return combo->keyValue();
    if (auto *edit = qobject_cast<const QLineEdit *>(field))
        return edit->text();
    if (auto *date = qobject_cast<const DatePicker *>(field))
        return date->date();
    return {};
}

QueryStatement QueryConditions::apply(QueryStatement base) const
{
    for (const Entry &e : m_entries) {
        switch (e.kind) {
        case Entry::Kind::Single:
            if (e.check->isChecked())
                base.add(e.condition, fieldValue(e.field));
            break;
        case Entry::Kind::Period:
            // A period declared without a box always adds its range.
            if (!e.check || e.check->isChecked())
                base.add(e.condition, static_cast<const DatePicker *>(e.field)->date(), e.to->date());
            break;
        case Entry::Kind::Pair:
            // A pair is added whether ticked or not; both states are passed to the statement.
            base.add(e.pair, e.check->isChecked(), e.second->isChecked());
            break;
        }
    }
    return base;
}

bool QueryConditions::declares(const QAbstractButton *check) const
{
    for (const Entry &e : m_entries)
        if (e.check == check || e.second == check)
            return true;
    return false;
}
