#pragma once

#include "DemoScale.h"

#include <QString>
#include <functional>

class TDM;

// Makes the demo company in the databases the data module has open: master data, then
// the trade. Refuses (DemoError::Kind::Refused) a server database that already holds
// bills or master data of its own. Throws DemoError or DbError on failure.
class DemoCompany
{
public:
    DemoCompany(TDM &dm, DemoScale scale, quint64 seed);

    // One line per stage and now and then during the trade.
    std::function<void(const QString &line)> onProgress;

    void make();

    // Seconds since make() began, as the progress lines show them.
    double elapsed() const;

private:
    void say(const QString &line) const;
    void refuseFilledDatabase() const;
    void speedUpConnections() const;

    TDM &m_dm;
    DemoScale m_scale;
    quint64 m_seed;
    qint64 m_startMs = 0;
};

// What kilnbook-demo and the first-run set-up run: opens the data folder as kilnbook
// does (kilnbook.ini, the embedded default, the local file; the schema is created when
// missing) and makes the company. Returns the process exit code: 0 done, 2 refused,
// 1 failed; out receives the progress lines and, last, "demo: done <scale> in <s> s" or
// the reason.
int MakeDemoCompany(const QString &dataDir, const DemoScale &scale, quint64 seed,
                    const std::function<void(const QString &line)> &out);
