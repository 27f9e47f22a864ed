/*
 * Keeps a department's monthly pay sheet rows. generate inserts a row for each active worker who
 * has none for the month, save checks the typed cells, merges them with the stored row, derives
 * the amounts and writes them, and the remove methods delete one row or the whole sheet. Every
 * write runs inside RunInTransaction together with a Journal entry keyed by month, department and,
 * for one row, worker. A month is always passed through monthOf, so any day of it addresses the
 * same rows.
 */
#include "SalaryStore.h"

#include "CellChecks.h"
#include "Dialect.h"
#include "Journal.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Thrown from inside the transaction body so that save can hand a refusal back as its own outcome.
struct Refused {
    Outcome outcome;
};

// A missing or null column converts to 0.0, which is how derive counts an empty cell as zero.
double num(const QVariantMap &row, const char *column)
{
    return row.value(QString::fromLatin1(column)).toDouble();
}

// The keys are the typed columns and the values the names used in refusal text. Several columns
// share a name ("单价", "其他"), so a refusal names the title and passes the column separately.
const QHash<QString, QString> &titles()
{
    static const QHash<QString, QString> t = {
        {QStringLiteral("SNO"), QStringLiteral("序")},           {QStringLiteral("JOBQTY200"), QStringLiteral("计件数20*30")},
        {QStringLiteral("JOBPRICE200"), QStringLiteral("单价")}, {QStringLiteral("JOBQTY300"), QStringLiteral("计件数30*30")},
        {QStringLiteral("JOBPRICE300"), QStringLiteral("单价")}, {QStringLiteral("BSCDAYS"), QStringLiteral("天数")},
        {QStringLiteral("BSCWRKPNT"), QStringLiteral("分值")},   {QStringLiteral("BSCPRICE"), QStringLiteral("单价")},
        {QStringLiteral("OTDAYS"), QStringLiteral("天数")},      {QStringLiteral("OTWRKPNT"), QStringLiteral("分值")},
        {QStringLiteral("OTPRICE"), QStringLiteral("单价")},     {QStringLiteral("INOVER"), QStringLiteral("超产奖")},
        {QStringLiteral("INRETURN"), QStringLiteral("返还款")},  {QStringLiteral("INOTHER1"), QStringLiteral("其他")},
        {QStringLiteral("INOTHER2"), QStringLiteral("其他")},    {QStringLiteral("INOTHER3"), QStringLiteral("其他")},
        {QStringLiteral("DDMEAL"), QStringLiteral("伙食")},      {QStringLiteral("DDELECT"), QStringLiteral("电费")},
        {QStringLiteral("DDCERT"), QStringLiteral("办证")},      {QStringLiteral("DDENSU"), QStringLiteral("保险")},
        {QStringLiteral("DDAMERCE"), QStringLiteral("罚款")},    {QStringLiteral("DDOTHER1"), QStringLiteral("其他")},
        {QStringLiteral("DDOTHER2"), QStringLiteral("其他")},    {QStringLiteral("DDOTHER3"), QStringLiteral("其他")}};
    return t;
}

} // namespace

SalaryStore::SalaryStore(const LoginContext &context) : m_ctx(context), m_db(context.server) {}

