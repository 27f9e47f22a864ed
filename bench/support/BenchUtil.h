#pragma once

#include "Dialect.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>

// Small pieces every benchmark uses: a row source of 1..n for INSERT ... SELECT on
// either engine, and the median of timed runs.
namespace Bench {

inline QString series(Engine e, int n)
{
    return e == Engine::SQLite
        ? QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) g").arg(n)
        : QStringLiteral("generate_series(1, %1) AS g(i)").arg(n);
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Milliseconds of each run of fn, median.
inline double measure(int runs, const std::function<void()> &fn)
{
    QList<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        fn();
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

} // namespace Bench
