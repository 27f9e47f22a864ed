/*
 * Describes the tables the program keeps on the server and in the local file, and turns each
 * description into CREATE TABLE and CREATE INDEX statements for SQLite or another Engine.
 * buildTables assembles the list through small helpers: single-letter column makers, req for NOT
 * NULL, and dict, header, lines and plain, which differ in the primary key, flag and indexes they
 * add. tables() keeps the result in a function-local static, so find() and RowWriter hand out
 * references and pointers into it that stay valid. createStatements maps each Column type to the
 * engine's SQL type and names every index from its table and columns.
 */
#include "SchemaCatalog.h"

namespace Schema {

namespace {

// Each maker fixes the column's Type; only C and V take a width, which columnType writes as
// VARCHAR(width).
Column C(const char *n, int w) { return {QString::fromLatin1(n), Type::Char, w}; }
Column V(const char *n, int w) { return {QString::fromLatin1(n), Type::VarChar, w}; }
Column S(const char *n) { return {QString::fromLatin1(n), Type::SmallInt}; }
Column I(const char *n) { return {QString::fromLatin1(n), Type::Integer}; }
Column F(const char *n) { return {QString::fromLatin1(n), Type::Float}; }
Column D(const char *n) { return {QString::fromLatin1(n), Type::Decimal}; }
Column T(const char *n) { return {QString::fromLatin1(n), Type::DateTime}; }
Column B(const char *n) { return {QString::fromLatin1(n), Type::Blob}; }
// required is what createStatements turns into NOT NULL.
Column req(Column c) { c.required = true; return c; }

// Column names keep the given order, which becomes both the order of the index's columns and the
// parts of its name.
Index idx(std::initializer_list<const char *> cols, bool unique = false)
{
    Index i;
    for (const char *c : cols)
        i.columns << QString::fromLatin1(c);
    i.unique = unique;
    return i;
}

// A dictionary table: ID key, then the given columns.
Table dict(const char *name, QList<Column> cols, int where = Server, QList<Index> extra = {})
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = cols;
    t.primaryKey = {QStringLiteral("ID")};
    t.indexes = extra;
    t.where = where;
    return t;
}

// No primary key: billHeader makes createStatements add a unique index on BILLNO and an index on
// the dialect's bill number value expression instead.
Table header(const char *name, QList<Column> cols, QList<Index> extra = {}, int where = Server)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = cols;
    t.indexes = extra;
    t.where = where;
    t.billHeader = true;
    return t;
}

// Each table made here gets a unique (BILLNO, SNO) index ahead of its own, so two lines of one
// bill cannot share a line number.
Table lines(const char *name, QList<Column> cols, QList<Index> extra = {}, int where = Server)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = cols;
    t.indexes << idx({"BILLNO", "SNO"}, true);
    t.indexes << extra;
    t.where = where;
    return t;
}

// Nothing beyond the given indexes: no primary key and no bill flag, so callers that need a key
// set primaryKey on the result.
Table plain(const char *name, QList<Column> cols, QList<Index> extra = {}, int where = Server)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = cols;
    t.indexes = extra;
    t.where = where;
    return t;
}

