#pragma once

#include <QHash>
#include <QString>

// Places of texts in text order, for sorting many rows by text columns: each distinct text
// is compared once while the texts are ranked, and the sort compares numbers. Sorting a
// month's 45 000 rows by their texts spent more time comparing strings than reading them.
class TextOrder
{
public:
    // Notes a text; every text is noted before rank().
    void add(const QString &text) { m_place.insert(text, 0); }
    // Numbers the noted texts in the order QString's operator< gives them.
    void rank();
    // The place of a text noted before rank().
    int operator()(const QString &text) const { return m_place.value(text); }

private:
    QHash<QString, int> m_place;
};
