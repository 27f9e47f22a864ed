/*
 * A surrogate pair adds 2 through its high half, while its low half adds 0.
 */
#include "GbkText.h"

int gbkLength(const QString &text)
{
    int n = 0;
    for (QChar ch : text)
        n += ch.unicode() < 0x80 ? 1 : ch.isLowSurrogate() ? 0 : 2;
    return n;
}
