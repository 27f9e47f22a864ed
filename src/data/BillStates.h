#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <initializer_list>

// A bill state as stored in BILLSTATE and the name the operator sees for it. Each kind of
// bill declares its states once, as a scoped enum with a table of names beside it; the
// stores, the windows and the SQL that names states in a list all read that table.
template <typename State>
struct StateName {
    State state;
    const char16_t *name;
};

namespace BillStates {

// The code stored in BILLSTATE.
template <typename State>
constexpr int code(State s)
{
    return static_cast<int>(s);
}

// The name of a stored code; empty for a code the table does not list.
template <typename State, std::size_t N>
QString name(const StateName<State> (&names)[N], int stored)
{
    for (const StateName<State> &n : names)
        if (code(n.state) == stored)
            return QString::fromUtf16(n.name);
    return {};
}

// "CASE column WHEN 0 THEN '编辑态' … ELSE '' END": the same names computed by the engine
// for a list read in one statement. The names are compiled into the program and hold no
// quote, so they go into the text as literals.
template <typename State, std::size_t N>
QString caseSql(const StateName<State> (&names)[N], const QString &column)
{
    QStringList whens;
    for (const StateName<State> &n : names)
        whens << QStringLiteral("WHEN %1 THEN '%2'").arg(code(n.state)).arg(QString::fromUtf16(n.name));
    return QStringLiteral("CASE %1 %2 ELSE '' END").arg(column, whens.join(u' '));
}

// "column IN (0,10)": a condition naming states by their codes, for fixed SQL.
template <typename State>
QString inSql(const QString &column, std::initializer_list<State> states)
{
    QStringList codes;
    for (State s : states)
        codes << QString::number(code(s));
    return QStringLiteral("%1 IN (%2)").arg(column, codes.join(u','));
}

// "column = 30" / "column <> 60".
template <typename State>
QString isSql(const QString &column, State s)
{
    return QStringLiteral("%1 = %2").arg(column).arg(code(s));
}
template <typename State>
QString notSql(const QString &column, State s)
{
    return QStringLiteral("%1 <> %2").arg(column).arg(code(s));
}
// "column >= 10": a state and every state a bill reaches after it.
template <typename State>
QString fromSql(const QString &column, State s)
{
    return QStringLiteral("%1 >= %2").arg(column).arg(code(s));
}

} // namespace BillStates

// The two states every entered bill passes: being edited, and saved. Bills with further
// states extend these codes in their own enum.
enum class EntryState { Editing = 0, Saved = 10 };

inline constexpr StateName<EntryState> kEntryStateNames[] = {
    {EntryState::Editing, u"编辑态"},
    {EntryState::Saved, u"浏览态"},
};
