/*
 * Generates the SQL that keeps PRODSTOCK in step with the bills, for SQLite or PostgreSQL, plus
 * the SQL for the weighted purchase price and for recomputing stock from scratch. Everything is
 * driven by the movers table: each pairs a line table with its header table, a sign, and a
 * counting condition written on alias X that cond rewrites for whichever alias a statement uses.
 * Each SQLite trigger body inserts signed per-grade quantities with an upsert that adds onto the
 * existing row, then deletes rows whose three quantities are all near zero. On PostgreSQL one
 * kb_stock_add function does that upsert and delete for a single line and is called from per-table
 * trigger functions. recomputedSql sums the same signed quantities straight from the bills.
 */
#include "StockObjects.h"

#include "ReceiptState.h"

namespace StockObjects {

namespace {

// A bill family that moves stock: its line table, its header table, the sign of its
// lines and the condition under which a header's lines count (on alias X).
struct Mover {
    // Name of the line table, whose rows carry BILLNO, INVID, PRODCLS, COLORNO, SIZENO and QTY.
    QString lines;
    // Name of the header table, joined to the lines on BILLNO and supplying STOREID and the state
    // the condition tests.
    QString header;
    // +1 when the family adds to stock, -1 when it takes away; multiplied with the trigger's own
    // sign to get the direction of each change.
    int sign;
    // SQL condition on a header written with the prefix "X.", so it can be placed on any alias; "1
    // = 1" means every header counts.
    QString counts;
};

// Built once on first call and shared by every generator below, so the SQLite triggers, the
// PostgreSQL functions and recomputedSql all use the same tables, signs and conditions.
const QList<Mover> &movers()
{
    static const QList<Mover> m = {
        // Warehouse receipts add once the keeper has confirmed them.
        {QStringLiteral("TBILLINC"), QStringLiteral("TBILLINP"), +1,
         BillStates::fromSql(QStringLiteral("X.BILLSTATE"), ReceiptState::KeeperConfirmed)},
        // Outbound and adjustment bills take away in every state.
        {QStringLiteral("BILLPRODOUTC"), QStringLiteral("BILLPRODOUTP"), -1, QStringLiteral("1 = 1")},
    };
    return m;
}

QString cond(const Mover &m, const QString &alias)
{
    // Works on a copy, because replace changes the string in place and the stored condition must
    // stay on X. For alias "H", "X.BILLSTATE" becomes "H.BILLSTATE"; "1 = 1" has no "X." and is
    // returned as it is.
    return QString(m.counts).replace(QStringLiteral("X."), alias + u'.');
}

QString signed_(int sign, const QString &qty)
{
    // A NULL quantity counts as zero. With sign -1 and "L.QTY" the result is "-COALESCE(L.QTY,
    // 0)"; any non-negative sign gives the plain form.
    return sign < 0 ? QStringLiteral("-COALESCE(%1, 0)").arg(qty) : QStringLiteral("COALESCE(%1, 0)").arg(qty);
}

// Turns a clash on the four key columns into adding the proposed quantities (excluded) to the row
// already there, so every statement only ever sends deltas. ON CONFLICT needs a unique constraint
// on exactly these columns in PRODSTOCK.
const QString kUpsertTail = QStringLiteral(
    " ON CONFLICT (PRODID, STOREID, COLORNO, SIZENO) DO UPDATE SET"
    " FIRSTQTY = PRODSTOCK.FIRSTQTY + excluded.FIRSTQTY,"
    " SECONDQTY = PRODSTOCK.SECONDQTY + excluded.SECONDQTY,"
    " THIRDQTY = PRODSTOCK.THIRDQTY + excluded.THIRDQTY");

// Sums of floating quantities that go up and back down may not land exactly on zero, so a row
// counts as empty once each quantity is within 1e-9 of it.
const QString kZero = QStringLiteral(
    "abs(FIRSTQTY) < 1e-9 AND abs(SECONDQTY) < 1e-9 AND abs(THIRDQTY) < 1e-9");

// Yields the three values for FIRSTQTY, SECONDQTY and THIRDQTY, from grades 10, 20 and 30 in that
// order. A line of grade 20 with qty q gives 0, q, 0; a grade outside the three gives 0, 0, 0.
// With sum set each CASE is wrapped in SUM for a grouped query.
QString gradeCols(const QString &cls, const QString &qty, bool sum)
{
    QStringList cols;
    for (int g : {10, 20, 30}) {
        const QString c = QStringLiteral("CASE WHEN %1 = %2 THEN %3 ELSE 0 END").arg(cls).arg(g).arg(qty);
        cols << (sum ? QStringLiteral("SUM(%1)").arg(c) : c);
    }
    return cols.join(QStringLiteral(", "));
}

// ---- SQLite: the triggers do the arithmetic inline ---------------------------------

// Applies one line row (NEW or OLD of the line table) with the given sign.
QString liteLine(const Mover &m, const QString &row, int sign)
{
    // The header row is found through the line's BILLNO and must meet the condition. When there is
    // no such header, or it does not count, the SELECT yields nothing and the stock is untouched.
    // The direction is m.sign * sign: deleting an outbound line gives -1 * -1 = +1, which puts its
    // quantity back.
    return QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY)"
                          " SELECT %1.INVID, COALESCE(H.STOREID, 0), COALESCE(%1.COLORNO, ''), COALESCE(%1.SIZENO, ''), %2"
                          " FROM %3 H WHERE H.BILLNO = %1.BILLNO AND %4")
               .arg(row, gradeCols(row + QStringLiteral(".PRODCLS"), signed_(m.sign * sign, row + QStringLiteral(".QTY")), false),
                    m.header, cond(m, QStringLiteral("H")))
        + kUpsertTail + u';';
}

