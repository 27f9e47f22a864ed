#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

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

// The lines in the order of their texts (the first text, then the second …), as
// QString's operator< orders them. texts(line) gives the line's texts as an array of
// pointers, e.g. std::array{&l.name, &l.no}.
template <typename Line, typename Texts>
std::vector<const Line *> sortedByTexts(const std::vector<Line> &lines, Texts texts)
{
    constexpr std::size_t n = std::tuple_size_v<std::invoke_result_t<Texts, const Line &>>;
    TextOrder order[n];
    for (const Line &l : lines) {
        const auto t = texts(l);
        for (std::size_t i = 0; i < n; ++i)
            order[i].add(*t[i]);
    }
    for (TextOrder &o : order)
        o.rank();
    struct Placed {
        std::array<int, n> key;
        const Line *line;
    };
    std::vector<Placed> placed;
    placed.reserve(lines.size());
    for (const Line &l : lines) {
        const auto t = texts(l);
        Placed p{{}, &l};
        for (std::size_t i = 0; i < n; ++i)
            p.key[i] = order[i](*t[i]);
        placed.push_back(p);
    }
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.key < b.key; });
    std::vector<const Line *> sorted;
    sorted.reserve(placed.size());
    for (const Placed &p : placed)
        sorted.push_back(p.line);
    return sorted;
}
