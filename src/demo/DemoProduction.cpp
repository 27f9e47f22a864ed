/*
 * Writes the production side of a demo company. For each day from `days` back up to today, it
 * writes one to three intake bills through IntakeStore, each with one to three product lines of
 * four graded quantities. For days two to fifteen back, it then writes one grading line per
 * product delivered that day through GradingStore. Both stores run under a copy of the data
 * module's login context, whose operator is the keeper when the keeper has a staff id. Any refusal
 * throws DemoError, and the returned Counts tally what was written.
 */
#include "DemoProduction.h"

#include "DataModule.h"
#include "DemoError.h"
#include "GradingStore.h"
#include "IntakeStore.h"
#include "SharedLists.h"

namespace DemoProduction {

Counts write(TDM &dm, const DemoMasters &masters, DemoRandom &rnd, const QDate &today, int days)
{
    Counts c;
    // With no products there is nothing to bill, so every count stays zero.
    if (masters.products.isEmpty())
        return c;
    LoginContext ctx = dm.context();
    ctx.Operator = masters.keeper.StfID ? masters.keeper : ctx.Operator;
    IntakeStore intake(ctx);
    GradingStore grading(ctx);
    // Lines draw only from the first six products, or fewer if the list is shorter.
    const int kinds = qMin(6, int(masters.products.size()));
    for (int back = days; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        QList<int> delivered;
        const int bills = rnd.between(1, 3);
        for (int b = 0; b < bills; ++b) {
            const int shop = rnd.between(1, 3), shift = rnd.between(1, 3);
            // A day's bills start at 6, 13 and 20 o'clock plus a random minute, so the hour stays
            // within the day.
            const QDateTime at(day, QTime(6 + 7 * b, rnd.below(60)));
            QList<QVariantMap> lines;
            for (int l = rnd.between(1, 3); l > 0; --l) {
                const DemoProduct &p = masters.products.at(rnd.below(kinds));
                delivered << p.id;
                lines << QVariantMap{{QStringLiteral("INVID"), p.id},
                                     {QStringLiteral("FIRSTQTY"), rnd.between(60, 240)},
                                     {QStringLiteral("SECONDQTY"), rnd.between(10, 60)},
                                     {QStringLiteral("THIRDQTY"), rnd.between(0, 20)},
                                     {QStringLiteral("FOURTHQTY"), rnd.between(0, 8)}};
            }
            const Outcome o = intake.create({{QStringLiteral("BILLDATE"), at},
                                             {QStringLiteral("BILLER"), ctx.Operator.StfID},
                                             {QStringLiteral("BILLSTATE"), 10},
                                             {QStringLiteral("WORKGRP"), QStringLiteral("%1车间%2班").arg(shop).arg(shift)}},
                                            lines);
            if (!o.ok)
                throw DemoError(o.refusal);
            ++c.intakeBills;
            c.intakeLines += int(lines.size());
        }
        // The keeper grades what came in, except on the last two days.
        if (back < 2 || back > 15)
            continue;
        // Each product id delivered that day gets its own grading line dated midnight, repeats
        // included.
        for (const int prod : delivered) {
            const QVariantMap line = {{QStringLiteral("COLORNO"), QStringLiteral("A%1").arg(rnd.between(1, 4))},
                                      {QStringLiteral("SIZENO"), QStringLiteral("S%1").arg(rnd.between(1, 3))},
                                      {QStringLiteral("FIRSTQTY"), rnd.between(50, 200)},
                                      {QStringLiteral("SECONDQTY"), rnd.between(5, 50)},
                                      {QStringLiteral("THIRDQTY"), rnd.between(0, 15)}};
            const Outcome o = grading.insertLine(QDateTime(day, QTime(0, 0)), prod, line);
            if (!o.ok)
                throw DemoError(o.refusal);
            ++c.gradingLines;
        }
    }
    return c;
}

} // namespace DemoProduction
