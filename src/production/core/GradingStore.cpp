/*
 * Writes a day's grading to the server. A day is one header row in BILLPRODCLSP keyed by its day
 * code, plus lines in BILLPRODCLSC keyed by code, product and SNO. Each write first checks that
 * the day is within 15 days of the server date. Insert and update normalise the values with
 * prepareLine. The write then runs in a transaction that also appends a Journal entry. An Outcome
 * tells the caller whether the write was refused, done or left nothing changed, with the line
 * number.
 */
#include "GradingStore.h"

#include "CellChecks.h"
#include "Journal.h"
#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

namespace {

const QString kHeader = QStringLiteral("BILLPRODCLSP");
const QString kLines = QStringLiteral("BILLPRODCLSC");
const QString kKind = QStringLiteral("BILLPRODCLS"); // the journal's name of a day's grading
// The count columns prepareLine turns into numbers, with missing or blank stored as 0.
const QStringList kCounts = {QStringLiteral("FIRSTQTY"), QStringLiteral("SECONDQTY"), QStringLiteral("THIRDQTY")};
// The text columns prepareLine trims and limits to kTextWidth.
const QStringList kTexts = {QStringLiteral("COLORNO"), QStringLiteral("SIZENO"), QStringLiteral("POS")};

} // namespace

GradingStore::GradingStore(const LoginContext &context) : m_ctx(context), m_db(context.server)
{
}

QString GradingStore::dayCode(const QDate &day)
{
    // Six digits, two each for year, month and day; it is the BILLNO of both header and lines.
    return day.toString(QStringLiteral("yyMMdd"));
}

bool GradingStore::editable(const QDate &day, const QDate &today)
{
    // Days back up to 15 are editable: 15 days ago gives 15 and passes, 16 fails; a future day
    // gives a negative count and passes.
    return day.daysTo(today) <= 15;
}

bool GradingStore::editable(const QDate &day) const
{
    // Uses the server's current date rather than the workstation's clock.
    return editable(day, m_ctx.ServerNow().date());
}

QString GradingStore::title(const QString &column)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("COLORNO"), QStringLiteral("色号")},     {QStringLiteral("SIZENO"), QStringLiteral("尺码")},
        {QStringLiteral("FIRSTQTY"), QStringLiteral("优等品数")}, {QStringLiteral("SECONDQTY"), QStringLiteral("正品数")},
        {QStringLiteral("THIRDQTY"), QStringLiteral("合格品数")}, {QStringLiteral("POS"), QStringLiteral("仓位")}};
    // Keys are matched upper-cased, so "colorno" finds its title; an unknown column comes back
    // unchanged.
    return titles.value(column.toUpper(), column);
}

Outcome GradingStore::prepareLine(QVariantMap &values)
{
    // Only text columns present in the map are trimmed and checked; a blank POS is stored as null,
    // while a blank COLORNO or SIZENO stays empty and is refused below.
    for (const QString &c : kTexts) {
        if (!values.contains(c))
            continue;
        const QString t = values.value(c).toString().trimmed();
        if (t.size() > kTextWidth)
            return Outcome::refused(QStringLiteral("%1不能超过%2个字！").arg(title(c)).arg(kTextWidth), c);
        values.insert(c, t.isEmpty() && c == QLatin1String("POS") ? QVariant() : QVariant(t));
    }
    // A missing COLORNO reads as empty and is refused, so every insert or update must carry both
    // COLORNO and SIZENO.
    if (values.value(QStringLiteral("COLORNO")).toString().isEmpty())
        return Outcome::refused(QStringLiteral("色号不能为空！"), QStringLiteral("COLORNO"));
    if (values.value(QStringLiteral("SIZENO")).toString().isEmpty())
        return Outcome::refused(QStringLiteral("尺码不能为空！"), QStringLiteral("SIZENO"));
    for (const QString &c : kCounts) {
        QVariant v = values.value(c);
        // A missing, null or blank count becomes 0.0; anything else must pass CellChecks::number
        // and is stored as its trimmed number, so " 7 " becomes 7.0.
        if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty()) {
            values.insert(c, 0.0);
            continue;
        }
        if (const QString refusal = CellChecks::number(v, title(c), false); !refusal.isEmpty())
            return Outcome::refused(refusal, c);
        values.insert(c, v.toString().trimmed().toDouble());
    }
    return Outcome::done();
}

