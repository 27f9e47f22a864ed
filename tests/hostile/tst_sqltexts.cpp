// No SQL text in the program takes a value by concatenation: every piece joined to an
// SQL literal (by "+" or ".arg()") and every composed text handed to exec()/prepare()
// must be one of the reviewed pieces below - table and column names from the program's
// own fixed lists, engine dialect, placeholders - never text an operator typed.
#include "ReliabilityLine.h"
#include "SourceScan.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// One reviewed entry; the test matches an entry by file plus piece, with the piece's whitespace
// collapsed by simplified(), so the same piece in another file needs its own entry.
struct Reviewed {
    // Compared with the path from QDir(root).relativeFilePath(), so it uses forward slashes and no
    // leading "src/", as in "data/RowWriter.cpp".
    const char *file; // relative to src/
    // Written as the scanner reports it; a piece broken over several source lines is matched after
    // simplified(), so one space stands for each line break.
    const char *piece;
    const char *reason;
};

// Each piece joined into SQL somewhere in a file, and why it cannot carry typed text.
const Reviewed kReviewed[] = {
    {"data/DataModule.cpp", "Dialect::nowExpr(m_server)", "engine's current-time expression"},
    {"data/CloseDates.cpp", "t", "table name from the fixed list of stamped tables"},
    {"data/CloseDates.cpp", "parts.join(QStringLiteral(\" UNION ALL \"))", "SELECTs over fixed table names"},
    {"data/LocalTransfer.cpp", "columnList(t, n)", "column names from the schema catalogue"},
    {"data/LocalTransfer.cpp", "t.name", "table name from the catalogue's transfer list"},
    {"data/LocalTransfer.cpp", "tail", "fixed WHERE/ORDER text chosen in code; values bound"},
    {"data/LocalTransfer.cpp", "t.header->name", "table name from the catalogue"},
    {"data/LocalTransfer.cpp", "kind", "bill table stem from the fixed list of local bill kinds"},
    {"data/LocalTransfer.cpp", "Dialect::billNoValueExpr(local)", "engine's bill-number cast"},
    {"data/LocalTransfer.cpp", "name", "table name from the catalogue's base-data list"},
    {"data/PinyinCodes.cpp", "table", "table name from the fixed list of name-coded tables"},
    {"data/SharedLists.cpp", "i + 1", "loop counter"},
    {"data/SharedLists.cpp", "i", "loop counter"},
    {"data/SharedLists.cpp", "names[i]", "fixed list of names compiled into the program"},
    {"data/SharedLists.cpp", "id++", "loop counter"},
    {"data/SharedLists.cpp", "shop", "fixed list compiled into the program"},
    {"data/SharedLists.cpp", "shift", "fixed list compiled into the program"},
    {"data/SharedLists.cpp", "QString::fromLatin1(w.table)", "table name from the fixed list of shared lists"},
    {"data/SharedLists.cpp", "QString::fromLatin1(w.order)", "column names from the fixed list of shared lists"},
    {"data/StockObjects.cpp", "kZero", "fixed condition text"},
    {"data/DataModule.cpp", "Dialect::nowExpr(server)", "engine's current-time expression"},
    {"data/RowWriter.cpp", "t.name", "table name from the schema catalogue"},
    {"data/RowWriter.cpp", "names.join(u',')", "column names from the schema catalogue"},
    {"data/RowWriter.cpp", "marks.join(u',')", "placeholders"},
    {"data/RowWriter.cpp", "sets.join(u',')", "catalogue COLUMN = :placeholder pairs"},
    {"data/RowWriter.cpp", "where", "catalogue key columns with placeholders or IS NULL"},
    {"data/BillDocumentStore.cpp", "headerTable()", "bill table stem given by the store class"},
    {"data/BillDocumentStore.cpp", "lineTable()", "bill table stem given by the store class"},
    {"data/BillDocumentStore.cpp", "stamped ? QStringLiteral(\"MONDATE\") : QStringLiteral(\"NULL\")",
     "a column name or NULL, chosen from the schema catalogue"},
    {"data/SchemaInstaller.cpp", "c", "key columns from the upgrade step's fixed list"},
    {"data/SchemaInstaller.cpp", "t", "table name from the upgrade step's fixed list"},
    {"data/SchemaInstaller.cpp", "QString::fromLatin1(k.index)", "index name from the upgrade step's fixed list"},
    {"production/core/GradingDay.cpp", "kIntakeFrom", "fixed FROM/WHERE text of the day's intake; values bound"},
    {"production/core/MaterialQueries.cpp", "Dialect::billNoValueExpr(db, QStringLiteral(\"P.BILLNO\"))", "engine's bill-number cast"},
    {"production/core/MaterialBillStore.cpp", "v", "engine's bill-number cast (Dialect::billNoValueExpr)"},
    {"production/core/MaterialBillStore.cpp", "headerTable()", "header table of the two fixed material bill stems"},
    {"sales/core/OutboundStore.cpp", "Dialect::lockReadSuffix(m_db)", "engine's row-lock suffix"},
    {"warehouse/core/StocktakeStore.cpp", "Dialect::lockReadSuffix(m_db)", "engine's row-lock suffix"},
    {"warehouse/core/StocktakeStore.cpp", "BillStates::fromSql(QStringLiteral(\"P.BILLSTATE\"), ReceiptState::KeeperConfirmed)", "state condition generated from the state enum"},
    {"warehouse/core/StocktakeStore.cpp", "BillStates::isSql(QStringLiteral(\"P.BILLSTATE\"), ReceiptState::FinanceConfirmed)", "state condition generated from the state enum"},
    {"warehouse/core/StocktakeStore.cpp", "inclusive ? QStringLiteral(\">=\") : QStringLiteral(\">\")",
     "comparison operator chosen in code"},
    {"sales/core/LotStock.cpp", "column", "a grade's stock column from the program's fixed list"},
    {"warehouse/core/StocktakeQueries.cpp", "named()", "fixed select with the state names compiled into the program"},
    {"demo/DemoMasterData.cpp", "table", "master-data table names written in the generator's own code"},
    {"demo/DemoPlant.cpp", "table", "the plant's master-data table names written in the generator's own code"},
    {"demo/DemoCompany.cpp", "QString::fromLatin1(table)", "table name from the generator's fixed list"},
    {"finance/core/MonthEndStore.cpp", "t", "table name from the fixed list of stamped tables"},
    {"finance/core/MonthEndStore.cpp", "Dialect::nowExpr(m_db)", "engine's current-time expression"},
    {"finance/core/MonthEndRules.cpp", "table", "table name from the fixed list of stamped tables"},
    {"finance/core/PayBillStore.cpp", "table()", "the store's own table name"},
    {"forms/BillLines.cpp", "stored.join(u',')", "column names declared by the window"},
    {"reports/compute/StockMoves.cpp", "g", "grade code from the fixed list 10, 20, 30"},
    {"reports/compute/StockMoves.cpp", "when.isEmpty() ? QString() : QStringLiteral(\" AND \") + when", "fixed condition text with placeholders"},
    {"reports/compute/StockMoves.cpp", "qty", "fixed column expression"},
    {"reports/compute/StockMoves.cpp", "when", "fixed condition text with placeholders"},
    {"reports/compute/StockMoves.cpp", "o.store ? QStringLiteral(\" WHERE STOREID = :STOREID\") : QString()", "fixed condition with a placeholder"},
    {"reports/compute/StockMoves.cpp", "key", "fixed key column list"},
    {"reports/compute/StockMoves.cpp", "in.join(QStringLiteral(\", \"))", "fixed column expressions"},
    {"reports/compute/StockMoves.cpp", "out.join(QStringLiteral(\", \"))", "fixed column expressions"},
    {"reports/compute/StockMoves.cpp", "f.join(QStringLiteral(\", \"))", "fixed column expressions"},
    {"reports/compute/StockMoves.cpp", "storeP", "fixed condition with a placeholder"},
    {"reports/compute/StockMoves.cpp", "inPeriod", "fixed condition with a placeholder"},
    {"reports/compute/StockMoves.cpp", "r", "loop counter naming a placeholder"},
    {"reports/compute/StockMoves.cpp", "kQty", "fixed column expression"},
    {"reports/compute/StockMoves.cpp", "groupKey", "fixed key column list"},
    {"reports/compute/StockMoves.cpp", "sums.join(QStringLiteral(\", \"))", "fixed column list"},
    {"reports/compute/StockMoves.cpp", "parts.join(QStringLiteral(\" UNION ALL \"))", "SELECTs built above from fixed text"},
    {"reports/compute/StockReports.cpp", "StockMoves::groupedSql(o)", "the stock statement built from fixed text"},
    {"reports/compute/StockReports.cpp", "storeP", "fixed condition with a placeholder"},
    {"reports/compute/StockReports.cpp", "moved", "fixed condition text with placeholders"},
    {"reports/compute/StockLedger.cpp", "dates", "fixed condition text with placeholders"},
    {"reports/compute/StockLedger.cpp", "movesSql(QStringLiteral(\" AND P.BILLDATE < :DFROM\"))", "fixed statement with placeholders"},
    {"reports/compute/StockLedger.cpp", "movesSql(QStringLiteral(\" AND P.BILLDATE >= :DFROM AND P.BILLDATE < :DTO\"))", "fixed statement with placeholders"},
    {"reports/compute/StockLedger.cpp", "QLatin1String(stems[g])", "a field name of the rows, not SQL"},
    {"reports/compute/ReportColumns.cpp", "grade", "grade column name given by the report"},
    {"reports/compute/ReportColumns.cpp", "g * 10", "grade code from the fixed list 10, 20, 30"},
    {"reports/compute/ReportColumns.cpp", "g", "grade number from a fixed list"},
    {"reports/compute/ReportColumns.cpp", "value", "column expression given by the report"},
    {"reports/compute/ReportColumns.cpp", "alias", "column alias given by the report"},
    {"reports/compute/SalesReports.cpp", "gradeSums(QStringLiteral(\"C.PRODCLS\"), QStringLiteral(\"C.QTY\"), QStringLiteral(\"Q\"))", "fixed per-grade column expressions"},
    {"reports/compute/SalesReports.cpp", "gradeSums(QStringLiteral(\"C.PRODCLS\"), QStringLiteral(\"C.QTY * C.PRICE * COALESCE(P.DISCONT, 1)\"), QStringLiteral(\"A\"))", "fixed per-grade column expressions"},
    {"reports/compute/SalesReports.cpp", "gradeSums(QStringLiteral(\"C.PRODCLS\"), QStringLiteral(\"C.QTY * C.PRICE\"), QStringLiteral(\"A\"))", "fixed per-grade column expressions"},
    {"reports/compute/SalesReports.cpp", "kInPeriod", "fixed condition with placeholders"},
    {"reports/compute/SalesReports.cpp", "kEntered", "fixed condition"},
    {"reports/compute/SalesReports.cpp", "day", "engine's day-text expression"},
    {"reports/compute/SupplierReports.cpp", "gradeSums(QStringLiteral(\"C.PRODCLS\"), QStringLiteral(\"C.QTY\"), QStringLiteral(\"Q\"))", "fixed per-grade column expressions"},
    {"reports/compute/SupplierReports.cpp", "gradeSums(QStringLiteral(\"C.PRODCLS\"), QStringLiteral(\"C.QTY * C.PRICE\"), QStringLiteral(\"A\"))", "fixed per-grade column expressions"},
    {"reports/compute/ReceiptReports.cpp", "filters", "fixed conditions with placeholders"},
    {"reports/compute/CostReports.cpp", "kPurchasePrice", "fixed statement with a placeholder"},
    {"reports/compute/CostReports.cpp", "Dialect::lockReadSuffix(request.db)", "engine's row-lock suffix"},
    {"reports/compute/CostReports.cpp", "store", "fixed condition with a placeholder"},

    {"forms/BillLines.cpp", "m_table", "table name given by the window"},
    {"forms/BillRecord.cpp", "m_columns.join(u',')", "column names declared by the window"},
    {"forms/BillRecord.cpp", "m_table", "table name given by the window"},
    {"forms/DictModel.cpp", "m_fields.join(QStringLiteral(\", \"))", "column names from the catalogue"},
    {"forms/DictModel.cpp", "m_table->name", "table name from the catalogue"},
    {"forms/DictModel.cpp", "m_where", "fixed WHERE text given by the dictionary window; values bound"},
    {"forms/DictModel.cpp", "m_order", "fixed ORDER BY text given by the dictionary"},
    {"forms/DictModel.cpp", "from", "FROM the catalogue table with the fixed WHERE text"},
    {"data/DictionaryStore.cpp", "m_table->name", "table name from the catalogue"},
    {"data/BillStates.h", "column", "state column named in the program's own conditions"},
    {"data/BillStates.h", "codes.join(u',')", "state codes of a compiled-in enum"},
    {"data/QueryStatement.cpp", "condition", "state condition generated from the state enums"},
    {"sales/core/SalesQueries.cpp", "stateNameSql(kState)", "CASE over fixed state names"},
    {"sales/core/SalesQueries.cpp", "BillStates::notSql(kState, SellBillState::Void)", "state condition generated from the state enum"},
    {"warehouse/core/ReceiptQueries.cpp", "stateNameSql(kState)", "CASE over fixed state names"},
    {"warehouse/core/ReceiptQueries.cpp", "SharedLists::gradeNameSql(QStringLiteral(\"C.PRODCLS\"))", "CASE over the fixed grade names"},
    {"sales/core/SalesQueries.cpp", "SharedLists::gradeNameSql(QStringLiteral(\"C.PRODCLS\"))", "CASE over the fixed grade names"},
    {"sales/core/StockQueryData.cpp", "BillStates::fromSql(kState, ReceiptState::KeeperConfirmed)", "state condition generated from the state enum"},
    {"sales/core/StockQueryData.cpp", "BillStates::isSql(kState, SellBillState::NotShipped)", "state condition generated from the state enum"},
    {"finance/core/Statements.cpp", "kSaleCounts", "state condition generated from the state enum"},
    {"finance/core/Statements.cpp", "kReceiptCounts", "state condition generated from the state enum"},
    {"data/StockObjects.cpp", "BillStates::isSql(QStringLiteral(\"P.BILLSTATE\"), ReceiptState::FinanceConfirmed)", "state condition generated from the state enum"},
    {"forms/frmPrtBillInp.cpp", "stem", "bill table stem given by the window class"},
    {"forms/frmPrtBillInp.cpp", "v", "engine's bill-number cast"},
    {"forms/frmPrtBillQry.cpp", "text", "engine's text expression over product columns"},
    {"forms/frmPrtBillQry.cpp", "expressions", "SUM() over column names declared by the window"},
    {"forms/frmPrtBillQry.cpp", "m_lastSql", "the window's own query text; conditions bound"},
    {"forms/frmPrtBscTbl.cpp", "m_model->tableName()", "table name from the catalogue"},
    {"sales/core/CustomerBillStore.cpp", "lineTable()", "table name of the bill kind"},
    {"sales/core/CustomerBillStore.cpp", "headerTable()", "table name of the bill kind"},
    {"sales/core/CustomerBillStore.cpp", "openStates", "state condition from the sales and order stores' fixed texts"},
    {"sales/core/PrintedBill.cpp", "QString::fromLatin1(table)", "table name compiled into the program"},
    {"sales/core/StockQueryProduct.cpp", "Columns().join(\", \")", "fixed column list"},
    {"data/BillNumbers.cpp", "table", "bill header table name given by the calling store"},
    {"data/BillNumbers.cpp", "value", "engine's bill-number cast"},
    {"data/SharedLists.cpp", "orderBy", "ORDER BY columns compiled into the program"},
    {"data/SharedLists.cpp", "rows.join(QStringLiteral(\" UNION ALL \"))", "SELECTs of fixed lists"},
    {"data/StockObjects.cpp", "cond(m, QStringLiteral(\"H\"))", "trigger condition over fixed movement tables"},
    {"data/StockObjects.cpp", "cond(m, row)", "trigger condition over fixed movement tables"},
    {"data/StockObjects.cpp", "dropLine.arg(QStringLiteral(\"OLD.INVID, NEW.INVID\"))", "trigger text"},
    {"data/StockObjects.cpp", "gradeCols(QStringLiteral(\"L.PRODCLS\"), signed_(m.sign * sign, QStringLiteral(\"L.QTY\")), true)", "trigger column expressions"},
    {"data/StockObjects.cpp", "gradeCols(QStringLiteral(\"p_cls\"), QStringLiteral(\"COALESCE(p_qty, 0)\"), false)", "function column expressions"},
    {"data/StockObjects.cpp", "gradeCols(row + QStringLiteral(\".PRODCLS\"), signed_(m.sign * sign, row + QStringLiteral(\".QTY\")), false)", "trigger column expressions"},
    {"data/StockObjects.cpp", "QString(averagePriceSql()) .replace(QStringLiteral(\"?1\"), QStringLiteral(\"p_prod\")) .replace(QStringLiteral(\"?2\"), QStringLiteral(\"p_cls\")) .replace(QStringLiteral(\"?3\"), QStringLiteral(\"p_date\"))", "fixed expression with its parameters renamed"},
    {"data/StockObjects.cpp", "cls", "grade column expression passed in by the stock objects"},
    {"data/StockObjects.cpp", "g", "grade number from a fixed list"},
    {"data/StockObjects.cpp", "qty", "quantity column expression passed in by the stock objects"},
    {"data/PagedRows.cpp", "limit", "integer page size"},
    {"data/PagedRows.cpp", "offset", "integer row offset"},
    {"data/StockObjects.cpp", "kUpsertTail", "fixed statement tail"},
    {"data/StockObjects.cpp", "lineCols", "fixed column list"},
    {"data/StockObjects.cpp", "liteLine(m, QStringLiteral(\"NEW\"), +1)", "trigger statement over a fixed movement table"},
    {"data/StockObjects.cpp", "liteLine(m, QStringLiteral(\"OLD\"), -1)", "trigger statement over a fixed movement table"},
    {"data/StockObjects.cpp", "m.header", "table name from the fixed list of stock movements"},
    {"data/StockObjects.cpp", "m.lines", "table name from the fixed list of stock movements"},
    {"data/StockObjects.cpp", "row", "trigger row alias (NEW/OLD)"},
    {"finance/core/PayBillStore.cpp", "accountTable()", "the store's own table name"},
    {"finance/MoneyQueryForm.cpp", "texts.partyTable", "table name fixed per window kind"},
    {"forms/frmPrtBscTbl.cpp", "orderBy", "ORDER BY columns given by the dictionary class"},
    {"sales/core/PrintedBill.cpp", "sell ? QStringLiteral(\"BILLSELL\") : QStringLiteral(\"BILLORDER\")", "table stem"},
    {"sales/core/StockQueryData.cpp", "kGradeSums", "fixed column expressions"},
    {"data/TableCopy.cpp", "names.join(QStringLiteral(\", \"))", "column names from the schema catalogue"},
    {"data/TableCopy.cpp", "table", "table name from the catalogue's server tables"},
    {"data/PgCopy.cpp", "table", "table name given by the move from the catalogue"},
    {"data/PgCopy.cpp", "columns.join(QStringLiteral(\", \"))", "column names from the schema catalogue"},
    {"data/StockObjects.cpp", "g * 10", "grade number from a fixed list"},
    {"data/StockObjects.cpp", "grades.join(QStringLiteral(\", \"))", "grade column expressions over fixed movement tables"},
    {"data/StockObjects.cpp", "parts.join(QStringLiteral(\" UNION ALL \"))", "SELECTs over the fixed movement tables"},
    {"data/ServerMove.cpp", "StockObjects::recomputedSql()", "the stock recomputed over the fixed movement tables"},
    {"sales/core/SalesQueries.cpp", "orderListStateSql(kState)", "CASE over fixed state names"},
    {"finance/core/PayBillStore.cpp", "Dialect::lockReadSuffix(m_db)", "engine's row-lock suffix"},
    {"data/Journal.cpp", "JournalStorage::columns()", "the journal's fixed column list"},
    {"data/JournalStorage.cpp", "kColumns", "the journal's fixed column list"},
    {"data/JournalStorage.cpp", "marks.join(QStringLiteral(\", \"))", "numbered placeholders"},
    {"data/JournalStorage.cpp", "Dialect::dateTimeTextExpr(db, Dialect::nowExpr(db))", "engine's current time as text"},
    {"data/JournalStorage.cpp", "lock ? Dialect::lockReadSuffix(db) : QString()", "engine's row-lock suffix or nothing"},
    {"data/JournalStorage.cpp", "Dialect::dateTimeTextExpr(db, QStringLiteral(\"LOGTIME\"))", "engine's date-time text of a fixed column"},
    {"data/JournalStorage.cpp", "lineTable", "line table of a customer bill kind, from the store's fixed stems"},
    {"data/JournalQueries.cpp", "st.full()", "statement of declared conditions; values bound"},
    {"data/JournalQueries.cpp", "kShownRows", "row limit compiled into the program"},
    {"data/BillDocumentStore.cpp", "known.join(QStringLiteral(\", \"))", "column names checked against the schema catalogue"},
    {"data/BillDocumentStore.cpp", "t.name", "table name from the schema catalogue"},
    {"data/BillDocumentStore.cpp", "where.join(QStringLiteral(\" AND \"))", "key columns with placeholders"},
};

