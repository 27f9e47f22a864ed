/*
 * Stores press counter readings in BILLPRSCNT, one row per day, shift and press number. save
 * checks the required fields and normalizes values through checkValue. It derives the shift's
 * strokes from the two counters, then inserts or updates inside a transaction once it has found no
 * other row with the same key. remove deletes by a normalized key, daySql and dayBinds read one
 * day's rows with staff and product-kind names, and keyText gives the journal text of a key.
 */
#include "PressCountStore.h"

#include "CellChecks.h"
#include "Dialect.h"
#include "Journal.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <limits>

namespace {

// Carries a refusal out of the transaction lambda as an exception, which save catches and returns.
// Each throw comes where the lambda has written nothing.
struct Refused {
    Outcome outcome;
};

const QStringList kWhole = {QStringLiteral("LASTCNT"), QStringLiteral("ENDCNT"), QStringLiteral("LASTBRICKCNT"),
                            QStringLiteral("ENDBRICKCNT"), QStringLiteral("PRESS")};
const QStringList kDecimal = {QStringLiteral("FREQ"), QStringLiteral("PRODHEIGHT")};
// The largest qint32, 2147483647, caps the whole-number fields.
constexpr qlonglong kIntLimit = std::numeric_limits<qint32>::max();

bool blank(const QVariant &v)
{
    // Null, invalid and whitespace-only values all count as blank.
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

QDateTime dayOf(const QVariant &v)
{
    // Cuts the time to midnight of its day, so readings at 14:35 and 08:00 on one day give the
    // same key.
    const QDateTime at = Dialect::readDate(v);
    return QDateTime(at.date(), QTime(0, 0));
}

} // namespace

PressCountStore::PressCountStore(const LoginContext &context) : m_ctx(context), m_db(context.server) {}

const QStringList &PressCountStore::requiredFields()
{
    static const QStringList fields = {QStringLiteral("SHIFT"),   QStringLiteral("PRSNO"),        QStringLiteral("PRODKINDID"),
                                       QStringLiteral("LASTCNT"), QStringLiteral("ENDCNT"),       QStringLiteral("LASTBRICKCNT"),
                                       QStringLiteral("ENDBRICKCNT")};
    return fields;
}

QString PressCountStore::missingText(const QString &field)
{
    static const QStringList texts = {QStringLiteral("记录班次未录入！"),   QStringLiteral("压机号未录入！"),
                                      QStringLiteral("产品类别未录入！"),   QStringLiteral("接班压机数未录入！"),
                                      QStringLiteral("下班压机数未录入！"), QStringLiteral("接班砖胚数未录入！"),
                                      QStringLiteral("下班砖胚数未录入！")};
    // The texts sit at the same positions as requiredFields, and a field that is not required
    // yields an empty string.
    const int i = requiredFields().indexOf(field.toUpper());
    return i < 0 ? QString() : texts.at(i);
}

QString PressCountStore::fieldTitle(const QString &field)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("LASTCNT"), QStringLiteral("接班压机次数")},      {QStringLiteral("ENDCNT"), QStringLiteral("下班压机次数")},
        {QStringLiteral("LASTBRICKCNT"), QStringLiteral("接班结余砖胚")}, {QStringLiteral("ENDBRICKCNT"), QStringLiteral("下班结余砖胚")},
        {QStringLiteral("PRESS"), QStringLiteral("冲压压力")},            {QStringLiteral("FREQ"), QStringLiteral("冲压周期")},
        {QStringLiteral("PRODHEIGHT"), QStringLiteral("砖胚厚度")}};
    return titles.value(field.toUpper(), field);
}