// Applies every line of a header row (NEW or OLD of the header table) with the given sign.
QString liteHeader(const Mover &m, const QString &row, int sign)
{
    // The condition is tested on the header row itself, so a header that does not count adds
    // nothing. The GROUP BY folds all lines of one product, colour and size into a single row with
    // grade sums, so each key is upserted once per statement.
    return QStringLiteral("INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY)"
                          " SELECT L.INVID, COALESCE(%1.STOREID, 0), COALESCE(L.COLORNO, ''), COALESCE(L.SIZENO, ''), %2"
                          " FROM %3 L WHERE L.BILLNO = %1.BILLNO AND %4"
                          " GROUP BY L.INVID, COALESCE(L.COLORNO, ''), COALESCE(L.SIZENO, '')")
               .arg(row, gradeCols(QStringLiteral("L.PRODCLS"), signed_(m.sign * sign, QStringLiteral("L.QTY")), true),
                    m.lines, cond(m, row))
        + kUpsertTail + u';';
}

QStringList sqliteStatements()
{
    QStringList out;
    for (const Mover &m : movers()) {
        // The update trigger fires only when one of these line columns changes.
        const QString lineCols = QStringLiteral("BILLNO, INVID, PRODCLS, COLORNO, SIZENO, QTY");
        // "%1" is left open for the product ids. All-zero rows of those products are removed in
        // every store, colour and size, not only the key just changed.
        const QString dropLine = QStringLiteral("DELETE FROM PRODSTOCK WHERE PRODID IN (%1) AND ") + kZero + u';';
        // Each trigger body runs the upsert first and the zero cleanup after, so a line that
        // brings a row back to zero leaves no row behind.
        out << QStringLiteral("CREATE TRIGGER TR_%1_INS AFTER INSERT ON %1 BEGIN %2 %3 END")
                   .arg(m.lines, liteLine(m, QStringLiteral("NEW"), +1), dropLine.arg(QStringLiteral("NEW.INVID")));
        out << QStringLiteral("CREATE TRIGGER TR_%1_DEL AFTER DELETE ON %1 BEGIN %2 %3 END")
                   .arg(m.lines, liteLine(m, QStringLiteral("OLD"), -1), dropLine.arg(QStringLiteral("OLD.INVID")));
        // Reverses the old line, then applies the new one; qty going from 5 to 8 on a receipt line
        // nets +3. Both INVIDs are cleaned because the product itself may have changed.
        out << QStringLiteral("CREATE TRIGGER TR_%1_UPD AFTER UPDATE OF %2 ON %1 BEGIN %3 %4 %5 END")
                   .arg(m.lines, lineCols, liteLine(m, QStringLiteral("OLD"), -1), liteLine(m, QStringLiteral("NEW"), +1),
                        dropLine.arg(QStringLiteral("OLD.INVID, NEW.INVID")));

        // The second arg puts "%1" back in the text, so the row alias (NEW or OLD) is filled in
        // later. The subquery picks every product that appears on the bill's lines.
        const QString dropHeader = QStringLiteral("DELETE FROM PRODSTOCK WHERE PRODID IN (SELECT INVID FROM %1 WHERE BILLNO = %2.BILLNO) AND ")
                                       .arg(m.lines, QStringLiteral("%1")) + kZero + u';';
        out << QStringLiteral("CREATE TRIGGER TR_%1_INS AFTER INSERT ON %1 BEGIN %2 %3 END")
                   .arg(m.header, liteHeader(m, QStringLiteral("NEW"), +1), dropHeader.arg(QStringLiteral("NEW")));
        out << QStringLiteral("CREATE TRIGGER TR_%1_DEL AFTER DELETE ON %1 BEGIN %2 %3 END")
                   .arg(m.header, liteHeader(m, QStringLiteral("OLD"), -1), dropHeader.arg(QStringLiteral("OLD")));
        // Fires only when the bill number, the store or the truth of the condition changes; IS NOT
        // compares NULLs as values. The old lines are reversed under the old store, then the new
        // lines applied. A receipt whose condition goes from false to true reverses nothing and
        // adds all its lines.
        out << QStringLiteral("CREATE TRIGGER TR_%1_UPD AFTER UPDATE OF BILLNO, BILLSTATE, STOREID ON %1"
                              " WHEN OLD.BILLNO IS NOT NEW.BILLNO OR OLD.STOREID IS NOT NEW.STOREID"
                              " OR (%2) IS NOT (%3)"
                              " BEGIN %4 %5 %6 %7 END")
                   .arg(m.header, cond(m, QStringLiteral("OLD")), cond(m, QStringLiteral("NEW")),
                        liteHeader(m, QStringLiteral("OLD"), -1), dropHeader.arg(QStringLiteral("OLD")),
                        liteHeader(m, QStringLiteral("NEW"), +1), dropHeader.arg(QStringLiteral("NEW")));
    }
    return out;
}

