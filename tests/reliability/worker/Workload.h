#pragma once

#include "Connections.h"

#include <QRandomGenerator>
#include <QString>
#include <functional>

class TDM;
class WorkerLog;

// One workstation's clerk: a seeded random mix of the everyday operations, each done
// through the stores the windows call, each recorded before and after in the log.
class Workload
{
public:
    struct Config {
        int worker = 0;
        int run = 0;
        quint32 seed = 1;
        int ops = 60;
        int staffId = 0;
        ServerSettings server;
    };

    Workload(TDM &dm, WorkerLog &log, const Config &config);

    void runMix();
    // "本地数据上传": every bill still in the local file goes to the server.
    void uploadAll(int seq);

private:
    void sell(int seq);
    void order(int seq);
    void voidSale(int seq);
    void confirmOutbound(int seq, bool undo);
    void customerReceipt(int seq);
    void warehouseReceipt(int seq);
    void keeperConfirm(int seq);
    void financeConfirm(int seq);
    void monthEnd(int seq);
    // A count of store 1: created, counted and confirmed; or the withdrawal of the latest
    // confirmed one.
    void stocktake(int seq);
    void withdrawStocktake(int seq);
    // Intake counts and their grading, every workstation on the same day and product.
    void intake(int seq);
    void materialBill(int seq);
    void grade(int seq);

    // Runs one operation; a database failure is recorded as the operator would see it.
    template <typename F> void guarded(int seq, const QString &kind, F &&body);
    // What a step on a picked bill answered: refused with its text, or done with facts
    // for the log ("key=value;…").
    struct StepResult {
        bool ok = false;
        QString refusal;
        QString facts;
    };
    // One operation on a bill picked by pick(): logged before, then as refused or done.
    void onPickedBill(int seq, const QString &kind, const QString &sql, int state,
                      const std::function<StepResult(const QString &no)> &step);
    // A bill of the server in the given state, picked at random; empty when none or when
    // the server could not be read.
    QString pick(const QString &sql, int state);
    // After a failure on PostgreSQL: when the server went away, wait for it and open a
    // new connection, as the clerk would by starting the program again.
    bool reconnectIfLost();

    QString tag(int seq) const;
    int between(int lo, int hi) { return int(m_rng.bounded(lo, hi + 1)); }

    TDM &m_dm;
    WorkerLog &m_log;
    Config m_cfg;
    QRandomGenerator m_rng;
};
