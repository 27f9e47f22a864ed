#pragma once

#include <QStringList>

// Values a careless or hostile operator types: quotes and SQL, LIKE wildcards, long
// text, numbers that are not (NaN, 1e30, -0), impossible dates, emoji, rare CJK,
// control characters, direction marks. The fixed list comes first; the rest are
// mixtures drawn with a fixed seed, so every run types the same values.
namespace HostileCorpus {

const QStringList &fixedValues();
QStringList values(int count, quint32 seed = 20261212);

// The number of values per field: KB_HOSTILE_VALUES when set, else 1000 in the long run
// (KB_RELIABILITY=heavy) and 50 in the everyday suite.
int valuesPerField();

} // namespace HostileCorpus