// ---- PostgreSQL: one upsert function, called by small trigger functions -------------

QStringList postgresStatements()
{
    QStringList out;
    // kb_stock_add upserts one line's quantity into the column of its grade, then deletes that one
    // key row if all three quantities are near zero. NULL store, colour and size fall back to 0
    // and '' exactly as in the SQLite triggers, so both engines use the same keys.
    out << QStringLiteral(
               "CREATE FUNCTION kb_stock_add(p_prod INTEGER, p_store INTEGER, p_color TEXT, p_size TEXT,"
               " p_cls INTEGER, p_qty DOUBLE PRECISION) RETURNS void LANGUAGE sql AS $$"
               " INSERT INTO PRODSTOCK (PRODID, STOREID, COLORNO, SIZENO, FIRSTQTY, SECONDQTY, THIRDQTY)"
               " VALUES (p_prod, COALESCE(p_store, 0), COALESCE(p_color, ''), COALESCE(p_size, ''), %1)")
               .arg(gradeCols(QStringLiteral("p_cls"), QStringLiteral("COALESCE(p_qty, 0)"), false))
        + kUpsertTail
        + QStringLiteral("; DELETE FROM PRODSTOCK WHERE PRODID = p_prod AND STOREID = COALESCE(p_store, 0)"
                         " AND COLORNO = COALESCE(p_color, '') AND SIZENO = COALESCE(p_size, '') AND ")
        + kZero + QStringLiteral("; $$");

    for (const Mover &m : movers()) {
        // Used to name the trigger function, for example kb_<lines>_stock.
        const QString lower = m.lines.toLower();
        // For an outbound family a removal sends -(-COALESCE(OLD.QTY, 0)), which adds the old
        // quantity back.
        const QString sgn = m.sign < 0 ? QStringLiteral("-") : QString();
        // The header is looked up separately for OLD and NEW. FOUND is false when no header
        // matches or it does not count, and then that half does nothing. An UPDATE runs both
        // halves, so a changed line is reversed and then applied again.
        out << QStringLiteral(
                   "CREATE FUNCTION kb_%1_stock() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                   "DECLARE st SMALLINT;\n"
                   "BEGIN\n"
                   "  IF TG_OP IN ('UPDATE', 'DELETE') THEN\n"
                   "    SELECT COALESCE(H.STOREID, 0) INTO st FROM %2 H WHERE H.BILLNO = OLD.BILLNO AND %3;\n"
                   "    IF FOUND THEN PERFORM kb_stock_add(OLD.INVID, st, OLD.COLORNO, OLD.SIZENO, OLD.PRODCLS, -(%4COALESCE(OLD.QTY, 0))); END IF;\n"
                   "  END IF;\n"
                   "  IF TG_OP IN ('UPDATE', 'INSERT') THEN\n"
                   "    SELECT COALESCE(H.STOREID, 0) INTO st FROM %2 H WHERE H.BILLNO = NEW.BILLNO AND %3;\n"
                   "    IF FOUND THEN PERFORM kb_stock_add(NEW.INVID, st, NEW.COLORNO, NEW.SIZENO, NEW.PRODCLS, %4COALESCE(NEW.QTY, 0)); END IF;\n"
                   "  END IF;\n"
                   "  RETURN NULL;\n"
                   "END $$")
                   .arg(lower, m.header, cond(m, QStringLiteral("H")), sgn);
        // Watches only the columns that change a line's effect on stock.
        out << QStringLiteral("CREATE TRIGGER TR_%1_STOCK AFTER INSERT OR DELETE OR UPDATE OF BILLNO, INVID, PRODCLS,"
                              " COLORNO, SIZENO, QTY ON %1 FOR EACH ROW EXECUTE FUNCTION kb_%2_stock()")
                   .arg(m.lines, lower);

        const QString hlower = m.header.toLower();
        // One kb_stock_add call per line of the bill: the old store's lines are reversed when the
        // old condition held, and the new store's lines are applied when the new condition holds.
        out << QStringLiteral(
                   "CREATE FUNCTION kb_%1_stock() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                   "BEGIN\n"
                   "  IF TG_OP IN ('UPDATE', 'DELETE') AND %2 THEN\n"
                   "    PERFORM kb_stock_add(L.INVID, OLD.STOREID, L.COLORNO, L.SIZENO, L.PRODCLS, -(%4COALESCE(L.QTY, 0)))\n"
                   "      FROM %5 L WHERE L.BILLNO = OLD.BILLNO;\n"
                   "  END IF;\n"
                   "  IF TG_OP IN ('UPDATE', 'INSERT') AND %3 THEN\n"
                   "    PERFORM kb_stock_add(L.INVID, NEW.STOREID, L.COLORNO, L.SIZENO, L.PRODCLS, %4COALESCE(L.QTY, 0))\n"
                   "      FROM %5 L WHERE L.BILLNO = NEW.BILLNO;\n"
                   "  END IF;\n"
                   "  RETURN NULL;\n"
                   "END $$")
                   .arg(hlower, cond(m, QStringLiteral("OLD")), cond(m, QStringLiteral("NEW")), sgn, m.lines);
        // Same firing rule as the SQLite header trigger; IS DISTINCT FROM treats NULLs as
        // comparable.
        out << QStringLiteral("CREATE TRIGGER TR_%1_STOCK_CHG AFTER UPDATE OF BILLNO, BILLSTATE, STOREID ON %1"
                              " FOR EACH ROW WHEN (OLD.BILLNO IS DISTINCT FROM NEW.BILLNO"
                              " OR OLD.STOREID IS DISTINCT FROM NEW.STOREID OR (%2) IS DISTINCT FROM (%3))"
                              " EXECUTE FUNCTION kb_%4_stock()")
                   .arg(m.header, cond(m, QStringLiteral("OLD")), cond(m, QStringLiteral("NEW")), hlower);
        // Inserts and deletes reuse the same function, which only runs the half that fits TG_OP.
        out << QStringLiteral("CREATE TRIGGER TR_%1_STOCK AFTER INSERT OR DELETE ON %1"
                              " FOR EACH ROW EXECUTE FUNCTION kb_%2_stock()")
                   .arg(m.header, hlower);
    }

    // Fills the price query's positional placeholders with the function's own parameters. A
    // product with no priced receipts gives a NULL price, which COALESCE turns into a value of 0.
    out << QStringLiteral("CREATE FUNCTION GetTotalAmt(p_prod INTEGER, p_cls INTEGER, p_qty DOUBLE PRECISION,"
                          " p_date TIMESTAMP) RETURNS DOUBLE PRECISION LANGUAGE sql STABLE AS $$"
                          " SELECT COALESCE(p_qty, 0) * COALESCE((%1), 0) $$")
               .arg(QString(averagePriceSql())
                        .replace(QStringLiteral("?1"), QStringLiteral("p_prod"))
                        .replace(QStringLiteral("?2"), QStringLiteral("p_cls"))
                        .replace(QStringLiteral("?3"), QStringLiteral("p_date")));
    return out;
}

} // namespace