// Tells whether a literal's text reads as SQL; only such literals are followed for joined pieces,
// so a joined message text is never reported.
bool isSql(const QString &literal)
{
    // Matching is case-sensitive and on whole words. "DELETE FROM T WHERE NAME = '%1'" matches on
    // DELETE FROM; "找不到" matches nothing; and "ERROR" does not match OR, because \b needs a word
    // edge on both sides.
    static const QRegularExpression sql(QStringLiteral(
        R"(\b(SELECT|INSERT INTO|UPDATE|DELETE FROM|WHERE|FROM|VALUES|ORDER BY|GROUP BY|JOIN|AND|OR|SET|LIKE|IN|LIMIT|OFFSET|HAVING|CASE WHEN)\b)"));
    // Any single keyword anywhere in the literal is enough, so a fragment such as " AND " + x
    // counts as SQL too.
    return sql.match(literal).hasMatch();
}

// A piece that is itself literal text (or a number) needs no review.
bool isLiteral(const QString &piece)
{
    // Anchored at the start: a wrapped literal, a plain, u or u8 string, a char literal, or digits
    // alone. In ".arg(b, 3)" the piece "3" passes, while "i + 1" fails because it starts with a
    // name.
    static const QRegularExpression lit(QStringLiteral(
        R"(^(QStringLiteral\(|QLatin1String\(|QLatin1StringView\(|QString::fromUtf8\(\s*"|u?8?"|u?'|\d+$))"));
    // Only the piece's opening is checked, so QStringLiteral("x") + y still counts as literal;
    // splitting at top-level "+" before this check keeps such mixtures apart.
    return lit.match(piece).hasMatch();
}