QString PressCountStore::checkValue(const QString &field, QVariant &value)
{
    const QString f = field.toUpper();
    // A blank value is accepted as null here; save refuses blank required fields before calling
    // this.
    if (blank(value)) {
        value = QVariant();
        return {};
    }
    if (kWhole.contains(f)) {
        // The whole-number and limit check runs first, and a negative value is then refused
        // separately. An accepted value is stored as a qlonglong.
        QString refusal = CellChecks::wholeNumber(value, fieldTitle(f), kIntLimit);
        if (refusal.isEmpty() && value.toLongLong() < 0)
            refusal = fieldTitle(f) + QStringLiteral("不能是负数！");
        if (refusal.isEmpty())
            value = value.toLongLong();
        return refusal;
    }
    if (kDecimal.contains(f)) {
        const QString refusal = CellChecks::number(value, fieldTitle(f), false);
        if (refusal.isEmpty())
            value = value.toString().trimmed().toDouble();
        return refusal;
    }
    // Fields in neither list pass unchanged.
    return {};
}

QString PressCountStore::keyText(const QVariantMap &row) const
{
    // Gives "yyyy-MM-dd/shift/press" from the day and the trimmed texts; save compares keys and
    // writes journal entries in this form.
    return dayOf(row.value(QStringLiteral("CNTDATE"))).toString(QStringLiteral("yyyy-MM-dd")) + u'/' +
           row.value(QStringLiteral("SHIFT")).toString().trimmed() + u'/' + row.value(QStringLiteral("PRSNO")).toString().trimmed();
}

Outcome PressCountStore::save(QVariantMap row, const QVariantMap &originalKey)
{
    // Required fields are checked in list order, so the refusal names the first blank one.
    for (const QString &f : requiredFields())
        if (blank(row.value(f)))
            return Outcome::refused(missingText(f), f);
    for (const QString &f : kWhole + kDecimal) {
        if (!row.contains(f))
            continue;
        QVariant v = row.value(f);
        if (const QString refusal = checkValue(f, v); !refusal.isEmpty())
            return Outcome::refused(refusal, f);
        row.insert(f, v);
    }
    // The strokes come from the stored counters, never from what a field showed last.
    const qlonglong last = row.value(QStringLiteral("LASTCNT")).toLongLong();
    const qlonglong end = row.value(QStringLiteral("ENDCNT")).toLongLong();
    // Example: LASTCNT 1200 and ENDCNT 1550 give SHIFTCNT 350, which is also returned as the
    // outcome's rows. Equal counters are refused.
    if (last >= end)
        return Outcome::refused(QStringLiteral("下班压机次数不能<=接班压机次数!"), QStringLiteral("ENDCNT"));
    row.insert(QStringLiteral("SHIFTCNT"), end - last);
    const QVariant when = row.value(QStringLiteral("CNTDATE"));
    // A blank date becomes midnight of the server's today.
    const QDateTime day = blank(when) ? QDateTime(m_ctx.ServerNow().date(), QTime(0, 0)) : dayOf(when);
    row.insert(QStringLiteral("CNTDATE"), day);
    row.insert(QStringLiteral("SHIFT"), row.value(QStringLiteral("SHIFT")).toString().trimmed());
    row.insert(QStringLiteral("PRSNO"), row.value(QStringLiteral("PRSNO")).toString().trimmed());
    if (blank(row.value(QStringLiteral("CNTSTF"))))
        row.insert(QStringLiteral("CNTSTF"), m_ctx.Operator.StfID);
    // Keeps only keys that begin with an uppercase letter and are wholly uppercase. This drops
    // display columns such as CntStfNm and ProdKindNm, which daySql adds.
    for (auto it = row.begin(); it != row.end();)
        it = it.key().front().isUpper() && it.key() == it.key().toUpper() ? std::next(it) : row.erase(it);

    QVariantMap key;
    // The original key is normalized like the row so it matches the stored midnight date and
    // trimmed texts. An empty original key means a new row.
    if (!originalKey.isEmpty())
        key = {{QStringLiteral("CNTDATE"), dayOf(originalKey.value(QStringLiteral("CNTDATE")))},
               {QStringLiteral("SHIFT"), originalKey.value(QStringLiteral("SHIFT")).toString().trimmed()},
               {QStringLiteral("PRSNO"), originalKey.value(QStringLiteral("PRSNO")).toString().trimmed()}};
    const QString text = keyText(row);
    try {
        RunInTransaction(m_db, [&] {
            // Counts rows with the new day, shift and press, taking the day as the range from its
            // midnight up to the next one.
            const int others = Sql::scalar(m_db,
                                           QStringLiteral("SELECT COUNT(*) FROM BILLPRSCNT WHERE CNTDATE >= :DFROM AND CNTDATE < :DTO "
                                                          "AND SHIFT = :SHIFT AND PRSNO = :PRSNO"),
                                           {{QStringLiteral("DFROM"), Dialect::bindDate(day)},
                                            {QStringLiteral("DTO"), Dialect::bindDate(day.addDays(1))},
                                            {QStringLiteral("SHIFT"), row.value(QStringLiteral("SHIFT"))},
                                            {QStringLiteral("PRSNO"), row.value(QStringLiteral("PRSNO"))}})
                                   .toInt();
            const bool sameKey = !key.isEmpty() && keyText(key) == text;
            // A new row must find none, and an edit that keeps its key finds only itself. Example:
            // an edit with an unchanged key and others 1 passes; a new row, or an edit moved to a
            // key already holding a row, with others 1 is refused.
            if (others > (sameKey ? 1 : 0))
                throw Refused{Outcome::refused(QStringLiteral("该日期、班次和压机已有读数记录！"), QStringLiteral("PRSNO"))};
            if (key.isEmpty()) {
                RowWriter::insert(m_db, QStringLiteral("BILLPRSCNT"), row);
                Journal::append(m_db, m_ctx, QStringLiteral("BILLPRSCNT"), text, JournalAction::Created, Journal::describe(row));
            } else {
                // No row updated means the original key no longer exists.
                if (RowWriter::update(m_db, QStringLiteral("BILLPRSCNT"), key, row) == 0)
                    throw Refused{Outcome::refused(QStringLiteral("该记录已被删除！"))};
                Journal::append(m_db, m_ctx, QStringLiteral("BILLPRSCNT"), text, JournalAction::Modified, Journal::describe(row));
            }
        }, Retry::OnNumberRace);
    } catch (const Refused &r) {
        return r.outcome;
    }
    Outcome out = Outcome::done(text);
    out.rows = int(end - last);
    return out;
}