Outcome GradingStore::refuseClosed(const QDate &day) const
{
    return Outcome::refused(QStringLiteral("%1的分级记录已超过15天，不能再修改！").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

Outcome GradingStore::insertLine(const QDateTime &dayValue, int invId, const QVariantMap &values)
{
    const QDate day = dayValue.date();
    // The 15-day rule is checked before any validation or database access.
    if (!editable(day))
        return refuseClosed(day);
    QVariantMap line = values;
    if (Outcome out = prepareLine(line); !out.ok)
        return out;
    const QString code = dayCode(day);
    Outcome out;
    // The lambda can run again under Retry::OnNumberRace. Each run re-reads whether the header
    // exists and the current MAX(SNO), and overwrites the key fields in line, so a rerun starts
    // from what is stored.
    RunInTransaction(m_db, [&] {
        // The day's record: the first line creates it; a record another workstation has
        // just created is taken as it is (the unique day code sends us round again).
        if (Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM BILLPRODCLSP WHERE BILLNO = :BILLNO"),
                        {{QStringLiteral("BILLNO"), code}})
                .toInt() == 0) {
            // The header takes the day at the time given, the current operator as BILLER and
            // BILLSTATE 0.
            RowWriter::insert(m_db, kHeader,
                              {{QStringLiteral("BILLNO"), code},
                               {QStringLiteral("BILLDATE"), dayValue},
                               {QStringLiteral("BILLER"), m_ctx.Operator.StfID},
                               {QStringLiteral("BILLSTATE"), 0}});
            Journal::append(m_db, m_ctx, kKind, code, JournalAction::Created, day.toString(Qt::ISODate));
        }
        // Numbered from what is stored, not from what one window shows.
        const int sno = Sql::scalar(m_db,
                                    QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM BILLPRODCLSC "
                                                   "WHERE BILLNO = :BILLNO AND INVID = :INVID"),
                                    {{QStringLiteral("BILLNO"), code}, {QStringLiteral("INVID"), invId}})
                            .toInt();
        // Key fields are set after prepareLine and replace anything the caller passed; with stored
        // SNOs 1, 2 and 5 the new line gets 6.
        line.insert(QStringLiteral("BILLNO"), code);
        line.insert(QStringLiteral("INVID"), invId);
        line.insert(QStringLiteral("SNO"), sno);
        RowWriter::insert(m_db, kLines, line);
        Journal::append(m_db, m_ctx, kKind, code, JournalAction::LineAdded, Journal::describe(line));
        out = Outcome::done(code);
        // The assigned number is returned so the caller can report the line it wrote.
        out.line = sno;
    }, Retry::OnNumberRace);
    return out;
}

Outcome GradingStore::updateLine(const QDate &day, int invId, int sno, const QVariantMap &values)
{
    if (!editable(day))
        return refuseClosed(day);
    QVariantMap line = values;
    if (Outcome out = prepareLine(line); !out.ok)
        return out;
    // Key columns are dropped from the values, so an update cannot move a line to another day,
    // product or number.
    for (const char *key : {"BILLNO", "INVID", "SNO"})
        line.remove(QString::fromLatin1(key));
    const QString code = dayCode(day);
    int touched = 0;
    RunInTransaction(m_db, [&] {
        const QVariantMap key = {{QStringLiteral("BILLNO"), code}, {QStringLiteral("INVID"), invId}, {QStringLiteral("SNO"), sno}};
        // touched is the number of rows changed; 0 means no stored line has this key, and no
        // journal entry is written.
        touched = RowWriter::update(m_db, kLines, key, line);
        if (touched > 0) {
            QVariantMap written = line;
            // The journal entry describes the new values together with the line's key.
            written.insert(key);
            Journal::append(m_db, m_ctx, kKind, code, JournalAction::LineChanged, Journal::describe(written));
        }
    });
    // A key matching no row is reported as a refusal asking for a refresh rather than as success.
    if (touched == 0)
        return Outcome::refused(QStringLiteral("该行已被别的工作站删除，请刷新后再录入。"));
    Outcome out = Outcome::done(code);
    out.line = sno;
    return out;
}

Outcome GradingStore::deleteLine(const QDate &day, int invId, int sno)
{
    if (!editable(day))
        return refuseClosed(day);
    const QString code = dayCode(day);
    int removed = 0;
    RunInTransaction(m_db, [&] {
        const QVariantMap key = {{QStringLiteral("BILLNO"), code}, {QStringLiteral("INVID"), invId}, {QStringLiteral("SNO"), sno}};
        removed = RowWriter::remove(m_db, kLines, key);
        if (removed > 0)
            Journal::append(m_db, m_ctx, kKind, code, JournalAction::LineDeleted, Journal::describe(key));
    });
    // Nothing removed is reported as unchanged, not refused; the line number is set either way.
    Outcome out = removed ? Outcome::done(code) : Outcome::unchanged(code);
    out.line = sno;
    return out;
}