// The balanced text from an opening bracket at `open`; returns the index after its close.
qsizetype balanced(const QString &s, qsizetype open, QString *inside)
{
    // Starts at zero and expects `open` to be a bracket, so the first character takes depth to one
    // and the matching close brings it back to zero.
    int depth = 0;
    // Example: on ".arg(a, f(b))" with open at 4, depth rises to 2 at f's bracket, falls back to
    // 1, and the last ")" sets inside to "a, f(b)" and returns 13.
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        // Brackets inside string or char literals must not count; a backslash skips the next
        // character, so an escaped quote does not end the literal.
        if (c == u'"' || c == u'\'') { // skip literals
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == u'\\') ++i;
            continue;
        }
        // All three bracket kinds share one counter and are not paired by type; source that
        // compiles nests them properly, so the count still finds the right close.
        if (c == u'(' || c == u'[' || c == u'{') ++depth;
        if (c == u')' || c == u']' || c == u'}') {
            // The close that brings depth back to zero is the partner of `open`; inside excludes
            // both brackets.
            if (--depth == 0) {
                *inside = s.mid(open + 1, i - open - 1);
                return i + 1;
            }
        }
    }
    // With no matching close the whole rest of the text is consumed, and inside is left as the
    // caller passed it.
    return s.size();
}