// Every day of a month maps to day 1 at 00:00, so keys built from different days of the month are
// equal.
QDateTime SalaryStore::monthOf(const QDate &day)
{
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

// For 0.1 * 25 = 2.5000000000000004, the cent step gives 2.5 and the result is 2; without that
// step it would be 3.
double SalaryStore::roundYuan(double amount)
{
    // Products of decimals land a hair beside the half (0.5 * 5 is exact, 0.1 * 25 is
    // not): snap to the nearest cent first, then round half to even.
    const double cents = std::nearbyint(amount * 100.0) / 100.0;
    return std::nearbyint(cents); // the default rounding mode is to nearest, ties to even
}

const QStringList &SalaryStore::enteredColumns()
{
    // Built once from the hash keys, so the order is the hash's and not the order of the table
    // above.
    static const QStringList c = titles().keys();
    return c;
}

const QStringList &SalaryStore::derivedColumns()
{
    // The order must match the values array in derive, which fills these columns by index.
    static const QStringList c = {QStringLiteral("JOBAMT200"), QStringLiteral("JOBAMT300"), QStringLiteral("JOBAMT"),
                                  QStringLiteral("BSCAMT"),    QStringLiteral("OTAMT"),     QStringLiteral("INTTLAMT"),
                                  QStringLiteral("DDDEPOSIT"), QStringLiteral("DDTTLAMT"),  QStringLiteral("SALARYAMT")};
    return c;
}

// Each product amount is rounded to the yuan on its own. Incomes and deductions that are typed
// directly are added as they are.
void SalaryStore::derive(QVariantMap &r, double rate)
{
    // Each size is rounded separately, so JOBAMT is exactly JOBAMT200 + JOBAMT300; for example
    // 1000 pieces at 0.125 gives 125.
    const double job200 = roundYuan(num(r, "JOBQTY200") * num(r, "JOBPRICE200"));
    const double job300 = roundYuan(num(r, "JOBQTY300") * num(r, "JOBPRICE300"));
    const double job = job200 + job300;
    // Days, points and price are multiplied first and rounded once at the end: 22 days × 1.5
    // points × 30 gives 990.
    const double bsc = roundYuan(num(r, "BSCDAYS") * num(r, "BSCWRKPNT") * num(r, "BSCPRICE"));
    const double ot = roundYuan(num(r, "OTDAYS") * num(r, "OTWRKPNT") * num(r, "OTPRICE"));
    const double income = job + bsc + ot + num(r, "INOVER") + num(r, "INRETURN") + num(r, "INOTHER1") + num(r, "INOTHER2") +
                          num(r, "INOTHER3");
    // Overtime and bonuses carry no deposit.
    const double deposit = roundYuan((job + bsc) * rate / 100.0);
    const double deductions = num(r, "DDMEAL") + num(r, "DDELECT") + num(r, "DDCERT") + num(r, "DDENSU") + deposit +
                              num(r, "DDAMERCE") + num(r, "DDOTHER1") + num(r, "DDOTHER2") + num(r, "DDOTHER3");
    // These values pair one to one with derivedColumns. The last value is net pay, which is
    // negative when deductions exceed income.
    const double values[] = {job200, job300, job, bsc, ot, income, deposit, deductions, income - deductions};
    for (int i = 0; i < derivedColumns().size(); ++i)
        r.insert(derivedColumns().at(i), values[i]);
}

QVariantMap SalaryStore::key(int depId, const QDate &month, int stfId) const
{
    // Stored months are first-of-month midnight, so the key matches only rows written through
    // monthOf.
    return {{QStringLiteral("DEPID"), depId}, {QStringLiteral("SALARYMONTH"), monthOf(month)}, {QStringLiteral("STFID"), stfId}};
}

QString SalaryStore::keyText(int depId, const QDate &month, int stfId) const
{
    // Gives year-month/department, plus /worker when stfId is positive. The default stfId of 0
    // gives the whole-sheet form used by generate and removeAll.
    QString t = monthOf(month).toString(QStringLiteral("yyyy-MM")) + u'/' + QString::number(depId);
    if (stfId > 0)
        t += u'/' + QString::number(stfId);
    return t;
}

Outcome SalaryStore::generate(int depId, const QDate &month)
{
    int added = 0;
    // The INSERT … SELECT copies the work kind's points into both the basic and the overtime
    // points. The LEFT OUTER JOIN still adds a worker without a work kind, with null points. NOT
    // EXISTS skips workers already on the sheet, so a second run inserts only the missing ones.
    RunInTransaction(m_db, [&] {
        // Stamped by the server's clock, whichever engine holds the sheet.
        added = Sql::run(m_db,
                         QStringLiteral("INSERT INTO BILLSALARY (BILLDATE, SALARYMONTH, DEPID, STFID, WORKKINDID, BSCWRKPNT, OTWRKPNT) "
                                        "SELECT :NOW, :SALARYMONTH, :DEPID, S.ID, S.WORKKINDID, W.WORKPNT, W.WORKPNT "
                                        "FROM STAFF S LEFT OUTER JOIN WORKKIND W ON S.WORKKINDID = W.ID "
                                        "WHERE S.DEPID = :DEPID AND S.ISACTIVE = 1 AND NOT EXISTS (SELECT 1 FROM BILLSALARY B "
                                        "WHERE B.DEPID = :DEPID AND B.SALARYMONTH = :SALARYMONTH AND B.STFID = S.ID)"),
                         {{QStringLiteral("NOW"), Dialect::bindDate(m_ctx.ServerNow())},
                          {QStringLiteral("SALARYMONTH"), Dialect::bindDate(monthOf(month))},
                          {QStringLiteral("DEPID"), depId}});
        // A run that adds nobody leaves no journal entry.
        if (added > 0)
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSALARY"), keyText(depId, month), JournalAction::Created,
                            QStringLiteral("%1 人").arg(added));
    }, Retry::OnNumberRace); // another workstation generating at once: the retry adds only who is missing
    Outcome out = Outcome::done(keyText(depId, month));
    out.rows = added;
    // A run that adds nothing is still done, but it is marked unchanged and carries a notice for
    // the user.
    if (added == 0) {
        out.changed = false;
        out.notice = QStringLiteral("没有需要加入本月工资表的员工。");
    }
    return out;
}