// The list's order is the order tables() and find() walk; find returns the first match, so each
// table name must appear once.
QList<Table> buildTables()
{
    // One required SmallInt ID shared by the dictionaries that use it; SYSPARAM, PRODCLS, UNIT and
    // JOURNALHEAD declare a required Integer ID instead.
    const Column ID = req(S("ID"));
    QList<Table> t;

    // ---- master data -------------------------------------------------------------
    t << dict("PRODUCT", {ID, C("NUMCODE", 10), V("NAME", 60), V("SPEC", 60), C("SELLUNIT", 6),
                          C("PYCODE", 10), S("PRODKINDID"), C("UNIT", 6), F("FIRSTPRICE"),
                          F("SECONDPRICE"), F("THIRDPRICE"), F("PIECE2BOX"), F("M2PIECE"),
                          F("KG2PIECE"), F("STOREQTY"), F("SELLQTY"), F("ORDERQTY")},
              Both, {idx({"NUMCODE"})});
    t << plain("PRODMISC", {I("PRODID"), B("PICTURE")}, {idx({"PRODID"})});
    t << dict("PRODKIND", {ID, C("NUMCODE", 10), V("NAME", 60), C("PYCODE", 10), S("PARENT"),
                           S("GRADE"), F("PACKFEE"), F("PIECE2BOX"), F("M2PIECE")});
    // PSW holds a password hash, so it is far wider than a typed password.
    t << dict("STAFF", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), V("PSW", 128),
                        C("ROLE", 10), S("DEPID"), C("WORKGRP", 20), S("WORKKINDID"), F("WORKPNT"),
                        S("SALARYKIND"), T("INDATE"), T("OUTDATE"), S("ISACTIVE"), C("IDCARD", 20),
                        S("PLACEID"), V("TEL", 60), V("ADDR", 60), V("MISC", 250)},
              Both, {idx({"NUMCODE"})});
    t << dict("DEPT", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), C("POSITION", 20)}, Both);
    t << dict("WORKKIND", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), F("WORKPNT"),
                           F("WORKPRICE"), S("DEPID")});
    t << dict("CUSTOMER", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), C("ABBRNAME", 10),
                           S("PLACEID"), V("TEL", 60), V("CONTACT", 60), V("ADDR", 60), V("MISC", 250)},
              Both, {idx({"PYCODE"})});
    t << dict("SUPPLIER", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), C("ABBRNAME", 10),
                           V("TEL", 60), V("CONTACT", 60), V("ADDR", 60), S("PLACEID"), V("MISC", 250)});
    t << dict("STORE", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), V("TEL", 60),
                        C("CONTACT", 10), V("ADDR", 60)},
              Both);
    t << dict("STOREPOS", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), S("STOREID")});
    {
        // plain sets no key, so the primary key on the PRSNO column is set on the result
        // afterwards.
        Table p = plain("PRSNO", {req(C("PRSNO", 10)), C("WORKSHOP", 10), S("PRODKINDID")});
        p.primaryKey = {QStringLiteral("PRSNO")};
        t << p;
    }
    t << dict("INVENTORY", {ID, C("NUMCODE", 10), V("NAME", 60), V("SPEC", 60), S("KINDID"),
                            C("UNIT", 6), F("PRICE"), C("PYCODE", 10), C("PURUNIT", 6), S("STOREID"),
                            F("STOREQTY")});
    t << dict("BANKS", {ID, C("NUMCODE", 10), V("NAME", 60), C("PYCODE", 10)});
    t << dict("TRANSPORT", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), V("TEL", 60),
                            V("CONTACT", 60), V("ADDR", 60), V("MISC", 250)});
    t << dict("PLACE", {ID, C("NUMCODE", 10), C("NAME", 20), C("PYCODE", 10), C("TELDISTR", 10),
                        C("IDDISTR", 10)},
              Both);
    t << dict("SYSPARAM", {req(I("ID")), V("PRMCODE", 50), V("NAME", 50), V("VALUE1", 255),
                           V("VALUE2", 50), S("ISWAS"), S("ISFIX")},
              Both, {idx({"PRMCODE"})});

    // Local file only: the grade and unit lists.
    t << dict("PRODCLS", {req(I("ID")), C("NUMCODE", 10), V("PRODCLS", 50)}, Local);
    t << dict("UNIT", {req(I("ID")), V("NAME", 50)}, Local);

    // ---- sales -------------------------------------------------------------------
    // DSPT of the sales and order headers leaves room for the local number an upload adds.
    const QList<Column> sellP = {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                                 S("CUSID"), S("SELLER"), C("BILLORDNO", 10), C("BILLOUTNO", 10),
                                 C("BILLPAYNO", 10), S("PAYSTATE"), F("DISCONT"), S("APPSTF"),
                                 F("SELLAMT"), F("PACKAMT"), S("STOREID"), C("DSPT", 80), C("DSPT2", 60),
                                 S("AMTER"), T("AMTDATE"), S("INACNTER"), T("INACNTDATE"), T("MONDATE"),
                                 S("MONSTF"),
                                 // Unique id given when the bill is created in the local file; the
                                 // upload uses it to never store one bill twice.
                                 C("LOCALID", 36)};
    // The sales and order bills pass Both, whereas BILLPRODOUTP, BILLPRODOUTC and the warehouse
    // tables below pass nothing and keep the Server default.
    t << header("BILLSELLP", sellP, {idx({"BILLDATE"}), idx({"CUSID"}), idx({"BILLSTATE"}), idx({"LOCALID"}, true)}, Both);
    t << lines("BILLSELLC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), S("PRODCLS"), C("COLORNO", 10),
                             C("SIZENO", 10), D("QTY"), D("PRICE"), D("PACKFEE"), S("STOREID"),
                             C("DSPT", 60), D("SHOWQTY"), C("SHOWUNIT", 10), D("SHOWPRICE"), D("P2B")},
               {idx({"INVID"})}, Both);
    t << header("BILLORDERP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                               S("CUSID"), S("SELLER"), C("BILLSELLNO", 10), C("BILLPAYNO", 10),
                               T("EXPECDATE"), S("PAYSTATE"), F("DISCONT"), S("APPSTF"), F("ORDERATM"),
                               S("STOREID"), C("DSPT", 80), S("AMTER"), T("AMTDATE"), S("INACNTER"),
                               T("INACNTDATE"), T("MONDATE"), S("MONSTF"), C("LOCALID", 36)},
                {idx({"BILLDATE"}), idx({"CUSID"}), idx({"LOCALID"}, true)}, Both);
    t << lines("BILLORDERC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), S("PRODCLS"), C("COLORNO", 10),
                              C("SIZENO", 10), F("QTY"), F("PRICE"), C("DSPT", 60), F("SHOWQTY"),
                              C("SHOWUNIT", 10), F("SHOWPRICE"), F("P2B")},
               {idx({"INVID"})}, Both);
    t << header("BILLPRODOUTP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                                 S("CUSID"), S("SELLER"), C("BILLSELLNO", 10), S("STOREID"), C("DSPT", 60),
                                 T("MONDATE"), S("MONSTF")},
                {idx({"BILLDATE"}), idx({"BILLSELLNO"})});
    t << lines("BILLPRODOUTC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), S("PRODCLS"), F("QTY"),
                                F("PRICE"), C("COLORNO", 10), C("SIZENO", 10), C("UNIT", 10), F("SHOWQTY"),
                                C("SHOWUNIT", 10), F("SHOWPRICE"), F("P2B"), C("POS", 10), C("DSPT", 60)},
               {idx({"INVID", "PRODCLS"})});

    // ---- warehouse ---------------------------------------------------------------
    t << header("TBILLINP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                             V("DSPT", 60), S("STOREID"), S("SUPPID"), S("TRANSPID"), F("SELLAMT"),
                             F("PACKAMT"), S("APPSTF"), T("APPDATE"), T("MONDATE"), S("MONSTF")},
                {idx({"BILLDATE"}), idx({"SUPPID"})});
    t << lines("TBILLINC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), S("PRODCLS"), C("COLORNO", 10),
                            C("SIZENO", 10), F("QTY"), F("PRICE"), F("PACKFEE"), V("DSPT", 60),
                            F("WEIGHT")},
               {idx({"INVID", "PRODCLS"})});
    t << header("BILLPRODINP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                                V("DSPT", 60), C("WORKGRP", 10), S("DEPFROM"), S("DELISTF"), S("STOREID")},
                {idx({"BILLDATE"})});
    t << lines("BILLPRODINC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), F("FIRSTQTY"), F("SECONDQTY"),
                               F("THIRDQTY"), F("FOURTHQTY"), F("QTY"), F("PRICE"), V("DSPT", 60),
                               C("COLORNO", 10), C("SIZENO", 10), C("POS", 10)},
               {idx({"INVID"})});
    t << header("BILLPRODCLSP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                                 V("DSPT", 60), S("STOREID")},
                {idx({"BILLDATE"})});
    {
        // Grading lines are numbered within the day and the product, so the day's
        // code and the line number alone do not identify a line.
        Table g = plain("BILLPRODCLSC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), C("COLORNO", 10),
                                         C("SIZENO", 10), F("FIRSTQTY"), F("SECONDQTY"), F("THIRDQTY"),
                                         C("POS", 10), V("DSPT", 60)},
                        {idx({"BILLNO", "INVID", "SNO"}, true), idx({"INVID"})});
        // Built with plain rather than lines, so no (BILLNO, SNO) unique index is created; the
        // three-column unique index takes its place.
        t << g;
    }
    t << header("TBILLBALP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                              I("STOREID"), S("CFMER"), T("CFMDATE"), C("BILLPRODNO", 10), V("DSPT", 60)},
                {idx({"BILLDATE"})});
    t << lines("TBILLBALC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), S("PRODCLS"), C("COLORNO", 10),
                             C("SIZENO", 10), F("COMQTY"), F("ACTQTY"), F("PRICE"), V("DSPT", 60)},
               {idx({"INVID"})});
    t << header("BILLSTRINP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                               C("DSPT", 60), S("STOREID"), S("SUPID"), S("DELISTF"), C("DELIBILLNO", 10)},
                {idx({"BILLDATE"})});
    t << lines("BILLSTRINC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), F("QTY"), F("PRICE"), C("DSPT", 60)},
               {idx({"INVID"})});
    t << header("BILLSTROUTP", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("BILLSTATE"),
                                C("DSPT", 60), S("STOREID"), S("DEPID"), S("DELISTF")},
                {idx({"BILLDATE"})});
    t << lines("BILLSTROUTC", {req(C("BILLNO", 10)), S("SNO"), S("INVID"), F("QTY"), F("PRICE"),
                               C("DSPT", 60), S("PRODKINDID")},
               {idx({"INVID"})});
    t << plain("BILLPRSCNT", {T("CNTDATE"), C("SHIFT", 10), S("CNTSTF"), C("PRSNO", 10), I("LASTCNT"),
                              I("ENDCNT"), I("SHIFTCNT"), I("LASTBRICKCNT"), I("ENDBRICKCNT"),
                              S("PRODKINDID"), C("PRODTM", 10), I("PRESS"), F("FREQ"), F("PRODHEIGHT"),
                              C("SPEC", 20), C("DSPT", 250)},
               // One reading per day, work group and press.
               {idx({"CNTDATE"}), idx({"CNTDATE", "SHIFT", "PRSNO"}, true)});

    // ---- finance -----------------------------------------------------------------
    t << header("BILLPAY", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), S("CUSID"), S("BILLKD"),
                            F("AMT"), C("PAYMTHD", 10), S("BANKID"), C("ACCNO", 20), V("DSPT", 60),
                            C("BILLSELLNO", 10), C("BILLORDNO", 10), F("PRECENT")},
                {idx({"BILLDATE"}), idx({"CUSID"})});
    // The account tables are plain: no key, and (BANKID, ACCNO) is indexed without uniqueness.
    t << plain("CUSACC", {S("CUSID"), S("BANKID"), C("ACCNO", 20)}, {idx({"BANKID", "ACCNO"})});
    t << header("TBILLPAYOUT", {req(C("BILLNO", 10)), T("BILLDATE"), S("BILLER"), I("SUPID"), S("BILLKD"),
                                F("AMT"), C("PAYMTHD", 10), S("BANKID"), C("ACCNO", 20), V("DSPT", 60),
                                C("BILLORDNO", 10), F("PRECENT")},
                {idx({"BILLDATE"}), idx({"SUPID"})});
    t << plain("TSUPACC", {I("SUPID"), S("BANKID"), C("ACCNO", 20)}, {idx({"BANKID", "ACCNO"})});
    {
        // Six leading columns, then each amount appended as a Float in the listed order, which is
        // also the column order of the CREATE TABLE.
        QList<Column> cols = {T("BILLDATE"), T("SALARYMONTH"), S("DEPID"), S("STFID"), S("WORKKINDID"),
                              S("SNO")};
        for (const char *n : {"JOBQTY200", "JOBPRICE200", "JOBAMT200", "JOBQTY300", "JOBPRICE300",
                              "JOBAMT300", "JOBAMT", "BSCDAYS", "BSCWRKPNT", "BSCPRICE", "BSCAMT",
                              "OTDAYS", "OTWRKPNT", "OTPRICE", "OTAMT", "INOVER", "INRETURN",
                              "INOTHER1", "INOTHER2", "INOTHER3", "INTTLAMT", "DDMEAL", "DDELECT",
                              "DDCERT", "DDENSU", "DDDEPOSIT", "DDAMERCE", "DDOTHER1", "DDOTHER2",
                              "DDOTHER3", "DDTTLAMT", "SALARYAMT"})
            cols << F(n);
        // One row per department, month and worker.
        t << plain("BILLSALARY", cols, {idx({"SALARYMONTH", "DEPID"}), idx({"SALARYMONTH", "DEPID", "STFID"}, true)});
    }

    // ---- reports and stock -------------------------------------------------------
    t << plain("PRODCOSTTEMP", {V("KNAME", 60), S("PRODCLS"), C("NUMCODE", 10), V("NAME", 60), S("INVID"),
                                F("LASTQTY"), F("LASTAMT"), F("INQTY"), F("INAMT"), F("OUTQTY"),
                                F("OTHERQTY"), F("REMAINQTY"), F("REMAINAMT"), C("STFNO", 10)},
               {idx({"STFNO"})});
    // Stock on hand. On the server the database keeps it (see the engine scripts); the
    // local file holds a downloaded copy.
    t << plain("PRODSTOCK", {S("PRODID"), S("STOREID"), C("COLORNO", 10), C("SIZENO", 10), F("FIRSTQTY"),
                             F("SECONDQTY"), F("THIRDQTY")},
               {idx({"PRODID", "STOREID", "COLORNO", "SIZENO"}, true)}, Both);

    // ---- journal -----------------------------------------------------------------
    // Every document change, one row each, chained by hash; JOURNALHEAD holds the last
    // row's number and hash and is locked by each writer, so the chain has one order.
    // Text columns are VARCHAR: the hash covers the text exactly as read back.
    {
        // plain adds no key, so SEQ, already required, is made the primary key afterwards;
        // JOURNALHEAD goes through dict and is keyed by its ID.
        Table j = plain("JOURNAL", {req(I("SEQ")), T("LOGTIME"), I("STFID"), V("STFNAME", 20),
                                    V("WORKSTATION", 64), V("DOCKIND", 20), V("BILLNO", 20),
                                    V("ACTION", 20), V("DETAIL", 2000), V("HASH", 64)},
                        // The window's filters: a period, a number (with or without its kind,
                        // and a document's own history), an action within a period. Each
                        // more index is paid for on every document change.
                        {idx({"LOGTIME"}), idx({"BILLNO", "DOCKIND"}), idx({"ACTION", "LOGTIME"})},
                        Both);
        j.primaryKey = {QStringLiteral("SEQ")};
        t << j;
        t << dict("JOURNALHEAD", {req(I("ID")), I("SEQ"), V("HASH", 64)}, Both);
    }
    return t;
}

} // namespace

