#pragma once

#include <QElapsedTimer>
#include <QString>

// One row of the reliability table, printed to stdout when the test ends so that
// scripts/reliability can gather it: RELIABILITY|row|runs|ops|faults|lost|dup|corrupt|crashes|seconds
class ReliabilityLine
{
public:
    explicit ReliabilityLine(QString row) : m_row(std::move(row)) { m_clock.start(); }
    ~ReliabilityLine();
    ReliabilityLine(const ReliabilityLine &) = delete;
    ReliabilityLine &operator=(const ReliabilityLine &) = delete;

    int runs = 1;
    qint64 ops = 0;
    int faults = 0; // faults injected into the system under test
    int lost = 0;
    int duplicated = 0;
    int corrupt = 0;
    int crashes = 0;

private:
    QString m_row;
    QElapsedTimer m_clock;
};