Outcome SalaryStore::save(int depId, const QDate &month, int stfId, const QVariantMap &typed, double rate)
{
    // std::isfinite also refuses NaN, which would pass both range comparisons because every
    // comparison with NaN is false. The refusal points at the rate field.
    if (!std::isfinite(rate) || rate < 0 || rate > 100)
        return Outcome::refused(QStringLiteral("押金比率必须在0到100之间！"), QStringLiteral("speDpsPct"));
    QVariantMap row;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        // Keys are uppercased, so "sno" and "SNO" match the same title.
        const QString c = it.key().toUpper();
        if (!titles().contains(c))
            continue; // derived and key columns are not typed
        QVariant v = it.value();
        // An empty cell is written as null, and derive counts it as 0.
        if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) {
            row.insert(c, QVariant());
            continue;
        }
        // The order number must be whole and at most 32767; every other column only has to be a
        // number.
        QString refusal = c == QLatin1String("SNO") ? CellChecks::wholeNumber(v, titles().value(c), 32767)
                                                    : CellChecks::number(v, titles().value(c), false);
        // The order number places a worker on the sheet; below the first it means nothing.
        if (refusal.isEmpty() && c == QLatin1String("SNO") && v.toLongLong() < 0)
            refusal = titles().value(c) + QStringLiteral("不能是负数！");
        // The first bad cell stops the save before anything is read or written, and it is named so
        // the form can focus it.
        if (!refusal.isEmpty())
            return Outcome::refused(refusal, c);
        // The value is stored from its trimmed text, as an int for the order number and as a
        // double otherwise.
        row.insert(c, c == QLatin1String("SNO") ? QVariant(v.toString().trimmed().toInt())
                                                : QVariant(v.toString().trimmed().toDouble()));
    }
    try {
        RunInTransaction(m_db, [&] {
            // The stored values of what was not typed now count as well.
            QVariantMap whole;
            // The row is read inside the transaction. If it is gone because it was deleted after
            // the sheet was shown, the save is refused and nothing is written.
            QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT * FROM BILLSALARY WHERE DEPID = :DEPID AND SALARYMONTH = :M AND STFID = :S"),
                                    {{QStringLiteral("DEPID"), depId}, {QStringLiteral("M"), Dialect::bindDate(monthOf(month))},
                                     {QStringLiteral("S"), stfId}});
            if (!q.next())
                throw Refused{Outcome::refused(QStringLiteral("该员工本月的工资记录已被删除！"))};
            // The stored typed columns come first and the cells typed now overwrite them, so
            // derive sees the whole row even when only one cell was typed.
            for (const QString &c : enteredColumns())
                whole.insert(c, q.value(c));
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                whole.insert(it.key(), it.value());
            derive(whole, rate);
            // Only the typed cells and the derived amounts are written; stored columns that were
            // not typed are left as they are.
            QVariantMap changes = row;
            for (const QString &c : derivedColumns())
                changes.insert(c, whole.value(c));
            RowWriter::update(m_db, QStringLiteral("BILLSALARY"), key(depId, month, stfId), changes);
            Journal::append(m_db, m_ctx, QStringLiteral("BILLSALARY"), keyText(depId, month, stfId), JournalAction::Modified,
                            Journal::describe(changes));
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::done(keyText(depId, month, stfId));
}

Outcome SalaryStore::removeRow(int depId, const QDate &month, int stfId)
{
    RunInTransaction(m_db, [&] {
        RowWriter::remove(m_db, QStringLiteral("BILLSALARY"), key(depId, month, stfId));
        Journal::append(m_db, m_ctx, QStringLiteral("BILLSALARY"), keyText(depId, month, stfId), JournalAction::Deleted);
    });
    return Outcome::done(keyText(depId, month, stfId));
}

Outcome SalaryStore::removeAll(int depId, const QDate &month)
{
    int rows = 0;
    RunInTransaction(m_db, [&] {
        rows = RowWriter::remove(m_db, QStringLiteral("BILLSALARY"),
                                 {{QStringLiteral("DEPID"), depId}, {QStringLiteral("SALARYMONTH"), monthOf(month)}});
        Journal::append(m_db, m_ctx, QStringLiteral("BILLSALARY"), keyText(depId, month), JournalAction::Deleted,
                        QStringLiteral("%1 人").arg(rows));
    });
    Outcome out = Outcome::done(keyText(depId, month));
    out.rows = rows;
    return out;
}

QString SalaryStore::sheetSql()
{
    return QStringLiteral("SELECT B.*, S.NAME AS StfNm, W.NAME AS WorkKindNm, '' AS Sign FROM BILLSALARY B "
                          "LEFT JOIN STAFF S ON S.ID = B.STFID LEFT JOIN WORKKIND W ON W.ID = B.WORKKINDID "
                          "WHERE B.DEPID = :DEPID AND B.SALARYMONTH = :SALARYMONTH ORDER BY B.SNO, B.WORKKINDID, S.NUMCODE");
}
