/*
 * On destruction, prints the counters as one pipe-separated stdout line and flushes it
 * immediately.
 */
#include "ReliabilityLine.h"

#include <cstdio>

ReliabilityLine::~ReliabilityLine()
{
    std::printf("RELIABILITY|%s|%d|%lld|%d|%d|%d|%d|%d|%.1f\n", m_row.toUtf8().constData(), runs,
                static_cast<long long>(ops), faults, lost, duplicated, corrupt, crashes, m_clock.elapsed() / 1000.0);
    std::fflush(stdout);
}