// Top-level pieces of a text split at the given separator.
QStringList splitTop(const QString &s, QChar sep)
{
    // Splits an argument list or an expression at top level only, so commas or plus signs inside
    // calls and literals stay within their piece: "a, f(b, c)" at ',' gives "a" and "f(b, c)".
    QStringList parts;
    // Goes negative on a stray close bracket; no split then happens until it is back at zero.
    int depth = 0;
    qsizetype from = 0;
    // Quotes are skipped as in balanced(); when splitting at '+', a '+' next to another '+'
    // belongs to "++" (as in "id++") and does not split.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == u'\\') ++i;
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') ++depth;
        else if (c == u')' || c == u']' || c == u'}') --depth;
        else if (c == sep && depth == 0 && !(sep == u'+' && (s.mid(i + 1, 1) == u"+" || s.mid(i - 1, 1) == u"+"))) {
            // Each piece is trimmed so that it can be compared with isLiteral() and with the
            // reviewed keys.
            parts << s.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    // The last piece is always added, so an empty text gives one empty piece and a text without
    // the separator gives itself.
    parts << s.mid(from).trimmed();
    return parts;
}

// One joined piece as reported; the key used against the review list is file plus the piece's
// simplified text.
struct Finding {
    QString file;
    // The 1-based line of the SQL literal, or of the exec/prepare call for pieces found by the
    // second pass.
    int line;
    // Taken verbatim from the source, trimmed but with its inner whitespace kept, so the report
    // shows it as written.
    QString piece;
};

// Every piece joined to an SQL literal of one file.
QList<Finding> joinedPieces(const QString &file, const QString &src)
{
    // Findings come first from the literal pass in text order, then from the exec/prepare pass;
    // one piece can be reported by both passes, as in the "plus after" row below.
    QList<Finding> out;
    // Counts the newlines before an offset, so an offset on the first line gives 1.
    const auto lineOf = [&](qsizetype at) { return int(src.left(at).count(u'\n')) + 1; };
    // A double-quoted literal on one line with backslash escapes; the regex also finds literals
    // inside QStringLiteral(...), and the wrapper is handled by the scans before and after.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    for (auto it = literal.globalMatch(src); it.hasNext();) {
        const auto m = it.next();
        // Literals without an SQL keyword are not followed, which keeps message texts and format
        // strings out of the report.
        if (!isSql(m.captured(1)))
            continue;
        // After the literal: its wrapper's ")" then ".arg(...)" chains or "+ piece".
        qsizetype at = m.capturedEnd();
        while (at < src.size() && src[at].isSpace()) ++at;
        // Steps over one ")" so that QStringLiteral("...").arg(...) and QStringLiteral("...") + x
        // are read like a bare literal.
        if (src.mid(at, 1) == u")") ++at;
        // Loops so that chained .arg() calls and runs of "+ a + b" are followed to their end.
        while (true) {
            while (at < src.size() && src[at].isSpace()) ++at;
            // Every argument that is not itself a literal is a value placed in the text:
            // ".arg(a).arg(b, 3)" reports "a" and then "b", while "3" passes as literal.
            if (src.mid(at, 5) == u".arg(") {
                QString args;
                // at + 4 is the "(" of ".arg(", and `at` ends up just after its close, ready for
                // the next link of the chain.
                at = balanced(src, at + 4, &args);
                // Each finding carries the line of the SQL literal, not the line of the .arg().
                for (const QString &a : splitTop(args, u','))
                    if (!isLiteral(a))
                        out.append({file, lineOf(m.capturedStart()), a});
            } else if (src.mid(at, 1) == u"+" && src.mid(at, 2) != u"+=") {
                // The operand runs to the next top-level delimiter.
                qsizetype end = at + 1;
                // Counts only round and square brackets; a close at depth zero belongs to an
                // enclosing call and ends the operand.
                int depth = 0;
                // The operand ends at a top-level comma, semicolon, plus, closing brace or "<", or
                // at an unmatched close bracket.
                for (; end < src.size(); ++end) {
                    const QChar c = src[end];
                    // Double-quoted text is skipped with its escapes, so delimiters inside the
                    // operand's own literals do not end it.
                    if (c == u'"') {
                        for (++end; end < src.size() && src[end] != u'"'; ++end)
                            if (src[end] == u'\\') ++end;
                        continue;
                    }
                    // "depth-- == 0" tests the value before it is lowered: a close while depth is
                    // 1 returns it to 0 and goes on, and a close at 0 stops the scan.
                    if (c == u'(' || c == u'[') ++depth;
                    else if ((c == u')' || c == u']') && depth-- == 0) break;
                    else if (depth == 0 && (c == u',' || c == u';' || c == u'+' || c == u'}' || c == u'<')) break;
                }
                // Example: after the literal in q.exec(QStringLiteral("...'") + ed->text() + "'");
                // the first operand is "ed->text()" and the second is "'" in quotes, which passes
                // as literal.
                const QString piece = src.mid(at + 1, end - at - 1).trimmed();
                if (!isLiteral(piece))
                    out.append({file, lineOf(m.capturedStart()), piece});
                // When the stop was another "+", the next operand is read in the same loop; any
                // other stop ends the chain.
                at = end;
                if (src.mid(at, 1) != u"+")
                    break;
            } else {
                // Anything other than .arg or "+" ends the text joined after the literal.
                break;
            }
        }
        // Before the literal: "piece + QStringLiteral(" or "piece + ".
        qsizetype b = m.capturedStart() - 1;
        while (b >= 0 && src[b].isSpace()) --b;
        // Steps back over a wrapper name such as QStringLiteral or a qualified name, so the
        // operator before the wrapper is the one examined.
        if (b >= 0 && src[b] == u'(') {
            qsizetype w = b - 1;
            while (w >= 0 && (src[w].isLetterOrNumber() || src[w] == u'_' || src[w] == u':')) --w;
            b = w;
            while (b >= 0 && src[b].isSpace()) --b;
        }
        // Only a lone "+" joins a piece before the literal; the end of a "++" does not.
        if (b >= 0 && src[b] == u'+' && (b == 0 || src[b - 1] != u'+')) {
            qsizetype start = b - 1;
            int depth = 0;
            // Walks back to the start of the left operand: close brackets raise depth, and an
            // unmatched open bracket or a top-level , ; = { + < ends it.
            for (; start >= 0; --start) {
                const QChar c = src[start];
                if (c == u')' || c == u']') ++depth;
                else if ((c == u'(' || c == u'[') && depth-- == 0) break;
                else if (depth == 0 && (c == u',' || c == u';' || c == u'=' || c == u'{' || c == u'+' || c == u'<'))
                    break;
            }
            // Example: in s = name + QStringLiteral(" WHERE ID = 1"); the walk stops at "=", and
            // the piece is "name".
            QString piece = src.mid(start + 1, b - start - 1).trimmed();
            // The walk does not stop at the return keyword, so it is removed here, leaving only
            // the returned expression.
            if (piece.startsWith(QStringLiteral("return ")))
                piece = piece.mid(7).trimmed();
            // A left operand that is a plain or wrapped literal, or that is empty, adds nothing to
            // the report.
            if (!piece.isEmpty() && !piece.endsWith(u'"') && !piece.endsWith(QStringLiteral("\")")) &&
                piece != QStringLiteral("return"))
                out.append({file, lineOf(m.capturedStart()), piece});
        }
    }
    // Composed text handed straight to the driver.
    static const QRegularExpression call(QStringLiteral(R"(\.(exec|prepare)\s*\()"));
    // The second pass looks at composed text passed straight into exec() or prepare(), even when
    // none of its literals reads as SQL.
    for (auto it = call.globalMatch(src); it.hasNext();) {
        const auto m = it.next();
        QString args;
        // capturedEnd() - 1 is the "(" matched by the pattern, so args holds the whole argument
        // list.
        balanced(src, m.capturedEnd() - 1, &args);
        // Only the first argument carries the statement text; value() gives an empty piece if
        // there is none.
        const QString first = splitTop(args, u',').value(0);
        const QStringList parts = splitTop(first, u'+');
        // A first argument with no top-level "+" is not reported: only joined text is in question
        // here, not a variable that holds the text.
        if (parts.size() > 1)
            for (const QString &p : parts)
                if (!isLiteral(p))
                    out.append({file, lineOf(m.capturedStart()), p});
    }
    // Pieces are returned as found, and duplicates are kept.
    return out;
}

} // namespace

