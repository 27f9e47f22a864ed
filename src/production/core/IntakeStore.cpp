/*
 * Keeps the intake count bills of finished goods on the framework's document store, under the stem
 * "BILLPRODIN". createEmpty draws a bill number and, under it, writes a state-0 header and a
 * Created journal entry. prepareLine is the per-line hook: it normalizes the four grade counts
 * through checkCount, whose refusals are titled by countTitle.
 */
#include "IntakeStore.h"

#include "BillNumbers.h"
#include "CellChecks.h"
#include "Journal.h"
#include "RowWriter.h"

IntakeStore::IntakeStore(const LoginContext &context)
    : BillDocumentStore(context, context.server, QStringLiteral("BILLPRODIN"))
{
}

const QStringList &IntakeStore::countColumns()
{
    static const QStringList columns = {QStringLiteral("FIRSTQTY"), QStringLiteral("SECONDQTY"),
                                        QStringLiteral("THIRDQTY"), QStringLiteral("FOURTHQTY")};
    return columns;
}

QString IntakeStore::countTitle(const QString &column)
{
    static const QStringList titles = {QStringLiteral("优等品数"), QStringLiteral("正品数"), QStringLiteral("合格品数"),
                                       QStringLiteral("次品数")};
    // The lookup ignores case, and the titles sit at the same positions as countColumns, so
    // "secondqty" gets the second title. An unknown column comes back as given.
    const int i = countColumns().indexOf(column.toUpper());
    return i < 0 ? column : titles.at(i);
}

QString IntakeStore::checkCount(const QString &column, QVariant &value)
{
    QString refusal = CellChecks::number(value, countTitle(column), false);
    // Only a value CellChecks accepted is replaced, by the double of its trimmed text: " 12.5 "
    // becomes 12.5.
    if (refusal.isEmpty())
        value = value.toString().trimmed().toDouble();
    return refusal;
}

Outcome IntakeStore::createEmpty(const QString &workGroup, const QDateTime &billDate)
{
    const QString no = BillNumbers::InsertNumberedBill(m_db, headerTable(), [&](const QString &billNo) {
        // The lambda is handed the number to write under, and the outcome carries the number
        // InsertNumberedBill returns. An empty work group is stored as null.
        RowWriter::insert(m_db, headerTable(),
                          {{QStringLiteral("BILLNO"), billNo},
                           {QStringLiteral("BILLDATE"), billDate},
                           {QStringLiteral("BILLER"), m_ctx.Operator.StfID},
                           {QStringLiteral("BILLSTATE"), 0},
                           {QStringLiteral("WORKGRP"), workGroup.isEmpty() ? QVariant() : QVariant(workGroup)}});
        Journal::append(m_db, m_ctx, headerTable().chopped(1), billNo, JournalAction::Created, workGroup);
    });
    return Outcome::done(no);
}

Outcome IntakeStore::prepareLine(const QString &billNo, QVariantMap &values) const
{
    // A line needs neither product check nor price: only the counts must be sound. A
    // count left empty is a count of none.
    for (const QString &column : countColumns()) {
        // Only counts present in values are checked or rewritten.
        if (!values.contains(column))
            continue;
        QVariant v = values.value(column);
        if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty()) {
            values.insert(column, 0.0);
            continue;
        }
        // The first bad count ends the loop with a refusal naming it. Counts before it in the list
        // have already been rewritten in values.
        if (const QString refusal = checkCount(column, v); !refusal.isEmpty())
            return Outcome::refused(refusal, column);
        values.insert(column, v);
    }
    return Outcome::done(billNo);
}
