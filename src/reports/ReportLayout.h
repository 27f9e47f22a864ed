#pragma once

#include "BandReport.h"
#include "ReportCatalogue.h"

#include <QString>
#include <memory>

// A printed report: the rows of a computation laid out on the banded engine with the
// report's title, company and date lines. Layouts only render rows.
class ReportLayout
{
public:
    virtual ~ReportLayout() = default;
    const BandReport &report() const { return m_report; }
    const Rows &rows() const { return *m_rows; }

    // The company line every report prints.
    static QString companyLine() { return QStringLiteral("do.dorivo"); }

protected:
    // title: the report's caption; texts: its date line and "制表：".
    ReportLayout(const ReportRows &rows, const QString &title, const ReportTexts &texts);
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    // A column of quantities or money under an optional group heading.
    static BandColumn column(const QString &field, const QString &heading, double widthMm, const QString &group = {},
                             bool sum = true, const QString &mask = {});
    static BandColumn textColumn(const QString &field, const QString &heading, double widthMm);
    // Text of a field in a row of the context.
    static QString text(const BandContext &c, const char *field);
    static BandLine line(const QString &text, Qt::Alignment align, int row, int size = 10, bool bold = false);

    BandReport m_report;
    ReportRows m_rows;
    QString m_title;
    ReportTexts m_texts;
};

namespace ReportLayouts {

// The layout of that name (ReportOutput::layout) over the rows, or nullptr for a name
// no layout has.
std::unique_ptr<ReportLayout> create(const QString &name, const ReportRows &rows, const QString &title,
                                     const ReportTexts &texts);
bool exists(const QString &name);

} // namespace ReportLayouts
