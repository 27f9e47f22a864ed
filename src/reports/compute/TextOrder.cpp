/*
 * Ranks the noted texts by sorting them and numbering them from zero.
 */
#include "TextOrder.h"

#include <QList>
#include <algorithm>

void TextOrder::rank()
{
    QList<QString> texts = m_place.keys();
    std::sort(texts.begin(), texts.end());
    for (int i = 0; i < texts.size(); ++i)
        m_place[texts.at(i)] = i;
}
