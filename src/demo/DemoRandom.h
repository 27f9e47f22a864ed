#pragma once

#include <QList>
#include <QtGlobal>

// A small seeded generator (splitmix64) whose sequence is the same on every platform
// and library, so one seed always makes the same company.
class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed) : m_state(seed ^ 0x9E3779B97F4A7C15ULL) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 when n <= 0).
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // lo .. hi inclusive.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }
    // Small indexes far more often than large ones: a few products and customers do
    // most of the trade, as in a real shop.
    int skewed(int n) { const double u = unit(); return qMin(n - 1, int(u * u * n)); }
    template <typename T> const T &pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    quint64 m_state;
};
