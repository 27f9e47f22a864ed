#pragma once

#include <QList>
#include <QString>

class QWidget;

// Finds the fields an operator can type into, so that no window lists them by hand:
// line edits (editable drop-downs included), spin boxes, date edits and plain-text
// remarks that are visible, enabled and writable, in tab order.
namespace FieldWalker {

QList<QWidget *> typableFields(QWidget *root);

// The name a report uses for a field: its objectName, or its parent's for the line
// edit inside a drop-down or spin box.
QString fieldName(QWidget *field);

// The text a field shows.
QString textOf(QWidget *field);

// Types a value into a field as the operator does: key by key (a key event per
// character, surrogate pairs as one), after selecting what is there. Text that cannot
// be typed - very long, or with control characters - is pasted, as operators do.
void typeInto(QWidget *field, const QString &value);

// Leaves a field as the operator does (Tab, or away from a remark, where Tab is typed).
void leave(QWidget *field);

} // namespace FieldWalker