// In catalogue order, the same order createStatements writes the columns in.
QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

const QList<Table> &tables()
{
    // Built on the first call only, with the initialisation thread-safe under C++11, and never
    // rebuilt, so references and pointers into it remain valid.
    static const QList<Table> all = buildTables();
    return all;
}

const Table *find(const QString &name)
{
    // Linear, case-insensitive scan; a name that is not catalogued gives nullptr, which
    // RowWriter::table turns into a DbError.
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QStringList baseDataTables()
{
    // Alphabetical, and each one a table name present in the catalogue.
    return {QStringLiteral("CUSTOMER"), QStringLiteral("DEPT"), QStringLiteral("PLACE"),
            QStringLiteral("PRODSTOCK"), QStringLiteral("PRODUCT"), QStringLiteral("STAFF"),
            QStringLiteral("STORE")};
}

QString columnType(Engine engine, const Column &c)
{
    // For example a SmallInt column becomes INTEGER on SQLite and SMALLINT otherwise, and a
    // DateTime becomes DATETIME or TIMESTAMP(0).
    const bool lite = engine == Engine::SQLite;
    switch (c.type) {
    case Type::Char:
    case Type::VarChar:
        // Widths count characters, so a width given in GBK bytes always fits.
        return QStringLiteral("VARCHAR(%1)").arg(c.width);
    case Type::SmallInt:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("SMALLINT");
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::Float:
    case Type::Decimal:
        // Quantities are rounded to five decimals before they are stored, so they are
        // kept as doubles on both engines and both give back the same figures.
        return lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case Type::DateTime:
        return lite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP(0)");
    case Type::Blob:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    }
    // A value outside the enum gives an empty type.
    return {};
}

QStringList createStatements(Engine engine, const Table &t)
{
    QStringList defs;
    // Each definition is "NAME TYPE" plus " NOT NULL" when required: req(C("BILLNO", 10)) gives
    // "BILLNO VARCHAR(10) NOT NULL".
    for (const Column &c : t.columns)
        defs << QStringLiteral("%1 %2%3").arg(c.name, columnType(engine, c),
                                               c.required ? QStringLiteral(" NOT NULL") : QString());
    // Tables from header, lines and most plain calls have no primary key and get no such clause.
    if (!t.primaryKey.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));

    QStringList out;
    // The CREATE TABLE comes first and every index after it, so the returned statements must run
    // in list order.
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, defs.join(QStringLiteral(",\n  ")));

    if (t.billHeader) {
        // Every header table has a BILLNO column, so the index name carries the table name, e.g.
        // UX_BILLSELLP_BILLNO.
        out << QStringLiteral("CREATE UNIQUE INDEX UX_%1_BILLNO ON %1 (BILLNO)").arg(t.name);
        out << QStringLiteral("CREATE INDEX IX_%1_BILLNOVAL ON %1 (%2)")
                   .arg(t.name, Dialect::billNoValueExpr(engine));
    }
    for (const Index &i : t.indexes) {
        // The name is U or I, then X, the table and the columns joined by underscores:
        // idx({"NUMCODE"}) on PRODUCT gives "CREATE INDEX IX_PRODUCT_NUMCODE ON PRODUCT
        // (NUMCODE)", and the lines index on BILLSELLC is named UX_BILLSELLC_BILLNO_SNO.
        out << QStringLiteral("CREATE %1INDEX %2X_%3_%4 ON %3 (%5)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                        i.unique ? QStringLiteral("U") : QStringLiteral("I"), t.name,
                        i.columns.join(u'_'), i.columns.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace Schema
