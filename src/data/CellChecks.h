#pragma once

#include <QString>
#include <QVariant>

// Checks of a value typed into a grid cell before it is kept, shared by every grid that
// takes numbers, so a refusal reads the same wherever the operator types. Each returns
// the refusal text (empty when the value is good) and, when good, replaces the typed
// text by what the column stores.
namespace CellChecks {

// Largest magnitude a typed quantity or price may have.
constexpr double kNumberLimit = 1e9;

// A decimal number: "<title>必须是数字！", "<title>数值太大！", and
// "<title>不能是负数！" when negatives are not allowed.
QString number(QVariant &value, const QString &title, bool allowNegative = true);

// A whole number within ±limit: "<title>必须是整数！", "<title>数值太大！".
QString wholeNumber(QVariant &value, const QString &title, qlonglong limit);

} // namespace CellChecks
