#pragma once

#include "DictLookup.h"

#include <QString>
#include <memory>

// A column of a dictionary grid: the table column it shows, its title, how it is shown
// and edited, and for a lookup column the names of the IDs it stores.
struct DictColumn {
    enum class Kind { Plain, Check, Password };
    DictColumn(const QString &field, const QString &title, Kind kind = Kind::Plain, bool readOnly = false)
        : field(field), title(title), kind(kind), readOnly(readOnly) {}
    DictColumn(const QString &field, const QString &title, std::shared_ptr<DictLookup> lookup)
        : field(field), title(title), lookup(std::move(lookup)) {}

    QString field;
    QString title; // "~" breaks the title into two lines
    Kind kind = Kind::Plain;
    bool readOnly = false;
    std::shared_ptr<DictLookup> lookup;
};
