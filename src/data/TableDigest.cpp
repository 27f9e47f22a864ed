#include "TableDigest.h"

#include <cstring>

namespace {

// The finaliser of splitmix64: every input bit reaches every output bit.
quint64 mix(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// FNV-1a over the bytes, started from a value that tells the kinds of value apart, so
// NULL, 0, 0.0 and "" never hash alike.
quint64 hashBytes(quint64 kind, const char *data, qsizetype size)
{
    quint64 h = 0xcbf29ce484222325ULL ^ kind;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= quint8(data[i]);
        h *= 0x100000001b3ULL;
    }
    return mix(h ^ quint64(size));
}

enum Kind : quint64 { Null = 1, Int = 2, Double = 3, Text = 4, Bytes = 5 };

} // namespace

TableDigest::TableDigest(int columns) : m_columns(columns, 0) {}

void TableDigest::add(quint64 valueHash)
{
    // The column's position enters the hash, so equal values in different columns count apart.
    m_columns[m_at] += mix(valueHash + 0x9e3779b97f4a7c15ULL * quint64(m_at + 1));
    m_row = mix(m_row ^ valueHash) + quint64(m_at);
    ++m_at;
}

void TableDigest::addNull()
{
    add(mix(Null));
}

void TableDigest::addInt(qint64 v)
{
    add(hashBytes(Int, reinterpret_cast<const char *>(&v), sizeof v));
}

void TableDigest::addDouble(double v)
{
    if (v == 0.0)
        v = 0.0; // -0.0 and 0.0 are the same quantity
    char bits[sizeof v];
    std::memcpy(bits, &v, sizeof v);
    add(hashBytes(Double, bits, sizeof v));
}

void TableDigest::addText(const char *utf8, qsizetype size)
{
    add(hashBytes(Text, utf8, size));
}

void TableDigest::addBytes(const char *data, qsizetype size)
{
    add(hashBytes(Bytes, data, size));
}

void TableDigest::endRow()
{
    Q_ASSERT(m_at == m_columns.size());
    m_rowSum += mix(m_row);
    m_row = 0;
    m_at = 0;
    ++m_rows;
}

int TableDigest::firstDifference(const TableDigest &other) const
{
    if (m_columns.size() != other.m_columns.size())
        return 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] != other.m_columns[i])
            return i;
    if (m_rowSum != other.m_rowSum)
        return int(m_columns.size());
    return -1;
}