// Tests the scanner on fixed snippets, then runs it over every source file and checks each joined
// piece against the review list.
class TestSqlTexts : public QObject
{
    Q_OBJECT
private slots:
    // The Qt Test data function for the next slot; each row gives a snippet and the pieces
    // expected from it, in order.
    void scannerFindsJoinedValues_data();
    // Checks the scanner on the snippets, so that a silent miss in the scan cannot let the source
    // check below pass.
    void scannerFindsJoinedValues();
    // The source check: fails on any joined piece without a reviewed entry for its file, and only
    // warns about entries that no longer match anything.
    void noSqlTextJoinsAnUnreviewedValue();
};

// The scanner itself, on the shapes a concatenated value takes.
void TestSqlTexts::scannerFindsJoinedValues_data()
{
    // The snippet is fed through SourceScan::withoutComments first, as the source files are.
    QTest::addColumn<QString>("code");
    // Order and repeats matter, because found is compared with QCOMPARE.
    QTest::addColumn<QStringList>("pieces");
    // Reported twice: once after the SQL literal, and once by the exec() pass, since the first
    // argument splits into three parts.
    QTest::newRow("plus after") << R"(q.exec(QStringLiteral("SELECT * FROM CUSTOMER WHERE NAME = '") + ed->text() + "'");)"
                                << QStringList{"ed->text()", "ed->text()"};
    // The left operand before a wrapped SQL literal.
    QTest::newRow("plus before") << R"(s = name + QStringLiteral(" WHERE ID = 1");)" << QStringList{"name"};
    // A typed value put in by .arg() is reported even inside quotes in the SQL.
    QTest::newRow("arg") << R"(Sql::run(db, QStringLiteral("DELETE FROM T WHERE NAME = '%1'").arg(edName->text()));)"
                         << QStringList{"edName->text()"};
    // Each .arg of the chain is read; the second call's "3" is a literal.
    QTest::newRow("chained arg") << R"(QStringLiteral("SELECT %1 FROM %2").arg(a).arg(b, 3))" << QStringList{"a", "b"};
    // Values passed as bindings beside the text are not joined, so nothing is reported.
    QTest::newRow("bound value") << R"(Sql::run(db, QStringLiteral("DELETE FROM T WHERE NAME = :N"), {{"N", ed->text()}});)"
                                 << QStringList{};
    // Every joined operand is a literal, so nothing is reported.
    QTest::newRow("literal pieces") << R"(QStringLiteral("SELECT 1 ") + QStringLiteral("FROM T") + "")" << QStringList{};
    // After comments are removed, nothing is left to report.
    QTest::newRow("in a comment") << "// \"SELECT \" + typed\nx = 1;" << QStringList{};
    // The literal has no SQL keyword, so the joined typed text is not followed.
    QTest::newRow("message text") << R"(MsgBox(mbError, QStringLiteral("找不到") + ed->text());)" << QStringList{};
}

