#pragma once

#include <QString>

// Bytes the text takes in the GBK code page: one per ASCII character, two per other
// character (a surrogate pair counts once). Column widths and remark room are measured
// in these bytes.
int gbkLength(const QString &text);