Outcome PressCountStore::remove(const QVariantMap &key)
{
    // Normalized as in save, so a key read with a time or padded texts still matches the stored
    // row.
    const QVariantMap k = {{QStringLiteral("CNTDATE"), dayOf(key.value(QStringLiteral("CNTDATE")))},
                           {QStringLiteral("SHIFT"), key.value(QStringLiteral("SHIFT")).toString().trimmed()},
                           {QStringLiteral("PRSNO"), key.value(QStringLiteral("PRSNO")).toString().trimmed()}};
    RunInTransaction(m_db, [&] {
        RowWriter::remove(m_db, QStringLiteral("BILLPRSCNT"), k);
        Journal::append(m_db, m_ctx, QStringLiteral("BILLPRSCNT"), keyText(k), JournalAction::Deleted);
    });
    return Outcome::done(keyText(k));
}

QString PressCountStore::daySql()
{
    return QStringLiteral("SELECT C.*, S.NAME AS CntStfNm, K.NAME AS ProdKindNm FROM BILLPRSCNT C "
                          "LEFT JOIN STAFF S ON S.ID = C.CNTSTF LEFT JOIN PRODKIND K ON K.ID = C.PRODKINDID "
                          "WHERE C.CNTDATE >= :DFROM AND C.CNTDATE < :DTO ORDER BY C.CNTDATE, C.SHIFT, C.PRSNO");
}

QString PressCountStore::pressListSql()
{
    return QStringLiteral("SELECT PRSNO, PRODKINDID FROM PRSNO ORDER BY PRSNO");
}

QVariantMap PressCountStore::dayBinds(const QDate &day)
{
    const QDateTime from(day, QTime(0, 0));
    // The range is half-open: a reading at 23:59 belongs to the day, and one at the next midnight
    // does not.
    return {{QStringLiteral("DFROM"), Dialect::bindDate(from)}, {QStringLiteral("DTO"), Dialect::bindDate(from.addDays(1))}};
}
