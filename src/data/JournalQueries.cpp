/*
 * Builds the journal window's statement from a JournalFilter. Each non-blank field adds one AND
 * condition with its bind to a fixed SELECT whose WHERE is always true. count reuses the same
 * conditions over a COUNT(*) base, so the count and the list filter alike.
 */
#include "JournalQueries.h"

#include "Sql.h"

#include <QSqlQuery>

namespace JournalQueries {

namespace {

const QueryCondition kPeriod{QStringLiteral(" AND LOGTIME >= :DFROM AND LOGTIME < :DTO"), QueryCondition::Bind::Period};
const QueryCondition kKind{QStringLiteral(" AND DOCKIND = :DOCKIND"), QueryCondition::Bind::Text};
const QueryCondition kBillNo{QStringLiteral(" AND BILLNO = :BILLNO"), QueryCondition::Bind::Text};
// The Prefix bind makes LIKE match names beginning with the entered text.
const QueryCondition kOperator{QStringLiteral(" AND STFNAME LIKE :STFNAME"), QueryCondition::Bind::Prefix};
const QueryCondition kAction{QStringLiteral(" AND ACTION = :ACTION"), QueryCondition::Bind::Text};

} // namespace

QueryStatement list(const JournalFilter &f)
{
    QueryStatement st;
    st.base = QStringLiteral("SELECT SEQ, LOGTIME, STFNAME, WORKSTATION, DOCKIND, BILLNO, ACTION, DETAIL FROM JOURNAL WHERE 1 = 1");
    st.order = QStringLiteral("ORDER BY SEQ DESC");
    if (f.period)
        st.add(kPeriod, f.from, f.to);
    // A field of spaces alone restricts nothing; any other value is bound untrimmed.
    if (!f.kind.trimmed().isEmpty())
        st.add(kKind, f.kind);
    if (!f.billNo.trimmed().isEmpty())
        st.add(kBillNo, f.billNo);
    if (!f.operatorName.trimmed().isEmpty())
        st.add(kOperator, f.operatorName);
    if (!f.action.trimmed().isEmpty())
        st.add(kAction, f.action);
    return st;
}

QString listSql(const QueryStatement &st)
{
    // LIMIT follows full(), so it caps the already ordered rows at the newest kShownRows.
    return st.full() + QStringLiteral(" LIMIT %1").arg(kShownRows);
}

int count(const QSqlDatabase &db, const JournalFilter &filter)
{
    const QueryStatement st = list(filter).over(QStringLiteral("SELECT COUNT(*) FROM JOURNAL WHERE 1 = 1"));
    QSqlQuery q = Sql::exec(db, st.sql(), st.binds);
    // A result with no row counts as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace JournalQueries