// NULLIF keeps a zero total quantity from dividing; the price is then NULL, as it is when no
// receipt matches.
QString averagePriceSql()
{
    // Quantity-weighted purchase price over the receipts finance has accepted.
    return QStringLiteral("SELECT SUM(C.PRICE * C.QTY) / NULLIF(SUM(C.QTY), 0)"
                          " FROM TBILLINC C JOIN TBILLINP P ON P.BILLNO = C.BILLNO"
                          " WHERE C.INVID = ?1 AND C.PRODCLS = ?2 AND %1"
                          " AND P.APPSTF IS NOT NULL AND P.APPDATE IS NOT NULL AND P.BILLDATE < ?3")
        .arg(BillStates::isSql(QStringLiteral("P.BILLSTATE"), ReceiptState::FinanceConfirmed));
}

// One SELECT per mover, each giving signed per-grade quantities for the lines whose header counts,
// joined with UNION ALL and summed per key. The inner join drops lines that have no header, just
// as the triggers ignore them. No zero filter is applied, so keys that net to zero stay in the
// result.
QString recomputedSql()
{
    QStringList parts;
    for (const Mover &m : movers()) {
        QStringList grades;
        const QString qty = signed_(m.sign, QStringLiteral("L.QTY"));
        // g * 10 gives grades 10, 20 and 30, the same order gradeCols uses, so Q1 to Q3 line up
        // with FIRSTQTY to THIRDQTY.
        for (int g : {1, 2, 3})
            grades << QStringLiteral("CASE WHEN L.PRODCLS = %1 THEN %2 ELSE 0 END AS Q%3").arg(g * 10).arg(qty).arg(g);
        parts << QStringLiteral("SELECT L.INVID AS PRODID, COALESCE(H.STOREID, 0) AS STOREID,"
                                " COALESCE(L.COLORNO, '') AS COLORNO, COALESCE(L.SIZENO, '') AS SIZENO, %1"
                                " FROM %2 L JOIN %3 H ON H.BILLNO = L.BILLNO WHERE %4")
                     .arg(grades.join(QStringLiteral(", ")), m.lines, m.header, cond(m, QStringLiteral("H")));
    }
    return QStringLiteral("SELECT PRODID, STOREID, COLORNO, SIZENO, SUM(Q1) AS FIRSTQTY, SUM(Q2) AS SECONDQTY,"
                          " SUM(Q3) AS THIRDQTY FROM (%1) S GROUP BY PRODID, STOREID, COLORNO, SIZENO")
        .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

QStringList createStatements(Engine engine)
{
    // Every engine other than SQLite gets the PostgreSQL statements.
    return engine == Engine::SQLite ? sqliteStatements() : postgresStatements();
}

} // namespace StockObjects