// Runs joinedPieces under a file name, x.cpp, that has no entry in the review list.
void TestSqlTexts::scannerFindsJoinedValues()
{
    QFETCH(QString, code);
    QFETCH(QStringList, pieces);
    QStringList found;
    // Only the pieces are compared; file and line are not checked here.
    for (const Finding &f : joinedPieces(QStringLiteral("x.cpp"), SourceScan::withoutComments(code)))
        found << f.piece;
    QCOMPARE(found, pieces);
}

// Keys in both sets have the form "relative/path|simplified piece", built the same way for entries
// and findings.
void TestSqlTexts::noSqlTextJoinsAnUnreviewedValue()
{
    // The line's ops rises by one for each piece found across the tree.
    ReliabilityLine line(QStringLiteral("security: SQL texts in the source"));
    QSet<QString> reviewed, used;
    for (const Reviewed &r : kReviewed)
        reviewed.insert(QString::fromUtf8(r.file) + u'|' + QString::fromUtf8(r.piece).simplified());
    // The root comes from the build through KB_SOURCE_DIR; every .cpp and .h file below it is
    // scanned, headers included.
    const QString root = QStringLiteral(KB_SOURCE_DIR);
    QStringList unreviewed;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        // A file listed but not readable fails the test instead of being passed over.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The relative path is both the key prefix and the file named in warnings.
        const QString rel = QDir(root).relativeFilePath(path);
        ++scanned;
        // Comments are removed first, so concatenations inside comments are never reported.
        for (const Finding &x : joinedPieces(rel, SourceScan::withoutComments(QString::fromUtf8(f.readAll())))) {
            ++line.ops;
            // The same piece in another file is a different key, so it needs an entry of its own.
            const QString key = rel + u'|' + x.piece.simplified();
            if (reviewed.contains(key))
                used.insert(key);
            else
                unreviewed << QStringLiteral("%1:%2: %3").arg(rel).arg(x.line).arg(x.piece.simplified());
        }
    }
    // Guards against a wrong root: with no files found, no findings would be made and the check
    // would pass.
    QVERIFY2(scanned > 50, "source folder not found");
    // Stale entries only warn; they do not fail the test.
    for (const QString &key : reviewed - used)
        qWarning("reviewed piece no longer used: %s", qPrintable(key));
    // Each unreviewed piece is printed on its own line before the final check, because the failure
    // message only points to them.
    for (const QString &u : unreviewed)
        qWarning("SQL joined with an unreviewed piece: %s", qPrintable(u));
    // The only hard failure of the source check: one joined piece without a matching entry is
    // enough.
    QVERIFY2(unreviewed.isEmpty(), "SQL text joined with unreviewed pieces (listed above)");
}

// Builds the test program's main(), which runs the slots; the _data slot feeds its rows to
// scannerFindsJoinedValues.
QTEST_MAIN(TestSqlTexts)
#include "tst_sqltexts.moc"
