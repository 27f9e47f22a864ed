/*
 * Reads, checks and writes one PRODUCT row as a map keyed by the names in Columns(), and converts
 * quantities between boxes, pieces, square metres and kilograms. Load and Save both go through
 * Columns(), so a map that was read holds the same set of keys that is written back. Save puts the
 * PRODUCT write and the upkeep of the PRODMISC row into one RunInTransaction. Check walks a fixed
 * table and stops at the first blank field. Convert chains its steps through the text
 * FormatOneDecimal produced, so each derived field follows the rounded figure the operator sees.
 */
#include "StockQueryProduct.h"

#include "RowWriter.h"
#include "Sql.h"
#include "Transaction.h"

#include <QLocale>
#include <cmath>

namespace StockQueryProduct {

const QStringList &Columns()
{
    // Load reads the values by position, and the SELECT list is this list joined, so names and
    // positions always match.
    static const QStringList c = {"ID",       "NUMCODE",    "NAME",        "SPEC",       "PRODKINDID",
                                  "PYCODE",   "UNIT",       "SELLUNIT",    "FIRSTPRICE", "SECONDPRICE",
                                  "THIRDPRICE", "PIECE2BOX", "M2PIECE",    "KG2PIECE"};
    return c;
}

QVariantMap Load(const QSqlDatabase &db, int prodId)
{
    QVariantMap p;
    // Returns an empty map without a query.
    if (prodId == 0)
        return p;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM PRODUCT WHERE ID = :PRODID").arg(Columns().join(", ")),
                            {{QStringLiteral(":PRODID"), prodId}});
    // When no row matches, the map stays empty, the same result as for ID 0.
    if (q.next())
        for (int i = 0; i < Columns().size(); ++i) {
            const QVariant v = q.value(i);
            // Text values lose surrounding blanks, so "A1  " becomes "A1". Other types are kept as
            // read.
            p.insert(Columns()[i], v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
        }
    return p;
}

int FindByCode(const QSqlDatabase &db, const QString &code)
{
    return Sql::scalar(db, QStringLiteral("SELECT ID FROM PRODUCT WHERE NUMCODE = :NUMCODE"), {{QStringLiteral(":NUMCODE"), code}})
        .toInt();
}

QVariantMap NewProduct(const QSqlDatabase &db)
{
    // MAX over an empty table gives NULL, which toInt turns into 0, so the first product gets ID
    // 1.
    const int id = Sql::scalar(db, QStringLiteral("SELECT MAX(ID) FROM PRODUCT")).toInt() + 1;
    // NUMCODE, NAME, SPEC and PRODKINDID are left out, so Check refuses the new record until they
    // are entered.
    return {{"ID", id},          {"UNIT", QStringLiteral("件")}, {"SELLUNIT", QStringLiteral("箱")},
            {"FIRSTPRICE", 0.0}, {"SECONDPRICE", 0.0},           {"THIRDPRICE", 0.0}};
}

Refusal Check(const QVariantMap &p)
{
    // A field counts as blank when it is missing, null or only spaces. A price of 0.0 converts to
    // "0", so it passes.
    auto blank = [&](const char *f) {
        const QVariant v = p.value(QString::fromLatin1(f));
        return v.isNull() || v.toString().trimmed().isEmpty();
    };
    static const struct { const char *field; const char *text; } checks[] = {
        {"ID", "产品流水号未录入！"},        {"NUMCODE", "产品编码未录入！"},
        {"NAME", "产品名称未录入！"},        {"SPEC", "产品规格未录入！"},
        {"FIRSTPRICE", "优等品单价未录入！"}, {"SECONDPRICE", "正品单价未录入！"},
        {"THIRDPRICE", "合格品单价未录入！"}, {"PRODKINDID", "产品分类未录入！"},
    };
    // The first blank field in table order wins. With NAME and SPEC both blank, the result is
    // NAME's text and the field "NAME".
    for (const auto &c : checks)
        if (blank(c.field))
            return {QString::fromUtf8(c.text), QString::fromLatin1(c.field)};
    return {};
}

void Save(const QSqlDatabase &db, const QVariantMap &p, int originalId)
{
    QVariantMap values;
    // Only the Columns() keys are written. Other keys in p are ignored, and absent ones go out as
    // invalid values.
    for (const QString &c : Columns())
        values.insert(c, p.value(c));
    const int id = p.value("ID").toInt();
    RunInTransaction(db, [&] {
        if (originalId == 0) {
            RowWriter::insert(db, QStringLiteral("PRODUCT"), values);
        } else {
            // The row is found by its old ID, so the same statement can change the ID column
            // itself.
            RowWriter::update(db, QStringLiteral("PRODUCT"), {{QStringLiteral("ID"), originalId}}, values);
            // The misc row belongs to the product, also when its ID was changed.
            if (id != originalId)
                RowWriter::update(db, QStringLiteral("PRODMISC"), {{QStringLiteral("PRODID"), originalId}},
                                  {{QStringLiteral("PRODID"), id}});
        }
        // Runs after both insert and update. After a moved ID, the count finds the moved row, so
        // no second PRODMISC row is made.
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRODMISC WHERE PRODID = :ID"), {{":ID", id}}).toInt() == 0)
            RowWriter::insert(db, QStringLiteral("PRODMISC"), {{QStringLiteral("PRODID"), id}});
    });
}

QString FormatOneDecimal(double v, bool grouped)
{
    // Rounds half away from zero to tenths, for example 2.25 becomes 2.3.
    const double r = std::round(v * 10.0) / 10.0;
    QLocale c = QLocale::c();
    // Uses the C locale, so the decimal point is always '.' and the grouping mark is always ','
    // whatever the system locale is.
    if (!grouped)
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        c.setNumberOptions({});
    QString s = c.toString(r, 'f', 1);
    // 3.0 formats as "3.0" and is shown as "3". 1234.5 grouped is shown as "1,234.5".
    if (s.endsWith(QStringLiteral(".0")))
        s.chop(2);
    // A value such as -0.04 rounds to -0 and would otherwise print a sign.
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

namespace {

bool number(const QString &text, double &out, QString &error)
{
    bool ok = false;
    // Commas are stripped, so grouped text such as FormatOneDecimal's kg output ("1,234.5") reads
    // back as 1234.5.
    out = QLocale::c().toDouble(text.trimmed().remove(u','), &ok);
    if (!ok)
        error = QStringLiteral("“%1”不是有效的数字").arg(text);
    return ok;
}

bool divide(double a, double b, double &out, QString &error)
{
    if (b == 0) {
        error = QStringLiteral("换算系数为0，不能换算！");
        return false;
    }
    out = a / b;
    return true;
}

} // namespace

// out starts as a copy of the input, so fields a case does not compute keep the operator's text.
// Any error returns the untouched input with only error set.
Conversion Convert(Source source, const Conversion &in, double P, double M, double K)
{
    Conversion out = in;
    double v = 0, t = 0;
    QString &err = out.error;
    auto fmt = [](double x) { return FormatOneDecimal(x); };
    switch (source) {
    case Source::None:
        break;
    // Weight goes through pieces: KG2PIECE is kilograms per piece, as on the bills.
    case Source::Boxes:
        // Pieces are derived first and then read back from their rounded text. For example, boxes
        // "2.5" with P 3 gives pieces "7.5". With M 0.36 that gives m2 "2.7", and with K 2 it
        // gives kg "15".
        if (!number(in.boxes, v, err))
            break;
        out.pieces = fmt(v * P);
        number(out.pieces, t, err);
        out.m2 = fmt(t * M);
        out.kg = FormatOneDecimal(t * K, true);
        break;
    case Source::Pieces:
        if (!number(in.pieces, v, err) || !divide(v, P, t, err))
            break;
        out.boxes = fmt(t);
        out.m2 = fmt(v * M);
        out.kg = FormatOneDecimal(v * K, true);
        break;
    case Source::SquareMetres:
        // For example, m2 "10" with M 0.36 gives pieces "27.8" (27.78 rounded). The boxes then
        // come from 27.8 / P, so P 3 gives "9.3".
        if (!number(in.m2, v, err) || !divide(v, M, t, err))
            break;
        out.pieces = fmt(t);
        number(out.pieces, v, err);
        if (!divide(v, P, t, err))
            break;
        out.boxes = fmt(t);
        out.kg = FormatOneDecimal(v * K, true);
        break;
    case Source::Kilograms:
        if (!number(in.kg, v, err) || !divide(v, K, t, err))
            break;
        out.pieces = fmt(t);
        number(out.pieces, v, err);
        if (!divide(v, P, t, err))
            break;
        out.boxes = fmt(t);
        out.m2 = fmt(v * M);
        break;
    }
    // err is a reference into out, so a failure in any number or divide call above ends up here.
    if (!err.isEmpty()) {
        Conversion failed = in;
        failed.error = err;
        return failed;
    }
    return out;
}

} // namespace StockQueryProduct
