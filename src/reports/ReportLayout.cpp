/*
 * Builds the shared pieces of every printed layout and maps layout names to their constructors.
 * The base constructor copies the title and the rows into the banded report and takes the
 * preparer's name from the texts. The static helpers make columns and lines with the defaults the
 * layouts share. ReportLayouts::create looks a name up in one table, built once, and returns a new
 * layout or nullptr; exists asks the same table.
 */
#include "ReportLayout.h"

#include "prnCusSellDay.h"
#include "prnCusSellMon.h"
#include "prnCusSellProdDtl.h"
#include "prnGainMon.h"
#include "prnOtherDtl.h"
#include "prnProdCost.h"
#include "prnProdStkDay1.h"
#include "prnSellAmt.h"
#include "prnSupInMon.h"
#include "prnProdStkMon.h"
#include "qrpProdSumMon.h"

#include <functional>

ReportLayout::ReportLayout(const ReportRows &rows, const QString &title, const ReportTexts &texts)
    : m_rows(rows), m_title(title), m_texts(texts)
{
    m_report.title = title;
    // m_report.rows points at the rows m_rows holds, so the report can read them only while this
    // layout keeps m_rows.
    m_report.rows = m_rows.get();
    // Only a preparer text that starts with the three-character "制表：" is taken, and only the name
    // after it is stored, because BandReport adds that prefix back when it prints the footer.
    // Without the prefix, preparedBy is left as it was.
    if (texts.preparedBy.startsWith(QStringLiteral("制表：")))
        m_report.preparedBy = texts.preparedBy.mid(3);
}

BandColumn ReportLayout::column(const QString &field, const QString &heading, double widthMm, const QString &group, bool sum,
                                const QString &mask)
{
    BandColumn c;
    c.field = field;
    c.heading = heading;
    c.group = group;
    c.widthMm = widthMm;
    // Columns made here are right-aligned and summed by default, which suits quantities and money.
    c.align = Qt::AlignRight;
    c.sum = sum;
    c.mask = mask;
    return c;
}

BandColumn ReportLayout::textColumn(const QString &field, const QString &heading, double widthMm)
{
    BandColumn c = column(field, heading, widthMm, {}, false);
    // textColumn reuses column() with summing off, then switches the alignment to left.
    c.align = Qt::AlignLeft;
    return c;
}

QString ReportLayout::text(const BandContext &c, const char *field)
{
    // Gives an empty string when the context has no rows or a negative row, as on a page whose
    // bands refer to no row.
    return c.rows && c.row >= 0 ? c.rows->value(c.row, QString::fromLatin1(field)).toString() : QString();
}

BandLine ReportLayout::line(const QString &text, Qt::Alignment align, int row, int size, bool bold)
{
    BandLine l;
    l.text = text;
    l.align = align;
    l.row = row;
    l.fontSize = size;
    l.bold = bold;
    return l;
}

namespace ReportLayouts {

namespace {

using Factory = std::function<std::unique_ptr<ReportLayout>(const ReportRows &, const QString &, const ReportTexts &)>;

template <typename L>
Factory make()
{
    return [](const ReportRows &rows, const QString &title, const ReportTexts &texts) {
        // make<L> wraps L's constructor, so one table can hold every layout type under a single
        // signature; the unique_ptr owns the new layout.
        return std::unique_ptr<ReportLayout>(new L(rows, title, texts));
    };
}

// Every printed layout by the name the report list gives.
const QHash<QString, Factory> &factories()
{
    // Function-local static: the table is built on the first call only, and the language makes
    // that initialisation thread-safe.
    static const QHash<QString, Factory> f = {
        {QStringLiteral("TprnProdStkDay1"), make<TprnProdStkDay1>()},
        {QStringLiteral("TprnProdStkMon"), make<TprnProdStkMon>()},
        {QStringLiteral("TqrpProdSumMon"), make<TqrpProdSumMon>()},
        {QStringLiteral("TprnCusSellDay"), make<TprnCusSellDay>()},
        {QStringLiteral("TprnCusSellMon"), make<TprnCusSellMon>()},
        {QStringLiteral("TprnCusSellProdDtl"), make<TprnCusSellProdDtl>()},
        {QStringLiteral("TprnCusSellProdDtl2"), make<TprnCusSellProdDtl2>()},
        {QStringLiteral("TprnSupInMon"), make<TprnSupInMon>()},
        {QStringLiteral("TprnSupInMon2"), make<TprnSupInMon2>()},
        {QStringLiteral("TprnSellAmt"), make<TprnSellAmt>()},
        {QStringLiteral("TprnGainMon"), make<TprnGainMon>()},
        {QStringLiteral("TprnProdCost"), make<TprnProdCost>()},
        {QStringLiteral("TprnOtherDtl"), make<TprnOtherDtl>()},
    };
    return f;
}

} // namespace

std::unique_ptr<ReportLayout> create(const QString &name, const ReportRows &rows, const QString &title, const ReportTexts &texts)
{
    const auto it = factories().find(name);
    // An unknown name gives nullptr rather than an error, so callers must check the result or call
    // exists first.
    return it == factories().end() ? nullptr : (*it)(rows, title, texts);
}

bool exists(const QString &name)
{
    return factories().contains(name);
}

} // namespace ReportLayouts
